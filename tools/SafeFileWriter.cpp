/*
 * Decides whether two names mean the same file, checks targets before work starts, and writes a
 * finished block of bytes through PendingOutputFile. The checks describe only the moment they run,
 * so write passes replaceExisting on to the commit.
 */
#include "tools/SafeFileWriter.h"

#include "tools/PendingOutputFile.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace
{
juce::String quoted (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}

// The target may not exist yet, so resolve its directory and append the name.
juce::String canonicalPath (const juce::File& file)
{
    char resolved[PATH_MAX];
    const auto directory = file.getParentDirectory().getFullPathName();
    // Resolves links in the directory part only: with /tmp/link pointing to /data, /tmp/link/a.wav
    // becomes /data/a.wav. If the directory cannot be resolved, the plain full path is compared.
    if (realpath (directory.toRawUTF8(), resolved) == nullptr)
        return file.getFullPathName();
    return juce::File (juce::String (juce::CharPointer_UTF8 (resolved))).getChildFile (file.getFileName()).getFullPathName();
}
} // namespace

bool SafeFileWriter::isSameFile (const juce::File& a, const juce::File& b)
{
    if (canonicalPath (a) == canonicalPath (b))
        return true;

    struct stat statA
    {
    }, statB {};
    // stat follows links, so this also catches a symlink in the last part of a path, as well as
    // hard links. A file that does not exist makes stat fail and counts as different.
    return stat (a.getFullPathName().toRawUTF8(), &statA) == 0
           && stat (b.getFullPathName().toRawUTF8(), &statB) == 0
           && statA.st_dev == statB.st_dev
           && statA.st_ino == statB.st_ino;
}

juce::Result SafeFileWriter::checkTarget (const juce::File& target,
                                          const juce::Array<juce::File>& protectedFiles,
                                          bool replaceExisting)
{
    // Comes first and ignores replaceExisting, so even --force cannot replace an input.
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
    PendingOutputFile file (target);
    if (file.getStatus().failed())
        return file.getStatus();

    // The stream lives only as long as this if statement, so it is flushed and destroyed before
    // commit.
    if (auto stream = file.createStream())
        stream->write (bytes.getData(), bytes.getSize());

    return file.commit (replaceExisting);
}
