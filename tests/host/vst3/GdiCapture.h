#pragma once

// What a device context shows, read back through GDI (Windows only).

#include "EditorCapture.h"

#include <windows.h>

// The rectangle at (x, y) of the given size, as 0xRRGGBB pixels; empty when
// it cannot be read.
Capture captureFromDc (HDC source, int x, int y, int width, int height);
