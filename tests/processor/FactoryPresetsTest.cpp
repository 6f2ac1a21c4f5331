#include "ProcessorFixture.h"
#include "processor/FactoryPresets.h"
#include "processor/ParameterIds.h"
#include "processor/VeltranoAudioProcessor.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <set>

namespace
{
class FactoryPresetTable : public ProcessorFixture
{
};

struct Field
{
    const char* id;
    float value;
};

std::array<Field, 5> fieldsOf (const FactoryPreset& preset)
{
    return { { { ParameterIds::shape, preset.shape },
               { ParameterIds::rate, preset.rate },
               { ParameterIds::depth, preset.depth },
               { ParameterIds::dryWet, preset.dryWet },
               { ParameterIds::volume, preset.volume } } };
}

std::string lowerCase (const char* text)
{
    std::string result (text);
    for (auto& c : result)
        c = (char) std::tolower ((unsigned char) c);
    return result;
}
} // namespace

// A value is only a preset value if the parameter can hold it: set through the
// parameter (as a host or a preset load does), it must come back unchanged,
// whether it arrives as a normalised value or as the text the preset writer
// hands to the parameter's text-to-value conversion.
TEST_F (FactoryPresetTable, EveryValueLiesInItsRangeAndSurvivesTheParameterUnchanged)
{
    for (const auto& preset : factoryPresets)
    {
        for (const auto& [id, value] : fieldsOf (preset))
        {
            SCOPED_TRACE (std::string (preset.name) + ": " + id);
            auto& p = parameter (id);
            const auto& range = p.getNormalisableRange();

            EXPECT_GE (value, range.start);
            EXPECT_LE (value, range.end);
            EXPECT_EQ (range.snapToLegalValue (value), value);
            EXPECT_EQ (p.convertFrom0to1 (p.convertTo0to1 (value)), value);

            char text[32];
            std::snprintf (text, sizeof (text), "%.9g", (double) value);
            p.setValueNotifyingHost (p.getValueForText (text));
            EXPECT_EQ (processor.getValueTreeState().getRawParameterValue (id)->load(), value) << "set as " << text;
        }
    }
}

// Names become file names (Name.vstpreset) and --preset arguments, matched
// without regard to case.
TEST_F (FactoryPresetTable, NamesAreUniqueIgnoringCaseAndSafeAsFileNames)
{
    std::set<std::string> seen;

    for (const auto& preset : factoryPresets)
    {
        const std::string name (preset.name);
        EXPECT_TRUE (seen.insert (lowerCase (preset.name)).second) << "duplicate: " << name;
        EXPECT_FALSE (name.empty());
        EXPECT_EQ (name.find_first_of ("/\\:*?\"<>|"), std::string::npos) << name;
        EXPECT_NE (name.front(), ' ');
        EXPECT_NE (name.back(), ' ');
        EXPECT_EQ (findFactoryPreset (lowerCase (preset.name).c_str()), &preset);
    }

    EXPECT_EQ (findFactoryPreset ("no such preset"), nullptr);
}
