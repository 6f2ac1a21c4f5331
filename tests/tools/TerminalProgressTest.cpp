/*
 * Checks the exact text of the progress line and the bytes that reach the stream. The first test
 * calls describe directly with chosen numbers. The second draws into string streams, so the escape
 * codes can be compared without a terminal.
 */
#include "tools/TerminalProgress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
TEST (TerminalProgressTest, TheBarShowsTheFileTheShareDoneTheSpeedAndTheTimeLeft)
{
    // A share of 0.45 fills 13.5 of the 30 cells, and 13 are drawn: the bar rounds down.
    EXPECT_EQ (TerminalProgress::describe ("take.wav", 0.45, 38.2, 42.0),
               "Rendering take.wav [#############                 ] 45%  38x real time  ETA 0:42");
    // Zero speed and a negative time left show as dashes.
    EXPECT_EQ (TerminalProgress::describe ("take.wav", 0.0, 0.0, -1.0),
               "Rendering take.wav [                              ] 0%  --x real time  ETA --:--");
    EXPECT_EQ (TerminalProgress::describe ("a very long name of a recording take 12.wav", 1.0, 2.4, 3725.0),
               "Rendering ...f a recording take 12.wav [##############################] 100%  2.4x real time  ETA 1:02:05");
}

TEST (TerminalProgressTest, PrintsNothingWhenDisabledAndClearsItsLineWhenAsked)
{
    std::ostringstream quiet, shown;
    TerminalProgress off (quiet, false), on (shown, true);
    for (auto* bar : { &off, &on })
    {
        bar->update ("x.wav", 0.5, 10.0, 5.0);
        bar->update ("x.wav", 0.5, 10.0, 5.0);
        bar->clear();
        bar->finish();
    }
    EXPECT_EQ (quiet.str(), "");
    // Drawn once (the repeat is not redrawn), then erased once.
    EXPECT_EQ (shown.str(), "\r\033[K" + TerminalProgress::describe ("x.wav", 0.5, 10.0, 5.0).toStdString() + "\r\033[K");
}
} // namespace
