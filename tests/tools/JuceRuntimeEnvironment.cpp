#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <memory>

namespace
{
// The processor's parameter tree starts a timer, and timers need a message
// manager, as in the program itself.
class JuceRuntimeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { runtime = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { runtime.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> runtime;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new JuceRuntimeEnvironment);
} // namespace
