/*
 * Checks the sonogram by reading pixels back from the painted images. Test tones go through
 * SonogramPainter::paintPanel, and the brightest row of each column is compared with the row where
 * that frequency belongs. Feeding SonogramColumns in pieces must give the same image as painting
 * at once. The remaining tests cover the layout of the full picture, the limits on panel width and
 * the spacing of time ticks.
 */
#include "processor/ParameterIds.h"
#include "processor/VeltranoAudioProcessor.h"
#include "tests/tools/ToolTestSupport.h"
#include "tools/OfflineRenderer.h"
#include "tools/SonogramColumns.h"
#include "tools/SonogramPainter.h"

namespace
{
constexpr double sampleRate = 48000.0;

// The same tone at half of full scale on both channels.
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
    // A tenth is skipped on each side: a 200-column panel is read from column 20 to 179.
    for (int x = panel.getWidth() / 10; x < panel.getWidth() * 9 / 10; ++x)
    {
        // Only a strictly brighter pixel moves the peak, so ties keep the upper row and a
        // uniformly dark column reports row 0.
        int best = 0;
        for (int y = 1; y < panel.getHeight(); ++y)
            if (panel.getPixelAt (x, y).getPerceivedBrightness() > panel.getPixelAt (x, best).getPerceivedBrightness())
                best = y;
        rows.push_back (best);
    }
    return rows;
}

// Row 0 is the top of the image and holds the highest frequency, so the row is counted up from the
// bottom. The result lies inside the panel only for frequencies from 0 to below shownFrequency.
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
    // Two seconds hold four full swings at 2 Hz, so the columns left after trimming the edges
    // still contain both extremes.
    const auto input = sine (1000.0, 2.0);

    VeltranoAudioProcessor processor;
    // About +-15 % pitch swing at 2 Hz: +-150 Hz around 1 kHz.
    OfflineRenderer::setParameters (processor, { { ParameterIds::rate, 2.0f }, { ParameterIds::depth, 10.0f } });
    const auto output = OfflineRenderer::render (processor, input, sampleRate);

    const auto inputRows = peakRows (SonogramPainter::paintPanel (input, sampleRate, 320));
    const auto outputRows = peakRows (SonogramPainter::paintPanel (output, sampleRate, 320));

    // These are iterators into the row vectors, which must stay alive and must not be empty when
    // dereferenced below.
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

    // 2 seconds at 160 columns each. The width is also bounded: 10 samples still get 256 columns,
    // and an hour, which would need 576000, gets 1600.
    EXPECT_EQ (width, 320);
    EXPECT_GT (picture.getWidth(), 2 * width);
    EXPECT_GT (picture.getHeight(), SonogramPainter::panelHeight);
    EXPECT_EQ (SonogramPainter::panelWidthFor (10, sampleRate), 256);
    EXPECT_EQ (SonogramPainter::panelWidthFor (48000 * 3600, sampleRate), 1600);
}
// Columns are drawn as their windows fill, whatever pieces the signal comes
// in; a fault in the window ring shows as a panel that depends on them.
TEST (SonogramPainterTest, APanelBuiltPieceByPieceEqualsOneBuiltAtOnce)
{
    auto signal = sine (1000.0, 1.3);
    // Noise of up to 0.05 either way on the first channel makes the columns differ from one
    // another; with a steady tone alone, a window taken from the wrong place could look the same.
    juce::Random noise (7);
    for (int i = 0; i < signal.getNumSamples(); ++i)
        signal.addSample (0, i, 0.1f * (noise.nextFloat() - 0.5f));

    const auto whole = SonogramPainter::paintPanel (signal, sampleRate, 300);

    // The signal has about 62400 samples: 512 and 4097 leave a short last piece, and 100000 passes
    // it all in one call.
    for (const int piece : { 512, 4097, 100000 })
    {
        // The total length and the column count are given up front and must match the whole
        // panel's, or the images could not be compared pixel by pixel.
        SonogramColumns columns (signal.getNumSamples(), sampleRate, 300);
        for (int start = 0; start < signal.getNumSamples(); start += piece)
        {
            const int count = std::min (piece, signal.getNumSamples() - start);
            float* channels[] = { signal.getWritePointer (0, start), signal.getWritePointer (1, start) };
            columns.add (juce::AudioBuffer<float> (channels, 2, count), count);
        }
        // Called once, after the last piece has been added.
        const auto panel = columns.finish();

        int differing = 0;
        for (int y = 0; y < panel.getHeight(); ++y)
            for (int x = 0; x < panel.getWidth(); ++x)
                differing += panel.getPixelAt (x, y) != whole.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << "pieces of " << piece;
    }
}

// Text counts as anything brighter than half. The right and bottom edges are exclusive, and an
// empty area gives false.
bool hasLabelPixels (const juce::Image& picture, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (picture.getPixelAt (x, y).getPerceivedBrightness() > 0.5f)
                return true;
    return false;
}

TEST (SonogramPainterTest, PanelsCarryFrequencyAndTimeAxes)
{
    const auto input = sine (1000.0, 2.0);
    const auto picture = SonogramPainter::paint (input, input, sampleRate);
    const int width = SonogramPainter::panelWidthFor (input.getNumSamples(), sampleRate);
    // The left panel starts after the outer margin and its own frequency axis; the areas below are
    // measured from this corner.
    const int panelLeft = SonogramPainter::margin + SonogramPainter::axisWidth;
    const int panelTop = SonogramPainter::titleHeight;

    // Labels at the top and bottom of the frequency axis, and under the time axis.
    EXPECT_TRUE (hasLabelPixels (picture, { panelLeft - SonogramPainter::axisWidth, panelTop + SonogramPainter::panelHeight - 10,
                                            SonogramPainter::axisWidth, 12 }));
    EXPECT_TRUE (hasLabelPixels (picture, { panelLeft - SonogramPainter::axisWidth, panelTop, SonogramPainter::axisWidth, 10 }));
    EXPECT_TRUE (hasLabelPixels (picture, { panelLeft, panelTop + SonogramPainter::panelHeight + 2, width,
                                            SonogramPainter::timeAxisHeight - 2 }));
    // Between the panels' tick labels there is only background.
    EXPECT_FALSE (hasLabelPixels (picture, { panelLeft - SonogramPainter::axisWidth, panelTop + 60, 10, 40 }));

    // Each step leaves about five to eight intervals over the duration: 1 / 0.2 = 5, 4 / 0.5 = 8,
    // 900 / 120 = 7.5 and 100000 / 14400 = 6.9.
    const struct
    {
        double seconds, step;
    } ticks[] = {
        { 1.0, 0.2 },
        { 4.0, 0.5 },
        { 300.0, 60.0 },
        { 900.0, 120.0 },
        { 3.0 * 3600.0, 1800.0 },
        { 100000.0, 14400.0 },
    };
    for (const auto& t : ticks)
        EXPECT_EQ (SonogramPainter::timeTickStep (t.seconds), t.step) << t.seconds;
}
} // namespace
