// On Linux the editor views' descriptors and timers live on a run loop the
// host gives each view (IRunLoop): most hosts give every view the same one,
// some give each window its own. Two editors open at once, one of them
// closed: the other must go on drawing what its parameters say.
#if ! defined(_WIN32)

#include "hosting/BuiltModule.h"
#include "EditorCapture.h"
#include "X11HostFrame.h"
#include "hosting/Vst3Instance.h"

#include "pluginterfaces/gui/iplugview.h"

// GoogleTest before Xlib, whose macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include "X11HostWindow.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>

using namespace Steinberg;

namespace
{
constexpr int editorWidth = 335, editorHeight = 115;
constexpr Vst::ParamID volumeId = 1336600346;

// One instance with its editor attached inside an X window of its own, on
// the given run loop, the window the given number of editor heights down the
// screen.
class OpenEditor
{
public:
    OpenEditor (HostFrame& loop, int row)
        : window (editorWidth, editorHeight, 0, row * (editorHeight + 10))
    {
        view = instance.controller().createView ("editor");

        if (view == nullptr || ! window.valid() || view->setFrame (&loop) != kResultTrue
            || view->attached (reinterpret_cast<void*> (window.id()), kPlatformTypeX11EmbedWindowID) != kResultOk)
            return;

        ViewRect size { 0, 0, editorWidth, editorHeight };
        view->onSize (&size);
        attached = true;
    }

    ~OpenEditor() { close(); }

    // Hosts detach the view and then take its frame away, or the other way
    // round.
    enum class Order
    {
        viewFirst,
        frameFirst
    };

    void close (Order order = Order::viewFirst)
    {
        if (view == nullptr)
            return;

        if (order == Order::frameFirst)
            view->setFrame (nullptr);

        if (attached)
            view->removed();

        view->setFrame (nullptr);
        view->release();
        view = nullptr;
    }

    bool isOpen() const { return attached && view != nullptr; }
    Capture grab() const { return window.grab (editorWidth, editorHeight); }
    Vst3Instance& plugin() { return instance; }

private:
    Vst3Instance instance { builtModule() };
    HostWindow window;
    IPlugView* view = nullptr;
    bool attached = false;
};

bool drawn (const Capture& capture)
{
    const auto black = std::count (capture.pixels.begin(), capture.pixels.end(), 0u);
    return ! capture.pixels.empty() && (double) black < 0.01 * (double) capture.pixels.size();
}

// The pixels of the Volume dial's value text.
Capture volumeText (const Capture& capture)
{
    const auto box = *std::find_if (editorTextBoxes().begin(), editorTextBoxes().end(),
                                    [] (const TextBox& b) { return std::string (b.what) == "Volume value"; });
    Capture text;
    text.width = box.width;
    text.height = box.height;

    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            text.pixels.push_back (capture.at (x, y));

    return text;
}

// Pumps the loops until the editor's capture satisfies the condition, 20 s
// at most (a loaded machine paints late).
template <typename Condition>
bool pumpUntil (std::initializer_list<HostFrame*> loops, const OpenEditor& editor, Condition&& condition)
{
    for (int attempt = 0; attempt < 80; ++attempt)
    {
        for (auto* loop : loops)
            loop->pump (std::chrono::milliseconds (250 / (int) loops.size()));

        if (condition (editor.grab()))
            return true;
    }

    return false;
}

// Closes the first editor, then sets the second's Volume from the host
// (-12 dB instead of 0 dB) and expects to see its text change while the
// second's loop runs.
void expectTheSecondToGoOn (std::unique_ptr<OpenEditor>& closing, OpenEditor::Order order, OpenEditor& staying,
                            HostFrame& stayingLoop)
{
    closing->close (order);
    closing.reset();

    EXPECT_GT (stayingLoop.registeredDescriptors(), 0u) << "closing one editor took the other's events off its run loop";

    stayingLoop.pump (std::chrono::milliseconds (200));
    const auto before = volumeText (staying.grab());
    staying.plugin().setNormalised (volumeId, 0.0);
    EXPECT_TRUE (pumpUntil ({ &stayingLoop }, staying,
                            [&] (const Capture& now) { return volumeText (now).pixels != before.pixels; }))
        << "the editor left open no longer repaints";
}
} // namespace

TEST (EditorRunLoop, ClosingOneOfTwoEditorsOnOneLoopLeavesTheOtherDrawing)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no DISPLAY: run under xvfb-run";

    HostFrame loop;
    auto closing = std::make_unique<OpenEditor> (loop, 0);
    OpenEditor staying (loop, 1);
    ASSERT_TRUE (closing->isOpen());
    ASSERT_TRUE (staying.isOpen());
    ASSERT_TRUE (pumpUntil ({ &loop }, *closing, drawn));
    ASSERT_TRUE (pumpUntil ({ &loop }, staying, drawn));

    expectTheSecondToGoOn (closing, OpenEditor::Order::viewFirst, staying, loop);
}

// Each window with a run loop of its own, and the closing editor's frame
// taken away before the view is detached: the loop left must take over.
TEST (EditorRunLoop, AnEditorWhoseFrameGoesFirstLeavesTheOthersLoopInCharge)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no DISPLAY: run under xvfb-run";

    // In one array, so that the closing editor's loop comes first in memory.
    std::array<HostFrame, 2> loops;
    auto closing = std::make_unique<OpenEditor> (loops[0], 0);
    OpenEditor staying (loops[1], 1);
    ASSERT_TRUE (closing->isOpen());
    ASSERT_TRUE (staying.isOpen());
    ASSERT_TRUE (pumpUntil ({ &loops[0], &loops[1] }, *closing, drawn));
    ASSERT_TRUE (pumpUntil ({ &loops[0], &loops[1] }, staying, drawn));

    expectTheSecondToGoOn (closing, OpenEditor::Order::frameFirst, staying, loops[1]);
}

#endif
