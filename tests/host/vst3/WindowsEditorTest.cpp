// The editor as a Windows host shows it: the view attached to a real Win32
// window (HWND), painted, read back through GDI and compared with the Linux
// editor's picture of the same state; then worked with the mouse through
// Win32 messages, with the host watching its parameters change. Run under
// Wine on a virtual display by scripts/test-windows.sh, which hands over the
// Linux pictures in VELTRANO_EDITOR_CAPTURES and keeps the Windows ones.
#if defined(_WIN32)

#include "BuiltModule.h"
#include "EditorCapture.h"
#include "GdiCapture.h"
#include "WindowsKeys.h"
#include "tools/vst3host/Vst3Instance.h"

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

// A top-level window as a host's editor frame, its client area the view's size.
class HostWindow
{
public:
    HostWindow (int width, int height)
    {
        static const wchar_t* className = L"VeltranoTestHostFrame";
        WNDCLASSEXW windowClass {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW (nullptr);
        windowClass.lpszClassName = className;
        windowClass.hbrBackground = (HBRUSH) GetStockObject (BLACK_BRUSH);
        RegisterClassExW (&windowClass); // fails harmlessly once registered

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
} // namespace

// What may differ between the platforms' pictures of one state.
//
// Text: the same words at the same places in the same font, rasterised a
// little differently: the framework draws the embedded font's outlines as
// the platform hands them over (GDI's on Windows, FreeType's on Linux), so the
// glyphs' edges shade differently, Windows' come out a little bolder and a
// little wider, and the baseline may sit a pixel apart. Measured under Wine:
// a mean difference of at most 23 of 255 per pixel of a text box, at most
// 20 % more ink, and the text's edges at most 3 pixels apart (at 2x: the
// title is 6 wider). A missing or extra word, another font or a label moved
// by a few pixels goes past these limits.
constexpr double textMeanTolerance = 30.0, textInkTolerance = 0.3;
constexpr int textEdgeTolerance = 4; // pixels at 1x

// Everything else is drawn by the framework's own renderer and must be
// equal, with one exception: the framework builds the dials' arcs from the
// C library's sine and cosine, and mingw-w64's give a different last bit
// from glibc's for some angles. Measured: 3 pixels at 1x, 5 at 1.5x and none
// at 2x, all at the tops of two arcs.
constexpr long arcPixelTolerance = 12;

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

        EXPECT_TRUE (writePng (shown, folder + "/windows-" + scaleName (scale) + ".png"));
        const auto linux = readPng (folder + "/linux-" + scaleName (scale) + ".png");
        ASSERT_FALSE (linux.empty()) << "no Linux picture at this scale in " << folder;
        ASSERT_EQ (linux.width, shown.width);
        ASSERT_EQ (linux.height, shown.height);

        const auto comparison = compareAcrossPlatforms (linux, shown, scale);
        std::printf ("scale %g: %ld pixels differ outside the text\n", (double) scale, comparison.differingOutsideText);
        EXPECT_LE (comparison.differingOutsideText, arcPixelTolerance)
            << "first differing pixel outside the text at (" << comparison.firstX << ", " << comparison.firstY << ")";

        const auto edgeTolerance = (int) std::ceil ((float) textEdgeTolerance * scale);
        for (const auto& text : comparison.texts)
        {
            const auto& a = text.extentA;
            const auto& b = text.extentB;
            const auto inkChange = (text.inkB - text.inkA) / std::max (text.inkA, 1.0);
            std::printf ("  %-14s mean difference %5.2f, ink Linux %6.1f, Windows %6.1f (%+5.1f %%), edges moved %+d %+d %+d %+d\n",
                         text.what.c_str(), text.meanDifference, text.inkA, text.inkB, 100.0 * inkChange, b.left - a.left,
                         b.top - a.top, b.right - a.right, b.bottom - a.bottom);

            ASSERT_GE (a.left, 0) << text.what << ": no text in the Linux picture where the editor writes it";
            ASSERT_GE (b.left, 0) << text.what << ": no text in the Windows picture where the editor writes it";
            EXPECT_LE (text.meanDifference, textMeanTolerance) << text.what;
            EXPECT_LE (std::abs (inkChange), textInkTolerance) << text.what;
            for (const auto moved : { b.left - a.left, b.top - a.top, b.right - a.right, b.bottom - a.bottom })
                EXPECT_LE (std::abs (moved), edgeTolerance) << text.what;
        }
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
