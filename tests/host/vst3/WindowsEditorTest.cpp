// The editor as a Windows host shows it: the view attached to a real Win32
// window (HWND), painted, read back through GDI and compared with the Linux
// editor's picture of the same state; then worked with the mouse through
// Win32 messages, with the host watching its parameters change. Run under
// Wine on a virtual display by scripts/test-windows.sh, which hands over the
// Linux pictures in VELTRANO_EDITOR_CAPTURES and keeps the Windows ones.
#if defined(_WIN32)

#include "hosting/BuiltModule.h"
#include "EditorCapture.h"
#include "HostTexts.h"
#include "GdiCapture.h"
#include "hosting/Vst3Instance.h"
#include "WindowsKeys.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Steinberg
{
DEF_CLASS_IID (IPlugViewContentScaleSupport)
DEF_CLASS_IID (IPlugFrame)
} // namespace Steinberg

using namespace Steinberg;

namespace
{
constexpr int editorWidth = 335, editorHeight = 115;

// Runs the test thread's message loop for the given time: the framework's
// windows and timers live on the thread that created the editor.
void pump (std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;

    do
    {
        MSG message;
        while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&message);
            DispatchMessageW (&message);
        }
        Sleep (5);
    } while (std::chrono::steady_clock::now() < end);
}

// A window class of the test's own, painted with a stock brush; registering it
// again for a second window fails harmlessly.
const wchar_t* registerTestWindowClass (const wchar_t* name, WNDPROC procedure, int stockBrush)
{
    WNDCLASSEXW windowClass {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW (nullptr);
    windowClass.lpszClassName = name;
    windowClass.hbrBackground = (HBRUSH) GetStockObject (stockBrush);
    RegisterClassExW (&windowClass);
    return name;
}

// A top-level window as a host's editor frame, its client area the view's size.
class HostWindow
{
public:
    HostWindow (int width, int height)
    {
        const auto* className = registerTestWindowClass (L"VeltranoTestHostFrame", DefWindowProcW, BLACK_BRUSH);

        window = CreateWindowExW (0, className, L"Veltrano test host", WS_POPUP | WS_CLIPCHILDREN, 0, 0, width, height,
                                  nullptr, nullptr, GetModuleHandleW (nullptr), nullptr);
        if (window != nullptr)
        {
            ShowWindow (window, SW_SHOWNORMAL);
            UpdateWindow (window);
        }
    }

    ~HostWindow()
    {
        if (window != nullptr)
            DestroyWindow (window);
    }

    bool valid() const { return window != nullptr; }
    HWND handle() const { return window; }

    // The plug-in's own window inside the frame.
    HWND editorWindow() const { return GetWindow (window, GW_CHILD); }

    // What the window shows, the plug-in's child window included.
    Capture grab (int width, int height) const
    {
        auto* dc = GetDC (window);
        auto capture = captureFromDc (dc, 0, 0, width, height);
        ReleaseDC (window, dc);
        return capture;
    }

private:
    HWND window = nullptr;
};

class HostFrame : public IPlugFrame
{
public:
    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual (iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
            return (*object = this, kResultOk);

        return (*object = nullptr, kNoInterface);
    }

    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override { return view->onSize (newSize); }
};

// The host's side of the controller: every edit the editor reports.
class EditRecorder : public Vst::IComponentHandler
{
public:
    struct Edit
    {
        char kind; // 'b'egin, 'p'erform, 'e'nd
        Vst::ParamID id;
        Vst::ParamValue value;
    };

    std::vector<Edit> edits;

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
            return (*object = this, kResultOk);

        return (*object = nullptr, kNoInterface);
    }

    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API beginEdit (Vst::ParamID id) override { return record ('b', id, 0.0); }
    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override { return record ('p', id, value); }
    tresult PLUGIN_API endEdit (Vst::ParamID id) override { return record ('e', id, 0.0); }
    tresult PLUGIN_API restartComponent (int32) override { return kResultOk; }

    std::vector<Edit> of (Vst::ParamID id) const
    {
        std::vector<Edit> result;
        std::copy_if (edits.begin(), edits.end(), std::back_inserter (result), [id] (const Edit& e) { return e.id == id; });
        return result;
    }

private:
    tresult record (char kind, Vst::ParamID id, Vst::ParamValue value)
    {
        edits.push_back ({ kind, id, value });
        return kResultOk;
    }
};

