/*
 * Checks what the built plug-in module tells a host about itself before any audio runs: its
 * vendor, its two classes and how it answers requests for objects. One table holds the expected
 * identity of each class, and expectClassId compares a reported ID with it as words, as raw bytes
 * and as registry text. The tests reach the module through factory(), or through queryFactory for
 * the newer factory interfaces, and the component is also asked directly for its controller's ID.
 * The table's order matters, since its position doubles as the factory's class index.
 */
#include "hosting/Vst3Instance.h"
#include "hosting/BuiltModule.h"

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ipluginbase.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace Steinberg;

namespace
{
// One class ID written out in several independent forms, so that a mistake in byte order shows
// even where the words agree.
struct ExpectedClass
{
    std::array<uint32, 4> words;
    // The IDs as Windows stores and compares them (COM order).
    std::array<uint8, 16> comBytes;
    const char* registryForm;
    const char* category;
};

// Indexed by the factory's class index: component at 0, controller at 1. In comBytes the first
// word is reversed whole (0xABCDEF01 gives 01 EF CD AB), the second as two 16-bit halves
// (0x9182FAEB gives 82 91 EB FA), and the last eight bytes stay in reading order.
const ExpectedClass expectedClasses[] = {
    { { 0xABCDEF01, 0x9182FAEB, 0x4D616E75, 0x56636379 },
      { 0x01, 0xEF, 0xCD, 0xAB, 0x82, 0x91, 0xEB, 0xFA, 0x4D, 0x61, 0x6E, 0x75, 0x56, 0x63, 0x63, 0x79 },
      "{ABCDEF01-9182-FAEB-4D61-6E7556636379}",
      "Audio Module Class" },
    { { 0xABCDEF01, 0x1234ABCD, 0x4D616E75, 0x56636379 },
      { 0x01, 0xEF, 0xCD, 0xAB, 0x34, 0x12, 0xCD, 0xAB, 0x4D, 0x61, 0x6E, 0x75, 0x56, 0x63, 0x63, 0x79 },
      "{ABCDEF01-1234-ABCD-4D61-6E7556636379}",
      "Component Controller Class" },
};

// Outside Windows the SDK stores the first two words big-endian, like the
// last two; the words themselves are the same on every platform.
std::array<uint8, 16> platformBytes (const std::array<uint8, 16>& com)
{
#if COM_COMPATIBLE
    return com;
#else
    // Undoes the COM swaps: 01 EF CD AB becomes AB CD EF 01, and 82 91 EB FA becomes 91 82 FA EB.
    return { com[3], com[2], com[1], com[0], com[5], com[4], com[7], com[6],
             com[8], com[9], com[10], com[11], com[12], com[13], com[14], com[15] };
#endif
}

// Copies the ID into an array that compares by value. The parameter is really a pointer, so the
// length has to be written out: sizeof (id) would give the pointer's size.
std::array<uint8, 16> bytesOf (const TUID id)
{
    std::array<uint8, 16> bytes;
    std::memcpy (bytes.data(), id, 16);
    return bytes;
}

void expectClassId (const TUID id, const ExpectedClass& expected)
{
    const auto fuid = FUID::fromTUID (id);
    EXPECT_EQ (fuid.getLong1(), expected.words[0]);
    EXPECT_EQ (fuid.getLong2(), expected.words[1]);
    EXPECT_EQ (fuid.getLong3(), expected.words[2]);
    EXPECT_EQ (fuid.getLong4(), expected.words[3]);
    EXPECT_EQ (bytesOf (id), platformBytes (expected.comBytes));

    // The registry form takes 38 characters with its braces and hyphens, plus the terminating
    // zero.
    char8 registry[40] {};
    fuid.toRegistryString (registry);
    EXPECT_STREQ (registry, expected.registryForm);
}

// Throws instead of asserting, because GoogleTest's fatal assertions only work in functions
// returning void. The exception fails the calling test and carries the loader's message.
IPluginFactory& factory()
{
    auto* f = builtModule().factory();
    if (f == nullptr)
        throw std::runtime_error ("module not loaded: " + builtModule().error());
    return *f;
}

// Gives null when the factory does not answer for the interface, so callers check before use. A
// pointer that is returned carries a reference the caller must release.
template <typename Interface>
Interface* queryFactory()
{
    void* result = nullptr;
    factory().queryInterface (Interface::iid, &result);
    return static_cast<Interface*> (result);
}
} // namespace

// Asks builtModule() directly, so a failed load is reported as a plain assertion with its error
// rather than as factory()'s exception.
TEST (Factory, ModuleLoadsFromTheBundleAndExportsTheFactory)
{
    ASSERT_NE (builtModule().factory(), nullptr) << builtModule().error();
    EXPECT_NE (builtModulePath().find ("/Veltrano.vst3/Contents/"), std::string::npos);
}

TEST (Factory, ReportsVendorWithEmptyUrlAndEmailAsUnicode)
{
    PFactoryInfo info {};
    ASSERT_EQ (factory().getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "Tarvo");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    // Compared for equality, so an additional flag would fail as well.
    EXPECT_EQ (info.flags, PFactoryInfo::kUnicode);
}

