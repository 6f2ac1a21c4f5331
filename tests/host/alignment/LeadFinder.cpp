#include "LeadFinder.h"

#include "dsp/EngineFunctions.h"
#include "dsp/FrameKernels.h"
#include "dsp/MyWavetable.h"
#include "processor/ParameterIds.h"
#include "dsp/VibratoEngine.h"
#include "tools/OfflineRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Frames of the host's output that a candidate lead must explain before it is
// rendered in full. Spread out, so that a phase which explains one of them by
// chance fails the next.
constexpr int probeSpan = 8192;
constexpr int probeStride = 61;

// What the engine makes of one frame once every smoother has reached its
// target, worked out by the engine's own frame arithmetic (renderFrame) over
// the input behind enough silence for the longest delay: a right lead matches
// to the bit, a wrong one is far off.
class FramePredictor
{
public:
    FramePredictor (const juce::AudioBuffer<float>& audio, const VibratoParameters& p, float rateMinimum, double rate)
        : input (audio),
          useSine (! shapeSelectsTriangle (p.shape)),
          sampleRate ((float) (int) rate),
          // Twice the longest delay the parameters reach: the pin never acts.
          silence ((int) (2.0f * msToSeconds (VibratoEngine::maxDelayMs) * sampleRate)),
          delayLimit ((float) silence - 2.0f),
          values { frames::sweepSeconds (percentToFraction (p.depthPercent), rateMinimum, p.rateHz, VibratoEngine::maxDelayMs),
                   percentToFraction (p.dryWetPercent), percentToFraction (p.dryWetPercent), dbToGain (p.volumeDb),
                   dbToGain (p.volumeDb) }
    {
        // The input behind the silence, and a little silence after it for
        // delays that round slightly below zero: no read ever wraps.
        for (int channel = 0; channel < 2; ++channel)
        {
            auto& ring = rings[channel];
            ring.assign ((size_t) (silence + audio.getNumSamples() + 4), 0.0f);
            std::copy_n (audio.getReadPointer (channel), audio.getNumSamples(), ring.begin() + silence);
        }
    }

    // Both channels of the given frame at that LFO phase.
    void predict (int frame, float phase, float& left, float& right) const noexcept
    {
        left = input.getSample (0, frame);
        right = input.getSample (1, frame);
        // The rings hold the whole input from the start: every sample counts
        // as written, so no read is masked to silence.
        const int length = (int) rings[0].size() - 1;
        const frames::Pass pass { table,
                                  { rings[0].data(), rings[1].data(), length, silence + frame, silence + frame, length },
                                  sampleRate,
                                  delayLimit,
                                  &left,
                                  &right };
        if (useSine)
            frames::renderFrame<true> (pass, phase, values, 0);
        else
            frames::renderFrame<false> (pass, phase, values, 0);
    }

private:
    const juce::AudioBuffer<float>& input;
    const MyWavetable table;
    const bool useSine;
    const float sampleRate;
    const int silence;
    const float delayLimit;
    const frames::FrameValues values;
    std::vector<float> rings[2];
};

VibratoParameters parametersOf (const LeadFinder::Settings& settings, float& rateMinimum)
{
    VeltranoAudioProcessor processor;
    OfflineRenderer::setParameters (processor, settings.parameterValues);
    rateMinimum = processor.getValueTreeState().getParameterRange (ParameterIds::rate).start;
    return processor.readParameters();
}

// The LFO phase after each number of silent frames from 0 to count - 1.
std::vector<float> phasesOverSilence (const VibratoParameters& parameters, float rateMinimum,
                                      double sampleRate, int count)
{
    VibratoEngine engine (rateMinimum);
    engine.prepare (sampleRate);

    std::vector<float> phases ((size_t) count);
    float left = 0.0f, right = 0.0f;
    for (int frames = 0; frames < count; ++frames)
    {
        phases[(size_t) frames] = engine.getLfoPhase();
        left = right = 0.0f;
        engine.process (&left, &right, 1, parameters);
    }
    return phases;
}

// The first of the given frames where a and b differ in either channel, or frames.
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int frames)
{
    for (int frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < 2; ++channel)
            if (std::memcmp (a.getReadPointer (channel, frame), b.getReadPointer (channel, frame), sizeof (float)) != 0)
                return frame;
    return frames;
}