// The editor view attached to a host window at a content scale, painted.
class AttachedEditor
{
public:
    AttachedEditor (Vst3Instance& instance, float scale)
        : view (instance.controller().createView (Vst::ViewType::kEditor))
    {
        if (view == nullptr)
            return;

        IPlugViewContentScaleSupport* scaling = nullptr;
        if (view->queryInterface (IPlugViewContentScaleSupport::iid, reinterpret_cast<void**> (&scaling)) == kResultOk)
        {
            scaleAccepted = scaling->setContentScaleFactor (scale) == kResultTrue;
            scaling->release();
        }

        view->getSize (&size);
        frame = std::make_unique<HostWindow> (size.getWidth(), size.getHeight());
        view->setFrame (&hostFrame);
        attached = frame->valid() && view->attached (frame->handle(), kPlatformTypeHWND) == kResultOk;

        if (attached)
            view->onSize (&size);
    }

    ~AttachedEditor()
    {
        if (view == nullptr)
            return;

        if (attached)
            view->removed();

        view->setFrame (nullptr);
        view->release();
        pump (std::chrono::milliseconds (50));
    }

    bool ready() const { return attached; }
    int width() const { return size.getWidth(); }
    int height() const { return size.getHeight(); }
    HostWindow& window() const { return *frame; }

    // Waits until the editor has covered the frame's black, 30 s at most (a
    // loaded machine paints late); the last picture either way.
    Capture painted() const
    {
        Capture capture;

        for (int attempt = 0; attempt < 60; ++attempt)
        {
            pump (std::chrono::milliseconds (500));
            capture = frame->grab (width(), height());
            const auto black = std::count (capture.pixels.begin(), capture.pixels.end(), 0u);

            if (! capture.empty() && (double) black < 0.01 * (double) capture.pixels.size())
                break;
        }

        return capture;
    }

    bool scaleAccepted = false;

private:
    IPlugView* view = nullptr;
    ViewRect size {};
    HostFrame hostFrame;
    std::unique_ptr<HostWindow> frame;
    bool attached = false;
};

std::string capturesFolder()
{
    const auto* folder = std::getenv ("VELTRANO_EDITOR_CAPTURES");
    return folder != nullptr ? folder : "";
}

Vst::ParamID parameterNamed (Vst::IEditController& controller, const std::string& title)
{
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (controller.getParameterInfo (i, info) == kResultOk && toUtf8 (info.title) == title)
            return info.id;
    }

    ADD_FAILURE() << "no parameter named " << title;
    return 0;
}

// A mouse message to the plug-in's window at a point of the 1x editor; the
// framework drops moves that follow each other too closely, as a real mouse
// never sends them, so each is followed by a pause in the message loop.
void mouse (HWND window, UINT message, WPARAM buttons, int x, int y)
{
    SendMessageW (window, message, buttons, MAKELPARAM (x, y));
    pump (std::chrono::milliseconds (40));
}

void printComparison (const PlatformComparison& c, float scale)
{
    std::printf ("scale %g: %ld pixels differ outside the text, %ld at the arcs' ends\n", (double) scale,
                 c.differingOutsideText, c.differingAtArcs);
    for (const auto& text : c.texts)
    {
        const auto& a = text.extentReference;
        const auto& b = text.extentWindows;
        std::printf ("  %-14s reads \"%s\" (ratio %.2f), mean difference %5.2f, ink %+5.1f %%, edges moved %+d %+d %+d "
                     "%+d, below the baseline %d / %d\n",
                     text.what.c_str(), text.read.c_str(), text.distanceRatio, text.meanDifference,
                     100.0 * (text.inkWindows - text.inkReference) / std::max (text.inkReference, 1.0), b.left - a.left,
                     b.top - a.top, b.right - a.right, b.bottom - a.bottom, text.belowBaselineReference,
                     text.belowBaselineWindows);
    }
}

