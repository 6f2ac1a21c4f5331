/*
 * Checks the controller's parameter list, its number conversions and its value texts against fixed
 * expectations. The table of expected parameters drives the listing test, where its order matters,
 * and the conversion test, which uses just the ids. Each test makes its own instance from the
 * shared built module, so none depends on what another has set.
 */
#include "hosting/BuiltModule.h"
#include "hosting/Vst3Instance.h"

#include <gtest/gtest.h>

using namespace Steinberg;
using Vst::ParameterInfo;

namespace
{
struct ExpectedParameter
{
    Vst::ParamID id;
    const char* title;
    int32 stepCount;
    int32 flags;
    double defaultNormalised;
};

// Five processor parameters in declaration order, then the wrapper's bypass.
const ExpectedParameter expectedParameters[] = {
    { 109399969, "Shape", 0, ParameterInfo::kCanAutomate, 0.0 },
    { 3493088, "Rate", 0, ParameterInfo::kCanAutomate, 0.0 },
    { 95472323, "Depth", 0, ParameterInfo::kCanAutomate, 0.0 },
    { 824404411, "Dry/Wet", 0, ParameterInfo::kCanAutomate, 1.0 },
    { 1336600346, "Volume", 0, ParameterInfo::kCanAutomate, 0.5 },
    { 0x62797073, "Bypass", 1, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass, 0.0 },
};
} // namespace

TEST (Parameters, ControllerListsSixParametersWithTheirIdsTitlesStepsFlagsAndDefaults)
{
    Vst3Instance instance (builtModule());
    auto& controller = instance.controller();
    // Stops the test on a wrong count, since the loop below pairs each index with a row of the
    // table.
    ASSERT_EQ (controller.getParameterCount(), 6);

    for (int32 index = 0; index < 6; ++index)
    {
        SCOPED_TRACE (index);
        const auto& expected = expectedParameters[index];

        ParameterInfo info {};
        ASSERT_EQ (controller.getParameterInfo (index, info), kResultOk);
        EXPECT_EQ (info.id, expected.id);
        EXPECT_EQ (toUtf8 (info.title), expected.title);
        EXPECT_EQ (toUtf8 (info.shortTitle), expected.title);
        EXPECT_EQ (toUtf8 (info.units), "");
        EXPECT_EQ (info.stepCount, expected.stepCount);
        EXPECT_EQ (info.flags, expected.flags);
        EXPECT_EQ (info.unitId, Vst::kRootUnitId);
        EXPECT_DOUBLE_EQ (info.defaultNormalizedValue, expected.defaultNormalised);
        // A fresh instance must also stand at the default it announces.
        EXPECT_DOUBLE_EQ (instance.normalised (expected.id), expected.defaultNormalised);
    }
}

// The plain value is the normalised number itself, not hertz or decibels; units appear only in the
// value texts.
TEST (Parameters, PlainAndNormalisedValuesAreTheSameNumber)
{
    Vst3Instance instance (builtModule());

    for (const auto& parameter : expectedParameters)
        for (double value : { 0.0, 0.25, 0.5, 1.0 })
        {
            EXPECT_DOUBLE_EQ (instance.controller().normalizedParamToPlain (parameter.id, value), value);
            EXPECT_DOUBLE_EQ (instance.controller().plainParamToNormalized (parameter.id, value), value);
        }
}

TEST (Parameters, ValueTextsComeFromTheParametersOwnConversions)
{
    Vst3Instance instance (builtModule());
    // Starts from a zeroed buffer, so a call that writes nothing gives an empty text and not
    // leftovers.
    auto text = [&] (Vst::ParamID id, double value) {
        Vst::String128 result {};
        instance.controller().getParamStringByValue (id, value, result);
        return toUtf8 (result);
    };

    EXPECT_EQ (text (3493088, 0.0), "0.10 Hz");
    EXPECT_EQ (text (3493088, 1.0), "10.0k Hz");
    EXPECT_EQ (text (1336600346, 0.5), "0.00 dB");
    EXPECT_EQ (text (109399969, 1.0), "Square");

    // Typed text goes back through the parameter's own reading: the leading number.
    Vst::String128 typed {};
    const std::u16string sixDb = u"6.00 dB";
    // The buffer was zeroed, so the seven characters copied are followed by a terminator.
    std::copy (sixDb.begin(), sixDb.end(), typed);
    // Lies outside 0 to 1, so a call that leaves it untouched can't pass for an answer.
    Vst::ParamValue normalised = -1.0;
    ASSERT_EQ (instance.controller().getParamValueByString (1336600346, typed, normalised), kResultOk);
    // Volume runs evenly with 0 dB at 0.5 and +12 dB at 1.0, so +6 dB lands at 0.75.
    EXPECT_NEAR (normalised, 0.75, 1e-6);
}
