#include "Lv2Instance.h"
#include "Lv2World.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <map>
#include <utility>
#include <thread>

namespace
{
// The plug-in's UI as a host embeds it: loaded from the binary its
// description names, given the instance and a parent window, and every
// write to a control port recorded as the host would apply it.
class EmbeddedUi
{
public:
    explicit EmbeddedUi (Lv2Instance& dsp)
    {
        auto& world = Lv2World::shared();
        auto* uis = lilv_plugin_get_uis (world.plugin());
        const LilvUI* ui = nullptr;
        LILV_FOREACH (uis, it, uis)
        ui = lilv_uis_get (uis, it);
        // A virtual display has no window manager, so the window-manager
        // atoms the framework names do not exist there and Xlib reports
        // errors that a desktop never sees; its default handler would end
        // the test for them.
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        if (ui == nullptr || (display = XOpenDisplay (nullptr)) == nullptr)
        {
            lilv_uis_free (uis);
            return;
        }

        char* path = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);
        library = dlopen (path, RTLD_NOW | RTLD_LOCAL);
        lilv_free (path);
        const auto entry = library != nullptr ? reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor")) : nullptr;
        descriptor = entry != nullptr ? entry (0) : nullptr;

        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 800, 400, 0, 0, 0);
        XFlush (display);

        const LV2_Feature instanceAccess { LV2_INSTANCE_ACCESS_URI, dsp.handle() };
        const LV2_Feature parent { LV2_UI__parent, reinterpret_cast<void*> (window) };
        const LV2_Feature map { LV2_URID__map, world.map() };
        const LV2_Feature* features[] { &instanceAccess, &parent, &map, nullptr };

        char* bundle = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_bundle_uri (ui)), nullptr);
        if (descriptor != nullptr)
            handle = descriptor->instantiate (descriptor, VELTRANO_LV2_URI, bundle, &EmbeddedUi::write, this, &widget, features);
        lilv_free (bundle);
        lilv_uis_free (uis);
    }

    ~EmbeddedUi()
    {
        if (handle != nullptr)
            descriptor->cleanup (handle);
        if (display != nullptr)
        {
            XDestroyWindow (display, window);
            XCloseDisplay (display);
        }
        if (library != nullptr)
            dlclose (library);
    }

    bool valid() const noexcept { return handle != nullptr; }

    // Values written to control ports, by port index, since the last call.
    std::map<uint32_t, float> takeWrites() { return std::exchange (writes, {}); }

private:
    static void write (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* data)
    {
        if (protocol == 0 && size == sizeof (float))
            static_cast<EmbeddedUi*> (controller)->writes[port] = *static_cast<const float*> (data);
    }

    Display* display = nullptr;
    Window window = 0;
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle handle = nullptr;
    LV2UI_Widget widget = nullptr;
    std::map<uint32_t, float> writes;
};

uint32_t portIndex (const char* symbol)
{
    return lilv_port_get_index (Lv2World::shared().plugin(), Lv2World::shared().portBySymbol (symbol));
}
} // namespace

// Hosts that keep control ports save their values next to the plug-in's
// state, and write them back on reload. A parameter the plug-in changes on
// the UI thread (its editor, a state or preset loaded there) must therefore
// reach the host's port, or the reload loses it; changes that come from the
// ports themselves, in run(), must not be echoed back.
TEST (Lv2Ui, ParametersMovedOnTheUiThreadReachTheHostsPorts)
{
    Lv2Instance source (Lv2World::shared(), { 1024, true });
    source.setControl ("rate", 7.0f);
    source.setControl ("depth", 30.0f);
    source.process (Channels (2, std::vector<float> (64)), 64);
    auto* state = source.saveState (false);
    ASSERT_NE (state, nullptr);

    Lv2Instance dsp (Lv2World::shared(), { 1024, true });
    ASSERT_TRUE (dsp.valid());
    EmbeddedUi ui (dsp);
    ASSERT_TRUE (ui.valid()) << "the UI did not load (is there a display?)";
    ui.takeWrites();

    dsp.restoreState (state);
    lilv_state_free (state);
    const auto written = ui.takeWrites();
    ASSERT_EQ (written.count (portIndex ("rate")), 1u);
    ASSERT_EQ (written.count (portIndex ("depth")), 1u);
    EXPECT_FLOAT_EQ (written.at (portIndex ("rate")), 7.0f);
    EXPECT_FLOAT_EQ (written.at (portIndex ("depth")), 30.0f);

    dsp.setControl ("rate", 9.0f);
    std::thread audio ([&dsp] { dsp.process (Channels (2, std::vector<float> (1024)), 1024); });
    audio.join();
    EXPECT_EQ (ui.takeWrites(), (std::map<uint32_t, float> {}));
}
