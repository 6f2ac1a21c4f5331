// The engine's headers come from the framework, whose headers make every
// program that includes them link one definition of a debug-or-release check;
// the framework's core module defines it. This program links none of the
// framework's modules, so it defines the check itself, for the mode it is
// built in: a unit built in the other mode still fails to link.
#include <juce_core/juce_core.h>

namespace juce
{
#if JUCE_DEBUG
this_will_fail_to_link_if_some_of_your_compile_units_are_built_in_debug_mode::
    this_will_fail_to_link_if_some_of_your_compile_units_are_built_in_debug_mode() noexcept
{
}
#else
this_will_fail_to_link_if_some_of_your_compile_units_are_built_in_release_mode::
    this_will_fail_to_link_if_some_of_your_compile_units_are_built_in_release_mode() noexcept
{
}
#endif
} // namespace juce