juce::AudioBuffer<float> firstFrames (const juce::AudioBuffer<float>& audio, int frames)
{
    juce::AudioBuffer<float> result (2, frames);
    for (int channel = 0; channel < 2; ++channel)
        result.copyFrom (channel, 0, audio, channel, 0, frames);
    return result;
}
} // namespace

juce::AudioBuffer<float> LeadFinder::renderBehind (const juce::AudioBuffer<float>& input, const Settings& settings, int lead)
{
    juce::AudioBuffer<float> padded (2, lead + input.getNumSamples());
    padded.clear();
    for (int channel = 0; channel < 2; ++channel)
        padded.copyFrom (channel, lead, input, channel, 0, input.getNumSamples());

    VeltranoAudioProcessor processor;
    OfflineRenderer::setParameters (processor, settings.parameterValues);
    const auto rendered = OfflineRenderer::render (processor, padded, settings.sampleRate);

    juce::AudioBuffer<float> result (2, input.getNumSamples());
    for (int channel = 0; channel < 2; ++channel)
        result.copyFrom (channel, 0, rendered, channel, lead, input.getNumSamples());
    return result;
}

std::optional<int> LeadFinder::find (const juce::AudioBuffer<float>& hostOutput, const juce::AudioBuffer<float>& input,
                                     const Settings& settings, int maxLead, std::optional<NearMiss>* nearMiss)
{
    if (nearMiss != nullptr)
        nearMiss->reset();

    const int frames = std::min (hostOutput.getNumSamples(), input.getNumSamples());
    if (frames == 0 || hostOutput.getNumChannels() < 2 || input.getNumChannels() < 2 || maxLead < 0)
        return std::nullopt;

    const int probeEnd = std::min (frames, probeSpan);
    const auto probeInput = firstFrames (input, probeEnd);

    const auto matches = [&] (int lead) {
        int departure = firstDifference (renderBehind (probeInput, settings, lead), hostOutput, probeEnd);
        if (departure == probeEnd)
            departure = firstDifference (renderBehind (firstFrames (input, frames), settings, lead), hostOutput, frames);
        if (departure < frames && nearMiss != nullptr && ! nearMiss->has_value())
            *nearMiss = NearMiss { lead, departure };
        return departure == frames;
    };

    float rateMinimum = 0.0f;
    const auto parameters = parametersOf (settings, rateMinimum);
    const auto phases = phasesOverSilence (parameters, rateMinimum, settings.sampleRate, maxLead + probeEnd + 1);

    // Until every ramp that starts with the first block has ended, the
    // smoothed values are not yet the targets the prediction assumes: a frame
    // that early is not used as a probe.
    const int settled = (int) (0.1 * settings.sampleRate) + 1;

    const FramePredictor predictor (input, parameters, rateMinimum, settings.sampleRate);

    // Frames where the host's output is silent say little about the phase:
    // the others are tried first, so that a wrong lead fails at once.
    std::vector<int> probes;
    for (int frame = 0; frame < probeEnd; frame += probeStride)
        probes.push_back (frame);
    std::stable_partition (probes.begin(), probes.end(), [&hostOutput] (int frame) {
        return hostOutput.getSample (0, frame) != 0.0f || hostOutput.getSample (1, frame) != 0.0f;
    });

    // A lead that no probe contradicts is rendered, also one with few probes
    // past the ramps (a short output), which says little.
    const auto explainsProbes = [&] (int lead) {
        for (const int frame : probes)
        {
            // Frame n is processed with the phase after lead + n + 1 frames.
            if (lead + frame < settled)
                continue;
            float predicted[2];
            predictor.predict (frame, phases[(size_t) (lead + frame + 1)], predicted[0], predicted[1]);
            for (int channel = 0; channel < 2; ++channel)
            {
                const float host = hostOutput.getSample (channel, frame);
                if (! (std::abs (predicted[channel] - host) <= 1.0e-4f * (1.0f + std::abs (host))))
                    return false;
            }
        }
        return true;
    };

    for (int lead = 0; lead <= maxLead; ++lead)
        if (explainsProbes (lead) && matches (lead))
            return lead;

    return std::nullopt;
}
