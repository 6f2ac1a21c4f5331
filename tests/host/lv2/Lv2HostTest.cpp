#include "Lv2Instance.h"
#include "Lv2World.h"

#include <lv2/core/lv2.h>
#include <lv2/port-props/port-props.h>
#include <lv2/units/units.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
Channels testSignal (std::size_t frames)
{
    Channels signal (2, std::vector<float> (frames));

    for (std::size_t i = 0; i < frames; ++i)
    {
        signal[0][i] = 0.5f * std::sin (0.031f * (float) i);
        signal[1][i] = 0.25f * std::sin (0.017f * (float) i + 1.0f);
    }

    return signal;
}

const LilvPlugin& plugin()
{
    const auto* found = Lv2World::shared().plugin();
    EXPECT_NE (found, nullptr) << "the bundle does not describe " VELTRANO_LV2_URI;
    return *found;
}

std::string nodeText (const LilvNode* node)
{
    return node != nullptr ? lilv_node_as_string (node) : "";
}

// A vibrato that audibly moves, set through the control ports alone.
void setAudibleSettings (Lv2Instance& instance)
{
    instance.setControl ("rate", 5.0f);
    instance.setControl ("depth", 50.0f);
}
} // namespace

struct ParameterPortCase
{
    const char* symbol;
    const char* name;
    float minimum, maximum, defaultValue;
    const char* unit;
};

// Hosts that know only control ports see the five parameters with their real
// ranges, defaults and units, so a generic editor shows real values.
TEST (Lv2Description, TheParametersAreControlPortsWithRangesDefaultsAndUnits)
{
    const ParameterPortCase cases[] = {
        { "shape", "Shape", 0.0f, 1.0f, 0.0f, "" },
        { "rate", "Rate", 0.1f, 10000.0f, 0.1f, LV2_UNITS__hz },
        { "depth", "Depth", 0.0f, 100.0f, 0.0f, LV2_UNITS__pc },
        { "dryWet", "Dry/Wet", 0.0f, 100.0f, 100.0f, LV2_UNITS__pc },
        { "volume", "Volume", -12.0f, 12.0f, 0.0f, LV2_UNITS__db },
    };

    auto& world = Lv2World::shared();
    const auto& lv2Plugin = plugin();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.symbol);
        const auto* port = world.portBySymbol (c.symbol);
        ASSERT_NE (port, nullptr);

        EXPECT_TRUE (lilv_port_is_a (&lv2Plugin, port, world.uri (LV2_CORE__InputPort)));
        EXPECT_TRUE (lilv_port_is_a (&lv2Plugin, port, world.uri (LV2_CORE__ControlPort)));

        auto* name = lilv_port_get_name (&lv2Plugin, port);
        EXPECT_EQ (nodeText (name), c.name);
        lilv_node_free (name);

        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range (&lv2Plugin, port, &def, &min, &max);
        ASSERT_TRUE (def != nullptr && min != nullptr && max != nullptr);
        EXPECT_FLOAT_EQ (lilv_node_as_float (min), c.minimum);
        EXPECT_FLOAT_EQ (lilv_node_as_float (max), c.maximum);
        EXPECT_FLOAT_EQ (lilv_node_as_float (def), c.defaultValue);
        lilv_node_free (def);
        lilv_node_free (min);
        lilv_node_free (max);

        auto* units = lilv_port_get_value (&lv2Plugin, port, world.uri (LV2_UNITS__unit));
        EXPECT_EQ (nodeText (lilv_nodes_get_first (units)), c.unit);
        lilv_nodes_free (units);
    }

    // Rate's own mapping spends half its travel below 313 Hz.
    EXPECT_TRUE (lilv_port_has_property (&lv2Plugin, world.portBySymbol ("rate"), world.uri (LV2_PORT_PROPS__logarithmic)));
}

TEST (Lv2Description, ShapeIsAChoiceOfItsTwoLabels)
{
    auto& world = Lv2World::shared();
    const auto& lv2Plugin = plugin();
    const auto* shape = world.portBySymbol ("shape");
    ASSERT_NE (shape, nullptr);

    EXPECT_TRUE (lilv_port_has_property (&lv2Plugin, shape, world.uri (LV2_CORE__integer)));
    EXPECT_TRUE (lilv_port_has_property (&lv2Plugin, shape, world.uri (LV2_CORE__enumeration)));

    std::map<float, std::string> labels;
    auto* points = lilv_port_get_scale_points (&lv2Plugin, shape);
    LILV_FOREACH (scale_points, it, points)
    {
        const auto* point = lilv_scale_points_get (points, it);
        labels[lilv_node_as_float (lilv_scale_point_get_value (point))] = nodeText (lilv_scale_point_get_label (point));
    }
    lilv_scale_points_free (points);

    EXPECT_EQ (labels, (std::map<float, std::string> { { 0.0f, "Sine" }, { 1.0f, "Square" } }));
}

