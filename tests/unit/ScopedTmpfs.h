#pragma once
#include <juce_core/juce_core.h>
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

// A small file system of its own (tmpfs) over a folder for the life of the
// object, so that a test can fill a disk. It is mounted in a mount namespace
// of the test's thread alone: nothing of it outlives the test process, even
// one that dies, and no other process sees it. Needs root (CAP_SYS_ADMIN);
// elsewhere isMounted() is false and whyNot() says why.
class ScopedTmpfs
{
public:
    ScopedTmpfs (const juce::File& folderToMountOver, size_t sizeInBytes)
        : folder (folderToMountOver)
    {
        folder.createDirectory();

        if (! enterOwnMountNamespace())
            return;

        const auto options = "size=" + juce::String ((juce::int64) sizeInBytes);

        if (::mount ("tmpfs", path(), "tmpfs", MS_NOSUID | MS_NODEV, options.toRawUTF8()) == 0)
            mounted = true;
        else
            failure = "cannot mount a tmpfs: " + juce::String (std::strerror (errno));
    }

    ~ScopedTmpfs()
    {
        if (mounted)
            ::umount2 (path(), MNT_DETACH);
    }

    bool isMounted() const               { return mounted; }
    const juce::String& whyNot() const   { return failure; }

    juce::int64 getFreeSpace() const
    {
        struct statvfs info {};
        return ::statvfs (path(), &info) == 0 ? (juce::int64) info.f_bavail * (juce::int64) info.f_frsize : 0;
    }

    // Fills the file system with a file of its own until only about
    // `bytes` are left (rounded down to whole pages).
    void leaveFree (juce::int64 bytes) const
    {
        const auto fill = getFreeSpace() - bytes;
        juce::FileOutputStream out (folder.getChildFile ("filler"));
        const juce::MemoryBlock zeros (65536, true);

        for (juce::int64 done = 0; done < fill && out.openedOk();)
        {
            const auto part = (size_t) juce::jmin ((juce::int64) zeros.getSize(), fill - done);
            if (! out.write (zeros.getData(), part))
                break;
            done += (juce::int64) part;
        }

        out.flush();
    }

private:
    const char* path() const   { return folder.getFullPathName().toRawUTF8(); }

    bool enterOwnMountNamespace()
    {
        static thread_local bool entered = false;

        if (! entered)
        {
            // Private propagation: mounts made here never reach the parent namespace.
            if (::unshare (CLONE_NEWNS) != 0 || ::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            {
                failure = "cannot make a mount namespace (not root?): " + juce::String (std::strerror (errno));
                return false;
            }

            entered = true;
        }

        return true;
    }

    juce::File folder;
    bool mounted = false;
    juce::String failure;
};
