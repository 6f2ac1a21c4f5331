// The Windows Standalone program as a user starts it: under Wine on a
// virtual display with no audio driver (scripts/test-windows.sh), it must open
// its window with the editor in it, say that no audio device was found, and
// quit cleanly when its window is closed. Its manifest declares it per-monitor
// DPI aware, so Windows never stretches it: on a display set to 144 DPI
// (VELTRANO_DISPLAY_SCALE=1.5) it draws itself half as large again.
#include "../vst3/EditorCapture.h"
#include "../vst3/GdiCapture.h"
#include "../vst3/WindowsKeys.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int editorWidth = 335, editorHeight = 115;
// The framework's notification bar above the editor: its height and colour
// (lightgoldenrodyellow).
constexpr int barHeight = 30;
constexpr std::uint32_t barColour = 0xfafad2;

// The display's scale the script set up: 1 at 96 DPI.
double displayScale()
{
    const auto* scale = std::getenv ("VELTRANO_DISPLAY_SCALE");
    return scale != nullptr ? std::atof (scale) : 1.0;
}

int scaled (double length)
{
    return (int) std::lround (length * displayScale());
}

const wchar_t* program()
{
    static const auto path = [] {
        const std::string utf8 = VELTRANO_STANDALONE_EXE;
        return std::wstring (utf8.begin(), utf8.end());
    }();
    return path.c_str();
}

std::string manifestOf (const wchar_t* path)
{
    auto* module = LoadLibraryExW (path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr)
        return {};

    std::string manifest;
    if (auto* resource = FindResourceW (module, MAKEINTRESOURCEW (1), MAKEINTRESOURCEW (24))) // RT_MANIFEST
        if (auto* loaded = LoadResource (module, resource))
            manifest.assign (static_cast<const char*> (LockResource (loaded)), SizeofResource (module, resource));

    FreeLibrary (module);
    return manifest;
}