// A modulation effect that any host can run: every feature, and every port
// but the control inputs, is optional, and it reports no latency.
TEST (Lv2Description, AModulationEffectNeedingNoFeature)
{
    auto& world = Lv2World::shared();
    const auto& lv2Plugin = plugin();

    const auto* pluginClass = lilv_plugin_get_class (&lv2Plugin);
    EXPECT_EQ (nodeText (lilv_plugin_class_get_uri (pluginClass)), LV2_CORE__ModulatorPlugin);

    std::set<std::string> required;
    auto* features = lilv_plugin_get_required_features (&lv2Plugin);
    LILV_FOREACH (nodes, it, features)
    required.insert (nodeText (lilv_nodes_get (features, it)));
    lilv_nodes_free (features);
    EXPECT_EQ (required, std::set<std::string> {});

    for (const auto* symbol : { "audio_in_1", "audio_in_2", "audio_out_1", "audio_out_2", "in", "out" })
    {
        SCOPED_TRACE (symbol);
        const auto* port = world.portBySymbol (symbol);
        ASSERT_NE (port, nullptr);
        EXPECT_TRUE (lilv_port_has_property (&lv2Plugin, port, world.uri (LV2_CORE__connectionOptional)));
    }

    // No latency to report: a host that sees a latency port runs the plug-in
    // at its defaults to read it before restoring a session (Ardour does),
    // which moves the LFO away from where the VST3 in the same session has it.
    EXPECT_FALSE (lilv_plugin_has_latency (&lv2Plugin));
}

TEST (Lv2Processing, InstantiatesWhateverTheHostOffersAboutBlockLengths)
{
    const Lv2HostOffer offers[] = { { 0, false, false }, { 0, false }, { 0, true }, { 256, false }, { 256, true } };

    for (const auto& offer : offers)
    {
        SCOPED_TRACE (::testing::Message() << "maxBlockLength " << offer.maxBlockLength << ", bounded " << offer.boundedBlockLength
                                           << ", URID map " << offer.uridMap);
        Lv2Instance instance (Lv2World::shared(), offer);
        EXPECT_TRUE (instance.valid());
    }
}

// A host that promises nothing about block lengths may run any number of
// frames at once; the audio is that of runs within the promised bound.
TEST (Lv2Processing, LongRunsSoundLikeShortRuns)
{
    const auto input = testSignal (48000);

    Lv2Instance unbounded (Lv2World::shared(), {});
    Lv2Instance bounded (Lv2World::shared(), { 512, true });
    ASSERT_TRUE (unbounded.valid() && bounded.valid());
    setAudibleSettings (unbounded);
    setAudibleSettings (bounded);

    const auto longRuns = unbounded.process (input, 20000);
    const auto shortRuns = bounded.process (input, 512);
    EXPECT_EQ (longRuns, shortRuns);

    // A host that offers no feature at all (lilv's lv2apply) gets the same audio.
    Lv2Instance featureless (Lv2World::shared(), { 0, false, false });
    ASSERT_TRUE (featureless.valid());
    setAudibleSettings (featureless);
    EXPECT_EQ (featureless.process (input, 1000), shortRuns);

    // The control ports took effect: the settings move the audio away from
    // what the defaults give.
    Lv2Instance defaults (Lv2World::shared(), {});
    EXPECT_NE (defaults.process (input, 512), shortRuns);
}

// A host re-activates an instance on a locate: what it heard before must not
// come out after, however far back the settings read.
TEST (Lv2Processing, ReactivationForgetsWhatCameBefore)
{
    Lv2Instance instance (Lv2World::shared(), {});
    ASSERT_TRUE (instance.valid());
    instance.setControl ("rate", 5.0f); // a sweep of up to 0.1 s
    instance.setControl ("depth", 100.0f);

    const auto heard = instance.process (testSignal (96000), 512);
    EXPECT_NE (heard[0].back(), 0.0f);

    instance.reactivate();
    const Channels silence (heard.size(), std::vector<float> (96000, 0.0f));
    EXPECT_EQ (instance.process (silence, 512), silence);
}

