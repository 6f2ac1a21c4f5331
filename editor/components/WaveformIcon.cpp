/*
 * Traces one cycle of a waveform into the path as a single open polyline, inside margins worked
 * out from the box.
 */
#include "editor/components/WaveformIcon.h"

#include <cmath>

void addWaveformIcon (juce::Path& path, float x, float y, float w, float h, int iconType)
{
    const float left = x + 0.1f * w + 1.0f;
    const float right = x + 0.9f * w - 1.0f;
    const float span = 0.8f * w - 2.0f;
    const float middleX = x + 0.5f * w;
    const float top = y + 0.2f * h + 1.0f;
    const float bottom = y + 0.8f * h - 1.0f;
    const float middleY = y + 0.5f * h;
    // Half the distance from top to bottom, so both shapes reach the same lines: h = 20 gives top
    // 5, bottom 15 and amplitude 5.
    const float amplitude = (0.6f * h - 2.0f) * 0.5f;

    switch (iconType)
    {
        case sineIcon:
            path.startNewSubPath (left, middleY);
            // Twenty steps of pi/10 make one full turn; the crest falls at k = 5.
            for (int k = 1; k <= 20; ++k)
                path.lineTo (left + span * (float) k / 20.0f,
                             middleY - std::sin ((float) k * juce::MathConstants<float>::pi / 10.0f) * amplitude);
            break;

        case squareIcon:
            path.startNewSubPath (left, bottom);
            path.lineTo (left, top);
            path.lineTo (middleX, top);
            path.lineTo (middleX, bottom);
            path.lineTo (right, bottom);
            path.lineTo (right, top);
            break;

        default:
            break;
    }
}
