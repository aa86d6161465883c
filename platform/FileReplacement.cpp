#include "platform/FileReplacement.h"
#include "platform/Platform.h"
#include <cerrno>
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
    const char* const temporarySuffix = ".tmp";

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

    // <name>.<process id>.tmp beside the target: processes writing one
    // target never share it.
    juce::File getReplacementFileFor (const juce::File& target)
    {
        const auto writer = "." + juce::String (getProcessId()) + temporarySuffix;
        return target.getParentDirectory().getChildFile (asFolderRelative (target.getFileNameWithoutExtension() + writer));
    }

    // The process id in a name made by getReplacementFileFor, else 0.
    pid_t writerOf (const std::string& name)
    {
        const auto suffixLength = std::strlen (temporarySuffix);

        if (name.size() <= suffixLength || name.compare (name.size() - suffixLength, suffixLength, temporarySuffix) != 0)
            return 0;

        const auto digitsEnd = name.size() - suffixLength;
        const auto dot = name.rfind ('.', digitsEnd - 1);

        if (dot == std::string::npos || dot == 0 || digitsEnd - dot - 1 == 0 || digitsEnd - dot - 1 > 9)
            return 0;

        pid_t pid = 0;
        for (auto i = dot + 1; i < digitsEnd; ++i)
        {
            if (name[i] < '0' || name[i] > '9')
                return 0;
            pid = pid * 10 + (name[i] - '0');
        }

        return pid;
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

    int renameStep (const juce::File& from, const juce::File& to)
    {
        watch (ReplacementStep::rename, to);
        return std::rename (pathOf (from).c_str(), pathOf (to).c_str());
    }
}

//==============================================================================
FileStamp getFileStamp (const juce::File& file)
{
    struct stat info {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};

    FileStamp stamp;
    stamp.device = (juce::uint64) info.st_dev;
    stamp.inode = (juce::uint64) info.st_ino;
    stamp.size = (juce::int64) info.st_size;
    stamp.modifiedNs = (juce::int64) info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changedNs = (juce::int64) info.st_ctim.tv_sec * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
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
    explicit Writer (const juce::File& targetFile)
        : target (targetFile), replaced (getReplacedFile (targetFile)),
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
            const auto error = errno;
            message = error == ENOSPC || error == EDQUOT ? cannotSave (target, reasonFor (error))
                                                        : "Cannot open for writing: " + temporary.getFullPathName();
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

        if (renameStep (temporary, replaced) != 0)
        {
            error = "Cannot rename temp file to: " + target.getFullPathName();
            return false;
        }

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

    bool fail (const juce::String& reason)
    {
        if (message.isEmpty())
            message = cannotSave (target, reason);
        return false;
    }

    const juce::File target;     // as the caller names it, in every message
    const juce::File replaced;   // what the replacement moves over (see getReplacedFile)
    const juce::File temporary;
    std::unique_lock<std::mutex> turn;
    int fd = -1;
    bool ownsTemporary = false;   // made by this writer and not yet moved over the target
    juce::String message;   // the first failure
    char buffer[bufferSize];
    size_t buffered = 0;
    juce::int64 written = 0;
};

FileReplacement::FileReplacement (const juce::File& target)
    : writer (std::make_unique<Writer> (target))
{
}

FileReplacement::~FileReplacement() = default;

bool FileReplacement::openedOk() const noexcept           { return writer->fd >= 0 && writer->message.isEmpty(); }
bool FileReplacement::write (const void* data, size_t n)  { return writer->write (data, n); }
void FileReplacement::flush()                             { writer->flushBuffer(); }
juce::int64 FileReplacement::getPosition()                { return writer->written + (juce::int64) writer->buffered; }

bool FileReplacement::commit (juce::String& error)
{
    return writer->commit (error);
}

//==============================================================================
void removeStaleReplacements (const juce::File& folder, const void* leadingBytes, size_t numLeadingBytes)
{
    const auto folderPath = pathOf (folder);
    auto* listing = ::opendir (folderPath.c_str());

    if (listing == nullptr)
        return;

    while (const auto* entry = ::readdir (listing))
    {
        const std::string name (entry->d_name);
        const auto pid = writerOf (name);

        if (pid <= 0 || pid == (pid_t) getProcessId() || isLiveProcess (pid))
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
