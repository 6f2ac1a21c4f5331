// Writes the factory presets of processor/FactoryPresets.h in the formats the
// packages ship:
//
//   OUTDIR/vst3/NAME.vstpreset      the SDK's preset file: header, the
//                                   component's class ID, and as component
//                                   chunk exactly what the built module's
//                                   IComponent::getState writes;
//   OUTDIR/lv2/factory-presets.ttl  one pset:Preset per entry, carrying the
//                                   state the LV2 wrapper stores;
//   OUTDIR/lv2/manifest.ttl         the entries to append to the bundle's
//                                   manifest so hosts find them.
//
// Every value goes in through the parameter's own text-to-value conversion,
// as a host's typed-in value would, and the state comes out of the plug-in's
// own save path, so a preset holds nothing the plug-in could not have saved.
//
// Usage: VeltranoPresetWriter MODULE LV2URI OUTDIR

#include "LoadedPlugin.h"

#include "processor/FactoryPresets.h"
#include "processor/ParameterIds.h"
#include "processor/VeltranoAudioProcessor.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/vstpresetfile.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <vector>

using namespace Steinberg;

namespace
{
using Bytes = std::vector<char>;

// Nine significant digits name every float exactly.
std::string exactText (float value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.9g", (double) value);
    return text;
}

std::u16string toUtf16 (const std::string& ascii)
{
    return std::u16string (ascii.begin(), ascii.end());
}

void require (bool condition, const std::string& what)
{
    if (! condition)
        throw std::runtime_error (what);
}

// "Deep Slow Sweep" -> "deep-slow-sweep", for URIs.
std::string slug (const std::string& name)
{
    std::string result;

    for (auto c : name)
    {
        if (std::isalnum ((unsigned char) c))
            result += (char) std::tolower ((unsigned char) c);
        else if (! result.empty() && result.back() != '-')
            result += '-';
    }

    return result;
}

void writeFile (const juce::File& file, const void* data, size_t size)
{
    require (file.getParentDirectory().createDirectory().wasOk(), "cannot create " + file.getParentDirectory().getFullPathName().toStdString());
    std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
    out.write (static_cast<const char*> (data), (std::streamsize) size);
    require (out.good(), "cannot write " + file.getFullPathName().toStdString());
}

// The VST3 side: the built module, its parameters found by their titles.
class ModuleSide
{
public:
    explicit ModuleSide (const std::string& modulePath) : plugin (modulePath)
    {
        auto& controller = plugin.controller();

        for (int32 i = 0; i < controller.getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            controller.getParameterInfo (i, info);
            idsByTitle[toUtf8 (info.title)] = info.id;
        }
    }

    void set (const std::string& title, const std::string& text)
    {
        const auto found = idsByTitle.find (title);
        require (found != idsByTitle.end(), "the module has no parameter \"" + title + "\"");

        auto& controller = plugin.controller();
        auto text16 = toUtf16 (text);
        Vst::ParamValue normalised = 0;
        require (controller.getParamValueByString (found->second, reinterpret_cast<Vst::TChar*> (text16.data()), normalised) == kResultOk,
                 "\"" + title + "\" does not take \"" + text + "\"");
        controller.setParamNormalized (found->second, normalised);
    }

    Bytes componentState() const
    {
        MemoryStream stream;
        require (plugin.component().getState (&stream) == kResultOk, "IComponent::getState failed");
        const auto* data = stream.getData();
        return Bytes (data, data + stream.getSize());
    }

    Bytes presetFile() const
    {
        const auto& info = plugin.componentClass();
        const auto metaInfo = std::string ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MetaInfo>\n")
                              + attribute ("MediaType", "VstPreset")
                              + attribute ("PlugInCategory", info.subCategories)
                              + attribute ("PlugInName", info.name)
                              + attribute ("PlugInVendor", info.vendor)
                              + "</MetaInfo>\n";

        MemoryStream stream;
        require (Vst::PresetFile::savePreset (&stream, FUID::fromTUID (info.cid), &plugin.component(), nullptr,
                                              metaInfo.c_str(), (int32) metaInfo.size()),
                 "the preset could not be written");
        const auto* data = stream.getData();
        return Bytes (data, data + stream.getSize());
    }

private:
    static std::string attribute (const char* id, const std::string& value)
    {
        return "\t<Attr id=\"" + std::string (id) + "\" value=\"" + value + "\" type=\"string\" flags=\"writeProtected\"/>\n";
    }

