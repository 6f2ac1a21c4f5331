#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// A buffered, seekable stream into an open file descriptor it does not own.
// JUCE's own file stream syncs to disk on every flush; audio writers flush
// when they rewrite their headers, and the one sync that matters is done by
// whoever owns the descriptor, once, when the file is complete. The first
// error is kept in firstError (an errno value) for that owner to report.
class FileDescriptorOutputStream : public juce::OutputStream
{
public:
    FileDescriptorOutputStream (int fileDescriptor, int& firstError);
    ~FileDescriptorOutputStream() override;

    void flush() override;
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override;
    bool write (const void* data, size_t numBytes) override;

private:
    bool writeBuffered();
    bool writeDirect (const char* data, size_t numBytes);

    const int fd;
    int& error;
    std::vector<char> buffer;
    size_t buffered = 0;
    juce::int64 filePosition = 0; // where the buffered bytes go
};
