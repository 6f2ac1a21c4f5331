#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

// A one-line progress bar, redrawn in place: what is being rendered, how far,
// how fast as a multiple of real time, and the time left. Disabled, it prints
// nothing at all, so logs and pipes never collect bar fragments.
class TerminalProgress
{
public:
    TerminalProgress (std::ostream& stream, bool enabled);

    static bool stderrIsTerminal();

    // speed <= 0 or secondsLeft < 0: not known yet.
    void update (const juce::String& label, double fractionDone, double speed, double secondsLeft);

    // Erases the bar so that other lines can be printed; the next update draws it again.
    void clear();
    void finish();

    // The bar's text, without the terminal control characters.
    static juce::String describe (const juce::String& label, double fractionDone, double speed, double secondsLeft);

    // A speed as people read it: "2.4", "38".
    static juce::String multipleText (double speed);

private:
    std::ostream& stream;
    bool enabled;
    juce::String shown;
};