    LoadedPlugin plugin;
    std::map<std::string, Vst::ParamID> idsByTitle;
};

// The LV2 side: the processor the LV2 wrapper wraps, saved as it saves it.
class ProcessorSide
{
public:
    juce::AudioProcessorParameter& parameter (const char* id)
    {
        auto* found = processor.getValueTreeState().getParameter (id);
        require (found != nullptr, std::string ("the processor has no parameter ") + id);
        return *found;
    }

    void set (const char* id, const std::string& text)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.getValueForText (text));
    }

    Bytes state()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        const auto* data = static_cast<const char*> (block.getData());
        return Bytes (data, data + block.getSize());
    }

    static juce::String lv2Text (const Bytes& state)
    {
        return juce::MemoryBlock (state.data(), state.size()).toBase64Encoding();
    }

private:
    VeltranoAudioProcessor processor;
};

void writePresets (const std::string& modulePath, const std::string& pluginUri, const juce::File& outDir)
{
    ModuleSide module (modulePath);
    ProcessorSide processor;

    // The LV2 wrapper stores its state under this key (its own constant).
    const auto stateKey = "<" + pluginUri + ":StateString>";
    const std::string prefixes = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                                 "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                                 "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                 "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n";
    std::string lv2Presets = prefixes, lv2Manifest = "\n" + prefixes;

    for (const auto& preset : factoryPresets)
    {
        for (const auto& [id, value] : valuesOf (preset))
        {
            const auto text = exactText (value);
            processor.set (id, text);
            module.set (processor.parameter (id).getName (64).toStdString(), text);
        }

        // The wrapper's component state is the processor's block followed by
        // the wrapper's own trailer: the two sides must agree on the block.
        const auto lv2State = processor.state();
        const auto componentState = module.componentState();
        require (componentState.size() > lv2State.size()
                     && std::equal (lv2State.begin(), lv2State.end(), componentState.begin()),
                 std::string ("the module and the processor disagree on ") + preset.name);

        const auto file = module.presetFile();
        writeFile (outDir.getChildFile ("vst3").getChildFile (juce::String (preset.name) + ".vstpreset"), file.data(), file.size());

        const auto uri = "<" + pluginUri + ":factory-preset:" + slug (preset.name) + ">";
        lv2Presets += uri + "\n\ta pset:Preset ;\n\tlv2:appliesTo <" + pluginUri + "> ;\n\trdfs:label \"" + preset.name
                      + "\" ;\n\tstate:state [ " + stateKey + " \"" + ProcessorSide::lv2Text (lv2State).toStdString() + "\" ] .\n\n";
        lv2Manifest += uri + "\n\ta pset:Preset ;\n\tlv2:appliesTo <" + pluginUri + "> ;\n\trdfs:seeAlso <factory-presets.ttl> .\n\n";
    }

    writeFile (outDir.getChildFile ("lv2/factory-presets.ttl"), lv2Presets.data(), lv2Presets.size());
    writeFile (outDir.getChildFile ("lv2/manifest.ttl"), lv2Manifest.data(), lv2Manifest.size());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: " << argv[0] << " MODULE LV2URI OUTDIR\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;

    try
    {
        writePresets (argv[1], argv[2], juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]));
    }
    catch (const std::exception& e)
    {
        std::cerr << argv[0] << ": " << e.what() << "\n";
        return 1;
    }

    std::cout << factoryPresets.size() << " factory presets written to " << argv[3] << "\n";
    return 0;
}
