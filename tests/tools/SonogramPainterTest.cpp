#include "processor/ParameterIds.h"
#include "processor/VeltranoAudioProcessor.h"
#include "tests/tools/ToolTestSupport.h"
#include "tools/OfflineRenderer.h"
#include "tools/SonogramPainter.h"

namespace
{
constexpr double sampleRate = 48000.0;

juce::AudioBuffer<float> sine (double frequency, double seconds)
{
    juce::AudioBuffer<float> buffer (2, (int) (seconds * sampleRate));
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
    return buffer;
}

// The brightest row of each column, away from the zero-padded edges.
std::vector<int> peakRows (const juce::Image& panel)
{
    std::vector<int> rows;
    for (int x = panel.getWidth() / 10; x < panel.getWidth() * 9 / 10; ++x)
    {
        int best = 0;
        for (int y = 1; y < panel.getHeight(); ++y)
            if (panel.getPixelAt (x, y).getPerceivedBrightness() > panel.getPixelAt (x, best).getPerceivedBrightness())
                best = y;
        rows.push_back (best);
    }
    return rows;
}

int rowOf (double frequency)
{
    const double hertzPerRow = SonogramPainter::shownFrequency (sampleRate) / SonogramPainter::panelHeight;
    return SonogramPainter::panelHeight - 1 - (int) (frequency / hertzPerRow);
}

TEST (SonogramPainterTest, ASteadyToneIsALineAtItsFrequency)
{
    for (const double frequency : { 440.0, 1000.0, 5000.0 })
    {
        const auto rows = peakRows (SonogramPainter::paintPanel (sine (frequency, 1.0), sampleRate, 200));
        for (const int row : rows)
            ASSERT_NEAR (row, rowOf (frequency), 1) << frequency << " Hz";
    }
}

TEST (SonogramPainterTest, TheVibratoShowsAsATonesSwing)
{
    const auto input = sine (1000.0, 2.0);

    VeltranoAudioProcessor processor;
    // About +-15 % pitch swing at 2 Hz: +-150 Hz around 1 kHz.
    OfflineRenderer::setParameters (processor, { { ParameterIds::rate, 2.0f }, { ParameterIds::depth, 10.0f } });
    const auto output = OfflineRenderer::render (processor, input, sampleRate);

    const auto inputRows = peakRows (SonogramPainter::paintPanel (input, sampleRate, 320));
    const auto outputRows = peakRows (SonogramPainter::paintPanel (output, sampleRate, 320));

    const auto [inLow, inHigh] = std::minmax_element (inputRows.begin(), inputRows.end());
    const auto [outLow, outHigh] = std::minmax_element (outputRows.begin(), outputRows.end());
    EXPECT_LE (*inHigh - *inLow, 1);
    EXPECT_GE (*outHigh - *outLow, 10);
}

TEST (SonogramPainterTest, PanelsSitSideBySideAtAboutOneHundredSixtyColumnsASecond)
{
    const auto input = sine (1000.0, 2.0);
    const auto picture = SonogramPainter::paint (input, input, sampleRate);
    const int width = SonogramPainter::panelWidthFor (input.getNumSamples(), sampleRate);

    EXPECT_EQ (width, 320);
    EXPECT_GT (picture.getWidth(), 2 * width);
    EXPECT_GT (picture.getHeight(), SonogramPainter::panelHeight);
    EXPECT_EQ (SonogramPainter::panelWidthFor (10, sampleRate), 256);
    EXPECT_EQ (SonogramPainter::panelWidthFor (48000 * 3600, sampleRate), 1600);
}
} // namespace