std::string joined (const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += "\n  " + line;
    return text;
}
} // namespace

// The Windows editor in its default state against the Linux editor's: each
// dial's name and value are read (EditorCapture: which Linux picture's box,
// of every state, each box is nearest to), and must be the host's text and
// the Linux picture's; everything else must be drawn alike. The same
// comparison must fail for a Linux picture of another state (Rate 0.11 Hz)
// and for the Windows picture against itself, or it could not see a fault.
TEST (WindowsEditor, LooksLikeTheLinuxEditorAtEveryContentScale)
{
    for (const float scale : { 1.0f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (scale);
        Vst3Instance instance (builtModule());
        AttachedEditor editor (instance, scale);
        ASSERT_TRUE (editor.ready()) << "the view did not attach to an HWND";
        EXPECT_TRUE (editor.scaleAccepted);
        EXPECT_NEAR (editor.width(), editorWidth * scale, 1.0);
        EXPECT_NEAR (editor.height(), editorHeight * scale, 1.0);

        const auto shown = editor.painted();
        ASSERT_FALSE (shown.empty()) << "the window could not be read back";
        // The header's orange bar sits at (41, 53) of the 1x editor.
        EXPECT_EQ (shown.at ((int) std::lround (41.5f * scale), (int) std::lround (53.5f * scale)), 0xe67300u);

        const auto folder = capturesFolder();
        if (folder.empty())
        {
            ADD_FAILURE() << "VELTRANO_EDITOR_CAPTURES names no folder with the Linux pictures";
            continue;
        }

        EXPECT_TRUE (writePng (shown, picturePath (folder, "windows", "default", scale)));
        std::vector<LabelledPicture> linux;
        for (const auto& state : editorStates())
        {
            const auto path = picturePath (folder, "linux", state.name, scale);
            linux.push_back (readLabelled (path, state.name));
            ASSERT_FALSE (linux.back().picture.empty()) << "no Linux picture " << path;
            ASSERT_EQ (linux.back().picture.width, shown.width);
            ASSERT_EQ (linux.back().picture.height, shown.height);
        }
        const auto& reference = linux.front();
        const auto& otherState = linux[1];
        ASSERT_STREQ (otherState.state.c_str(), "rate-0.11");

        // The Linux pictures show what this host shows.
        EXPECT_EQ (reference.texts, hostTexts (instance));

        const auto comparison = compareAcrossPlatforms (reference, shown, linux, scale);
        printComparison (comparison, scale);
        const auto problems = problemsWith (comparison, scale);
        EXPECT_TRUE (problems.empty()) << "the Windows editor does not show the Linux editor's state:" << joined (problems);

        const auto againstAnotherState = problemsWith (compareAcrossPlatforms (otherState, shown, linux, scale), scale);
        EXPECT_FALSE (againstAnotherState.empty()) << "the comparison cannot tell Rate 0.10 Hz from 0.11 Hz";
        const LabelledPicture itself { "default", shown, reference.texts };
        const auto againstItself = problemsWith (compareAcrossPlatforms (itself, shown, linux, scale), scale);
        EXPECT_FALSE (againstItself.empty()) << "the Windows picture passes as the Linux one";
        std::printf ("  controls: %zu problems against Rate 0.11 Hz, %zu against itself\n", againstAnotherState.size(),
                     againstItself.size());
    }
}

TEST (WindowsEditor, MouseOnTheDialAndSelectorEditsTheHostsParameters)
{
    Vst3Instance instance (builtModule());
    EditRecorder host;
    ASSERT_EQ (instance.controller().setComponentHandler (&host), kResultOk);

    const auto rate = parameterNamed (instance.controller(), "Rate");
    const auto shape = parameterNamed (instance.controller(), "Shape");
    const auto rateBefore = instance.normalised (rate);
    const auto shapeBefore = instance.normalised (shape);

    {
        AttachedEditor editor (instance, 1.0f);
        ASSERT_TRUE (editor.ready());
        editor.painted();
        const auto plugin = editor.window().editorWindow();
        ASSERT_NE (plugin, nullptr) << "the view made no child window";

        // Drag the Rate dial (centred at 101, 67) up by 40 pixels.
        mouse (plugin, WM_MOUSEMOVE, 0, 101, 67);
        mouse (plugin, WM_LBUTTONDOWN, MK_LBUTTON, 101, 67);
        for (int y = 62; y >= 27; y -= 5)
            mouse (plugin, WM_MOUSEMOVE, MK_LBUTTON, 101, y);
        mouse (plugin, WM_LBUTTONUP, 0, 101, 27);

        // Click the selector's lower half, the shape not selected yet.
        mouse (plugin, WM_MOUSEMOVE, 0, 41, 79);
        mouse (plugin, WM_LBUTTONDOWN, MK_LBUTTON, 41, 79);
        mouse (plugin, WM_LBUTTONUP, 0, 41, 79);
        pump (std::chrono::milliseconds (200));
    }

    instance.controller().setComponentHandler (nullptr);

    const auto rateEdits = host.of (rate);
    ASSERT_GE (rateEdits.size(), 3u) << "the drag reached the host as no gesture";
    EXPECT_EQ (rateEdits.front().kind, 'b');
    EXPECT_EQ (rateEdits.back().kind, 'e');
    EXPECT_GT (rateEdits[rateEdits.size() - 2].value, rateBefore) << "dragging up did not raise the rate";
    EXPECT_DOUBLE_EQ (instance.normalised (rate), rateEdits[rateEdits.size() - 2].value);

    const auto shapeEdits = host.of (shape);
    ASSERT_FALSE (shapeEdits.empty()) << "the click reached the host as no edit";
    const auto performed = std::find_if (shapeEdits.begin(), shapeEdits.end(), [] (const auto& e) { return e.kind == 'p'; });
    ASSERT_NE (performed, shapeEdits.end());
    EXPECT_NE (performed->value, shapeBefore);
    EXPECT_DOUBLE_EQ (instance.normalised (shape), performed->value);
}

// The editor repaints at its own 50 ms cadence whatever the display's
// vertical blank source does: a monitor asleep, or none at all, as under
// Wine, where the window used to keep its first picture for good while the
// parameters moved.
namespace
{
struct Box
{
    int x, y, width, height; // of the 1x editor
};

bool differsInside (const Capture& a, const Capture& b, const Box& box)
{
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            if (a.at (x, y) != b.at (x, y))
                return true;
    return false;
}

// Runs the message loop until the window shows something else than `before`
// inside the box: how long that took, or -1 if it had not after two seconds
// (forty of the editor's repaint periods).
long millisecondsUntilChanged (const AttachedEditor& editor, const Capture& before, const Box& box,
                               std::chrono::steady_clock::time_point since)
{
    const auto limit = since + std::chrono::seconds (2);

    do
    {
        pump (std::chrono::milliseconds (5));
        const auto now = editor.window().grab (editor.width(), editor.height());
        if (! now.empty() && differsInside (before, now, box))
            return (long) std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - since).count();
    } while (std::chrono::steady_clock::now() < limit);

    return -1;
}
} // namespace

