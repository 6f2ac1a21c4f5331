// A host that tells the editor view its content scale factor
// (IPlugViewContentScaleSupport) gets a view that much larger, drawn at that
// resolution. The view is embedded in a real X window and read back.
#if ! defined(_WIN32)

#include "BuiltModule.h"
#include "EditorCapture.h"
#include "tools/vst3host/Vst3Instance.h"

#include "pluginterfaces/gui/iplugview.h"

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

// GoogleTest before Xlib, whose macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include "X11HostFrame.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The host defines this interface's ID itself, as the SDK's own host
// sources do for the others.
namespace Steinberg
{
DEF_CLASS_IID (IPlugViewContentScaleSupport)
DEF_CLASS_IID (IPlugFrame)
namespace Linux
{
DEF_CLASS_IID (IRunLoop)
}
}

using namespace Steinberg;

namespace
{
using x11host::HostFrame;
using x11host::HostWindow;

constexpr int editorWidth = 335, editorHeight = 115;

// The editor view at the given content scale, embedded and drawn; the view's
// size as it reported it, and what it drew.
struct ScaledView
{
    ViewRect size {};
    Capture capture;
};

ScaledView showAtScale (float scale)
{
    ScaledView result;
    Vst3Instance instance (builtModule());
    auto* view = instance.controller().createView ("editor");
    EXPECT_NE (view, nullptr);
    if (view == nullptr)
        return result;

    IPlugViewContentScaleSupport* scaling = nullptr;
    EXPECT_EQ (view->queryInterface (IPlugViewContentScaleSupport::iid, reinterpret_cast<void**> (&scaling)), kResultOk);

    if (scaling != nullptr)
    {
        EXPECT_EQ (scaling->setContentScaleFactor (scale), kResultTrue);
        scaling->release();
    }

    EXPECT_EQ (view->getSize (&result.size), kResultOk);

    const auto width = result.size.getWidth(), height = result.size.getHeight();
    HostWindow frame (width, height);
    EXPECT_TRUE (frame.valid());

    HostFrame hostFrame;
    EXPECT_EQ (view->setFrame (&hostFrame), kResultTrue);

    if (frame.valid()
        && view->attached (reinterpret_cast<void*> (frame.id()), kPlatformTypeX11EmbedWindowID) == kResultOk)
    {
        // As hosts do once they have sized their frame to the view.
        EXPECT_EQ (view->onSize (&result.size), kResultTrue);

        // The editor paints when the host's loop runs it, later on a loaded
        // machine: wait until the frame's black is covered, 20 s at most.
        for (int attempt = 0; attempt < 40; ++attempt)
        {
            hostFrame.pump (std::chrono::milliseconds (500));
            result.capture = frame.grab (width, height);
            const auto black = std::count (result.capture.pixels.begin(), result.capture.pixels.end(), 0u);

            if (! result.capture.pixels.empty() && (double) black < 0.01 * (double) result.capture.pixels.size())
                break;
        }

        view->removed();
    }

    view->setFrame (nullptr);
    view->release();
    return result;
}

// The share of 2 x 2 pixel blocks that are not one colour. An image scaled
// up from one drawn at 1x has none: each of its pixels became such a block.
double mixedBlockShare (const Capture& capture)
{
    int mixed = 0, blocks = 0;

    for (int y = 0; y + 1 < capture.height; y += 2)
        for (int x = 0; x + 1 < capture.width; x += 2, ++blocks)
        {
            const auto first = capture.at (x, y);
            if (capture.at (x + 1, y) != first || capture.at (x, y + 1) != first || capture.at (x + 1, y + 1) != first)
                ++mixed;
        }

    return blocks > 0 ? (double) mixed / blocks : 0.0;
}
} // namespace

TEST (EditorScale, TheViewGrowsWithTheHostsContentScale)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no DISPLAY: run under xvfb-run";

    for (const float scale : { 1.0f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto shown = showAtScale (scale);
        EXPECT_NEAR (shown.size.getWidth(), editorWidth * scale, 1.0);
        EXPECT_NEAR (shown.size.getHeight(), editorHeight * scale, 1.0);
        ASSERT_FALSE (shown.capture.pixels.empty()) << "the view drew nothing";

        // The header's orange bar sits at (41, 53) of the 1x editor.
        EXPECT_EQ (shown.capture.at ((int) std::lround (41.5f * scale), (int) std::lround (53.5f * scale)), 0xe67300u);

        // The pictures the Windows suite compares its own with
        // (scripts/test-windows.sh).
        if (const auto* folder = std::getenv ("VELTRANO_EDITOR_CAPTURES"))
        {
            const auto path = std::string (folder) + "/linux-" + scaleName (scale) + ".png";
            EXPECT_TRUE (writePng (shown.capture, path)) << path;
        }
    }
}

TEST (EditorScale, TwiceTheScaleIsDrawnAtTwiceTheResolution)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no DISPLAY: run under xvfb-run";

    const auto shown = showAtScale (2.0f);
    ASSERT_EQ (shown.capture.width, 2 * editorWidth);
    ASSERT_EQ (shown.capture.height, 2 * editorHeight);

    // The editor fills the frame: none of the frame's black shows through.
    const auto black = std::count (shown.capture.pixels.begin(), shown.capture.pixels.end(), 0u);
    EXPECT_LT ((double) black / (double) shown.capture.pixels.size(), 0.01);

    // Text, arcs and lines drawn at 2x have edges inside 2 x 2 blocks.
    EXPECT_GT (mixedBlockShare (shown.capture), 0.02);

    if (const auto* path = std::getenv ("VELTRANO_EDITOR_2X_SCREENSHOT"))
        EXPECT_TRUE (writePng (shown.capture, path)) << path;
}

#endif
