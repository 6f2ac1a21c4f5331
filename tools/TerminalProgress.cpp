/*
 * Draws a percentage bar on one terminal line by returning to the line's start and overwriting it.
 * The last percentage shown is the state that ties update() and finish() together.
 */
#include "tools/TerminalProgress.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unistd.h>

namespace
{
constexpr int barWidth = 40;
}

TerminalProgress::TerminalProgress (std::ostream& s, bool shouldShow)
    : stream (s), enabled (shouldShow)
{
}

bool TerminalProgress::stderrIsTerminal()
{
    return isatty (STDERR_FILENO) == 1;
}

void TerminalProgress::update (double fractionDone)
{
    const int percent = (int) std::floor (std::clamp (fractionDone, 0.0, 1.0) * 100.0);

    // Redraw only when the number changes: terminals are slow compared with
    // a 512-sample block.
    if (! enabled || percent == shownPercent)
        return;

    shownPercent = percent;
    // Integer division rounds down, so 37% fills 14 of 40 cells and the bar is full only at 100%.
    const int filled = percent * barWidth / 100;
    stream << "\rRendering [" << std::string ((size_t) filled, '#') << std::string ((size_t) (barWidth - filled), ' ')
           << "] " << percent << "%" << std::flush;
}

void TerminalProgress::finish()
{
    if (enabled && shownPercent >= 0)
        stream << "\n"
               << std::flush;
    // Back to -1, which no percentage equals, so a later update() draws even at 0%.
    shownPercent = -1;
}
