#pragma once

// Keys typed into the X server as a keyboard types them (the XTEST
// extension): they reach whichever window has the X input focus, exactly as
// a user's would. And a window's contents read back.

#include "EditorCapture.h"

#include <string>

// Xlib's types, without its macros (None, Bool), which would break the
// test framework's headers included after this one.
struct _XDisplay;

// True when the server offers XTEST.
bool canTypeKeys (_XDisplay* display);

// Presses and releases a key by the name walkKeys uses ("Tab", "Shift+Tab",
// "Page Up", "Page Down", "Right", "Left", "Up", "Down").
void typeKey (_XDisplay* display, const std::string& key);

// The window's contents, its child windows included; empty if unreadable.
Capture grabWindow (_XDisplay* display, unsigned long window, int width, int height);