TEST (WindowsEditor, ShowsNewValuesFromTheHostAndTheMouse)
{
    Vst3Instance instance (builtModule());
    const auto rate = parameterNamed (instance.controller(), "Rate");
    const auto depth = parameterNamed (instance.controller(), "Depth");
    constexpr Box rateDial { 76, 37, 50, 66 }, depthDial { 138, 37, 50, 66 };

    AttachedEditor editor (instance, 1.0f);
    ASSERT_TRUE (editor.ready());
    const auto first = editor.painted();
    ASSERT_FALSE (first.empty()) << "the window could not be read back";

    // The host automates the rate across most of its travel.
    const auto hostChange = std::chrono::steady_clock::now();
    instance.setNormalised (rate, instance.normalised (rate) < 0.5 ? 0.9 : 0.1);
    const auto afterHost = millisecondsUntilChanged (editor, first, rateDial, hostChange);
    std::printf ("the Rate dial showed the host's change after %ld ms\n", afterHost);
    EXPECT_GE (afterHost, 0) << "the window still shows the old rate two seconds after the host changed it";

    // The user drags the Depth dial (centred at 163, 70) up by 40 pixels.
    const auto beforeDrag = editor.window().grab (editor.width(), editor.height());
    const auto depthBefore = instance.normalised (depth);
    const auto plugin = editor.window().editorWindow();
    ASSERT_NE (plugin, nullptr) << "the view made no child window";
    mouse (plugin, WM_MOUSEMOVE, 0, 163, 70);
    mouse (plugin, WM_LBUTTONDOWN, MK_LBUTTON, 163, 70);
    for (int y = 65; y >= 30; y -= 5)
        mouse (plugin, WM_MOUSEMOVE, MK_LBUTTON, 163, y);
    const auto release = std::chrono::steady_clock::now();
    mouse (plugin, WM_LBUTTONUP, 0, 163, 30);
    ASSERT_GT (instance.normalised (depth), depthBefore) << "the drag did not raise the depth";

    const auto afterDrag = millisecondsUntilChanged (editor, beforeDrag, depthDial, release);
    std::printf ("the Depth dial showed the drag %ld ms after the button was released\n", afterDrag);
    EXPECT_GE (afterDrag, 0) << "the window still shows the old depth two seconds after the drag";
}

