#pragma once
#include <juce_core/juce_core.h>
#include <functional>
#include <memory>

// Replacing a file so that it is never seen half written, and telling which
// version of a file was read: the data-safety side of the bank files, apart
// from their format.
namespace orv::platform
{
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

        // The same file, written no more since: what renaming it leaves (a
        // rename changes its status-change time, nothing else).
        bool isSameVersionAs (const FileStamp& other) const noexcept
        {
            return isSameFileAs (other) && size == other.size && modifiedNs == other.modifiedNs;
        }
    };

    FileStamp getFileStamp (const juce::File& file);

    // A file that may be replaced: this process can write it and it is not
    // marked read-only (no write permission for anyone). The mark counts for
    // every process, also one that could write the file anyway (root).
    bool isWritableFile (const juce::File& file);

    // The file that writing to `file` replaces: the file a symbolic link
    // leads to (through every link on the way), so that the link stays a link
    // and what it leads to gets the data; `file` itself when nothing is there
    // yet, or when it is a link that leads nowhere.
    juce::File getReplacedFile (const juce::File& file);

    // An exclusive lock on a folder for as long as the object lives, taken by
    // every process of this product that replaces a file in the folder, so
    // that one's check-then-replace never interleaves with another's. Waits
    // while another holds it; holds nothing when the folder cannot be opened.
    class FolderLock
    {
    public:
        explicit FolderLock (const juce::File& folder);
        ~FolderLock();

        // The same folder, by this path or any other.
        bool isFor (const juce::File& folder) const;

    private:
        juce::File lockedPath;
        FileStamp lockedFolder;
        int handle = -1;
        JUCE_DECLARE_NON_COPYABLE (FolderLock)
    };

    // The new contents of a file, written to a temporary file beside it and
    // moved over it by commit() in one step, so that the old file stays whole
    // until the new one is complete and synced. The temporary file is hidden
    // and named as no other program names its files:
    // .<file name>.orvi-<process id>.tmp. A link is written through: the
    // temporary file lies beside the file the link leads to and replaces
    // that, and a link that leads nowhere is not written. Every byte is
    // checked written; the replacement keeps the old file's permissions, and
    // a file this process may not write is never replaced. Threads of one
    // process take turns with the temporary name. Dropping the object without
    // a successful commit removes the temporary file.
    //
    // Given the version of the file that the new contents were made from,
    // the replacement lands only over that very version: a file that another
    // program put in its place meanwhile, by a rename or a write, at any
    // moment up to the move itself, stays, and commit() fails.
    class FileReplacement : public juce::OutputStream
    {
    public:
        explicit FileReplacement (const juce::File& target, const FileStamp& replacedVersion = {});
        ~FileReplacement() override;

        // False when the temporary file could not be made; commit() then
        // gives the reason.
        bool openedOk() const noexcept;

        // Syncs the new contents, moves them over the target and syncs the
        // folder. False, with a message naming the target and the reason,
        // when any step (or any earlier write) failed, or the file replaced
        // is no longer the version given: the target is then as it was (as
        // the other program left it) and the temporary file is gone.
        bool commit (juce::String& error);

        // After a successful commit: the version of the file written, which
        // another program may have replaced again by the time it is read.
        const FileStamp& getWrittenVersion() const noexcept;

        bool write (const void* data, size_t numBytes) override;
        void flush() override;
        juce::int64 getPosition() override;
        bool setPosition (juce::int64) override   { return false; }

    private:
        struct Writer;
        std::unique_ptr<Writer> writer;
        JUCE_DECLARE_NON_COPYABLE (FileReplacement)
    };

    // The steps by which a replacement reaches the disk, each with the file
    // it acts on: every write of the temporary file, its sync, its rename over
    // the replaced file (named as that one) and the sync of that file's folder.
    enum class ReplacementStep { write, syncFile, rename, syncFolder };
    using ReplacementStepWatcher = std::function<void (ReplacementStep, const juce::File&)>;

    // Tests watch the steps in the order they are taken; an empty watcher
    // ends that. Set while no replacement is under way.
    void setReplacementStepWatcher (ReplacementStepWatcher watcher);

    // What replacements left when their process died (killed while saving):
    // temporary files named as above whose process is gone, that no process
    // holds open as a replacement, and that hold nothing but the start of the
    // format given by its leading bytes. A live writer's file is never
    // touched, nor any file named otherwise.
    //
    // Those left by replacements of this file (also by way of links: beside
    // the file it leads to) are removed.
    void removeStaleReplacementsOf (const juce::File& file, const void* leadingBytes, size_t numLeadingBytes);

    // All that replacements left in the folder, whichever file they replaced:
    // only for a folder of this product's own.
    void removeStaleReplacements (const juce::File& folder, const void* leadingBytes, size_t numLeadingBytes);
}
