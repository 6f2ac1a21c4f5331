#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <optional>

// Hosts run a plug-in on silence before the audio they export or render
// reaches it (Ardour does for every export), and each of those samples moves
// the vibrato's LFO. A host's output is then veltrano-render's output for the
// same input behind some number of silent frames, the lead, with that lead cut
// off again. This finds the smallest such lead, bit for bit, without
// rendering every candidate: the phase the LFO has after each lead is worked
// out once by running the engine on silence, and only leads whose first
// frames the phase explains are rendered in full.
class LeadFinder
{
public:
    struct Settings
    {
        double sampleRate = 48000.0;
        // Values in host units, keyed by parameter ID, as veltrano-render takes them.
        std::map<juce::String, float> parameterValues;
    };

    // A lead that gives the host's first frames but not all of them, and the
    // first frame where the host's output departs from it: what a host did
    // differently (a reset, a stop) shows in where that frame lies.
    struct NearMiss
    {
        int lead = 0;
        int firstDifferentFrame = 0;
    };

    // The lead, if any lead up to maxLead frames gives hostOutput exactly.
    // When none does, nearMiss (if given) receives the first lead that gives
    // the first frames, if there is one.
    static std::optional<int> find (const juce::AudioBuffer<float>& hostOutput,
                                    const juce::AudioBuffer<float>& input,
                                    const Settings& settings,
                                    int maxLead,
                                    std::optional<NearMiss>* nearMiss = nullptr);

    // veltrano-render's output for input behind lead frames of silence, the
    // lead cut off: what a host with that lead must give.
    static juce::AudioBuffer<float> renderBehind (const juce::AudioBuffer<float>& input,
                                                  const Settings& settings,
                                                  int lead);
};