// The mouse wheel belongs to the window under the pointer: a host's window
// over the editor (a menu, another plug-in, the mixer) keeps its scrolling
// and the dial beneath stays put, while the wheel over the editor itself
// turns the dial. Real input, as the system delivers it: the pointer is
// moved there and a wheel notch sent.
namespace
{
int wheelsOnTop = 0, wheelsToTheFrame = 0;
WNDPROC framesOwnProcedure = nullptr;

LRESULT CALLBACK countWheels (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOUSEWHEEL)
        ++wheelsOnTop;
    return DefWindowProcW (window, message, wParam, lParam);
}

LRESULT CALLBACK countFramesWheels (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOUSEWHEEL)
        ++wheelsToTheFrame;
    return CallWindowProcW (framesOwnProcedure, window, message, wParam, lParam);
}

// A host window of its own, on top of everything, over the given screen rectangle.
class WindowOnTop
{
public:
    explicit WindowOnTop (RECT area)
    {
        const auto* className = registerTestWindowClass (L"VeltranoTestWindowOnTop", countWheels, WHITE_BRUSH);

        window = CreateWindowExW (WS_EX_TOPMOST, className, L"Window on top", WS_POPUP, area.left, area.top,
                                  area.right - area.left, area.bottom - area.top, nullptr, nullptr, GetModuleHandleW (nullptr),
                                  nullptr);
        ShowWindow (window, SW_SHOWNORMAL);
        UpdateWindow (window);
    }

    ~WindowOnTop() { DestroyWindow (window); }

    HWND handle() const { return window; }

private:
    HWND window = nullptr;
};

// One notch away from the user, at a point of the screen.
void wheelAt (POINT where)
{
    SetCursorPos (where.x, where.y);
    pump (std::chrono::milliseconds (50));

    INPUT input {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_WHEEL;
    input.mi.mouseData = WHEEL_DELTA;
    SendInput (1, &input, sizeof input);
    pump (std::chrono::milliseconds (300));
}
} // namespace