// The visible top-level window of a process with the given title.
HWND windowOf (DWORD process, const wchar_t* title)
{
    struct Search
    {
        DWORD process;
        const wchar_t* title;
        HWND found;
    } search { process, title, nullptr };

    EnumWindows (
        [] (HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*> (data);
            DWORD owner = 0;
            GetWindowThreadProcessId (window, &owner);
            wchar_t text[64] {};
            GetWindowTextW (window, text, 64);

            if (owner == s.process && IsWindowVisible (window) && std::wstring (text) == s.title)
            {
                s.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM> (&search));

    return search.found;
}

// The window's client area as the screen shows it.
Capture clientArea (HWND window)
{
    RECT client {};
    GetClientRect (window, &client);
    POINT origin { 0, 0 };
    ClientToScreen (window, &origin);

    auto* screen = GetDC (nullptr);
    auto capture = captureFromDc (screen, origin.x, origin.y, client.right, client.bottom);
    ReleaseDC (nullptr, screen);
    return capture;
}

// The row where the notification bar starts, or -1: the first row whose
// middle pixel has the bar's colour.
int barTop (const Capture& picture)
{
    for (int y = 0; y < picture.height; ++y)
        if (picture.at (picture.width / 4, y) == barColour)
            return y;
    return -1;
}

// The bar's label: its rows, from the window's left edge to the Settings...
// button, whose 70 pixels and the 5 around them stay out.
Capture barMessage (const Capture& shown, int bar)
{
    Capture message;
    message.width = std::max (0, shown.width - scaled (80));
    message.height = std::min (scaled (barHeight), shown.height - bar);
    for (int y = bar; y < bar + message.height; ++y)
        for (int x = 0; x < message.width; ++x)
            message.pixels.push_back (shown.at (x, y));
    return message;
}

std::string referenceFor (double scale)
{
    return std::string (VELTRANO_STANDALONE_REFERENCES) + "/no-audio-device-" + std::to_string ((int) std::lround (96.0 * scale))
           + "dpi.png";
}

// The framework draws the message the same way every run: measured, no pixel
// apart over repeated runs at either DPI.
constexpr long messageTolerance = 0;

class RunningProgram
{
public:
    RunningProgram()
    {
        STARTUPINFOW startup {};
        startup.cb = sizeof startup;
        std::wstring commandLine = L"\"" + std::wstring (program()) + L"\"";
        started = CreateProcessW (program(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info) != 0;
    }

    ~RunningProgram()
    {
        if (! started)
            return;

        if (WaitForSingleObject (info.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess (info.hProcess, 1);

        CloseHandle (info.hThread);
        CloseHandle (info.hProcess);
    }

    bool started = false;
    PROCESS_INFORMATION info {};
};
} // namespace

TEST (WindowsStandalone, ManifestDeclaresPerMonitorDpiAwareness)
{
    const auto manifest = manifestOf (program());
    ASSERT_FALSE (manifest.empty()) << "the program has no manifest";

    EXPECT_NE (manifest.find ("<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2"),
               std::string::npos)
        << manifest;
    // Windows before 10 (1607) reads only this one.
    EXPECT_NE (manifest.find (">true/pm</dpiAware>"), std::string::npos) << manifest;
    EXPECT_NE (manifest.find ("requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\""), std::string::npos) << manifest;
}

TEST (WindowsStandalone, OpensSaysThereIsNoAudioDeviceAndQuitsWhenClosed)
{
    // This test measures the program's window in the display's own pixels.
    using SetContext = BOOL (WINAPI*) (HANDLE);
    if (auto* set = reinterpret_cast<SetContext> (
            reinterpret_cast<void*> (GetProcAddress (GetModuleHandleW (L"user32.dll"), "SetProcessDpiAwarenessContext"))))
        set (reinterpret_cast<HANDLE> (-4)); // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2

    RunningProgram standalone;
    ASSERT_TRUE (standalone.started) << "could not start the program";

    // The window with the editor, painted: 60 s at most for a loaded machine.
    HWND window = nullptr;
    Capture shown;
    int bar = -1;
    std::uint32_t orange = 0;

    for (int attempt = 0; attempt < 120; ++attempt)
    {
        ASSERT_EQ (WaitForSingleObject (standalone.info.hProcess, 500), (DWORD) WAIT_TIMEOUT)
            << "the program ended before its window showed";

        if (window == nullptr)
            window = windowOf (standalone.info.dwProcessId, L"Veltrano");
        if (window == nullptr)
            continue;

        shown = clientArea (window);
        bar = barTop (shown);
        if (bar >= 0 && bar + scaled (barHeight + 54) < shown.height)
        {
            orange = shown.at (scaled (41.5), bar + scaled (barHeight + 53.5));
            if (orange == 0xe67300u)
                break;
        }
    }

    ASSERT_NE (window, nullptr) << "no window titled Veltrano";
    ASSERT_GE (bar, 0) << "no notification bar above the editor (client area " << shown.width << " x " << shown.height << ")";
    // The editor below the bar: its header's orange bar at (41, 53) of the editor.
    EXPECT_EQ (orange, 0xe67300u) << "the editor is not where it belongs below the notification";
    EXPECT_NEAR (shown.width, scaled (editorWidth), scaled (3)) << "the window does not follow the display's scale";
    EXPECT_NEAR (shown.height - bar, scaled (barHeight + editorHeight), scaled (3));

    // The bar's message, left of its Settings... button, as this display's
    // DPI draws it, against the picture of "No audio device was found" drawn
    // there before (tests/host/standalone/reference; VELTRANO_STANDALONE_BAR
    // names a file to write this run's picture to, to make a new one). Any
    // other words, shorter or longer, move or change hundreds of pixels.
    const auto message = barMessage (shown, bar);
    if (const auto* path = std::getenv ("VELTRANO_STANDALONE_BAR"))
        EXPECT_TRUE (writePng (message, path)) << path;
    const auto referencePath = referenceFor (displayScale());
    const auto reference = readPng (referencePath);
    ASSERT_FALSE (reference.empty()) << "no reference picture " << referencePath;
    ASSERT_EQ (message.width, reference.width) << referencePath;
    ASSERT_EQ (message.height, reference.height) << referencePath;
    long differing = 0;
    for (int y = 0; y < message.height; ++y)
        for (int x = 0; x < message.width; ++x)
            differing += message.at (x, y) != reference.at (x, y) ? 1 : 0;
    std::printf ("the bar's message: %ld pixels differ from %s\n", differing, referencePath.c_str());
    EXPECT_LE (differing, messageTolerance) << "the bar does not say \"No audio device was found\"";

    if (const auto* path = std::getenv ("VELTRANO_STANDALONE_CAPTURE"))
        EXPECT_TRUE (writePng (shown, path)) << path;

    // Closing the window ends the program, with success, within 30 s.
    ASSERT_TRUE (PostMessageW (window, WM_CLOSE, 0, 0));
    ASSERT_EQ (WaitForSingleObject (standalone.info.hProcess, 30000), (DWORD) WAIT_OBJECT_0)
        << "the program did not end after its window was closed";
    DWORD exitCode = 1;
    GetExitCodeProcess (standalone.info.hProcess, &exitCode);
    EXPECT_EQ (exitCode, 0u);
}

// The program keeps its state in its settings file when its window closes,
// in the framework's own base-64 ("size.digits", six bits a digit, lowest
// bit first): the rate a session ended with, or a negative number.
float savedRate (const std::string& settingsPath)
{
    std::FILE* file = std::fopen (settingsPath.c_str(), "rb");
    if (file == nullptr)
        return -1.0f;
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread (buffer, 1, sizeof buffer, file)) > 0;)
        text.append (buffer, n);
    std::fclose (file);

    const std::string key = "name=\"filterState\" val=\"";
    const auto start = text.find (key);
    if (start == std::string::npos)
        return -1.0f;
    const auto end = text.find ('"', start + key.size());
    const auto encoded = text.substr (start + key.size(), end - start - key.size());
    const auto dot = encoded.find ('.');
    if (dot == std::string::npos)
        return -1.0f;

    static const std::string digits = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    std::string bytes ((std::size_t) std::atoi (encoded.substr (0, dot).c_str()), '\0');
    std::size_t bit = 0;
    for (const auto c : encoded.substr (dot + 1))
    {
        const auto value = digits.find (c);
        for (int i = 0; i < 6 && value != std::string::npos; ++i, ++bit)
            if (((value >> i) & 1) != 0 && bit / 8 < bytes.size())
                bytes[bit / 8] = (char) (bytes[bit / 8] | (1 << (bit % 8)));
    }

    const std::string rate = "id=\"rate\" value=\"";
    const auto at = bytes.find (rate);
    return at == std::string::npos ? -1.0f : (float) std::atof (bytes.c_str() + at + rate.size());
}

std::string settingsFile()
{
    const auto* appData = std::getenv ("APPDATA");
    return appData != nullptr ? std::string (appData) + "\\Veltrano\\Veltrano.settings" : std::string();
}

// The program just opened, then only keys, through the Windows input queue
// to its window: Tab three times reaches the Rate dial and Page Up three
// times raises it by 30 % of its travel. Under Wine the screen shows none of
// the editor's repaints after the first (a click on the header changes no
// pixel either), so the rate is read from the state the program saves as its
// window closes.
TEST (WindowsStandalone, KeysReachTheControlsOfAFreshlyOpenedWindow)
{
    const auto settings = settingsFile();
    ASSERT_FALSE (settings.empty()) << "no APPDATA folder";
    std::remove (settings.c_str());

    // Twice: closed at once, the program saves its fresh state; after the
    // keys, the state they made.
    float rates[2] = { -1.0f, -1.0f };
    for (const bool typeKeys : { false, true })
    {
        RunningProgram standalone;
        ASSERT_TRUE (standalone.started) << "could not start the program";

        HWND window = nullptr;
        bool shown = false;
        for (int attempt = 0; attempt < 120 && ! shown; ++attempt)
        {
            ASSERT_EQ (WaitForSingleObject (standalone.info.hProcess, 500), (DWORD) WAIT_TIMEOUT);
            if (window == nullptr)
                window = windowOf (standalone.info.dwProcessId, L"Veltrano");
            if (window == nullptr)
                continue;

            // The editor below the bar: the selected cell's orange.
            const auto picture = clientArea (window);
            const auto bar = barTop (picture);
            shown = bar >= 0 && bar + scaled (barHeight + 54) < picture.height
                    && picture.at (scaled (41.5), bar + scaled (barHeight + 53.5)) == 0xe67300u;
        }

        ASSERT_TRUE (shown) << "the window never showed the editor";
        EXPECT_EQ (GetForegroundWindow(), window) << "the freshly opened window is not the active one";

        if (typeKeys)
            for (const auto* key : { "Tab", "Tab", "Tab", "Page Up", "Page Up", "Page Up" })
            {
                EXPECT_TRUE (typeKeyIntoQueue (key)) << key;
                Sleep (300);
            }

        ASSERT_TRUE (PostMessageW (window, WM_CLOSE, 0, 0));
        ASSERT_EQ (WaitForSingleObject (standalone.info.hProcess, 30000), (DWORD) WAIT_OBJECT_0);
        rates[typeKeys ? 1 : 0] = savedRate (settings);
    }

    std::cout << "Windows Standalone under Wine, freshly opened, keys through the input queue (SendInput):\n"
              << "| Keys | Rate saved |\n|---|---|\n| none | " << rates[0] << " Hz |\n"
              << "| Tab, Tab, Tab, Page Up, Page Up, Page Up | " << rates[1] << " Hz |\n";
    EXPECT_NEAR (rates[0], 0.1f, 1.0e-4f) << "the fresh state";
    // 30 % of the travel: 0.1 + 0.3^5 x 9999.9 Hz.
    EXPECT_NEAR (rates[1], 24.4f, 0.05f) << "three Tabs reach Rate, three Page Ups raise it";
    std::remove (settings.c_str());
}
