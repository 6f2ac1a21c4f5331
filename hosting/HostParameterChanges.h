/*
 * Holds a fixed set of parameter values in the form a VST3 processor reads them. The caller fills
 * it with add() and passes it to the processing call, which reads it back through the two
 * interfaces. The reading side cannot add queues or points.
 */
#pragma once

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <vector>

// The parameter changes a host hands to process(): here one point per
// parameter at the start of the block, which is all the suites need.
class HostParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
    // Call this before handing the object over: growing the vector can move the queues and
    // invalidate pointers that getParameterData() returned.
    void add (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value);

    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id,
                                                                   Steinberg::int32& index) override;

    // Objects owned by the caller: reference counting is a no-op.
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    // The constant answer means release() never deletes, so the object can live on the stack.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    // One parameter's change: an id and the value it takes at sample offset 0.
    class Queue : public Steinberg::Vst::IParamValueQueue
    {
    public:
        Queue (Steinberg::Vst::ParamID idIn, Steinberg::Vst::ParamValue valueIn) : id (idIn), value (valueIn) {}

        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        Steinberg::int32 PLUGIN_API getPointCount() override { return 1; }
        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                                Steinberg::Vst::ParamValue& valueOut) override;
        // Refuses every point, which keeps getPointCount() true at 1.
        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32, Steinberg::Vst::ParamValue, Steinberg::int32&) override
        {
            return Steinberg::kResultFalse;
        }

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

    private:
        Steinberg::Vst::ParamID id;
        Steinberg::Vst::ParamValue value;
    };

    // Stored by value; getParameterData() returns addresses into this vector.
    std::vector<Queue> queues;
};