// A host may give an input and an output the same buffer (processing in
// place), or, stranger, one channel's input another channel's output buffer:
// the audio is the same as with a buffer for every port.
TEST (Lv2Processing, SharedBuffersSoundLikeSeparateOnes)
{
    const auto input = testSignal (12000);

    Lv2Instance separate (Lv2World::shared(), {});
    ASSERT_TRUE (separate.valid());
    setAudibleSettings (separate);
    const auto expected = separate.process (input, 1024);

    for (const auto buffers : { Lv2Instance::Buffers::inPlace, Lv2Instance::Buffers::crossed })
    {
        SCOPED_TRACE (buffers == Lv2Instance::Buffers::inPlace ? "in place" : "crossed");
        Lv2Instance shared (Lv2World::shared(), {});
        ASSERT_TRUE (shared.valid());
        setAudibleSettings (shared);
        EXPECT_EQ (shared.process (input, 1024, buffers), expected);
    }
}

// A host may leave any optional port unconnected: a missing input reads as
// silence, the output meant for a missing output port is dropped, and missing
// atom ports only cut the plug-in off from messages.
TEST (Lv2Processing, UnconnectedOptionalPortsAreSilenceOrDropped)
{
    const std::set<std::string> cases[] = {
        { "audio_in_1" },
        { "audio_in_1", "audio_in_2" },
        { "audio_out_2" },
        { "audio_out_1", "audio_out_2" },
        { "in", "out" },
        { "audio_in_1", "audio_in_2", "audio_out_2", "in", "out", "latency", "freeWheeling", "enabled" },
    };
    const auto input = testSignal (4096);

    for (const auto& unconnected : cases)
    {
        SCOPED_TRACE (::testing::Message() << unconnected.size() << " ports unconnected, first " << *unconnected.begin());

        // What the plug-in should give: every port connected, missing inputs silent.
        auto silenced = input;
        for (std::size_t channel = 0; channel < 2; ++channel)
            if (unconnected.count ("audio_in_" + std::to_string (channel + 1)) != 0)
                std::fill (silenced[channel].begin(), silenced[channel].end(), 0.0f);

        Lv2Instance reference (Lv2World::shared(), { 1024, true });
        Lv2Instance partial (Lv2World::shared(), { 1024, true });
        ASSERT_TRUE (reference.valid() && partial.valid());
        setAudibleSettings (reference);
        setAudibleSettings (partial);

        for (const auto& symbol : unconnected)
            partial.leaveUnconnected (symbol);

        auto expected = reference.process (silenced, 1024);
        for (std::size_t channel = 0; channel < 2; ++channel)
            if (unconnected.count ("audio_out_" + std::to_string (channel + 1)) != 0)
                std::fill (expected[channel].begin(), expected[channel].end(), 0.0f);

        EXPECT_EQ (partial.process (input, 1024), expected);
    }
}

// Saved states load whether or not the host saved the control ports' values
// with them: a host that knew only the state interface kept the ports at
// their defaults, and the state's values must win over those.
TEST (Lv2State, SavedStatesRestoreWithOrWithoutPortValues)
{
    const auto input = testSignal (24000);

    Lv2Instance configured (Lv2World::shared(), { 1024, true });
    ASSERT_TRUE (configured.valid());
    setAudibleSettings (configured);
    const auto expected = configured.process (input, 1024);

    for (const bool withPortValues : { true, false })
    {
        SCOPED_TRACE (withPortValues ? "with port values" : "state interface only");
        Lv2Instance source (Lv2World::shared(), { 1024, true });
        setAudibleSettings (source);
        source.process (testSignal (64), 64);
        auto* state = source.saveState (withPortValues);
        ASSERT_NE (state, nullptr);

        Lv2Instance restored (Lv2World::shared(), { 1024, true });
        ASSERT_TRUE (restored.valid());
        for (const auto* symbol : { "shape", "rate", "depth", "dryWet", "volume" })
        {
            LilvNode* def = nullptr;
            lilv_port_get_range (&plugin(), Lv2World::shared().portBySymbol (symbol), &def, nullptr, nullptr);
            restored.setControl (symbol, lilv_node_as_float (def));
            lilv_node_free (def);
        }

        restored.restoreState (state);
        lilv_state_free (state);

        EXPECT_EQ (restored.process (input, 1024), expected);
    }
}
