// A module that cannot be loaded: the host library hands out no factory and
// says which step failed, and an instance made from it says so too.
#include "hosting/Vst3Instance.h"
#include "hosting/Vst3Module.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

TEST (Vst3Module, NamesTheStepThatFailed)
{
    struct Case
    {
        const char* what;
        const char* path;
        std::string expectedError;
    };

    const Case cases[] = {
        { "missing file", VELTRANO_MODULE_MISSING, "no-such-module" },
#if defined(_WIN32)
        { "entry refused", VELTRANO_MODULE_REFUSES_ENTRY, "InitDll failed" },
#else
        { "entry refused", VELTRANO_MODULE_REFUSES_ENTRY, "ModuleEntry failed" },
#endif
        { "no factory export", VELTRANO_MODULE_NO_EXPORTS, "GetPluginFactory is not exported" },
        { "null factory", VELTRANO_MODULE_NO_FACTORY, "GetPluginFactory returned no factory" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const Vst3Module module (c.path);
        EXPECT_EQ (module.factory(), nullptr);
        EXPECT_NE (module.error().find (c.expectedError), std::string::npos) << module.error();

        try
        {
            Vst3Instance instance (module);
            ADD_FAILURE() << "an instance was made from a module that did not load";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_NE (std::string (e.what()).find (c.expectedError), std::string::npos) << e.what();
        }
    }
}
