/*
 * Writes a file by filling a temporary sibling and then moving it over the target, so a failure on
 * the way leaves the old content in place. writeWholeXmlFile turns its document into bytes and
 * hands them to writeWholeFile, which calls the one writeThroughTemporary built for the platform:
 * POSIX calls where they exist, JUCE streams elsewhere. Failures come back as short phrases
 * starting in lower case.
 */
#include "presets/WholeFile.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define KARUN_POSIX_FILES 1
#endif

namespace karun
{
namespace
{
constexpr const char* kPartExtension = ".part";
constexpr int kMaxNameTries = 100; // temporary names taken before giving up
constexpr int kNameHexDigits = 8;

// Changes the first letter only: "Permission denied" becomes "permission denied".
juce::String inLowerCase(juce::String reason)
{
    return reason.substring(0, 1).toLowerCase() + reason.substring(1);
}

// A sibling, because a rename works only within one file system. For "kick.xml" and the random
// number 42 the name is ".kick.xml-0000002a.part".
juce::File temporaryFileFor(const juce::File& target)
{
    const auto hex =
        juce::String::toHexString(juce::Random::getSystemRandom().nextInt()).paddedLeft('0', kNameHexDigits);
    return target.getSiblingFile("." + target.getFileName() + "-" + hex + kPartExtension);
}

#if defined(KARUN_POSIX_FILES)
constexpr mode_t kNewFileMode = 0666;     // less the umask, as any new file
constexpr mode_t kPermissionBits = 07777; // what a replaced file passes on

juce::String reasonFor(int error, const juce::File& target)
{
    // The C library says "no such file or directory" both for a missing folder and for a folder that
    // takes no new files at all (/proc).
    if (error == ENOENT)
        return target.getParentDirectory().isDirectory() ? "no file can be created there" : "the folder does not exist";
    return inLowerCase(std::strerror(error));
}

juce::Result failure(int error, const juce::File& target)
{
    return juce::Result::fail(reasonFor(error, target));
}

// Every byte, however many calls the kernel takes; a short write is followed by one that says why.
int writeAll(int fd, const char* data, std::size_t size)
{
    // If 6 of 10 bytes are taken, the next round offers the remaining 4 from data + 6.
    while (size > 0)
    {
        const auto written = ::write(fd, data, size);
        if (written < 0)
        {
            // Interrupted by a signal before a byte was written: the same range is offered again.
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A zero return sets no errno and would keep the loop running forever, so it is reported
        // as a full disk.
        if (written == 0)
            return ENOSPC;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

juce::Result writeThroughTemporary(const juce::File& target, const void* data, std::size_t size)
{
    const auto path = target.getFullPathName();
    struct stat existing
    {
    };
    const bool exists = ::stat(path.toRawUTF8(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return juce::Result::fail("it is a folder");
    // The rename would put a plain file in the place of a device or a pipe.
    if (exists && !S_ISREG(existing.st_mode))
        return juce::Result::fail("it is not a plain file");

    juce::File temporary;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < kMaxNameTries; ++tries)
    {
        temporary = temporaryFileFor(target);
        // O_EXCL makes a name already taken fail with EEXIST instead of opening that file; only
        // this error is worth another name, while others, such as a missing folder, end the
        // search.
        fd = ::open(temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (fd < 0 && errno != EEXIST)
            return failure(errno, target);
    }
    if (fd < 0)
        return failure(EEXIST, target);
    // fchmod is not subject to the umask, unlike the mode given to open. Its failure does not stop
    // the write.
    if (exists)
        (void)::fchmod(fd, existing.st_mode & kPermissionBits); // a replaced file keeps who may read it

    // From here `error` keeps the first failure, and each later step but close runs only while it
    // is 0. The fsync comes before the rename, or a crash could leave the target's name on data
    // that never reached the disk.
    int error = writeAll(fd, static_cast<const char*>(data), size);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // Closes after a failed write too, so the descriptor is not leaked, but does not replace the
    // earlier reason.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.getFullPathName().toRawUTF8(), path.toRawUTF8()) != 0)
        error = errno;
    if (error != 0)
    {
        ::unlink(temporary.getFullPathName().toRawUTF8());
        // The reason was saved in `error`, so whatever unlink does to errno cannot change it.
        return failure(error, target);
    }

    // The rename itself reaches the disk with its folder.
    if (const int folder = ::open(target.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
        folder >= 0)
    {
        (void)::fsync(folder);
        ::close(folder);
    }
    // Success even if the folder could not be synced, as the new file is already in place.
    return juce::Result::ok();
}
#else
juce::Result writeThroughTemporary(const juce::File& target, const void* data, std::size_t size)
{
    if (target.isDirectory())
        return juce::Result::fail("it is a folder");
    auto temporary = temporaryFileFor(target);
    for (int tries = 0; temporary.exists() && tries < kMaxNameTries; ++tries)
        temporary = temporaryFileFor(target);

    // Declared outside the block because the stream must be destroyed, and with it the file
    // closed, before the temporary can be moved or deleted.
    juce::Result result = juce::Result::ok();
    {
        juce::FileOutputStream out(temporary);
        if (!out.openedOk())
            return juce::Result::fail(inLowerCase(out.getStatus().getErrorMessage()));
        const bool written = out.write(data, size);
        // The stream buffers, so a write can seem to succeed and fail only here; the status is
        // therefore asked after the flush.
        out.flush();
        if (out.getStatus().failed())
            result = juce::Result::fail(inLowerCase(out.getStatus().getErrorMessage()));
        else if (!written)
            result = juce::Result::fail("the disk took only part of the file");
    }
    if (result.wasOk() && !temporary.replaceFileIn(target))
        result = juce::Result::fail("it could not be replaced");
    if (result.failed())
        temporary.deleteFile();
    return result;
}
#endif
} // namespace

juce::Result writeWholeFile(const juce::File& target, const void* data, std::size_t size)
{
    if (target.getFullPathName().isEmpty())
        return juce::Result::fail("no file was named");
    return writeThroughTemporary(target, data, size);
}

juce::Result writeWholeXmlFile(const juce::File& target, const juce::XmlElement& document)
{
    // The document is complete in memory before any file is created.
    juce::MemoryOutputStream text;
    document.writeTo(text, {});
    return writeWholeFile(target, text.getData(), text.getDataSize());
}
} // namespace karun
