// The engine's headers come from the framework, whose headers make every
// program that includes them link one definition of a debug-or-release check;
// the framework's core module defines it. A release build of this program
// links none of the framework's modules, so it defines the check itself: a
// unit built in debug mode still fails to link. Debug builds link the core
// module, which the framework's assertions call into.
#include <juce_core/juce_core.h>

#if ! JUCE_DEBUG
namespace juce
{
this_will_fail_to_link_if_some_of_your_compile_units_are_built_in_release_mode::
    this_will_fail_to_link_if_some_of_your_compile_units_are_built_in_release_mode() noexcept
{
}
} // namespace juce
#endif
