// The factory presets as a host finds them: .vstpreset files read with the
// SDK's own preset loader, which hands the component chunk to
// IComponent::setState and refuses a file made for another class.
//
// The files default to the ones this build generated; VELTRANO_VST3_PRESETS in
// the environment points the suite at another folder (an installed one, say).
// A build that generated none (the Windows one) skips unless pointed at some.

#include "hosting/Vst3Instance.h"
#include "hosting/BuiltModule.h"
#include "hosting/Vst3ParameterIds.h"

#include "processor/FactoryPresets.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/vstpresetfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>

using namespace Steinberg;

namespace
{
using namespace vst3ids;

std::string presetsFolder()
{
    if (const char* fromEnvironment = std::getenv ("VELTRANO_VST3_PRESETS"))
        return fromEnvironment;
#ifdef VELTRANO_FACTORY_PRESETS
    return VELTRANO_FACTORY_PRESETS;
#else
    return {};
#endif
}

Bytes readFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return Bytes (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
}

Bytes presetBytes (const FactoryPreset& preset)
{
    return readFile (presetsFolder() + "/" + preset.name + ".vstpreset");
}

FUID componentClassId()
{
    PClassInfo info;
    builtModule().factory()->getClassInfo (0, &info);
    return FUID::fromTUID (info.cid);
}

// MemoryStream keeps a pointer to what it is given when asked to, and copies
// otherwise; the copy keeps the test's bytes untouched.
struct StreamOf
{
    explicit StreamOf (const Bytes& bytes)
    {
        stream.write (const_cast<std::uint8_t*> (bytes.data()), (int32) bytes.size(), nullptr);
        stream.seek (0, IBStream::kIBSeekSet, nullptr);
    }

    MemoryStream stream;
};

bool loadPreset (const Vst3Instance& instance, const Bytes& file)
{
    StreamOf in (file);
    return Vst::PresetFile::loadPreset (&in.stream, componentClassId(), &instance.component(), &instance.controller());
}

Bytes componentChunk (const Bytes& file)
{
    StreamOf in (file);
    Vst::PresetFile preset (&in.stream);

    if (! preset.readChunkList())
        return {};

    const auto* entry = preset.getEntry (Vst::kComponentState);

    if (entry == nullptr || entry->offset < 0 || entry->offset + entry->size > (TSize) file.size())
        return {};

    return Bytes (file.begin() + (std::ptrdiff_t) entry->offset, file.begin() + (std::ptrdiff_t) (entry->offset + entry->size));
}

// The values the processor writes into its saved document, by parameter ID.
std::map<std::string, std::string> savedValues (const Bytes& state)
{
    const std::string text (state.begin(), state.end());
    const std::regex param ("<PARAM id=\"([A-Za-z]+)\" value=\"([^\"]*)\"/>");
    std::map<std::string, std::string> values;

    for (auto it = std::sregex_iterator (text.begin(), text.end(), param); it != std::sregex_iterator(); ++it)
        values[(*it)[1]] = (*it)[2];

    return values;
}

// A state far from every preset's, so that whatever a load leaves out shows.
void moveAway (const Vst3Instance& instance)
{
    instance.setNormalised (depthId, 0.93);
    instance.setNormalised (volumeId, 0.07);
    instance.setNormalised (bypassId, 1.0);
}

class FactoryPresetFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (presetsFolder().empty())
            GTEST_SKIP() << "no generated presets in this build; set VELTRANO_VST3_PRESETS";

        ASSERT_NE (builtModule().factory(), nullptr) << builtModule().error();
    }
};
} // namespace

TEST_F (FactoryPresetFiles, EveryPresetLoadsWithExactlyItsTableValues)
{
    for (const auto& preset : factoryPresets)
    {
        SCOPED_TRACE (preset.name);
        const auto file = presetBytes (preset);
        ASSERT_FALSE (file.empty()) << "missing " << presetsFolder() << "/" << preset.name << ".vstpreset";

        Vst3Instance instance (builtModule());
        moveAway (instance);
        ASSERT_TRUE (loadPreset (instance, file));

        // What the plug-in saves now is exactly the chunk it was given.
        const auto saved = instance.saveState();
        EXPECT_EQ (saved, componentChunk (file));

        const std::map<std::string, float> expected { { "shape", preset.shape },
                                                      { "rate", preset.rate },
                                                      { "depth", preset.depth },
                                                      { "dryWet", preset.dryWet },
                                                      { "volume", preset.volume } };
        const auto values = savedValues (saved);
        ASSERT_EQ (values.size(), expected.size());

        for (const auto& [id, value] : expected)
        {
            ASSERT_EQ (values.count (id), 1u) << id;
            EXPECT_EQ (std::strtof (values.at (id).c_str(), nullptr), value) << id << " saved as " << values.at (id);
        }

        EXPECT_EQ (instance.normalised (bypassId), 0.0);
    }
}

TEST_F (FactoryPresetFiles, AFileMadeForAnotherClassIsRefusedAndChangesNothing)
{
    const auto file = presetBytes (factoryPresets.front());
    ASSERT_GT (file.size(), 48u);

    // The header: "VST3", format version 1, then the class ID as 32 ASCII hex
    // digits. Any other class ID makes the file someone else's.
    ASSERT_EQ (std::string (file.begin(), file.begin() + 4), "VST3");
    char componentId[33] {};
    componentClassId().toString (componentId);
    ASSERT_EQ (std::string (file.begin() + 8, file.begin() + 40), componentId);

    auto foreign = file;
    foreign[8] = foreign[8] == '0' ? '1' : '0';

    Vst3Instance instance (builtModule());
    moveAway (instance);
    const auto before = instance.saveState();

    EXPECT_FALSE (loadPreset (instance, foreign));
    EXPECT_EQ (instance.saveState(), before);
    EXPECT_EQ (instance.normalised (bypassId), 1.0);

    // The untouched file still loads into the same instance.
    EXPECT_TRUE (loadPreset (instance, file));
    EXPECT_NE (instance.saveState(), before);
}