TEST (Factory, ListsTheComponentThenTheControllerWithTheirIdsAndFields)
{
    auto* factory2 = queryFactory<IPluginFactory2>();
    auto* factory3 = queryFactory<IPluginFactory3>();
    ASSERT_NE (factory2, nullptr);
    ASSERT_NE (factory3, nullptr);
    // Must hold before the loop, which uses the same index for the factory and for
    // expectedClasses.
    ASSERT_EQ (factory().countClasses(), 2);

    for (int32 index = 0; index < 2; ++index)
    {
        SCOPED_TRACE (index);
        const auto& expected = expectedClasses[index];

        PClassInfo info {};
        ASSERT_EQ (factory().getClassInfo (index, &info), kResultOk);
        expectClassId (info.cid, expected);
        EXPECT_EQ (info.cardinality, PClassInfo::kManyInstances);
        // Pins the number behind the SDK's constant as well as its name.
        EXPECT_EQ (info.cardinality, 0x7FFFFFFF);
        EXPECT_STREQ (info.category, expected.category);
        EXPECT_STREQ (info.name, "Veltrano");

        PClassInfo2 info2 {};
        ASSERT_EQ (factory2->getClassInfo2 (index, &info2), kResultOk);
        expectClassId (info2.cid, expected);
        EXPECT_EQ (info2.cardinality, PClassInfo::kManyInstances);
        EXPECT_STREQ (info2.category, expected.category);
        EXPECT_STREQ (info2.name, "Veltrano");
        EXPECT_EQ (info2.classFlags, 0u);
        EXPECT_STREQ (info2.subCategories, "Fx");
        EXPECT_STREQ (info2.vendor, "Tarvo");
        EXPECT_STREQ (info2.version, "3.0.2");
        EXPECT_STREQ (info2.sdkVersion, "VST 3.6.13");

        PClassInfoW infoW {};
        ASSERT_EQ (factory3->getClassInfoUnicode (index, &infoW), kResultOk);
        expectClassId (infoW.cid, expected);
        EXPECT_EQ (infoW.cardinality, PClassInfo::kManyInstances);
        EXPECT_STREQ (infoW.category, expected.category);
        // Name, vendor and the two versions are UTF-16 in this structure and need converting;
        // category and subCategories remain 8-bit strings.
        EXPECT_EQ (toUtf8 (infoW.name), "Veltrano");
        EXPECT_EQ (infoW.classFlags, 0u);
        EXPECT_STREQ (infoW.subCategories, "Fx");
        EXPECT_EQ (toUtf8 (infoW.vendor), "Tarvo");
        EXPECT_EQ (toUtf8 (infoW.version), "3.0.2");
        EXPECT_EQ (toUtf8 (infoW.sdkVersion), "VST 3.6.13");
    }

    factory2->release();
    factory3->release();
}

TEST (Factory, ComponentNamesTheControllerAndAnswersThePrivateProcessorInterface)
{
    Vst3Instance instance (builtModule());

    TUID controllerId {};
    ASSERT_EQ (instance.component().getControllerClassId (controllerId), kResultOk);
    // The ID must be the one the factory lists at index 1, or a host following it could not create
    // the controller.
    expectClassId (controllerId, expectedClasses[1]);

    // The interface through which the wrapper hands the processor to the
    // controller: answered by the component, never listed in the factory.
    // clang-format off
    const ExpectedClass sharedProcessor {
        { 0x0101ABAB, 0xABCDEF01, 0x4D616E75, 0x56636379 },
        { 0xAB, 0xAB, 0x01, 0x01, 0xCD, 0xAB, 0x01, 0xEF, 0x4D, 0x61, 0x6E, 0x75, 0x56, 0x63, 0x63, 0x79 },
        "{0101ABAB-ABCD-EF01-4D61-6E7556636379}",
        "" };
    // clang-format on
    const FUID sharedId (sharedProcessor.words[0], sharedProcessor.words[1], sharedProcessor.words[2], sharedProcessor.words[3]);
    TUID sharedTuid;
    sharedId.toTUID (sharedTuid);
    // Confirms the three spellings above agree with each other before the ID is used in the query.
    expectClassId (sharedTuid, sharedProcessor);

    FUnknown* answer = nullptr;
    ASSERT_EQ (instance.component().queryInterface (sharedTuid, reinterpret_cast<void**> (&answer)), kResultOk);
    answer->release();
}

TEST (Factory, CreateInstanceRefusesUnknownClassesAndInvalidArguments)
{
    // Differs from the component's ID in the second word alone, so a factory comparing only part
    // of an ID would be caught.
    const TUID unknownClass = INLINE_UID (0xABCDEF01, 0x00000000, 0x4D616E75, 0x56636379);
    const TUID zeroIid {};
    PClassInfo component {};
    ASSERT_EQ (factory().getClassInfo (0, &component), kResultOk);

    // Starts as a non-null value, so the null check after the first call proves that the factory
    // cleared it.
    void* object = reinterpret_cast<void*> (1);
    EXPECT_EQ (factory().createInstance (unknownClass, Vst::IComponent::iid, &object), kNoInterface);
    EXPECT_EQ (object, nullptr);
    EXPECT_EQ (factory().createInstance (nullptr, Vst::IComponent::iid, &object), kInvalidArgument);
    EXPECT_EQ (factory().createInstance (component.cid, zeroIid, &object), kInvalidArgument);
    // The component is no edit controller.
    EXPECT_EQ (factory().createInstance (component.cid, Vst::IEditController::iid, &object), kNoInterface);
    EXPECT_EQ (object, nullptr);
}
