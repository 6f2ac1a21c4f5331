/*
 * Copies a rectangle of a device context into a 32-bit bitmap whose memory the program can read
 * directly, then hands the pixels back as a plain array; any failed step leaves the returned
 * capture as it was constructed.
 */
#include "GdiCapture.h"

Capture captureFromDc (HDC source, int x, int y, int width, int height)
{
    Capture capture;
    auto* memory = CreateCompatibleDC (source);

    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // rows from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    void* bits = nullptr;
    if (auto* bitmap = CreateDIBSection (memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0))
    {
        auto* previous = SelectObject (memory, bitmap);

        if (BitBlt (memory, 0, 0, width, height, source, x, y, SRCCOPY))
        {
            // GDI may batch drawing calls, so the copy has to be finished before the bitmap memory
            // is read directly.
            GdiFlush();
            const auto* pixels = static_cast<const std::uint32_t*> (bits);
            capture.width = width;
            capture.height = height;
            // BI_RGB stores 0x00RRGGBB.
            capture.pixels.assign (pixels, pixels + width * height);
            for (auto& pixel : capture.pixels)
                pixel &= 0xffffffu;
        }

        // A bitmap cannot be deleted while it is selected into a device context, so the previous
        // one goes back first.
        SelectObject (memory, previous);
        DeleteObject (bitmap);
    }

    DeleteDC (memory);
    return capture;
}
