/*
 * Checks what a host learns from the built VST3 module before any audio runs: its buses and
 * speaker layouts, sample format, latency and tail, units and programs, and the interfaces each
 * half answers. Each test creates its own Vst3Instance from builtModule() and questions the
 * component, processor or controller through the SDK's interfaces, so no test relies on the order
 * in which they run. The layout test goes further and takes a new instance for every request. No
 * test here processes a block; these are queries and setup calls checked by result code and
 * returned value.
 */
#include "hosting/BuiltModule.h"
#include "hosting/Vst3Instance.h"

#include "pluginterfaces/vst/ivstchannelcontextinfo.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

TEST (Component, HasOneStereoMainBusEachWayAndNoEventBuses)
{
    Vst3Instance instance (builtModule());
    auto& component = instance.component();

    EXPECT_EQ (component.getBusCount (kAudio, kInput), 1);
    EXPECT_EQ (component.getBusCount (kAudio, kOutput), 1);
    EXPECT_EQ (component.getBusCount (kEvent, kInput), 0);
    EXPECT_EQ (component.getBusCount (kEvent, kOutput), 0);

    // The two directions must match in everything but name, so one table drives the same checks
    // for both.
    const struct
    {
        BusDirection direction;
        const char* name;
    } buses[] = { { kInput, "Input" }, { kOutput, "Output" } };

    for (const auto& bus : buses)
    {
        // Both passes fail on the same source lines; the trace says which bus it was.
        SCOPED_TRACE (bus.name);
        BusInfo info {};
        // Asserted rather than expected, because the fields below mean nothing if the call did not
        // fill them in.
        ASSERT_EQ (component.getBusInfo (kAudio, bus.direction, 0, info), kResultTrue);
        EXPECT_EQ (info.mediaType, kAudio);
        EXPECT_EQ (info.direction, bus.direction);
        EXPECT_EQ (toUtf8 (info.name), bus.name);
        EXPECT_EQ (info.channelCount, 2);
        EXPECT_EQ (info.busType, kMain);
        // Announced active by default: the framework's wrapper passes audio
        // only through buses the host has activated, and a host that honours
        // a flag of 0 would leave them inactive and the plug-in silent.
        EXPECT_EQ (info.flags, (uint32) BusInfo::kDefaultActive);

        // Starts at 0, which is no speakers, so a call that wrote nothing could not pass for
        // stereo.
        SpeakerArrangement arrangement = 0;
        ASSERT_EQ (instance.processor().getBusArrangement (bus.direction, 0, arrangement), kResultTrue);
        EXPECT_EQ (arrangement, SpeakerArr::kStereo);

        // Index 1 is one past the only bus of its direction, and must be refused to agree with the
        // count of 1 above.
        EXPECT_EQ (component.getBusInfo (kAudio, bus.direction, 1, info), kResultFalse);
    }
}

TEST (Component, AcceptsOnlyTwoChannelsInAndOutAndKeepsItsLayoutOtherwise)
{
    using Arrangements = std::vector<SpeakerArrangement>;
    const auto stereo = SpeakerArr::kStereo;
    const struct
    {
        Arrangements in, out;
        tresult answer;
    } requests[] = {
        { { stereo }, { stereo }, kResultTrue },
        { { SpeakerArr::kMono }, { stereo }, kResultFalse },
        { { stereo }, { SpeakerArr::kMono }, kResultFalse },
        { { SpeakerArr::kMono }, { SpeakerArr::kMono }, kResultFalse },
        { { SpeakerArr::k51 }, { SpeakerArr::k51 }, kResultFalse },
        // More buses than the plug-in has: a side-chain input, a second
        // output. Refused as firmly as a wrong channel count, so that a host
        // does not route audio to a bus that does not exist.
        { { stereo, stereo }, { stereo }, kResultFalse },
        { { stereo }, { stereo, stereo }, kResultFalse },
        { { stereo, SpeakerArr::kMono }, { stereo, stereo }, kResultFalse },
    };

    for (const auto& request : requests)
    {
        // The table's rows share one source line, so a failure is identified by bus counts and
        // each side's first arrangement. Arrangements are speaker bit masks, hence hex: stereo,
        // left 1 plus right 2, prints as 3. The dec is needed because hex stays in force for the
        // second count.
        SCOPED_TRACE (::testing::Message() << request.in.size() << " in (" << std::hex << request.in[0] << "), " << std::dec
                                           << request.out.size() << " out (" << std::hex << request.out[0] << ")");
        // A new instance for every row, so the layout is the initial one when the request arrives
        // and no earlier answer can influence it.
        Vst3Instance instance (builtModule());
        // The call takes non-const pointers while the table is const, so it gets copies.
        auto in = request.in;
        auto out = request.out;
        EXPECT_EQ (instance.processor().setBusArrangements (in.data(), (int32) in.size(), out.data(), (int32) out.size()),
                   request.answer);

        // Holds for every row: the one accepted request is stereo already, and a refused one must
        // leave the layout as it was.
        SpeakerArrangement arrangement = 0;
        instance.processor().getBusArrangement (kInput, 0, arrangement);
        EXPECT_EQ (arrangement, SpeakerArr::kStereo);
        instance.processor().getBusArrangement (kOutput, 0, arrangement);
        EXPECT_EQ (arrangement, SpeakerArr::kStereo);
    }
}

