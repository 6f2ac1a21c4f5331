#include "LeadFinder.h"

#include "processor/EngineFunctions.h"
#include "processor/MyWavetable.h"
#include "processor/ParameterIds.h"
#include "processor/VibratoEngine.h"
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

// The phase, sweep and mix values of one setting, and the input they act on.
// predict gives what the engine makes of one frame once every smoother has
// reached its target: the same operations as the engine, so a right lead
// matches to within rounding and a wrong one is far off.
struct FramePredictor
{
    const juce::AudioBuffer<float>& input;
    const VibratoParameters& parameters;
    const MyWavetable& table;
    float sweep, sampleRate, mix, gain;

    float inputAt (int channel, int frame) const noexcept
    {
        return frame >= 0 && frame < input.getNumSamples() ? input.getSample (channel, frame) : 0.0f;
    }

    float predict (int channel, int frame, float phase) const noexcept
    {
        const float lfo = parameters.shape < 0.5f ? table.lookupUnipolar (phase) : MyWavetable::triangleUnipolar (phase);
        const float delay = sweep * lfo * sampleRate;
        const int whole = (int) delay;
        const float frac = delay - (float) whole;
        const float newer = inputAt (channel, frame - whole);
        const float wet = newer + (inputAt (channel, frame - whole - 1) - newer) * frac;
        return mixDryWet (inputAt (channel, frame), wet, mix) * gain;
    }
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

bool sameFrames (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int frames)
{
    for (int channel = 0; channel < 2; ++channel)
        if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * (size_t) frames) != 0)
            return false;
    return true;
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
                                     const Settings& settings, int maxLead)
{
    const int frames = std::min (hostOutput.getNumSamples(), input.getNumSamples());
    if (frames == 0 || hostOutput.getNumChannels() < 2 || input.getNumChannels() < 2 || maxLead < 0)
        return std::nullopt;

    const int probeEnd = std::min (frames, probeSpan);
    const auto probeInput = firstFrames (input, probeEnd);

    const auto matches = [&] (int lead) {
        if (! sameFrames (renderBehind (probeInput, settings, lead), hostOutput, probeEnd))
            return false;
        return sameFrames (renderBehind (firstFrames (input, frames), settings, lead), hostOutput, frames);
    };

    float rateMinimum = 0.0f;
    const auto parameters = parametersOf (settings, rateMinimum);
    const auto phases = phasesOverSilence (parameters, rateMinimum, settings.sampleRate, maxLead + probeEnd + 1);

    // Until every ramp that starts with the first block has ended, the
    // smoothed values are not yet the targets the prediction assumes: a frame
    // that early is not used as a probe.
    const int settled = (int) (0.1 * settings.sampleRate) + 1;

    const MyWavetable table;
    const float sampleRate = (float) (int) settings.sampleRate;
    const FramePredictor predictor { input,
                                     parameters,
                                     table,
                                     sweepSeconds (percentToFraction (parameters.depthPercent), rateMinimum,
                                                   parameters.rateHz, VibratoEngine::maxDelayMs),
                                     sampleRate,
                                     percentToFraction (parameters.dryWetPercent),
                                     dbToGain (parameters.volumeDb) };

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
            const float phase = phases[(size_t) (lead + frame + 1)];
            for (int channel = 0; channel < 2; ++channel)
            {
                const float host = hostOutput.getSample (channel, frame);
                if (! (std::abs (predictor.predict (channel, frame, phase) - host) <= 1.0e-4f * (1.0f + std::abs (host))))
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
