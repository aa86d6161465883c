#pragma once
#include <juce_core/juce_core.h>
#include <atomic>
#include <thread>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Things of a file system that are no regular files, laid where a program may
// look for files.

// A FIFO laid where a program may take it for a file, watched from a thread
// of its own. Whoever opens it for reading waits there for a writer, maybe for
// ever: the watch notices such a reader, counts it and lets it go (opens the
// other end and closes it again, so the reader sees an empty file). A test
// then fails instead of hanging. Removed with the object.
class WatchedFifo
{
public:
    explicit WatchedFifo (const juce::File& fifo) : path (fifo.getFullPathName().toStdString())
    {
        made = ::mkfifo (path.c_str(), 0644) == 0;

        if (made)
            watch = std::thread ([this]
            {
                while (! stopping)
                {
                    // Opens without waiting only while a reader holds the other end.
                    if (const auto writer = ::open (path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writer >= 0)
                    {
                        ++readers;
                        ::close (writer);
                    }
                    std::this_thread::sleep_for (std::chrono::milliseconds (2));
                }
            });
    }

    ~WatchedFifo()
    {
        stopping = true;
        if (watch.joinable())
            watch.join();
        if (made)
            ::unlink (path.c_str());
    }

    bool isMade() const noexcept          { return made; }
    int getReadersSeen() const noexcept   { return readers; }

    WatchedFifo (const WatchedFifo&) = delete;
    WatchedFifo& operator= (const WatchedFifo&) = delete;

private:
    std::string path;
    bool made = false;
    std::atomic<bool> stopping { false };
    std::atomic<int> readers { 0 };
    std::thread watch;
};

// A socket bound at a path, as a program listening there leaves it.
class BoundSocket
{
public:
    explicit BoundSocket (const juce::File& path) : handle (::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        path.getFullPathName().copyToUTF8 (address.sun_path, sizeof (address.sun_path));
        bound = handle >= 0 && ::bind (handle, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
    }

    ~BoundSocket()
    {
        if (handle >= 0)
            ::close (handle);
    }

    bool isBound() const noexcept   { return bound; }

    BoundSocket (const BoundSocket&) = delete;
    BoundSocket& operator= (const BoundSocket&) = delete;

private:
    int handle;
    bool bound = false;
};
