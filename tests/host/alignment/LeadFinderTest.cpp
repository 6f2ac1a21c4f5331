#include "LeadFinder.h"

#include "support/ReferenceVibrato.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
juce::AudioBuffer<float> chord (int frames)
{
    const auto left = testsignals::sine ((size_t) frames, 220.0, 48000.0, 0.4f);
    const auto right = testsignals::noise ((size_t) frames, 7u, 0.3f);
    juce::AudioBuffer<float> audio (2, frames);
    audio.copyFrom (0, 0, left.data(), frames);
    audio.copyFrom (1, 0, right.data(), frames);
    return audio;
}

LeadFinder::Settings settings (float rate, float depth, float shape = 0.0f)
{
    return { 48000.0, { { "rate", rate }, { "depth", depth }, { "shape", shape } } };
}

// What a host gives after running the plug-in on lead frames of silence, in
// blocks of 512, its output from the input's first frame on: rendered by the
// reference vibrato, which shares no code with the plug-in or the finder.
juce::AudioBuffer<float> hostOutput (const juce::AudioBuffer<float>& input, const LeadFinder::Settings& s, int lead)
{
    reference::Parameters p;
    p.rate = reference::rateFromNormalised (reference::normalisedFromRate (s.parameterValues.at ("rate")));
    p.depth = s.parameterValues.at ("depth");
    p.shape = s.parameterValues.at ("shape");

    const int total = lead + input.getNumSamples();
    std::vector<float> left ((size_t) total, 0.0f), right ((size_t) total, 0.0f);
    std::copy_n (input.getReadPointer (0), input.getNumSamples(), left.begin() + lead);
    std::copy_n (input.getReadPointer (1), input.getNumSamples(), right.begin() + lead);

    reference::Vibrato vibrato;
    vibrato.prepare (s.sampleRate);
    for (int start = 0; start < total; start += 512)
        vibrato.process (left.data() + start, right.data() + start, std::min (512, total - start), p);

    juce::AudioBuffer<float> output (2, input.getNumSamples());
    output.copyFrom (0, 0, left.data() + lead, input.getNumSamples());
    output.copyFrom (1, 0, right.data() + lead, input.getNumSamples());
    return output;
}
} // namespace

// What a host gives after running the plug-in on some silence is found at
// exactly that lead: before the ramps from the defaults end, after them, and
// past a whole export pre-roll, for both LFO shapes.
TEST (LeadFinder, FindsTheLeadAHostRan)
{
    const auto input = chord (8192);
    struct Case
    {
        LeadFinder::Settings settings;
        int lead;
    };
    const Case cases[] = {
        { settings (5.0f, 50.0f), 0 },
        { settings (5.0f, 50.0f), 37 },
        { settings (5.0f, 50.0f), 4800 + 1234 },
        { settings (5.0f, 50.0f), 96256 + 777 },
        { settings (50.0f, 100.0f, 1.0f), 20000 + 3 },
        { settings (2000.0f, 30.0f), 50000 + 11 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lead);
        const auto host = hostOutput (input, c.settings, c.lead);
        EXPECT_EQ (LeadFinder::find (host, input, c.settings, c.lead + 5000), c.lead);
    }
}

// Nothing but the exact output counts: one sample a step off, early or late
// in the output, or another rate, finds no lead. A sample off is reported
// where it is, with the lead that explains everything before it; another
// rate explains nothing.
TEST (LeadFinder, AcceptsOnlyTheExactOutput)
{
    const auto input = chord (20000);
    const auto at5Hz = settings (5.0f, 50.0f);

    for (const int frame : { 2500, 15000 })
    {
        SCOPED_TRACE (frame);
        auto nudged = hostOutput (input, at5Hz, 9000);
        nudged.setSample (1, frame, std::nextafter (nudged.getSample (1, frame), 1.0f));
        std::optional<LeadFinder::NearMiss> nearMiss;
        EXPECT_EQ (LeadFinder::find (nudged, input, at5Hz, 12000, &nearMiss), std::nullopt);
        ASSERT_TRUE (nearMiss.has_value());
        EXPECT_EQ (nearMiss->lead, 9000);
        EXPECT_EQ (nearMiss->firstDifferentFrame, frame);
    }

    const auto at6Hz = hostOutput (input, settings (6.0f, 50.0f), 9000);
    std::optional<LeadFinder::NearMiss> nearMiss;
    EXPECT_EQ (LeadFinder::find (at6Hz, input, at5Hz, 12000, &nearMiss), std::nullopt);
    EXPECT_FALSE (nearMiss.has_value());
}
