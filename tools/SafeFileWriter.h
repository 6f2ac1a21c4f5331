#pragma once

#include <juce_core/juce_core.h>

// Writes output files so that a reader never sees a half-written file: the
// bytes go to a hidden temporary file in the target's directory (same file
// system, so the final rename is atomic), which replaces the target only once
// it is complete and synced. On any failure the temporary file is removed and
// an existing target stays as it was.
class SafeFileWriter
{
public:
    // Decides up front, before any rendering, whether target may be written:
    // not a directory, in an existing directory, not one of the files in
    // protectedFiles (by path, symlink or hard link), and not existing unless
    // replaceExisting.
    static juce::Result checkTarget (const juce::File& target,
                                     const juce::Array<juce::File>& protectedFiles,
                                     bool replaceExisting);

    // True if both names lead to the same file: the same canonical path, or
    // (for existing files) the same device and inode.
    static bool isSameFile (const juce::File& a, const juce::File& b);

    // Without replaceExisting, a target that appeared since checkTarget is
    // still not overwritten.
    static juce::Result write (const juce::File& target, const juce::MemoryBlock& bytes, bool replaceExisting);
};
