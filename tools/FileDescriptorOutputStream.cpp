/*
 * Collects small writes in memory and passes them to the descriptor when the buffer is full, on a
 * flush, before a seek and on destruction. All paths end in writeDirect, which stops once the
 * shared error is set, so after a failure nothing more reaches the file.
 */
#include "tools/FileDescriptorOutputStream.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace
{
constexpr size_t bufferSize = 1 << 18;
}

FileDescriptorOutputStream::FileDescriptorOutputStream (int fileDescriptor, int& firstError)
    : fd (fileDescriptor), error (firstError), buffer (bufferSize)
{
    filePosition = (juce::int64) lseek (fd, 0, SEEK_CUR);
}

FileDescriptorOutputStream::~FileDescriptorOutputStream()
{
    writeBuffered();
}

bool FileDescriptorOutputStream::writeDirect (const char* data, size_t numBytes)
{
    while (numBytes > 0)
    {
        if (error != 0)
            return false;

        const auto written = ::write (fd, data, numBytes);
        if (written < 0)
        {
            // An interrupted call is simply retried; another error is recorded, and the check at
            // the top of the loop then ends it.
            if (errno != EINTR)
                error = errno;
            continue;
        }
        data += written;
        numBytes -= (size_t) written;
        filePosition += written;
    }
    return error == 0;
}

bool FileDescriptorOutputStream::writeBuffered()
{
    const auto count = buffered;
    // Cleared before writing, so bytes that failed are not offered again by a later flush or the
    // destructor.
    buffered = 0;
    return writeDirect (buffer.data(), count);
}

void FileDescriptorOutputStream::flush()
{
    writeBuffered();
}

bool FileDescriptorOutputStream::setPosition (juce::int64 newPosition)
{
    // Buffered bytes belong at the old position, so they must go out before the descriptor moves.
    if (! writeBuffered())
        return false;

    if (lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
    {
        if (error == 0)
            error = errno;
        return false;
    }
    filePosition = newPosition;
    return true;
}

juce::int64 FileDescriptorOutputStream::getPosition()
{
    return filePosition + (juce::int64) buffered;
}

bool FileDescriptorOutputStream::write (const void* data, size_t numBytes)
{
    if (error != 0)
        return false;

    if (buffered + numBytes > buffer.size())
    {
        if (! writeBuffered())
            return false;
        // A block that would fill the buffer by itself skips the copy; the buffer was just
        // emptied, so the order of bytes is kept.
        if (numBytes >= buffer.size())
            return writeDirect (static_cast<const char*> (data), numBytes);
    }

    std::memcpy (buffer.data() + buffered, data, numBytes);
    buffered += numBytes;
    return true;
}
