#include "platform/FileReplacement.h"
#include "platform/Platform.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::platform
{
namespace
{
    constexpr size_t bufferSize = 16384;

    // Temporary files are named .<name>.orvi-<process id>.tmp: hidden, and
    // marked as this product's, so that a leftover is told from a user's
    // file by its name alone, and by its name which file it was to replace.
    const char* const temporaryMarker = ".orvi-";
    const char* const temporarySuffix = ".tmp";

    // The most bytes of the replaced file's name that go into the temporary
    // name: with the dot, the marker, any process id (at most ten digits)
    // and the suffix, the name fits the 255 bytes a file name may have.
    constexpr size_t maxStemBytes = 255 - 1 - 6 - 10 - 4;

    juce::String reasonFor (int error)
    {
        switch (error)
        {
            case ENOSPC:
            case EDQUOT: return "not enough space";
            case EFBIG:  return "the file is too large";
            case EROFS:  return "the disk is read-only";
            default:     break;
        }

        auto text = juce::String (std::strerror (error));
        return text.substring (0, 1).toLowerCase() + text.substring (1);
    }

    juce::String cannotSave (const juce::File& target, const juce::String& reason)
    {
        return "Cannot save \"" + target.getFullPathName() + "\": " + reason + ".";
    }

    std::string pathOf (const juce::File& file)   { return file.getFullPathName().toStdString(); }

    // The part of the temporary name that names the file replaced: its whole
    // name, or as much of it as fits, cut between two characters.
    std::string stemFor (const juce::File& replaced)
    {
        std::string stem (replaced.getFileName().toRawUTF8());

        if (stem.size() > maxStemBytes)
        {
            auto cut = maxStemBytes;
            while (cut > 0 && (stem[cut] & 0xc0) == 0x80)
                --cut;
            stem.resize (cut);
        }

        return stem;
    }

    juce::File getReplacementFileFor (const juce::File& replaced)
    {
        const auto name = "." + stemFor (replaced) + temporaryMarker + std::to_string (getProcessId()) + temporarySuffix;
        return juce::File (replaced.getParentDirectory().getFullPathName() + "/" + juce::String::fromUTF8 (name.c_str()));
    }

    // A name made by getReplacementFileFor: the stem and the writer's process
    // id; a writer of 0 for any other name.
    struct TemporaryName
    {
        std::string stem;
        pid_t writer = 0;
    };

    TemporaryName parseTemporaryName (const std::string& name)
    {
        const auto markerLength = std::strlen (temporaryMarker), suffixLength = std::strlen (temporarySuffix);

        if (name.size() <= 1 + markerLength + suffixLength || name[0] != '.'
            || name.compare (name.size() - suffixLength, suffixLength, temporarySuffix) != 0)
            return {};

        const auto digitsEnd = name.size() - suffixLength;
        const auto marker = name.rfind (temporaryMarker, digitsEnd);

        if (marker == std::string::npos || marker < 2)
            return {};

        const auto digitsStart = marker + markerLength;

        if (digitsEnd == digitsStart || digitsEnd - digitsStart > 9)
            return {};

        pid_t pid = 0;
        for (auto i = digitsStart; i < digitsEnd; ++i)
        {
            if (name[i] < '0' || name[i] > '9')
                return {};
            pid = pid * 10 + (name[i] - '0');
        }

        return { name.substr (1, marker - 1), pid };
    }

    bool isLiveProcess (pid_t pid)
    {
        // A process of another user answers EPERM: alive all the same.
        return ::kill (pid, 0) == 0 || errno != ESRCH;
    }

    ReplacementStepWatcher& stepWatcher()
    {
        static ReplacementStepWatcher watcher;
        return watcher;
    }

    // Each step tells the watcher as it is taken: a step left out is missing
    // from what the watcher sees.
    void watch (ReplacementStep step, const juce::File& file)
    {
        if (const auto& watcher = stepWatcher())
            watcher (step, file);
    }

    ssize_t writeStep (int fd, const char* data, size_t size, const juce::File& file)
    {
        watch (ReplacementStep::write, file);
        return ::write (fd, data, size);
    }

    int syncStep (int fd, ReplacementStep step, const juce::File& file)
    {
        watch (step, file);
        return ::fsync (fd);
    }

    int exchange (const juce::File& a, const juce::File& b)
    {
        return ::renameat2 (AT_FDCWD, pathOf (a).c_str(), AT_FDCWD, pathOf (b).c_str(), RENAME_EXCHANGE);
    }

    FileStamp stampOf (const struct stat& info)
    {
        FileStamp stamp;
        stamp.device = (juce::uint64) info.st_dev;
        stamp.inode = (juce::uint64) info.st_ino;
        stamp.size = (juce::int64) info.st_size;
        stamp.modifiedNs = (juce::int64) info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec;
        stamp.changedNs = (juce::int64) info.st_ctim.tv_sec * 1000000000 + info.st_ctim.tv_nsec;
        return stamp;
    }

    // What is at the path itself, a link not followed.
    FileStamp stampOfEntry (const juce::File& file)
    {
        struct stat info {};
        return ::lstat (pathOf (file).c_str(), &info) == 0 ? stampOf (info) : FileStamp();
    }
}

//==============================================================================
FileStamp getFileStamp (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? stampOf (info) : FileStamp();
}

juce::File getReplacedFile (const juce::File& file)
{
    char* resolved = ::realpath (pathOf (file).c_str(), nullptr);

    if (resolved == nullptr)
        return file;

    const juce::File replaced (juce::String::fromUTF8 (resolved));
    std::free (resolved);
    return replaced;
}

void setReplacementStepWatcher (ReplacementStepWatcher watcher)
{
    stepWatcher() = std::move (watcher);
}

bool isWritableFile (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0
        && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0
        && file.hasWriteAccess();
}

FolderLock::FolderLock (const juce::File& folder)
    : lockedPath (folder), lockedFolder (getFileStamp (folder)), handle (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (handle >= 0)
        while (::flock (handle, LOCK_EX) != 0 && errno == EINTR) {}
}

bool FolderLock::isFor (const juce::File& folder) const
{
    return folder == lockedPath || lockedFolder.isSameFileAs (getFileStamp (folder));
}

FolderLock::~FolderLock()
{
    if (handle >= 0)
        ::close (handle);   // also releases the lock
}

//==============================================================================
struct FileReplacement::Writer
{
    Writer (const juce::File& targetFile, const FileStamp& version)
        : target (targetFile), replaced (getReplacedFile (targetFile)), replacedVersion (version),
          temporary (getReplacementFileFor (replaced)), turn (temporaryNameLock())
    {
        // Written in its place, the link would be lost, and with it the way
        // to the user's file once that is back.
        if (replaced.isSymbolicLink())
        {
            message = cannotSave (target, "it is a link to a file that is not there");
            return;
        }

        const auto path = pathOf (temporary);
        ::unlink (path.c_str());   // a leftover of this process id

        // Exclusive: never written through a link or into a file someone else made.
        fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

        if (fd < 0)
        {
            fail (reasonFor (errno));
            return;
        }

        ownsTemporary = true;

        // Held while the file is written: tells a stale-file sweep of another
        // process that this one is still at work on it.
        ::flock (fd, LOCK_EX | LOCK_NB);

        struct stat existing {};

        if (::stat (pathOf (replaced).c_str(), &existing) == 0)
        {
            // Renaming over a file needs only the folder's permission; the
            // file's own says whether the user lets it be changed.
            if (! isWritableFile (replaced))
                fail (::access (pathOf (replaced).c_str(), W_OK) != 0 && errno == EROFS ? reasonFor (EROFS)
                                                                              : juce::String ("the file is read-only"));
            else if (::fchmod (fd, existing.st_mode & 07777) != 0)
                fail (reasonFor (errno));
        }
    }

    ~Writer()
    {
        if (fd >= 0)
            ::close (fd);

        if (ownsTemporary)
            ::unlink (pathOf (temporary).c_str());
    }

    static std::mutex& temporaryNameLock()
    {
        static std::mutex lock;
        return lock;
    }

    bool write (const void* data, size_t size)
    {
        if (fd < 0 || message.isNotEmpty())
            return false;

        if (buffered + size <= bufferSize)
        {
            std::memcpy (buffer + buffered, data, size);
            buffered += size;
            return true;
        }

        return flushBuffer() && writeAll (static_cast<const char*> (data), size);
    }

    bool flushBuffer()
    {
        const auto size = buffered;
        buffered = 0;
        return writeAll (buffer, size);
    }

    // A short write is not a failure by itself: the rest goes again, and the
    // disk then says why it takes no more.
    bool writeAll (const char* data, size_t size)
    {
        while (size > 0)
        {
            const auto done = writeStep (fd, data, size, temporary);

            if (done < 0 && errno == EINTR)
                continue;

            if (done <= 0)
                return fail (reasonFor (done < 0 ? errno : ENOSPC));

            data += done;
            size -= (size_t) done;
            written += (juce::int64) done;
        }

        return true;
    }

    bool commit (juce::String& error)
    {
        if (fd >= 0 && message.isEmpty() && flushBuffer())
        {
            struct stat finished {};

            if (syncStep (fd, ReplacementStep::syncFile, temporary) != 0)
                fail (reasonFor (errno));
            else if (::fstat (fd, &finished) != 0 || (juce::int64) finished.st_size != written)
                fail ("the file was not written whole");
            else
                writtenVersion = stampOf (finished);
        }

        if (fd >= 0)
        {
            const auto closed = ::close (fd);
            const auto closeError = errno;
            fd = -1;

            if (closed != 0 && message.isEmpty())
                fail (reasonFor (closeError));
        }

        if (message.isNotEmpty())
        {
            error = message;
            return false;
        }

        if (! moveIntoPlace (error))
            return false;

        ownsTemporary = false;

        // The rename reaches the disk with the folder: without this sync a
        // power cut can bring the old file back, or none. The replacement is
        // in place either way, so a failure here is not reported.
        const auto folderOfReplaced = replaced.getParentDirectory();

        if (const auto folder = ::open (pathOf (folderOfReplaced).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0)
        {
            syncStep (folder, ReplacementStep::syncFolder, folderOfReplaced);
            ::close (folder);
        }

        return true;
    }

    // Moves the new file into the replaced file's place. Over a given
    // version the two swap places in one step, so that nothing can come
    // between a look at the file and the move, and what came out must be
    // that version, else it goes back. Where the file system cannot swap two
    // files, the file is looked at once more right before the move.
    bool moveIntoPlace (juce::String& error)
    {
        const auto from = pathOf (temporary), to = pathOf (replaced);
        watch (ReplacementStep::rename, replaced);

        if (! replacedVersion.exists())
        {
            if (std::rename (from.c_str(), to.c_str()) == 0)
                return true;
        }
        else if (exchange (temporary, replaced) == 0)
        {
            // The file replaced now has the temporary name.
            if (stampOfEntry (temporary).isSameVersionAs (replacedVersion))
            {
                ::unlink (from.c_str());
                return true;
            }

            // Another program's file: back in its place, the new one out.
            if (exchange (temporary, replaced) != 0 && std::rename (from.c_str(), to.c_str()) != 0)
                ownsTemporary = false;   // it holds the other program's file, which stays

            return changedMeanwhile (error);
        }
        else if (errno == EINVAL || errno == ENOSYS)
        {
            if (! stampOfEntry (replaced).isSameVersionAs (replacedVersion))
                return changedMeanwhile (error);

            if (std::rename (from.c_str(), to.c_str()) == 0)
                return true;
        }
        else if (errno == ENOENT && ! stampOfEntry (replaced).exists())
        {
            return changedMeanwhile (error);
        }

        error = "Cannot rename temp file to: " + target.getFullPathName();
        return false;
    }

    bool changedMeanwhile (juce::String& error) const
    {
        error = cannotSave (target, "another program changed or removed it meanwhile");
        return false;
    }

    bool fail (const juce::String& reason)
    {
        if (message.isEmpty())
            message = cannotSave (target, reason);
        return false;
    }

    const juce::File target;     // as the caller names it, in every message
    const juce::File replaced;   // what the replacement moves over (see getReplacedFile)
    const FileStamp replacedVersion;   // the version it may move over; none: whatever is there
    FileStamp writtenVersion;          // the new file, once synced
    const juce::File temporary;
    std::unique_lock<std::mutex> turn;
    int fd = -1;
    bool ownsTemporary = false;   // made by this writer and not yet moved over the target
    juce::String message;   // the first failure
    char buffer[bufferSize];
    size_t buffered = 0;
    juce::int64 written = 0;
};

FileReplacement::FileReplacement (const juce::File& target, const FileStamp& replacedVersion)
    : writer (std::make_unique<Writer> (target, replacedVersion))
{
}

FileReplacement::~FileReplacement() = default;

bool FileReplacement::openedOk() const noexcept           { return writer->fd >= 0 && writer->message.isEmpty(); }
bool FileReplacement::write (const void* data, size_t n)  { return writer->write (data, n); }
void FileReplacement::flush()                             { writer->flushBuffer(); }
juce::int64 FileReplacement::getPosition()                { return writer->written + (juce::int64) writer->buffered; }

const FileStamp& FileReplacement::getWrittenVersion() const noexcept   { return writer->writtenVersion; }

bool FileReplacement::commit (juce::String& error)
{
    return writer->commit (error);
}

//==============================================================================
namespace
{
    // Removes the leftovers in the folder whose stem passes `isWanted`.
    template <typename StemTest>
    void removeStaleReplacementsIn (const juce::File& folder, const void* leadingBytes, size_t numLeadingBytes,
                                    StemTest&& isWanted)
    {
        const auto folderPath = pathOf (folder);
        auto* listing = ::opendir (folderPath.c_str());

        if (listing == nullptr)
            return;

        while (const auto* entry = ::readdir (listing))
        {
            const std::string name (entry->d_name);
            const auto leftover = parseTemporaryName (name);

            if (leftover.writer <= 0 || ! isWanted (leftover.stem)
                || leftover.writer == (pid_t) getProcessId() || isLiveProcess (leftover.writer))
                continue;

            const auto path = folderPath + "/" + name;
            const auto fd = ::open (path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);

            if (fd < 0)
                continue;

            struct stat opened {}, named {};
            std::string start (numLeadingBytes, '\0');
            const auto got = numLeadingBytes > 0 ? ::read (fd, start.data(), numLeadingBytes) : 0;

            // The lock tells a writer still at work, also one whose process id
            // means nothing here (another process namespace shares the folder).
            if (::fstat (fd, &opened) == 0 && S_ISREG (opened.st_mode)
                && ::flock (fd, LOCK_EX | LOCK_NB) == 0
                && got >= 0 && std::memcmp (start.data(), leadingBytes, (size_t) got) == 0
                && ::lstat (path.c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
                ::unlink (path.c_str());

            ::close (fd);
        }

        ::closedir (listing);
    }
}

void removeStaleReplacementsOf (const juce::File& file, const void* leadingBytes, size_t numLeadingBytes)
{
    const auto replaced = getReplacedFile (file);
    const auto stem = stemFor (replaced);

    removeStaleReplacementsIn (replaced.getParentDirectory(), leadingBytes, numLeadingBytes,
                               [&] (const std::string& leftoverStem) { return leftoverStem == stem; });
}

void removeStaleReplacements (const juce::File& folder, const void* leadingBytes, size_t numLeadingBytes)
{
    removeStaleReplacementsIn (folder, leadingBytes, numLeadingBytes, [] (const std::string&) { return true; });
}
}
