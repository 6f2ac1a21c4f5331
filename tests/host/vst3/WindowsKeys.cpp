/*
 * Turns a key name into a batch of keyboard events and passes the batch to SendInput in a single
 * call, so no other input can land between a press and its release. An optional "Shift+" prefix is
 * taken off before the name is looked up, and an unknown name throws before anything is sent.
 */
#include "WindowsKeys.h"

#include <windows.h>

#include <map>
#include <stdexcept>
#include <vector>

bool typeKeyIntoQueue (const std::string& key)
{
    // The arrows and page keys are the extended ones, not the keypad's.
    static const std::map<std::string, std::pair<WORD, bool>> keys {
        { "Tab", { VK_TAB, false } },
        { "Page Up", { VK_PRIOR, true } },
        { "Page Down", { VK_NEXT, true } },
        { "Right", { VK_RIGHT, true } },
        { "Left", { VK_LEFT, true } },
        { "Up", { VK_UP, true } },
        { "Down", { VK_DOWN, true } },
        { "Home", { VK_HOME, true } },
        { "End", { VK_END, true } },
    };

    const bool shift = key.rfind ("Shift+", 0) == 0;
    // "Shift+Tab" loses its first six characters and is looked up as "Tab".
    const auto found = keys.find (shift ? key.substr (6) : key);
    if (found == keys.end())
        throw std::invalid_argument ("no such key: " + key);

    const auto event = [] (WORD code, bool extended, bool up) {
        INPUT input {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = code;
        input.ki.wScan = (WORD) MapVirtualKeyW (code, MAPVK_VK_TO_VSC);
        input.ki.dwFlags = (extended ? KEYEVENTF_EXTENDEDKEY : 0) | (up ? KEYEVENTF_KEYUP : 0);
        return input;
    };

    // Order matters: "Shift+Tab" queues Shift down, Tab down, Tab up, Shift up, while "Tab" queues
    // just the middle two.
    std::vector<INPUT> inputs;
    if (shift)
        inputs.push_back (event (VK_SHIFT, false, false));
    inputs.push_back (event (found->second.first, found->second.second, false));
    inputs.push_back (event (found->second.first, found->second.second, true));
    if (shift)
        inputs.push_back (event (VK_SHIFT, false, true));

    // SendInput returns how many events it inserted, so a partly accepted batch also gives false.
    return SendInput ((UINT) inputs.size(), inputs.data(), sizeof (INPUT)) == inputs.size();
}
