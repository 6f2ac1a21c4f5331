#include "tools/SonogramColumns.h"

#include <cmath>
#include <limits>

namespace
{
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

float levelAtBin (const std::vector<float>& decibels, double bin)
{
    const auto below = (size_t) juce::jlimit (0.0, (double) decibels.size() - 1.0, std::floor (bin));
    const auto above = std::min (below + 1, decibels.size() - 1);
    const auto fraction = (float) (bin - std::floor (bin));
    return decibels[below] + (decibels[above] - decibels[below]) * fraction;
}

// The palette from black (the floor) through purple, red and orange to
// pale yellow (0 dB), looked up rather than interpolated for every pixel.
juce::Colour colourForLevel (float decibels)
{
    constexpr int steps = 1024;
    static const std::vector<juce::Colour> palette = [] {
        juce::ColourGradient g (juce::Colours::black, 0.0f, 0.0f, juce::Colour (0xfffff4b0), 1.0f, 0.0f, false);
        g.addColour (0.35, juce::Colour (0xff3b0f70));
        g.addColour (0.65, juce::Colour (0xffd0413e));
        g.addColour (0.85, juce::Colour (0xfffba40a));
        std::vector<juce::Colour> table (steps + 1);
        for (int i = 0; i <= steps; ++i)
            table[(size_t) i] = g.getColourAtPosition ((double) i / steps);
        return table;
    }();

    const auto position = juce::jlimit (0.0f, 1.0f, (decibels - SonogramColumns::floorDecibels) / -SonogramColumns::floorDecibels);
    return palette[(size_t) std::lround (position * steps)];
}
} // namespace

double SonogramColumns::shownFrequency (double rate)
{
    return std::min (topFrequency, rate / 2.0);
}

SonogramColumns::SonogramColumns (juce::int64 lengthToUse, double rate, int widthToUse)
    : length (lengthToUse),
      sampleRate (rate),
      width (widthToUse),
      fftSize (fftSizeFor (rate)),
      ring ((size_t) fftSize, 0.0f),
      window ((size_t) fftSize),
      spectrum ((size_t) fftSize),
      decibels ((size_t) fftSize / 2 + 1),
      image (juce::Image::RGB, widthToUse, height, true)
{
    nextColumnEnd = windowEnd (0);
    for (int i = 0; i < fftSize; ++i)
    {
        window[(size_t) i] = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / fftSize);
        windowSum += window[(size_t) i];
    }
}

// Column x analyses the window centred on its share of the signal.
juce::int64 SonogramColumns::windowEnd (int x) const
{
    const auto centre = (juce::int64) ((x + 0.5) * (double) length / width);
    return centre + fftSize / 2;
}

void SonogramColumns::push (float sample)
{
    ring[(size_t) (samplesSeen & (fftSize - 1))] = sample;
    ++samplesSeen;

    // The ring now holds exactly the window ending here; samples before the
    // start were never written and are still zero.
    while (samplesSeen >= nextColumnEnd && nextColumn < width)
    {
        drawColumn (nextColumn++);
        nextColumnEnd = nextColumn < width ? windowEnd (nextColumn) : std::numeric_limits<juce::int64>::max();
    }
}

void SonogramColumns::add (const juce::AudioBuffer<float>& audio, int numFrames)
{
    const int channels = audio.getNumChannels();
    const auto* const* data = audio.getArrayOfReadPointers();
    for (int i = 0; i < numFrames; ++i)
    {
        float mid = 0.0f;
        for (int c = 0; c < channels; ++c)
            mid += data[c][i] / (float) channels;
        push (mid);
    }
}

juce::Image SonogramColumns::finish()
{
    while (nextColumn < width)
        push (0.0f);
    return image;
}

void SonogramColumns::drawColumn (int x)
{
    // Oldest sample first: the window starts fftSize samples back.
    const auto first = samplesSeen - fftSize;
    for (int i = 0; i < fftSize; ++i)
    {
        const auto index = first + i;
        const double sample = index >= 0 && index < length ? ring[(size_t) (index & (fftSize - 1))] : 0.0;
        spectrum[(size_t) i] = Complex (sample * window[(size_t) i], 0.0);
    }

    fftInPlace (spectrum);

    // Level in dB relative to a full-scale sine.
    for (size_t bin = 0; bin < decibels.size(); ++bin)
    {
        const double amplitude = 2.0 * std::abs (spectrum[bin]) / windowSum;
        decibels[bin] = (float) (20.0 * std::log10 (amplitude + 1.0e-12));
    }

    const double binsPerHertz = fftSize / sampleRate;
    const double hertzPerRow = shownFrequency (sampleRate) / height;
    juce::Image::BitmapData pixels (image, x, 0, 1, height, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        const double frequency = (height - 1 - y + 0.5) * hertzPerRow;
        pixels.setPixelColour (0, y, colourForLevel (levelAtBin (decibels, frequency * binsPerHertz)));
    }
}
