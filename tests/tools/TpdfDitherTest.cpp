#include "tools/TpdfDither.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
struct ErrorStatistics
{
    double mean = 0.0; // in steps of the target word
    double rms = 0.0;
};

ErrorStatistics quantisationError (int bits, double levelInSteps, int count)
{
    TpdfDither dither (bits, 42);
    const double step = std::ldexp (1.0, -(bits - 1));
    const auto sample = (float) (levelInSteps * step);
    double sum = 0.0, squares = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const double error = dither.quantiseToCode (sample) - (double) sample / step;
        sum += error;
        squares += error * error;
    }
    return { sum / count, std::sqrt (squares / count) };
}

// TPDF dither makes the total error noise of a fixed power, a quarter of a
// step squared, independent of the signal, and without any DC: a level
// between two steps comes out as that level on average. Plain rounding
// would give 0 error at 0, and a DC error of up to half a step elsewhere;
// rectangular dither would give a noise power that depends on the level.
TEST (TpdfDitherTest, NoiseIsHalfAStepRmsAtEveryLevelAndCarriesNoDc)
{
    for (const int bits : { 16, 24 })
        for (const double level : { 0.0, 0.25, 0.5, -0.3, 1000.5, -8000.75 })
        {
            SCOPED_TRACE (std::to_string (bits) + " bits, level " + std::to_string (level));
            const auto error = quantisationError (bits, level, 400000);
            // Standard error of the mean: 0.5 / sqrt (400000) = 0.0008 steps.
            EXPECT_NEAR (error.mean, 0.0, 0.005);
            EXPECT_NEAR (error.rms, 0.5, 0.01);
        }
}

TEST (TpdfDitherTest, CodesAreLeftJustifiedClippedAndReproducible)
{
    const float samples[] = { 0.0f, 1.0f, -1.0f, 2.0f, -3.0f, 0.5f };
    std::vector<int> first (6), second (6);
    TpdfDither (16, 1).quantise (samples, first.data(), 6);
    TpdfDither (16, 1).quantise (samples, second.data(), 6);
    EXPECT_EQ (first, second);

    for (const int code : first)
        EXPECT_EQ (code & 0xffff, 0);
    EXPECT_EQ (first[1] >> 16, 32767);
    EXPECT_EQ (first[3] >> 16, 32767);
    EXPECT_GE (first[2] >> 16, -32768);
    EXPECT_LE (first[2] >> 16, -32767);
    EXPECT_EQ (first[4] >> 16, -32768);
    EXPECT_NEAR (first[5] >> 16, 16384, 1);
    EXPECT_NEAR (first[0] >> 16, 0, 1);

    TpdfDither otherChannel (16, 2);
    int differences = 0;
    TpdfDither a (16, 1);
    for (int i = 0; i < 1000; ++i)
        differences += a.quantiseToCode (0.0f) != otherChannel.quantiseToCode (0.0f) ? 1 : 0;
    EXPECT_GT (differences, 100);
}
} // namespace
