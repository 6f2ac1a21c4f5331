// Feeds arbitrary bytes to the processor as a saved state (a project or
// preset from anyone), then checks what a host would rely on afterwards.
#include "processor/StateBlock.h"
#include "processor/VeltranoAudioProcessor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// Built once and kept for all inputs. The JUCE initialiser is declared first so that the framework
// runs before the processor is made and until after it is gone. The defaults are saved before any
// input is loaded.
struct Harness
{
    juce::ScopedJuceInitialiser_GUI juce;
    VeltranoAudioProcessor processor;
    juce::MemoryBlock defaults;

    Harness() { processor.getStateInformation (defaults); }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    void load (const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }
};

// Aborting makes the fuzzer report the current input as a crash and keep it.
[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "state fuzzer: %s\n", what);
    std::abort();
}

// The text of a saved block, for the report when two saves differ.
void printSave (const char* label, const juce::MemoryBlock& block)
{
    const auto document = StateBlock::read (block.getData(), (int) block.getSize());
    std::fprintf (stderr, "%s: %s\n", label,
                  document != nullptr ? document->toString (juce::XmlElement::TextFormat().singleLine()).toRawUTF8() : "(no document)");
}

// True when the bytes parse to a document whose root tag is the parameter tree's type. The
// narrowing cast holds because the caller has already turned away larger sizes.
bool isOurs (const uint8_t* data, size_t size, const juce::Identifier& type)
{
    const auto document = StateBlock::read (data, (int) size);
    return document != nullptr && document->hasTagName (type.toString());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Harness h;

    // The processor takes the size as an int, so a larger input could not be passed on whole.
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    // Every input starts from the same state, so a failure reproduces alone.
    h.load (h.defaults);
    const auto before = h.save();
    if (before != h.defaults)
        fail ("the default state does not reload to itself");

    h.processor.setStateInformation (data, (int) size);
    const auto after = h.save();

    // Checks one direction only: a block with the right tag may change the state or leave it as it
    // was.
    if (! isOurs (data, size, h.processor.getValueTreeState().state.getType()) && after != before)
        fail ("a rejected block changed the state");

    for (auto* p : h.processor.getParameters())
    {
        const float normalised = p->getValue();
        // Written as a negated range test so that NaN fails too: each comparison with NaN is
        // false, and the negation makes that a failure.
        if (! (normalised >= 0.0f && normalised <= 1.0f))
            fail ("a parameter left its range");
    }

    for (const char* id : { "shape", "rate", "depth", "dryWet", "volume" })
    {
        auto& tree = h.processor.getValueTreeState();
        const float plain = tree.getRawParameterValue (id)->load();
        const auto range = tree.getParameterRange (id);
        if (! (plain >= range.start && plain <= range.end))
            fail ("a parameter's value left its range");
    }

    // Whatever the input left behind must be stable: loading its save and saving again has to give
    // the same bytes.
    h.load (after);
    if (const auto again = h.save(); again != after)
    {
        printSave ("first save", after);
        printSave ("second save", again);
        fail ("save, load and save again changed the bytes");
    }

    return 0;
}
