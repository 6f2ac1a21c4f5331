#include "tools/SafeFileWriter.h"

#include <cerrno>
#include <climits>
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

// The target may not exist yet, so resolve its directory and append the name.
juce::String canonicalPath (const juce::File& file)
{
    char resolved[PATH_MAX];
    const auto directory = file.getParentDirectory().getFullPathName();
    if (realpath (directory.toRawUTF8(), resolved) == nullptr)
        return file.getFullPathName();
    return juce::File (juce::String (juce::CharPointer_UTF8 (resolved))).getChildFile (file.getFileName()).getFullPathName();
}

bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= (size_t) written;
    }
    return true;
}

// mkstemp creates its file with mode 0600; a finished output should get the
// permissions any other new file of the user gets.
mode_t permissionsForNewFile()
{
    const mode_t mask = umask (0);
    umask (mask);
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

bool SafeFileWriter::isSameFile (const juce::File& a, const juce::File& b)
{
    if (canonicalPath (a) == canonicalPath (b))
        return true;

    struct stat statA
    {
    }, statB {};
    return stat (a.getFullPathName().toRawUTF8(), &statA) == 0
           && stat (b.getFullPathName().toRawUTF8(), &statB) == 0
           && statA.st_dev == statB.st_dev
           && statA.st_ino == statB.st_ino;
}

juce::Result SafeFileWriter::checkTarget (const juce::File& target,
                                          const juce::Array<juce::File>& protectedFiles,
                                          bool replaceExisting)
{
    for (const auto& file : protectedFiles)
        if (isSameFile (target, file))
            return juce::Result::fail ("refusing to write " + quoted (target) + ": it is " + quoted (file) + " itself");

    if (target.isDirectory())
        return juce::Result::fail (quoted (target) + " is a directory");

    if (! target.getParentDirectory().isDirectory())
        return juce::Result::fail ("the directory of " + quoted (target) + " does not exist");

    if (target.exists() && ! replaceExisting)
        return juce::Result::fail (quoted (target) + " already exists (use --force to replace it)");

    return juce::Result::ok();
}

juce::Result SafeFileWriter::write (const juce::File& target, const juce::MemoryBlock& bytes, bool replaceExisting)
{
    const auto directory = target.getParentDirectory();
    auto pattern = directory.getChildFile ("." + target.getFileName() + ".XXXXXX").getFullPathName().toStdString();

    const int fd = mkstemp (pattern.data());
    if (fd < 0)
        return juce::Result::fail ("cannot create a file in " + quoted (directory) + ": " + systemError (errno));

    const juce::String temporary (pattern);

    const bool written = fchmod (fd, permissionsForNewFile()) == 0
                         && writeAll (fd, static_cast<const char*> (bytes.getData()), bytes.getSize())
                         && fsync (fd) == 0;
    const int writeError = errno;
    const bool closed = close (fd) == 0;

    if (! written || ! closed)
    {
        unlink (temporary.toRawUTF8());
        return juce::Result::fail ("writing " + quoted (target) + " failed: " + systemError (written ? errno : writeError));
    }

    const auto moved = moveIntoPlace (temporary, target, replaceExisting);
    if (moved.failed())
    {
        unlink (temporary.toRawUTF8());
        return moved;
    }

    syncDirectory (directory);
    return juce::Result::ok();
}
