// The threads a host brings, all at once: audio on one thread, automation of
// every parameter on another, state saves and loads on a third, and the editor
// opening and closing on the message thread. Run under ThreadSanitizer in CI;
// in a plain build the audio thread is also watched for locks and heap calls.
#include "hosting/RealtimeWatch.h"

#include "processor/ParameterIds.h"
#include "processor/StateBlock.h"
#include "processor/VeltranoAudioProcessor.h"

#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <limits>
#include <atomic>
#include <cmath>
#include <set>
#include <thread>
#include <vector>

namespace juce
{
// The message loop's single step, as the plug-in wrappers use it on Linux.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace editor_test
{
void tolerateXErrors();
}

namespace
{
// Runs the message loop for a while, as a host's event loop would between
// its own work.
void pumpMessages (int milliseconds)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < until)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

const std::array<const char*, 5> parameterIds { "shape", "rate", "depth", "dryWet", "volume" };

// Automation only ever writes these normalised positions, so every value a
// saved state may hold is known in advance.
constexpr int automationSteps = 16;

juce::MemoryBlock saveOf (VeltranoAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Full saved states with every parameter somewhere else, made on a scratch
// processor.
std::vector<juce::MemoryBlock> makeStates()
{
    std::vector<juce::MemoryBlock> states;
    VeltranoAudioProcessor scratch;
    for (const float position : { 0.0f, 0.3f, 0.55f, 1.0f })
    {
        for (auto* p : scratch.getParameters())
            p->setValueNotifyingHost (position);
        states.push_back (saveOf (scratch));
    }
    return states;
}

class ThreadedHost : public ::testing::Test
{
protected:
    // A bare X server rejects some window hints; hosts ignore such errors.
    struct XErrorsTolerated
    {
        XErrorsTolerated() { editor_test::tolerateXErrors(); }
    } xErrorsTolerated;
    juce::ScopedJuceInitialiser_GUI juce;
    VeltranoAudioProcessor processor;
    std::vector<juce::MemoryBlock> states = makeStates();
    std::array<std::set<float>, parameterIds.size()> allowedValues;

    ThreadedHost()
    {
        auto& tree = processor.getValueTreeState();
        for (size_t i = 0; i < parameterIds.size(); ++i)
        {
            auto* p = tree.getParameter (parameterIds[i]);
            for (int step = 0; step <= automationSteps; ++step)
                allowedValues[i].insert (p->convertFrom0to1 ((float) step / automationSteps));
            allowedValues[i].insert (p->convertFrom0to1 (p->getDefaultValue()));
        }
        for (const auto& state : states)
            forEachValue (state, [&] (size_t i, float v) { allowedValues[i].insert (v); });
    }

    template <typename Visit>
    static bool forEachValue (const juce::MemoryBlock& block, Visit&& visit)
    {
        const auto document = StateBlock::read (block.getData(), (int) block.getSize());
        if (document == nullptr || ! document->hasTagName ("Veltrano2"))
            return false;

        size_t seen = 0;
        for (size_t i = 0; i < parameterIds.size(); ++i)
            for (auto* param : document->getChildWithTagNameIterator ("PARAM"))
                if (param->getStringAttribute ("id") == parameterIds[i])
                {
                    visit (i, (float) param->getDoubleAttribute ("value"));
                    ++seen;
                }
        return seen == parameterIds.size();
    }

    // The framework syncs parameter and tree both ways; when automation moves a
    // parameter while the tree still holds its previous value, that value is
    // applied again through the normalised range, which may move it by an ulp
    // or two. A torn or garbled value would land far from every written one.
    bool isNearAWrittenValue (size_t index, float v) const
    {
        const auto& allowed = allowedValues[index];
        const auto above = allowed.lower_bound (v);
        const auto close = [v] (float a) {
            return std::abs (v - a) <= 4.0f * std::numeric_limits<float>::epsilon() * std::abs (a);
        };
        return (above != allowed.end() && close (*above)) || (above != allowed.begin() && close (*std::prev (above)));
    }

    // A saved block is whole when it is ours, names every parameter once and
    // holds only values that some thread wrote, up to that round trip.
    ::testing::AssertionResult isWhole (const juce::MemoryBlock& block) const
    {
        std::string wrong;
        const bool complete = forEachValue (block, [&] (size_t i, float v) {
            if (! isNearAWrittenValue (i, v))
                wrong += std::string (parameterIds[i]) + "=" + juce::String (v, 9).toStdString() + " ";
        });
        if (! complete)
            return ::testing::AssertionFailure() << "not a complete state block";
        if (! wrong.empty())
            return ::testing::AssertionFailure() << "values nobody wrote: " << wrong;
        return ::testing::AssertionSuccess();
    }
};

// Under a sanitizer only the heap is watched (its runtime owns the lock entry
// points), so the lock half runs in the plain builds.
TEST (RealtimeWatchCheck, SeesLocksAndHeapCallsInsideASection)
{
    juce::CriticalSection lock;
    RealtimeWatch::reset();
    {
        const juce::ScopedLock taken (lock); // outside: not counted
        auto* outside = new std::vector<float> (64);
        delete outside;
    }
    EXPECT_EQ (RealtimeWatch::counts().locks, 0);
    EXPECT_EQ (RealtimeWatch::counts().heapCalls, 0);

    {
        RealtimeWatch::Scope section;
        const juce::ScopedLock taken (lock);
        auto* leakCheck = new std::vector<float> (64);
        delete leakCheck;
    }
    EXPECT_GE (RealtimeWatch::counts().heapCalls, 2);

    {
        RealtimeWatch::Scope section;
        const juce::ScopedTryLock tried (lock);
    }
    if (RealtimeWatch::watchesLocks())
    {
        EXPECT_GE (RealtimeWatch::counts().locks, 1);
        EXPECT_EQ (RealtimeWatch::counts().tryLocks, 1);
    }
}

TEST_F (ThreadedHost, AudioAutomationStateAndEditorAtOnce)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    // Each thread does at least this much, and keeps going until all have,
    // so the work overlaps from start to end.
    constexpr int minimumAudioBlocks = 3000;
    constexpr int minimumAutomationRounds = 2000;
    constexpr int minimumStateRounds = 300;
    constexpr int minimumEditorCycles = 40;

    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto left = testsignals::noise (blockSize, 11, 1.0f);
    const auto right = testsignals::noise (blockSize, 12, 1.0f);
    const float topGain = juce::Decibels::decibelsToGain (12.0f) * 1.0001f;

    std::atomic<bool> stop { false };
    std::atomic<int> audioBlocks { 0 }, automationRounds { 0 }, stateRounds { 0 };
    std::atomic<int> badAudio { 0 }, tornStates { 0 };
    std::string firstTear;

    RealtimeWatch::reset();

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            buffer.copyFrom (0, 0, left.data(), blockSize);
            buffer.copyFrom (1, 0, right.data(), blockSize);
            {
                RealtimeWatch::Scope section;
                processor.processBlock (buffer, midi);
            }
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    const float y = buffer.getSample (ch, i);
                    if (! std::isfinite (y) || std::abs (y) > topGain)
                        ++badAudio;
                }
            ++audioBlocks;
        }
    });

    std::thread automation ([&] {
        auto& tree = processor.getValueTreeState();
        uint32_t step = 1;
        while (! stop.load())
        {
            for (auto* id : parameterIds)
            {
                step = step * 1664525u + 1013904223u;
                tree.getParameter (id)->setValueNotifyingHost ((float) ((step >> 16) % (automationSteps + 1)) / automationSteps);
            }
            ++automationRounds;
        }
    });

    std::thread stateCalls ([&] {
        while (! stop.load())
        {
            const auto& state = states[(size_t) stateRounds.load() % states.size()];
            processor.setStateInformation (state.getData(), (int) state.getSize());
            const auto whole = isWhole (saveOf (processor));
            if (! whole && tornStates++ == 0)
                firstTear = whole.message();
            ++stateRounds;
        }
    });

    // The message thread: the host opens and closes the editor, and in between
    // the framework's timers and the controls' async updates run.
    // A thread that stalls (a deadlock between them, say) ends the run at a
    // deadline with what each had done, instead of hanging the suite.
    int editorCycles = 0;
    int editorsMissing = 0;
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 300000;
    bool outOfTime = false;
    while (audioBlocks.load() < minimumAudioBlocks || automationRounds.load() < minimumAutomationRounds
           || stateRounds.load() < minimumStateRounds || editorCycles < minimumEditorCycles)
    {
        if (juce::Time::getMillisecondCounter() > giveUpAt)
        {
            outOfTime = true;
            break;
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        if (editor == nullptr)
        {
            ++editorsMissing;
            break;
        }
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages (5);
        editor.reset();
        ++editorCycles;
    }

    stop = true;
    audio.join();
    automation.join();
    stateCalls.join();

    EXPECT_FALSE (outOfTime) << "not done after 300 s: audio blocks " << audioBlocks.load() << ", automation rounds "
                             << automationRounds.load() << ", state rounds " << stateRounds.load()
                             << ", editor cycles " << editorCycles;
    EXPECT_EQ (editorsMissing, 0);
    EXPECT_EQ (badAudio.load(), 0) << "output samples non-finite or louder than the gain allows";
    EXPECT_EQ (tornStates.load(), 0) << "saves that were not one whole state, first: " << firstTear;
    EXPECT_EQ (processor.getActiveEditor(), nullptr);

    const auto seen = RealtimeWatch::counts();
    EXPECT_EQ (seen.heapCalls, 0) << "the audio thread used the heap";
    if (RealtimeWatch::watchesLocks())
    {
        EXPECT_EQ (seen.locks, 0) << "the audio thread took a lock";
        EXPECT_EQ (seen.tryLocks, 0) << "the audio thread tried a lock";
    }

    std::printf ("audio blocks %d, automation rounds %d, state rounds %d, editor cycles %d\n",
                 audioBlocks.load(), automationRounds.load(), stateRounds.load(), editorCycles);

    // Quiet again: a load is exactly what a save gives back.
    pumpMessages (50);
    for (const auto& state : states)
    {
        processor.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (saveOf (processor), state);
    }
}
} // namespace
