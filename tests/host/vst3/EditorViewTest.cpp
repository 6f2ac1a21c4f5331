#include "tools/vst3host/Vst3Instance.h"
#include "BuiltModule.h"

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

// Building the editor needs a display: run under xvfb-run (the build adds such
// a test where xvfb-run exists); without one this case skips itself.
TEST (EditorView, OnlyTheExactNameEditorGivesAView)
{
#if defined(_WIN32)
    // The Windows build's suite runs under Wine without a desktop.
    GTEST_SKIP() << "no desktop for the editor under Wine";
#endif
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no DISPLAY: run under xvfb-run";

    Vst3Instance instance (builtModule());
    EXPECT_EQ (instance.controller().createView ("Editor"), nullptr);
    EXPECT_EQ (instance.controller().createView ("EDITOR"), nullptr);
    EXPECT_EQ (instance.controller().createView (nullptr), nullptr);

    auto* view = instance.controller().createView ("editor");
    ASSERT_NE (view, nullptr);
    // The platform's own window type: X11 here, HWND on Windows.
    EXPECT_EQ (view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID), kResultTrue);
    EXPECT_EQ (view->isPlatformTypeSupported (kPlatformTypeHWND), kResultFalse);
    view->release();
}
