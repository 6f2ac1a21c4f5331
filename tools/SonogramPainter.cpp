/*
 * Draws two spectrogram panels, input on the left and output on the right, into one picture with
 * titles, frequency ticks and time ticks. Samples go straight into the two SonogramColumns
 * objects, and painting finishes those columns, copies their images into place and lays the axes
 * around them. Both panels share one length, sample rate and width, so equal x positions within
 * the panels mean equal times. The static functions run the same sequence on buffers already in
 * memory.
 */
#include "tools/SonogramPainter.h"

#include <cmath>

namespace
{
const juce::Colour background (0xff1c1c1e);
const juce::Colour axisColour (0xffc8c8c8);

// The tick step picks the format as well as the time, so 0 reads "0.0 s", "0 s" or "0:00"
// depending on the axis. From a minute up it is minutes and seconds, then hours: 75 gives "1:15"
// and 3725 gives "1:02:05".
juce::String timeLabel (double seconds, double step)
{
    if (step < 1.0)
        return juce::String (seconds, 1) + " s";
    if (seconds < 60.0 && step < 60.0)
        return juce::String ((int) std::lround (seconds)) + " s";
    const auto total = (int) std::lround (seconds);
    if (total >= 3600)
        return juce::String (total / 3600) + ":" + juce::String ((total / 60) % 60).paddedLeft ('0', 2) + ":"
               + juce::String (total % 60).paddedLeft ('0', 2);
    return juce::String (total / 60) + ":" + juce::String (total % 60).paddedLeft ('0', 2);
}

// Hertz between labelled frequency ticks: a round step giving four to eight.
double frequencyTickStep (double top)
{
    // The limit of 8 counts intervals, so the tick at 0 comes on top. For 8000 Hz, 250 and 500
    // would give 32 and 16 intervals, and 1000 gives exactly 8.
    for (const double step : { 250.0, 500.0, 1000.0, 2000.0, 5000.0 })
        if (top / step <= 8.0)
            return step;
    return 10000.0;
}

juce::String frequencyLabel (double hertz)
{
    if (hertz == 0.0)
        return "0";
    // Whole thousands must be caught before the trimming below, which would turn "1.00" into "1."
    // with a dangling point.
    if (std::fmod (hertz, 1000.0) == 0.0)
        return juce::String ((int) (hertz / 1000.0)) + "k";
    // Two decimals are enough for multiples of 250: 250 gives "0.25k" and 500 gives "0.50",
    // trimmed to "0.5k".
    return juce::String (hertz / 1000.0, 2).trimCharactersAtEnd ("0") + "k";
}

void drawAxes (juce::Graphics& g, int panelLeft, int panelTop, int width, double shownFrequency, double seconds)
{
    g.setColour (axisColour);
    g.setFont (12.0f);

    const double hertzStep = frequencyTickStep (shownFrequency);
    for (double f = 0.0; f <= shownFrequency + 1.0e-9; f += hertzStep)
    {
        // Row 0 is the top, so the frequency is subtracted from the bottom row. Scaling by
        // panelHeight - 1 puts 0 Hz on row 399 and the shown frequency on row 0, both inside the
        // panel.
        const int y = panelTop + SonogramPainter::panelHeight - 1 - (int) std::lround (f / shownFrequency * (SonogramPainter::panelHeight - 1));
        g.drawHorizontalLine (y, (float) (panelLeft - 5), (float) panelLeft);
        g.drawText (frequencyLabel (f), panelLeft - SonogramPainter::axisWidth, y - 7, SonogramPainter::axisWidth - 8, 14,
                    juce::Justification::centredRight);
    }
    g.drawText ("Hz", panelLeft - SonogramPainter::axisWidth, panelTop - 26, SonogramPainter::axisWidth - 8, 14,
                juce::Justification::centredRight);

    const int axisTop = panelTop + SonogramPainter::panelHeight;
    const double step = SonogramPainter::timeTickStep (seconds);
    // Adding up the step gathers rounding error: three times 0.1 comes out just above 0.3. The
    // small tolerance keeps the last tick from being lost.
    for (double t = 0.0; t <= seconds + 1.0e-9; t += step)
    {
        const int x = panelLeft + (int) std::lround (t / seconds * (width - 1));
        g.drawVerticalLine (x, (float) axisTop, (float) (axisTop + 5));
        const int labelWidth = 60;
        // Labels are centred on their tick but may stick out of the panel by at most 10 pixels,
        // which stays within the 12-pixel margin on the right. At t = 0 the centred label would
        // start 30 pixels left of the panel, and the limit moves it to 10.
        const int left = juce::jlimit (panelLeft - 10, panelLeft + width - labelWidth + 10, x - labelWidth / 2);
        g.drawText (timeLabel (t, step), left, axisTop + 6, labelWidth, 14, juce::Justification::centred);
    }
}

juce::String describe (const juce::String& title, juce::int64 numSamples, double sampleRate)
{
    return title + "   0 - " + juce::String (SonogramPainter::shownFrequency (sampleRate) / 1000.0, 1) + " kHz, "
           + juce::String ((double) numSamples / sampleRate, 2) + " s";
}
} // namespace

