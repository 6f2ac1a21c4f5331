/*
 * Tests SafeFileWriter against a real file system, with links, permissions and a write that runs
 * out of room. checkTarget decides up front whether a path may be written, given a list of
 * protected files and a force flag; write then makes the file and applies the same flag to an
 * existing target. After a failure the old content must still be there and the directory must hold
 * no extra file. Some tests change the process-wide umask or file size limit, so these must be put
 * back before other code writes files.
 */
#include "tests/tools/ToolTestSupport.h"
#include "tools/SafeFileWriter.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The byte count leaves out the terminating null, so the written file holds just the text.
juce::MemoryBlock bytesOf (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

TEST (SafeFileWriterTest, NeverTargetsAProtectedFileUnderAnyOfItsNames)
{
    ScratchDirectory scratch;
    const auto input = scratch.file ("in.wav");
    input.replaceWithText ("input");
    scratch.file ("sub").createDirectory();
    ASSERT_EQ (symlink (input.getFullPathName().toRawUTF8(), scratch.file ("alias.wav").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (link (input.getFullPathName().toRawUTF8(), scratch.file ("hard.wav").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink (scratch.directory.getFullPathName().toRawUTF8(), scratch.file ("dirlink").getFullPathName().toRawUTF8()), 0);

    // The same file under five names: its own path, a symbolic link, a hard link, a path through a
    // linked directory and one with "..". Comparing path strings would miss several of them, and a
    // hard link is not even resolved by following links.
    const juce::File sameFile[] = {
        input,
        scratch.file ("alias.wav"),
        scratch.file ("hard.wav"),
        scratch.file ("dirlink").getChildFile ("in.wav"),
        juce::File (scratch.directory.getFullPathName() + "/sub/../in.wav"),
    };

    for (const auto& target : sameFile)
    {
        // Even --force must not let the input be replaced.
        const auto check = SafeFileWriter::checkTarget (target, { input }, true);
        EXPECT_TRUE (check.failed()) << target.getFullPathName();
        EXPECT_TRUE (check.getErrorMessage().contains ("refusing")) << check.getErrorMessage();
    }

    // A new name beside the input passes, so the refusals above are about the file and not its
    // directory.
    EXPECT_TRUE (SafeFileWriter::checkTarget (scratch.file ("out.wav"), { input }, false).wasOk());
    EXPECT_EQ (input.loadFileAsString(), "input");
}

TEST (SafeFileWriterTest, RefusesExistingFilesWithoutForceAndImpossibleTargetsAlways)
{
    ScratchDirectory scratch;
    scratch.file ("old.wav").replaceWithText ("old");
    scratch.file ("folder").createDirectory();

    EXPECT_TRUE (SafeFileWriter::checkTarget (scratch.file ("old.wav"), {}, false).getErrorMessage().contains ("already exists (use --force"));
    EXPECT_TRUE (SafeFileWriter::checkTarget (scratch.file ("old.wav"), {}, true).wasOk());
    // Force only permits replacing a file; a directory or a missing parent is still refused.
    EXPECT_TRUE (SafeFileWriter::checkTarget (scratch.file ("folder"), {}, true).getErrorMessage().contains ("is a directory"));
    EXPECT_TRUE (SafeFileWriter::checkTarget (scratch.file ("nowhere/out.wav"), {}, true).getErrorMessage().contains ("does not exist"));
}

TEST (SafeFileWriterTest, WritesCompleteFilesWithOrdinaryPermissionsAndNoLeftovers)
{
    ScratchDirectory scratch;
    const auto target = scratch.file ("out.wav");

    ASSERT_TRUE (SafeFileWriter::write (target, bytesOf ("first"), false).wasOk());
    EXPECT_EQ (target.loadFileAsString(), "first");

    // A file that appeared after the up-front check is still not replaced.
    const auto refused = SafeFileWriter::write (target, bytesOf ("second"), false);
    // Without force, write itself has to refuse an existing target and leave its content alone.
    EXPECT_TRUE (refused.failed());
    EXPECT_EQ (target.loadFileAsString(), "first");

    ASSERT_TRUE (SafeFileWriter::write (target, bytesOf ("third"), true).wasOk());
    EXPECT_EQ (target.loadFileAsString(), "third");
    EXPECT_EQ (scratch.names(), juce::StringArray ({ "out.wav" }));

    // The temporary file starts private (0600); the result must not stay so.
    const mode_t mask = umask (022);
    ASSERT_TRUE (SafeFileWriter::write (scratch.file ("new.wav"), bytesOf ("x"), false).wasOk());
    umask (mask);
    // The struct keyword is needed because stat is also the name of the function called below.
    struct stat info
    {
    };
    ASSERT_EQ (stat (scratch.file ("new.wav").getFullPathName().toRawUTF8(), &info), 0);
    // The 0777 mask drops the file type bits. An ordinary new file asks for 0666, and a umask of
    // 022 leaves 0644.
    EXPECT_EQ (info.st_mode & 0777, 0644u);
}

// Makes writes beyond a size fail, as on a full disk. The signal the kernel
// sends for it is ignored so the write returns an error instead.
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        // The default action of SIGXFSZ ends the process, so it is ignored before the limit is
        // lowered.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        // Only the soft limit changes. The hard limit stays, so the destructor can raise the soft
        // one again without privileges.
        limited.rlim_cur = bytes;
        active = setrlimit (RLIMIT_FSIZE, &limited) == 0;
    }

    ~FileSizeLimit()
    {
        // The limit goes back first and the handler second, so the old handler is never in force
        // while the limit is low.
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    // True only if the limit was really set; otherwise the write would succeed and the test would
    // prove nothing.
    bool active = false;

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

TEST (SafeFileWriterTest, AFailedWriteLeavesTheOldFileAndNoHalfFile)
{
    ScratchDirectory scratch;
    const auto target = scratch.file ("out.wav");
    target.replaceWithText ("previous render");

    // 100000 bytes against a limit of 4096, so the write fails partway and not at the start.
    juce::MemoryBlock large (100000, true);
    // Declared outside the block so the result outlives the limit, which is lifted before the
    // checks below.
    juce::Result result = juce::Result::ok();
    {
        FileSizeLimit limit (4096);
        ASSERT_TRUE (limit.active);
        result = SafeFileWriter::write (target, large, true);
    }

    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("writing")) << result.getErrorMessage();
    EXPECT_EQ (target.loadFileAsString(), "previous render");
    EXPECT_EQ (scratch.names(), juce::StringArray ({ "out.wav" }));
}
} // namespace
