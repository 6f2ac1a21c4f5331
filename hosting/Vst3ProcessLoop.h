#pragma once

#include "Vst3Instance.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <vector>

// Processing set up as a host sets it up (setupProcessing, both buses on,
// setActive, setProcessing), then one process() call per block on fixed
// buffers, the way a host's audio thread drives the component. The buses
// carry two channels each unless told otherwise, as a host that breaks the
// stereo layout it agreed to might pass them. Nothing here allocates after
// construction, so the calls can be watched alone.
class Vst3ProcessLoop
{
public:
    Vst3ProcessLoop (const Vst3Instance& instance, Steinberg::int32 processMode, Steinberg::int32 blockSize,
                     double sampleRate, int inputChannels = 2, int outputChannels = 2);
    ~Vst3ProcessLoop();

    Vst3ProcessLoop (const Vst3ProcessLoop&) = delete;
    Vst3ProcessLoop& operator= (const Vst3ProcessLoop&) = delete;

    // Whether setupProcessing and setActive both answered kResultTrue.
    bool isReady() const { return ready; }

    float* input (int channel) { return in[(size_t) channel].data(); }
    const float* output (int channel) const { return out[(size_t) channel].data(); }

    // One block, with the given changes (or none) at its start.
    Steinberg::tresult process (Steinberg::Vst::IParameterChanges* changes);

    // A shorter block, of the first numSamples of the buffers, as hosts send
    // at the end of a region.
    Steinberg::tresult process (Steinberg::Vst::IParameterChanges* changes, Steinberg::int32 numSamples);

private:
    const Vst3Instance& instance;
    Steinberg::int32 blockSize;
    bool ready = false;
    std::vector<std::vector<float>> in, out;
    std::vector<float*> inPointers, outPointers;
    Steinberg::Vst::AudioBusBuffers inBus {}, outBus {};
    Steinberg::Vst::ProcessData data {};
};