// The width has to be initialised before the two column sets that take it, which the declaration
// order in the class ensures.
SonogramPainter::SonogramPainter (juce::int64 lengthToUse, double rate)
    : length (lengthToUse),
      sampleRate (rate),
      width (panelWidthFor (lengthToUse, rate)),
      input (lengthToUse, rate, width),
      output (lengthToUse, rate, width)
{
}

int SonogramPainter::panelWidthFor (juce::int64 numSamples, double rate)
{
    // Three seconds give 480 columns; below 1.6 s the width stays at 256 and above 10 s at 1600.
    // Limiting happens in 64 bits, before the narrowing to int.
    return (int) juce::jlimit<juce::int64> (256, 1600, (juce::int64) std::llround ((double) numSamples / rate * 160.0));
}

double SonogramPainter::timeTickStep (double seconds)
{
    // The first step that leaves at most eight intervals wins: for 10 s, a step of 1 gives ten, so
    // 2 is taken.
    for (const double step : { 0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0, 3600.0 })
        if (seconds / step <= 8.0)
            return step;
    // Past eight hours the step becomes a whole number of hours: ten hours give 10 / 8, rounded up
    // to 2, so 7200 s.
    return 3600.0 * std::ceil (seconds / 3600.0 / 8.0);
}

juce::Image SonogramPainter::paint()
{
    // Each panel carries its label space on the left and a margin on the right. With 480 columns
    // that is 538 pixels, the picture is 1088 wide, and the panels start at 58 and 596.
    const int panelWidth = axisWidth + width + margin;
    juce::Image picture (juce::Image::RGB, margin + 2 * panelWidth, titleHeight + panelHeight + timeAxisHeight + margin, true);

    juce::Graphics g (picture);
    g.fillAll (background);

    const double seconds = (double) length / sampleRate;
    const struct
    {
        // A reference, because finish() must act on the member that received the samples.
        SonogramColumns& columns;
        const char* title;
    } panels[] = {
        { input, "Input" },
        { output, "Output" },
    };

    int left = margin + axisWidth;
    for (const auto& panel : panels)
    {
        g.setColour (juce::Colours::white);
        g.setFont (15.0f);
        g.drawText (describe (panel.title, length, sampleRate), left, 0, width, titleHeight, juce::Justification::centredLeft);
        g.drawImageAt (panel.columns.finish(), left, titleHeight);
        drawAxes (g, left, titleHeight, width, shownFrequency (sampleRate), seconds);
        left += panelWidth;
    }
    return picture;
}

juce::Image SonogramPainter::paint (const juce::AudioBuffer<float>& inputAudio,
                                    const juce::AudioBuffer<float>& outputAudio,
                                    double rate)
{
    // The input's length sets the width and the time scale of both panels.
    SonogramPainter painter (inputAudio.getNumSamples(), rate);
    painter.addInput (inputAudio, inputAudio.getNumSamples());
    painter.addOutput (outputAudio, outputAudio.getNumSamples());
    return painter.paint();
}

// The bare panel at a width the caller chooses, without title or axes.
juce::Image SonogramPainter::paintPanel (const juce::AudioBuffer<float>& audio, double rate, int panelWidth)
{
    SonogramColumns columns (audio.getNumSamples(), rate, panelWidth);
    columns.add (audio, audio.getNumSamples());
    return columns.finish();
}
