#pragma once

#include <pluginterfaces/vst/vsttypes.h>

// The numbers VST3 hosts know the plug-in's parameters by (the framework
// hashes each parameter's string id), which saved projects and automation
// refer to. Programs that drive the module by id take them from here;
// tests/host/vst3/ParameterTest.cpp pins them, as literals, against the
// module's own list, so a changed id fails there and not silently everywhere.
namespace vst3ids
{
constexpr Steinberg::Vst::ParamID shapeId = 109399969, rateId = 3493088, depthId = 95472323, dryWetId = 824404411,
                                  volumeId = 1336600346, bypassId = 0x62797073;
} // namespace vst3ids
