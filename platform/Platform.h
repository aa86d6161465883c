#pragma once
#include <juce_core/juce_core.h>

// The few operating-system services the product needs, in one place.
namespace orv::platform
{
    // The file of the loaded plug-in module (the .so inside the bundle); the
    // skin and the factory banks are found relative to it.
    juce::File getModuleFile();

    // The bundle's resource folder: "Resources" beside the folder that holds
    // the module (Orvi.vst3/Contents/Resources).
    juce::File getBundleResourcesFolder();

    // Per-user application data: $XDG_DATA_HOME, else ~/.local/share.
    juce::File getLocalAppDataFolder();

    // Where import and export dialogs start.
    juce::File getDocumentsFolder();

    // Moves a file or folder to the desktop's trash; deletes it when there is
    // no trash to move it to. True when it is gone from its place.
    bool moveToTrash (const juce::File& file);

    // A file name as a path relative to the folder it is joined to: the
    // framework reads a name starting with "~" as a path from a home folder,
    // so names made from user input go through this before
    // File::getChildFile or File::getNonexistentChildFile.
    juce::String asFolderRelative (const juce::String& fileName);

    // Which file a path reaches and which version of it: device and inode
    // name the file itself, whatever links lead to it; size, modification and
    // status-change times change with every write, and a replacement brings a
    // new inode. All fields are zero for a path that reaches no file.
    struct FileStamp
    {
        juce::uint64 device = 0, inode = 0;
        juce::int64 size = 0, modifiedNs = 0, changedNs = 0;

        bool exists() const noexcept { return inode != 0; }
        bool isSameFileAs (const FileStamp& other) const noexcept
        {
            return exists() && device == other.device && inode == other.inode;
        }
        bool operator== (const FileStamp& other) const noexcept
        {
            return isSameFileAs (other) && size == other.size
                && modifiedNs == other.modifiedNs && changedNs == other.changedNs;
        }
        bool operator!= (const FileStamp& other) const noexcept { return ! operator== (other); }
    };

    FileStamp getFileStamp (const juce::File& file);

    // A file that may be replaced: this process can write it and it is not
    // marked read-only (no write permission for anyone). The mark counts for
    // every process, also one that could write the file anyway (root).
    bool isWritableFile (const juce::File& file);

    // An exclusive lock on a folder for as long as the object lives, taken by
    // every process of this product that replaces a file in the folder, so
    // that one's check-then-replace never interleaves with another's. Waits
    // while another holds it; holds nothing when the folder cannot be opened.
    class FolderLock
    {
    public:
        explicit FolderLock (const juce::File& folder);
        ~FolderLock();

    private:
        int handle = -1;
        JUCE_DECLARE_NON_COPYABLE (FolderLock)
    };

    // This process's id: names that must differ between processes use it.
    int getProcessId();

    // Tests point the module file somewhere else; an empty File restores the
    // real one.
    void setModuleFileOverride (const juce::File& file);
}