TEST (Component, Processes32BitSamplesOnlyWithoutLatencyOrTail)
{
    Vst3Instance instance (builtModule());
    auto& processor = instance.processor();

    EXPECT_EQ (processor.canProcessSampleSize (kSample32), kResultTrue);
    EXPECT_EQ (processor.canProcessSampleSize (kSample64), kResultFalse);
    EXPECT_EQ (processor.getLatencySamples(), 0u);
    EXPECT_EQ (processor.getTailSamples(), (uint32) kNoTail);

    // Asks for 64-bit samples in an otherwise ordinary setup, so that the refusal agrees with
    // canProcessSampleSize above.
    ProcessSetup setup { kRealtime, kSample64, 512, 48000.0 };
    EXPECT_EQ (processor.setupProcessing (setup), kResultFalse);
}

TEST (Component, ComponentAndControllerShowOneRootUnitAndOneProgram)
{
    Vst3Instance instance (builtModule());
    IUnitInfo* controllerUnits = nullptr;
    ASSERT_EQ (instance.controller().queryInterface (IUnitInfo::iid, reinterpret_cast<void**> (&controllerUnits)), kResultOk);

    const ProgramListID presets = 0x70727374; // 'prst'

    // A host may read units from either object, so both must give identical answers.
    for (auto* units : { &instance.componentUnits(), controllerUnits })
    {
        ASSERT_EQ (units->getUnitCount(), 1);
        UnitInfo unit {};
        ASSERT_EQ (units->getUnitInfo (0, unit), kResultTrue);
        EXPECT_EQ (unit.id, kRootUnitId);
        EXPECT_EQ (unit.parentUnitId, kNoParentUnitId);
        EXPECT_EQ (toUtf8 (unit.name), "Root Unit");
        // The framework links the root unit to the program list whenever
        // there is one; there is no setting to leave it unlinked.
        EXPECT_EQ (unit.programListId, presets);

        ASSERT_EQ (units->getProgramListCount(), 1);
        ProgramListInfo list {};
        ASSERT_EQ (units->getProgramListInfo (0, list), kResultTrue);
        EXPECT_EQ (list.id, presets);
        EXPECT_EQ (list.programCount, 1);
        EXPECT_EQ (toUtf8 (list.name), "Factory Presets");

        // Programs are addressed by list ID and then by index within that list, so this also ties
        // the ID to its one entry.
        String128 name {};
        ASSERT_EQ (units->getProgramName (presets, 0, name), kResultTrue);
        EXPECT_EQ (toUtf8 (name), "Default");
    }

    // Gives back the reference that queryInterface added; the component's units are only borrowed
    // from the instance.
    controllerUnits->release();
}

TEST (Component, ComponentAndControllerAnswerTheInterfacesHostsAskFor)
{
    Vst3Instance instance (builtModule());
    const auto answers = [] (FUnknown& object, const TUID iid) {
        FUnknown* result = nullptr;

        // An interface counts as answered only with both a success code and a non-null pointer.
        if (object.queryInterface (iid, reinterpret_cast<void**> (&result)) != kResultOk || result == nullptr)
            return false;

        // A successful query adds a reference, so it is dropped at once and probing leaves the
        // object's count unchanged.
        result->release();
        return true;
    };

    // clang-format off
    const struct { const char* name; const TUID& iid; } componentInterfaces[] = {
        { "IComponent", IComponent::iid }, { "IAudioProcessor", IAudioProcessor::iid }, { "IUnitInfo", IUnitInfo::iid },
        { "IConnectionPoint", IConnectionPoint::iid }, { "IPluginBase", IPluginBase::iid }, { "FUnknown", FUnknown::iid },
    };
    const struct { const char* name; const TUID& iid; } controllerInterfaces[] = {
        { "IEditController", IEditController::iid }, { "IEditController2", IEditController2::iid },
        { "IMidiMapping", IMidiMapping::iid }, { "IUnitInfo", IUnitInfo::iid },
        { "IConnectionPoint", IConnectionPoint::iid }, { "IInfoListener", ChannelContext::IInfoListener::iid },
        { "IPluginBase", IPluginBase::iid }, { "FUnknown", FUnknown::iid },
    };
    // clang-format on

    for (const auto& i : componentInterfaces)
        EXPECT_TRUE (answers (instance.component(), i.iid)) << "component: " << i.name;

    for (const auto& i : controllerInterfaces)
        EXPECT_TRUE (answers (instance.controller(), i.iid)) << "controller: " << i.name;

    // Neither side pretends to be the other.
    EXPECT_FALSE (answers (instance.component(), IEditController::iid));
    EXPECT_FALSE (answers (instance.controller(), IComponent::iid));
}
