/*
 * Runs a plug-in instance block by block on buffers it owns. The constructor configures and
 * activates the instance, then wires the channel buffers into one input and one output bus; each
 * process call reuses that wiring and changes only the parameter changes and the sample count. The
 * destructor stops and deactivates the instance, which must therefore outlive the loop.
 */
#include "Vst3ProcessLoop.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

Vst3ProcessLoop::Vst3ProcessLoop (const Vst3Instance& instanceIn, int32 processMode, int32 blockSizeIn, double sampleRate,
                                  int inputChannels, int outputChannels)
    : instance (instanceIn),
      blockSize (blockSizeIn),
      in ((size_t) inputChannels, std::vector<float> ((size_t) blockSizeIn, 0.0f)),
      out ((size_t) outputChannels, std::vector<float> ((size_t) blockSizeIn, 0.0f))
{
    // Setup comes before activation, as VST3 requires the format to be settled while the component
    // is inactive.
    ProcessSetup setup { processMode, kSample32, blockSizeIn, sampleRate };
    const auto setUp = instance.processor().setupProcessing (setup);
    instance.component().activateBus (kAudio, kInput, 0, true);
    instance.component().activateBus (kAudio, kOutput, 0, true);
    ready = setUp == kResultTrue && instance.component().setActive (true) == kResultTrue;
    instance.processor().setProcessing (true);

    // These point into the channel vectors, so the vectors must not be resized afterwards.
    for (auto& channel : in)
        inPointers.push_back (channel.data());
    for (auto& channel : out)
        outPointers.push_back (channel.data());

    inBus.numChannels = inputChannels;
    inBus.channelBuffers32 = inPointers.data();
    outBus.numChannels = outputChannels;
    outBus.channelBuffers32 = outPointers.data();

    data.processMode = processMode;
    data.symbolicSampleSize = kSample32;
    data.numSamples = blockSizeIn;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
}

Vst3ProcessLoop::~Vst3ProcessLoop()
{
    // Reverse of the start: processing stops before the component is deactivated.
    instance.processor().setProcessing (false);
    instance.component().setActive (false);
}

tresult Vst3ProcessLoop::process (IParameterChanges* changes)
{
    return process (changes, blockSize);
}

tresult Vst3ProcessLoop::process (IParameterChanges* changes, int32 numSamples)
{
    data.inputParameterChanges = changes;
    // Must not exceed blockSize, the length of each channel buffer.
    data.numSamples = numSamples;
    return instance.processor().process (data);
}