TEST (WindowsEditor, TheWheelGoesToTheWindowUnderThePointer)
{
    Vst3Instance instance (builtModule());
    const auto rate = parameterNamed (instance.controller(), "Rate");
    AttachedEditor editor (instance, 1.0f);
    ASSERT_TRUE (editor.ready());
    editor.painted();

    // The Rate dial's centre on the screen.
    POINT dial { 101, 67 };
    ClientToScreen (editor.window().handle(), &dial);

    const auto before = instance.normalised (rate);
    {
        WindowOnTop cover ({ dial.x - 30, dial.y - 30, dial.x + 30, dial.y + 30 });
        ASSERT_EQ (WindowFromPoint (dial), cover.handle()) << "the host's window is not on top of the dial";
        wheelsOnTop = 0;
        wheelAt (dial);
        EXPECT_EQ (wheelsOnTop, 1) << "the window on top did not get the wheel";
        EXPECT_EQ (instance.normalised (rate), before) << "the dial under the host's window turned";

        // Where "scroll inactive windows" is off (and before Windows 10) the
        // system sends the wheel to the window with the focus instead: with
        // the editor focused and the pointer still over the host's window,
        // the editor passes it on to the host's frame, its parent, as
        // DefWindowProc does, and the dial stays put.
        const auto plugin = editor.window().editorWindow();
        framesOwnProcedure = reinterpret_cast<WNDPROC> (SetWindowLongPtrW (
            editor.window().handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR> (countFramesWheels)));
        wheelsToTheFrame = 0;
        PostMessageW (plugin, WM_MOUSEWHEEL, MAKEWPARAM (0, WHEEL_DELTA), MAKELPARAM (dial.x, dial.y));
        pump (std::chrono::milliseconds (300));
        SetWindowLongPtrW (editor.window().handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR> (framesOwnProcedure));
        EXPECT_EQ (instance.normalised (rate), before) << "the editor took a wheel meant for the window on top";
        EXPECT_EQ (wheelsToTheFrame, 1) << "the editor did not pass the wheel on to the host's frame";
    }
    pump (std::chrono::milliseconds (100));

    ASSERT_EQ (GetAncestor (WindowFromPoint (dial), GA_ROOT), editor.window().handle());
    wheelAt (dial);
    EXPECT_GT (instance.normalised (rate), before) << "the wheel over the editor did not turn the dial";
}

// A host that hands the view the keyboard focus (it focuses the view's child
// window), then only keys, through the Windows input queue: Tab enters the
// controls in reading order and the keys change what the host sees.
TEST (WindowsEditor, KeysReachTheControlsOnceTheHostFocusesTheView)
{
    Vst3Instance instance (builtModule());
    const auto rate = parameterNamed (instance.controller(), "Rate");
    const auto volume = parameterNamed (instance.controller(), "Volume");
    const auto shape = parameterNamed (instance.controller(), "Shape");
    const auto hostTexts = [&] {
        return "Shape " + instance.valueText (shape) + ", Rate " + instance.valueText (rate) + ", Volume "
               + instance.valueText (volume);
    };

    AttachedEditor editor (instance, 1.0f);
    ASSERT_TRUE (editor.ready());
    editor.painted();
    const auto plugin = editor.window().editorWindow();
    ASSERT_NE (plugin, nullptr) << "the view made no child window";

    // The host's window comes to the front and gives the view the focus.
    SetForegroundWindow (editor.window().handle());
    SetFocus (plugin);
    pump (std::chrono::milliseconds (300));
    ASSERT_EQ (GetFocus(), plugin) << "the view's window did not take the focus";
    // Read back under Wine, the screen showed none of the editor's repaints
    // after the first, and Shift sent through the queue reached the editor
    // as no modifier; so this run reads what each key did from the host's
    // side, the parameters, with keys that need no Shift.
    std::string table = "| Key | Host's values before | Host's values after |\n|---|---|---|\n";
    for (const auto* key : { "Tab", "Tab", "Down", "Tab", "Right", "Right", "Page Up", "Tab", "Tab", "Tab", "Right" })
    {
        const auto before = hostTexts();
        EXPECT_TRUE (typeKeyIntoQueue (key)) << key;
        pump (std::chrono::milliseconds (300));
        table += "| " + std::string (key) + " | " + before + " | " + hostTexts() + " |\n";
    }

    std::cout << "VST3 view in a Win32 host window under Wine, the view's window given the focus, keys sent through "
                 "the input queue (SendInput):\n"
              << table;
    EXPECT_EQ (hostTexts(), "Shape Square, Rate 1.52 Hz, Volume 0.24 dB");
}

#endif
