#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// An output file that a reader never sees half-written: the bytes go to a
// hidden temporary file in the target's directory (same file system, so the
// final rename is atomic), which replaces the target only once it is complete
// and synced. Destroyed without a successful commit, it removes the temporary
// file and leaves an existing target as it was.
class PendingOutputFile
{
public:
    explicit PendingOutputFile (const juce::File& target);
    ~PendingOutputFile();

    PendingOutputFile (const PendingOutputFile&) = delete;
    PendingOutputFile& operator= (const PendingOutputFile&) = delete;

    // Whether the temporary file could be created.
    juce::Result getStatus() const { return status; }

    // A stream writing into the temporary file, seekable, for one writer at a
    // time. It must be destroyed (it flushes then) before commit.
    std::unique_ptr<juce::OutputStream> createStream();

    // Syncs the temporary file and moves it into place. Without
    // replaceExisting, a target that appeared since it was checked is still
    // not overwritten.
    juce::Result commit (bool replaceExisting);

private:
    void discard();

    const juce::File target;
    juce::String temporaryPath;
    int fd = -1;
    int writeError = 0;
    bool committed = false;
    juce::Result status = juce::Result::ok();
};
