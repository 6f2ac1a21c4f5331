#include "tools/TerminalProgress.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unistd.h>

namespace
{
constexpr int barWidth = 30;
constexpr int labelWidth = 28;
constexpr const char* eraseLine = "\r\033[K";

juce::String clockText (double seconds)
{
    const auto total = (long long) std::ceil (seconds);
    const auto hours = total / 3600, minutes = (total / 60) % 60, rest = total % 60;
    const auto twoDigits = [] (long long n) { return juce::String (n).paddedLeft ('0', 2); };
    return hours > 0 ? juce::String (hours) + ":" + twoDigits (minutes) + ":" + twoDigits (rest)
                     : juce::String (minutes) + ":" + twoDigits (rest);
}
} // namespace

juce::String TerminalProgress::multipleText (double speed)
{
    return speed < 10.0 ? juce::String (speed, 1) : juce::String ((long long) std::llround (speed));
}

TerminalProgress::TerminalProgress (std::ostream& s, bool shouldShow)
    : stream (s), enabled (shouldShow)
{
}

bool TerminalProgress::stderrIsTerminal()
{
    return isatty (STDERR_FILENO) == 1;
}

juce::String TerminalProgress::describe (const juce::String& label, double fractionDone, double speed, double secondsLeft)
{
    const auto fraction = std::clamp (fractionDone, 0.0, 1.0);
    const int percent = (int) std::floor (fraction * 100.0);
    const int filled = (int) std::floor (fraction * barWidth);

    // Long names keep their end, where takes and versions are usually told apart.
    auto name = label;
    if (name.length() > labelWidth)
        name = "..." + name.getLastCharacters (labelWidth - 3);

    juce::String text;
    text << "Rendering " << name << " [" << juce::String::repeatedString ("#", filled)
         << juce::String::repeatedString (" ", barWidth - filled) << "] " << percent << "%";
    text << "  " << (speed > 0.0 ? multipleText (speed) + "x real time" : juce::String ("--x real time"));
    text << "  ETA " << (secondsLeft >= 0.0 && speed > 0.0 ? clockText (secondsLeft) : juce::String ("--:--"));
    return text;
}

void TerminalProgress::update (const juce::String& label, double fractionDone, double speed, double secondsLeft)
{
    if (! enabled)
        return;

    // Terminals are slow; redraw only what changed.
    const auto text = describe (label, fractionDone, speed, secondsLeft);
    if (text == shown)
        return;

    shown = text;
    stream << eraseLine << text.toStdString() << std::flush;
}

void TerminalProgress::clear()
{
    if (enabled && shown.isNotEmpty())
        stream << eraseLine << std::flush;
    shown.clear();
}

void TerminalProgress::finish()
{
    clear();
}
