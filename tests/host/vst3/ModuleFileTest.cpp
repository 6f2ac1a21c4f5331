// What a Windows host or installer reads from the module file itself: the
// entry points by ordinal, the version resource and the manifest. Only the
// Windows build has these.
#if defined(_WIN32)

#include "hosting/BuiltModule.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace
{
// Widens the path unit by unit, with no code page conversion, because the Windows calls below are
// the wide versions.
std::wstring modulePath()
{
    const auto path = builtModulePath();
    return std::wstring (path.begin(), path.end());
}

// The module mapped as data only: resources can be read without running it.
class ModuleAsData
{
public:
    // A failed load leaves the handle null instead of throwing, so the test has to check it before
    // looking for a resource.
    ModuleAsData() : handle (LoadLibraryExW (modulePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~ModuleAsData()
    {
        if (handle != nullptr)
            FreeLibrary (handle);
    }

    HMODULE handle;
};

// Asks for the size first and then reads that many bytes. The result is empty when the module has
// no version resource or it can't be read.
std::vector<char> versionInfo()
{
    const auto path = modulePath();
    DWORD ignored = 0;
    const auto size = GetFileVersionInfoSizeW (path.c_str(), &ignored);
    std::vector<char> data (size);

    if (size == 0 || ! GetFileVersionInfoW (path.c_str(), 0, size, data.data()))
        data.clear();

    return data;
}

// Looks up one text in the block for language 0409 and code page 04E4, which is 1252 in decimal,
// the same pair the translation table is checked for. The value found points into info, so it is
// copied before it is returned.
std::wstring versionString (std::vector<char>& info, const wchar_t* name)
{
    const auto key = std::wstring (L"\\StringFileInfo\\040904E4\\") + name;
    wchar_t* value = nullptr;
    UINT length = 0;

    if (! VerQueryValueW (info.data(), key.c_str(), reinterpret_cast<void**> (&value), &length) || value == nullptr)
        return L"<missing>";

    return std::wstring (value);
}

// Cuts each wide character down to a char, which keeps the text intact for the ASCII strings
// compared here.
std::string narrow (const std::wstring& text)
{
    return std::string (text.begin(), text.end());
}
} // namespace

TEST (ModuleFile, EntryPointsHaveTheirFixedOrdinals)
{
    ASSERT_NE (builtModule().factory(), nullptr) << builtModule().error();
    // GetModuleHandleW finds only a module that is already loaded, so the factory check has to
    // come first. It adds no reference, so there is nothing to free.
    auto* module = GetModuleHandleW (modulePath().c_str());
    ASSERT_NE (module, nullptr);

    const struct
    {
        WORD ordinal;
        const char* name;
    } exports[] = { { 1, "ExitDll" }, { 2, "GetPluginFactory" }, { 3, "InitDll" } };

    for (const auto& entry : exports)
    {
        SCOPED_TRACE (entry.name);
        const auto byName = GetProcAddress (module, entry.name);
        ASSERT_NE (byName, nullptr);
        // The ordinal travels in place of the name pointer. Equal addresses show that number and
        // name lead to the same function.
        EXPECT_EQ (reinterpret_cast<void*> (GetProcAddress (module, MAKEINTRESOURCEA (entry.ordinal))),
                   reinterpret_cast<void*> (byName));
    }

    EXPECT_EQ (GetProcAddress (module, MAKEINTRESOURCEA (4)), nullptr);
}

TEST (ModuleFile, VersionResourceNamesTheProductAndVersion)
{
    auto info = versionInfo();
    ASSERT_FALSE (info.empty()) << "no version resource";

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE (VerQueryValueW (info.data(), L"\\", reinterpret_cast<void**> (&fixed), &length));
    ASSERT_NE (fixed, nullptr);
    EXPECT_EQ (fixed->dwSignature, 0xFEEF04BDu);
    // Each half holds two 16-bit numbers, the higher one first: 3 and 0 here, 2 and 0 in the next,
    // which together read 3.0.2.0.
    EXPECT_EQ (fixed->dwFileVersionMS, (3u << 16) | 0u);
    EXPECT_EQ (fixed->dwFileVersionLS, (2u << 16) | 0u);
    EXPECT_EQ (fixed->dwProductVersionMS, (3u << 16) | 0u);
    EXPECT_EQ (fixed->dwProductVersionLS, (2u << 16) | 0u);
    EXPECT_EQ (fixed->dwFileType, (DWORD) VFT_DLL);

    struct Translation
    {
        WORD language, codePage;
    };
    Translation* translations = nullptr;
    ASSERT_TRUE (VerQueryValueW (info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**> (&translations), &length));
    // The length of exactly one entry means one language and code page pair, so reading index 0
    // covers the whole table.
    ASSERT_EQ (length, sizeof (Translation));
    EXPECT_EQ (translations[0].language, 0x0409);
    EXPECT_EQ (translations[0].codePage, 1252);

    const struct
    {
        const wchar_t* name;
        const char* value;
    } strings[] = { { L"CompanyName", "Tarvo" },
                    { L"FileDescription", "Veltrano" },
                    { L"FileVersion", "3.0.2" },
                    { L"ProductName", "Veltrano" },
                    { L"ProductVersion", "3.0.2" } };

    for (const auto& entry : strings)
        EXPECT_EQ (narrow (versionString (info, entry.name)), entry.value) << narrow (entry.name);
}

TEST (ModuleFile, ManifestAsksForTheCallersRightsWithoutUiAccess)
{
    ModuleAsData module;
    ASSERT_NE (module.handle, nullptr);

    auto* resource = FindResourceW (module.handle, MAKEINTRESOURCEW (2), MAKEINTRESOURCEW (24));
    ASSERT_NE (resource, nullptr) << "no manifest resource 2";
    const auto* bytes = static_cast<const char*> (LockResource (LoadResource (module.handle, resource)));
    ASSERT_NE (bytes, nullptr);
    // The resource has no terminator to rely on, so its length comes from SizeofResource.
    const std::string manifest (bytes, SizeofResource (module.handle, resource));

    EXPECT_NE (manifest.find ("requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\""), std::string::npos) << manifest;
}

#endif
