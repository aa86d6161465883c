#include "platform/RegularFileInputStream.h"
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::platform
{
namespace
{
    bool isRegular (const struct stat& info)   { return S_ISREG (info.st_mode); }
}

bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && isRegular (info);
}

RegularFileInputStream::RegularFileInputStream (const juce::File& file)
{
    // Looked at first, so that a device is never opened at all; the open
    // itself cannot block either, and what it opened is looked at again.
    if (! isRegularFile (file))
        return;

    handle = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    struct stat opened {};

    if (handle >= 0 && (::fstat (handle, &opened) != 0 || ! isRegular (opened)))
    {
        ::close (handle);
        handle = -1;
        return;
    }

    // Reads of a regular file then wait for the disk, as they always do (no
    // other status flag was asked for).
    if (handle >= 0)
        ::fcntl (handle, F_SETFL, 0);
}

RegularFileInputStream::~RegularFileInputStream()
{
    if (handle >= 0)
        ::close (handle);
}

juce::int64 RegularFileInputStream::getTotalLength()
{
    struct stat info {};
    return handle >= 0 && ::fstat (handle, &info) == 0 ? (juce::int64) info.st_size : -1;
}

juce::int64 RegularFileInputStream::getStoredLength()
{
    struct stat info {};
    return handle >= 0 && ::fstat (handle, &info) == 0 ? (juce::int64) info.st_blocks * 512 : -1;
}

bool RegularFileInputStream::isExhausted()
{
    return position >= getTotalLength();
}

int RegularFileInputStream::read (void* destBuffer, int maxBytesToRead)
{
    if (handle < 0 || maxBytesToRead <= 0)
        return 0;

    for (;;)
    {
        const auto got = ::read (handle, destBuffer, (size_t) maxBytesToRead);

        if (got < 0 && errno == EINTR)
            continue;

        if (got <= 0)
            return 0;

        position += got;
        return (int) got;
    }
}

bool RegularFileInputStream::setPosition (juce::int64 newPosition)
{
    if (handle < 0 || ::lseek (handle, (off_t) newPosition, SEEK_SET) < 0)
        return false;

    position = newPosition;
    return true;
}
}
