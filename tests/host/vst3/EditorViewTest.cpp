#include "hosting/Vst3Instance.h"
#include "hosting/BuiltModule.h"

#include "pluginterfaces/gui/iplugview.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Steinberg;

TEST (EditorView, UnconnectedControllerGivesNoView)
{
    auto* factory = builtModule().factory();
    ASSERT_NE (factory, nullptr);

    PClassInfo controllerClass {};
    ASSERT_EQ (factory->getClassInfo (1, &controllerClass), kResultOk);
    Vst::IEditController* controller = nullptr;
    ASSERT_EQ (factory->createInstance (controllerClass.cid, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)), kResultOk);
    ASSERT_EQ (controller->initialize (nullptr), kResultOk);

    EXPECT_EQ (controller->createView (Vst::ViewType::kEditor), nullptr);

    controller->terminate();
    controller->release();
}

// Building the editor needs a display on Linux: run under xvfb-run (the build
// adds such a test); without one this case skips itself. The Windows suite
// runs under Wine on a virtual display.
TEST (EditorView, OnlyTheExactNameEditorGivesAView)
{
#if ! defined(_WIN32)
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no DISPLAY: run under xvfb-run";
#endif

    Vst3Instance instance (builtModule());
    EXPECT_EQ (instance.controller().createView ("Editor"), nullptr);
    EXPECT_EQ (instance.controller().createView ("EDITOR"), nullptr);
    EXPECT_EQ (instance.controller().createView (nullptr), nullptr);

    auto* view = instance.controller().createView ("editor");
    ASSERT_NE (view, nullptr);
    // The platform's own window type: X11 on Linux, HWND on Windows.
#if defined(_WIN32)
    EXPECT_EQ (view->isPlatformTypeSupported (kPlatformTypeHWND), kResultTrue);
    EXPECT_EQ (view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID), kResultFalse);
#else
    EXPECT_EQ (view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID), kResultTrue);
    EXPECT_EQ (view->isPlatformTypeSupported (kPlatformTypeHWND), kResultFalse);
#endif
    view->release();
}
