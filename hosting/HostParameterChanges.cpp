/*
 * Serves a prepared list of parameter changes through the VST3 interfaces: the reader asks for the
 * count, fetches a queue by index and takes its single point.
 */
#include "HostParameterChanges.h"

using namespace Steinberg;

namespace
{
template <typename Interface>
tresult answer (Interface* self, const TUID iid, void** obj)
{
    // Hands out the object itself for its own interface or FUnknown. Any other request gets a null
    // pointer, so the caller is never left with a stale one.
    if (FUnknownPrivate::iidEqual (iid, Interface::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
    {
        *obj = self;
        return kResultOk;
    }

    *obj = nullptr;
    return kNoInterface;
}
} // namespace

void HostParameterChanges::add (Vst::ParamID id, Vst::ParamValue value)
{
    // Ids are not compared, so adding the same id twice gives two queues.
    queues.emplace_back (id, value);
}

int32 PLUGIN_API HostParameterChanges::getParameterCount()
{
    return (int32) queues.size();
}

Vst::IParamValueQueue* PLUGIN_API HostParameterChanges::getParameterData (int32 index)
{
    return index >= 0 && index < (int32) queues.size() ? &queues[(size_t) index] : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API HostParameterChanges::addParameterData (const Vst::ParamID&, int32& index)
{
    index = -1;
    return nullptr;
}

tresult PLUGIN_API HostParameterChanges::queryInterface (const TUID iid, void** obj)
{
    return answer<Vst::IParameterChanges> (this, iid, obj);
}

tresult PLUGIN_API HostParameterChanges::Queue::getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& valueOut)
{
    // Each queue holds one point, so 0 is the only index answered; otherwise the outputs stay
    // untouched.
    if (index != 0)
        return kResultFalse;

    sampleOffset = 0;
    valueOut = value;
    return kResultOk;
}

tresult PLUGIN_API HostParameterChanges::Queue::queryInterface (const TUID iid, void** obj)
{
    return answer<Vst::IParamValueQueue> (this, iid, obj);
}
