#pragma once

// Keys typed through the Windows input queue (SendInput), as a keyboard
// types them: they reach the window that has the keyboard focus in the
// foreground window's thread (Windows only).

#include <string>

// Presses and releases a key by the name walkKeys uses ("Tab", "Shift+Tab",
// "Page Up", "Page Down", "Right", "Left", "Up", "Down"); false if Windows
// took none of it.
bool typeKeyIntoQueue (const std::string& key);
