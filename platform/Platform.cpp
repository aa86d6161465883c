#include "platform/Platform.h"
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::platform
{
namespace
{
    juce::File& moduleFileOverride()
    {
        static juce::File file;
        return file;
    }

    void moduleAnchor() {}
}

juce::File getModuleFile()
{
    if (moduleFileOverride() != juce::File())
        return moduleFileOverride();

    Dl_info info {};
    if (dladdr (reinterpret_cast<void*> (&moduleAnchor), &info) != 0 && info.dli_fname != nullptr)
        return juce::File (juce::String::fromUTF8 (info.dli_fname));

    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
}

juce::File getBundleResourcesFolder()
{
    return getModuleFile().getParentDirectory().getSiblingFile ("Resources");
}

juce::File getLocalAppDataFolder()
{
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    if (xdg.isNotEmpty() && juce::File::isAbsolutePath (xdg))
        return juce::File (xdg);

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
}

juce::File getDocumentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

juce::String asFolderRelative (const juce::String& fileName)
{
    return "./" + fileName;
}

bool moveToTrash (const juce::File& file)
{
    if (! file.exists())
        return true;

    // The desktop's trash folder, as the framework finds it; the name in the
    // trash is made here so that a name starting with "~" stays inside it.
    juce::File trash ("~/.Trash");

    if (! trash.isDirectory())
        trash = "~/.local/share/Trash/files";

    if (trash.isDirectory()
         && file.moveFileTo (trash.getNonexistentChildFile (asFolderRelative (file.getFileNameWithoutExtension()),
                                                            file.getFileExtension()))
         && ! file.exists())
        return true;

    return file.isDirectory() ? file.deleteRecursively() : file.deleteFile();
}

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

bool isWritableFile (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0
        && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0
        && file.hasWriteAccess();
}

FolderLock::FolderLock (const juce::File& folder)
    : handle (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (handle >= 0)
        while (::flock (handle, LOCK_EX) != 0 && errno == EINTR) {}
}

FolderLock::~FolderLock()
{
    if (handle >= 0)
        ::close (handle);   // also releases the lock
}

int getProcessId()
{
    return (int) ::getpid();
}

void setModuleFileOverride (const juce::File& file)
{
    moduleFileOverride() = file;
}
}
