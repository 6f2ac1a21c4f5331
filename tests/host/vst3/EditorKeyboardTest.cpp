// The editor view in a Linux host's frame that hands the view the keyboard
// focus (the host focuses the view's child window), then only keys, typed
// into the X server: Tab and Shift-Tab enter the controls, keys change the
// parameters the host sees, and every key shows on screen.
#if ! defined(_WIN32)

#include "hosting/BuiltModule.h"
#include "EditorKeyProbe.h"
#include "X11Keys.h"
#include "hosting/Vst3Instance.h"

#include <gtest/gtest.h>

#include "X11HostFrame.h"
#include "X11HostWindow.h"

#include <cstdlib>
#include <iostream>
#include <string>

using namespace Steinberg;

namespace
{
// The five parameters as the host's controller shows them.
std::string hostTexts (const Vst3Instance& instance)
{
    std::string texts;
    auto& controller = instance.controller();
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (controller.getParameterInfo (i, info) != kResultOk || (info.flags & Vst::ParameterInfo::kIsBypass) != 0)
            continue;
        texts += (texts.empty() ? "" : ", ") + toUtf8 (info.title) + " " + instance.valueText (info.id);
    }
    return texts;
}
} // namespace

TEST (EditorKeyboard, KeysReachTheControlsOnceTheHostFocusesTheView)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no DISPLAY: run under xvfb-run";

    Vst3Instance instance (builtModule());
    auto* view = instance.controller().createView ("editor");
    ASSERT_NE (view, nullptr);

    ViewRect size {};
    ASSERT_EQ (view->getSize (&size), kResultOk);
    HostWindow frame (size.getWidth(), size.getHeight());
    ASSERT_TRUE (frame.valid());
    ASSERT_TRUE (canTypeKeys (frame.connection())) << "the X server offers no XTEST";
    HostFrame hostFrame;
    ASSERT_EQ (view->setFrame (&hostFrame), kResultTrue);
    ASSERT_EQ (view->attached (reinterpret_cast<void*> (frame.id()), kPlatformTypeX11EmbedWindowID), kResultOk);
    view->onSize (&size);

    const EditorKeyProbe probe;
    const auto picture = [&] { return frame.grab (size.getWidth(), size.getHeight()); };
    const auto wait = [&] (int milliseconds) { hostFrame.pump (std::chrono::milliseconds (milliseconds)); };
    for (int attempt = 0; attempt < 40 && ! probe.showsEditor (picture()); ++attempt)
        wait (500);
    ASSERT_TRUE (probe.showsEditor (picture())) << "the view never painted";

    // The host hands the view the keyboard focus.
    const auto plugin = frame.child();
    ASSERT_NE (plugin, 0u) << "the view made no child window";
    XSetInputFocus (frame.connection(), plugin, RevertToParent, CurrentTime);
    XSync (frame.connection(), False);
    wait (300);
    EXPECT_EQ (probe.outlined (picture()), "none");

    const std::vector<KeyStep> steps {
        { "Shift+Tab", "Volume", "" },
        { "Right", "Volume", "Volume" },
        { "Tab", "Header", "" },
        { "Tab", "Shape", "" },
        { "Down", "Shape", "Shape" },
        { "Tab", "Rate", "" },
        { "Right", "Rate", "Rate" },
        { "Right", "Rate", "Rate" },
        { "Page Up", "Rate", "Rate" },
        { "Shift+Tab", "Shape", "" },
    };

    const auto walk = walkKeys (
        probe, steps, [&] (const std::string& key) { typeKey (frame.connection(), key); }, picture, wait,
        [&] { return hostTexts (instance); });

    std::cout << "VST3 view in a Linux host's X window, the view's window given the focus, keys typed through XTEST:\n"
              << walk.table;
    for (const auto& failure : walk.failures)
        ADD_FAILURE() << failure;

    EXPECT_EQ (hostTexts (instance), "Shape Square, Rate 1.52 Hz, Depth 0.00 %, Dry/Wet 100 %, Volume 0.24 dB");

    view->removed();
    view->setFrame (nullptr);
    view->release();
}

#endif
