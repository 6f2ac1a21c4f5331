// Paints the application icon from the editor's own drawing code and palette:
// the header bar's background and wordmark, and one period of the sine the
// waveform selector shows, in the dial's accent colour.
//
// Usage: VeltranoIconPainter SIZE OUTPUT.png

#include "editor/ColourPaletteB.h"
#include "editor/components/LogoTarvo.h"
#include "editor/components/WaveformIcon.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
// Palette entries as the header bar and the dials use them.
constexpr int headerBackground = 1;
constexpr int logoMarks = 5;
constexpr int valueArc = 39;

juce::Image paintIcon (int size)
{
    const ColourPaletteB colours;
    const auto s = (float) size;

    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);

    g.setColour (colours[headerBackground]);
    g.fillRoundedRectangle (0.0f, 0.0f, s, s, s * 0.18f);

    juce::Path sine;
    addWaveformIcon (sine, 0.0f, s * 0.06f, s, s * 0.6f, sineIcon);
    g.setColour (colours[valueArc]);
    g.strokePath (sine, juce::PathStrokeType (s * 0.07f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    LogoTarvo logo;
    logo.markColour = colours[logoMarks];
    logo.cutoutColour = colours[headerBackground];
    const auto logoHeight = s * 0.2f;
    const auto logoWidth = LogoTarvo::wordWidthForHeight (logoHeight);
    logo.setBounds (juce::Rectangle<float> ((s - logoWidth) * 0.5f, s * 0.66f, logoWidth, logoHeight).toNearestInt());

    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (logo.getPosition());
    logo.paint (g);

    return image;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: " << argv[0] << " SIZE OUTPUT.png\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;

    const auto size = juce::String (argv[1]).getIntValue();
    const juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);

    if (size < 16 || size > 1024)
    {
        std::cerr << argv[0] << ": the size must lie between 16 and 1024\n";
        return 2;
    }

    output.deleteFile();
    juce::FileOutputStream stream (output);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (paintIcon (size), stream))
    {
        std::cerr << argv[0] << ": cannot write " << argv[2] << "\n";
        return 1;
    }

    return 0;
}
