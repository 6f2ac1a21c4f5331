#pragma once

#include <ostream>

// A one-line progress bar, redrawn in place with '\r'. Disabled, it prints
// nothing at all, so logs and pipes never collect bar fragments.
class TerminalProgress
{
public:
    TerminalProgress (std::ostream& stream, bool enabled);

    static bool stderrIsTerminal();

    void update (double fractionDone);
    void finish();

private:
    std::ostream& stream;
    bool enabled;
    int shownPercent = -1;
};
