#include "processor/VeltranoAudioProcessor.h"

#include "processor/ParameterIds.h"
#include "processor/ParameterLayout.h"
#include "processor/ParameterTable.h"
#include "processor/StateBlock.h"
#include "processor/StateTreeRules.h"

#include <algorithm>

VeltranoAudioProcessor::VeltranoAudioProcessor()
    : valueTreeState (*this, nullptr, "Veltrano2", createParameterLayout()),
      engine (ParameterTable::rate.start)
{
    shapeValue = valueTreeState.getRawParameterValue (ParameterIds::shape);
    rateValue = valueTreeState.getRawParameterValue (ParameterIds::rate);
    depthValue = valueTreeState.getRawParameterValue (ParameterIds::depth);
    dryWetValue = valueTreeState.getRawParameterValue (ParameterIds::dryWet);
    volumeValue = valueTreeState.getRawParameterValue (ParameterIds::volume);
}

VeltranoAudioProcessor::~VeltranoAudioProcessor() = default;

const juce::String VeltranoAudioProcessor::getName() const
{
    return "Veltrano";
}

void VeltranoAudioProcessor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate);
    engine.publishTail();
    preparedSampleRate.store (sampleRate, std::memory_order_relaxed);
}

void VeltranoAudioProcessor::releaseResources()
{
}

// VST3 hosts ask for this when they stop processing (setProcessing (false)),
// from their audio thread: a stop may last through setting changes that reach
// further back into the rings than the tail the host waited for.
void VeltranoAudioProcessor::reset()
{
    engine.clear();
}

VibratoParameters VeltranoAudioProcessor::readParameters() const noexcept
{
    VibratoParameters p;
    p.shape = shapeValue->load (std::memory_order_relaxed);
    p.rateHz = rateValue->load (std::memory_order_relaxed);
    p.depthPercent = depthValue->load (std::memory_order_relaxed);
    p.dryWetPercent = dryWetValue->load (std::memory_order_relaxed);
    p.volumeDb = volumeValue->load (std::memory_order_relaxed);
    return p;
}

void VeltranoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    engine.process (buffer, readParameters());
}

int VeltranoAudioProcessor::getTailSamples() const noexcept
{
    const double sampleRate = preparedSampleRate.load (std::memory_order_relaxed);
    if (! (sampleRate > 0.0))
        return 0; // nothing processed, nothing to come out

    return std::max (engine.getTailSamples(), getTailSamplesForSettings (sampleRate));
}

int VeltranoAudioProcessor::getTailSamplesForSettings (double sampleRate) const noexcept
{
    return engine.tailSamplesFor (readParameters(), sampleRate);
}

// Hosts that stop processing on silence keep going for this long, so the
// delayed end of the signal comes out, and every ring sample a read can reach
// is silent when they stop. The VST3 wrapper rounds seconds * rate back to
// samples, which gives the same whole number. It has no way to announce a new
// tail (VST3's restart flags name latency, parameters and buses, and
// updateHostDisplay maps to those alone), so hosts get whatever is current
// when they ask.
double VeltranoAudioProcessor::getTailLengthSeconds() const
{
    const int samples = getTailSamples();
    return samples > 0 ? (double) samples / preparedSampleRate.load (std::memory_order_relaxed) : 0.0;
}

bool VeltranoAudioProcessor::acceptsMidi() const { return false; }
bool VeltranoAudioProcessor::producesMidi() const { return false; }
bool VeltranoAudioProcessor::isMidiEffect() const { return false; }

bool VeltranoAudioProcessor::hasEditor() const { return true; }

int VeltranoAudioProcessor::getNumPrograms() { return 1; }
int VeltranoAudioProcessor::getCurrentProgram() { return 0; }
void VeltranoAudioProcessor::setCurrentProgram (int) {}

const juce::String VeltranoAudioProcessor::getProgramName (int index)
{
    // Hosts and validators reject a program without a name.
    return index == 0 ? "Default" : "";
}

void VeltranoAudioProcessor::changeProgramName (int, const juce::String&) {}

void VeltranoAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (const auto document = valueTreeState.copyState().createXml())
        StateBlock::append (*document, destData);
}

void VeltranoAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Anything that is not a document of our own type leaves the state as it
    // is. The tag is compared ignoring case, and the loaded spelling is kept.
    const auto document = StateBlock::read (data, sizeInBytes);

    if (document == nullptr || ! document->hasTagName (valueTreeState.state.getType()))
        return;

    auto loaded = juce::ValueTree::fromXml (*document);
    StateTreeRules::bringValuesIntoRange (loaded, valueTreeState);
    StateTreeRules::addMissingParameters (loaded, valueTreeState);
    valueTreeState.replaceState (loaded);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VeltranoAudioProcessor();
}
