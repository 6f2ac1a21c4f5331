#include "tools/PendingOutputFile.h"

#include "tools/FileDescriptorOutputStream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::String quoted (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}

juce::String systemError (int error)
{
    return juce::String (std::strerror (error));
}

// mkstemp creates its file with mode 0600; a finished output should get the
// permissions any other new file of the user gets.
mode_t permissionsForNewFile()
{
    static const mode_t mask = [] {
        const mode_t m = umask (0);
        umask (m);
        return m;
    }();
    return 0666 & ~mask;
}

void syncDirectory (const juce::File& directory)
{
    const int fd = open (directory.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0)
    {
        fsync (fd);
        close (fd);
    }
}

// Moves the finished temporary file to target. link() fails if the target
// exists, which makes "do not replace" hold even against a file created
// after the up-front check.
juce::Result moveIntoPlace (const juce::String& temporary, const juce::File& target, bool replaceExisting)
{
    const auto targetPath = target.getFullPathName();

    if (replaceExisting)
    {
        if (rename (temporary.toRawUTF8(), targetPath.toRawUTF8()) != 0)
            return juce::Result::fail ("cannot move the finished file to " + quoted (target) + ": " + systemError (errno));
        return juce::Result::ok();
    }

    if (link (temporary.toRawUTF8(), targetPath.toRawUTF8()) == 0)
    {
        unlink (temporary.toRawUTF8());
        return juce::Result::ok();
    }

    const int error = errno;
    if (error == EEXIST)
        return juce::Result::fail (quoted (target) + " already exists (use --force to replace it)");

    // Some file systems have no hard links; fall back to a checked rename.
    if ((error == EPERM || error == ENOTSUP || error == EOPNOTSUPP) && ! target.exists()
        && rename (temporary.toRawUTF8(), targetPath.toRawUTF8()) == 0)
        return juce::Result::ok();

    return juce::Result::fail ("cannot move the finished file to " + quoted (target) + ": " + systemError (error));
}
} // namespace

PendingOutputFile::PendingOutputFile (const juce::File& targetFile)
    : target (targetFile)
{
    const auto directory = target.getParentDirectory();
    auto pattern = directory.getChildFile ("." + target.getFileName() + ".XXXXXX").getFullPathName().toStdString();

    // The umask is read once, before any worker thread could race on it.
    const auto permissions = permissionsForNewFile();

    fd = mkstemp (pattern.data());
    if (fd < 0)
    {
        status = juce::Result::fail ("cannot create a file in " + quoted (directory) + ": " + systemError (errno));
        return;
    }

    temporaryPath = juce::String (pattern);
    if (fchmod (fd, permissions) != 0)
        writeError = errno;
}

PendingOutputFile::~PendingOutputFile()
{
    if (! committed)
        discard();
}

void PendingOutputFile::discard()
{
    if (fd >= 0)
        close (fd);
    fd = -1;
    if (temporaryPath.isNotEmpty())
        unlink (temporaryPath.toRawUTF8());
    temporaryPath.clear();
}

std::unique_ptr<juce::OutputStream> PendingOutputFile::createStream()
{
    jassert (fd >= 0);
    return std::make_unique<FileDescriptorOutputStream> (fd, writeError);
}

juce::Result PendingOutputFile::commit (bool replaceExisting)
{
    if (status.failed())
        return status;

    if (writeError == 0 && fsync (fd) != 0)
        writeError = errno;
    if (close (fd) != 0 && writeError == 0)
        writeError = errno;
    fd = -1;

    if (writeError != 0)
    {
        discard();
        return juce::Result::fail ("writing " + quoted (target) + " failed: " + systemError (writeError));
    }

    if (const auto moved = moveIntoPlace (temporaryPath, target, replaceExisting); moved.failed())
    {
        discard();
        return moved;
    }

    committed = true;
    syncDirectory (target.getParentDirectory());
    return juce::Result::ok();
}
