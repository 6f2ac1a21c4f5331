#include "tools/SonogramPainter.h"

#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr int margin = 12;
constexpr int titleHeight = 28;

using Complex = std::complex<double>;

// Iterative radix-2 FFT; size must be a power of two.
void fftInPlace (std::vector<Complex>& data)
{
    const size_t n = data.size();

    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (data[i], data[j]);
    }

    for (size_t length = 2; length <= n; length <<= 1)
    {
        const double angle = -juce::MathConstants<double>::twoPi / (double) length;
        const Complex step (std::cos (angle), std::sin (angle));

        for (size_t start = 0; start < n; start += length)
        {
            Complex twiddle (1.0, 0.0);
            for (size_t k = 0; k < length / 2; ++k)
            {
                const Complex even = data[start + k];
                const Complex odd = data[start + k + length / 2] * twiddle;
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
                twiddle *= step;
            }
        }
    }
}

// About 43 ms of signal per analysis at any sample rate: fine enough in
// frequency to separate partials 20 Hz apart, short enough to follow a
// vibrato of several hertz.
int fftSizeFor (double sampleRate)
{
    return juce::jmax (256, juce::nextPowerOfTwo ((int) std::lround (sampleRate * 2048.0 / 48000.0)));
}

std::vector<float> midSignal (const juce::AudioBuffer<float>& audio)
{
    const int channels = audio.getNumChannels();
    std::vector<float> mid ((size_t) audio.getNumSamples(), 0.0f);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            mid[(size_t) i] += audio.getSample (c, i) / (float) channels;
    return mid;
}

// Level in dB relative to a full-scale sine, per FFT bin up to Nyquist.
std::vector<float> spectrumAt (const std::vector<float>& signal, int centre, const std::vector<double>& window)
{
    const int size = (int) window.size();
    const int first = centre - size / 2;
    std::vector<Complex> data ((size_t) size);
    double windowSum = 0.0;

    for (int i = 0; i < size; ++i)
    {
        const int index = first + i;
        const double sample = index >= 0 && index < (int) signal.size() ? signal[(size_t) index] : 0.0;
        data[(size_t) i] = Complex (sample * window[(size_t) i], 0.0);
        windowSum += window[(size_t) i];
    }

    fftInPlace (data);

    std::vector<float> decibels ((size_t) size / 2 + 1);
    for (size_t bin = 0; bin < decibels.size(); ++bin)
    {
        const double amplitude = 2.0 * std::abs (data[bin]) / windowSum;
        decibels[bin] = (float) (20.0 * std::log10 (amplitude + 1.0e-12));
    }
    return decibels;
}

float levelAtBin (const std::vector<float>& decibels, double bin)
{
    const auto below = (size_t) juce::jlimit (0.0, (double) decibels.size() - 1.0, std::floor (bin));
    const auto above = std::min (below + 1, decibels.size() - 1);
    const auto fraction = (float) (bin - std::floor (bin));
    return decibels[below] + (decibels[above] - decibels[below]) * fraction;
}

juce::Colour colourForLevel (float decibels)
{
    static const juce::ColourGradient palette = [] {
        juce::ColourGradient g (juce::Colours::black, 0.0f, 0.0f, juce::Colour (0xfffff4b0), 1.0f, 0.0f, false);
        g.addColour (0.35, juce::Colour (0xff3b0f70));
        g.addColour (0.65, juce::Colour (0xffd0413e));
        g.addColour (0.85, juce::Colour (0xfffba40a));
        return g;
    }();

    const auto position = juce::jlimit (0.0f, 1.0f, (decibels - SonogramPainter::floorDecibels) / -SonogramPainter::floorDecibels);
    return palette.getColourAtPosition (position);
}

juce::String describe (const juce::String& title, int numSamples, double sampleRate)
{
    return title + "   0 - " + juce::String (SonogramPainter::shownFrequency (sampleRate) / 1000.0, 1) + " kHz, "
           + juce::String (numSamples / sampleRate, 2) + " s";
}
} // namespace

double SonogramPainter::shownFrequency (double sampleRate)
{
    return std::min (topFrequency, sampleRate / 2.0);
}

int SonogramPainter::panelWidthFor (int numSamples, double sampleRate)
{
    return juce::jlimit (256, 1600, (int) std::lround (numSamples / sampleRate * 160.0));
}

juce::Image SonogramPainter::paintPanel (const juce::AudioBuffer<float>& audio, double sampleRate, int width)
{
    juce::Image image (juce::Image::RGB, width, panelHeight, true);

    const auto signal = midSignal (audio);
    const int fftSize = fftSizeFor (sampleRate);
    std::vector<double> window ((size_t) fftSize);
    for (int i = 0; i < fftSize; ++i)
        window[(size_t) i] = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / fftSize);

    const double binsPerHertz = fftSize / sampleRate;
    const double hertzPerRow = shownFrequency (sampleRate) / panelHeight;

    for (int x = 0; x < width; ++x)
    {
        const auto centre = (int) ((x + 0.5) * (double) signal.size() / width);
        const auto decibels = spectrumAt (signal, centre, window);

        for (int y = 0; y < panelHeight; ++y)
        {
            const double frequency = (panelHeight - 1 - y + 0.5) * hertzPerRow;
            image.setPixelAt (x, y, colourForLevel (levelAtBin (decibels, frequency * binsPerHertz)));
        }
    }
    return image;
}

juce::Image SonogramPainter::paint (const juce::AudioBuffer<float>& input,
                                    const juce::AudioBuffer<float>& output,
                                    double sampleRate)
{
    const int width = panelWidthFor (input.getNumSamples(), sampleRate);
    juce::Image picture (juce::Image::RGB, 3 * margin + 2 * width, titleHeight + panelHeight + margin, true);

    juce::Graphics g (picture);
    g.fillAll (juce::Colour (0xff1c1c1e));
    g.setColour (juce::Colours::white);
    g.setFont (15.0f);

    const struct
    {
        const juce::AudioBuffer<float>& audio;
        const char* title;
    } panels[] = {
        { input, "Input" },
        { output, "Output" },
    };

    int left = margin;
    for (const auto& panel : panels)
    {
        g.drawText (describe (panel.title, panel.audio.getNumSamples(), sampleRate),
                    left, 0, width, titleHeight, juce::Justification::centredLeft);
        g.drawImageAt (paintPanel (panel.audio, sampleRate, width), left, titleHeight);
        left += width + margin;
    }
    return picture;
}
