#include "LeadFinder.h"

#include "support/TestSignals.h"

#include <gtest/gtest.h>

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
        const auto host = LeadFinder::renderBehind (input, c.settings, c.lead);
        EXPECT_EQ (LeadFinder::find (host, input, c.settings, c.lead + 5000), c.lead);
    }
}

// Nothing but the exact output counts: one sample a step off, or another
// rate, finds no lead.
TEST (LeadFinder, AcceptsOnlyTheExactOutput)
{
    const auto input = chord (8192);
    const auto at5Hz = settings (5.0f, 50.0f);

    auto nudged = LeadFinder::renderBehind (input, at5Hz, 9000);
    nudged.setSample (1, 2500, std::nextafter (nudged.getSample (1, 2500), 1.0f));
    EXPECT_EQ (LeadFinder::find (nudged, input, at5Hz, 12000), std::nullopt);

    const auto at6Hz = LeadFinder::renderBehind (input, settings (6.0f, 50.0f), 9000);
    EXPECT_EQ (LeadFinder::find (at6Hz, input, at5Hz, 12000), std::nullopt);
}
