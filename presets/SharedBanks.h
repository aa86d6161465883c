#pragma once
#include "presets/PresetBank.h"
#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace orv
{
// The process-wide bank collection: factory banks (read-only, optionally
// signed) and user banks (rewritten on every change). orv::ApvtsPresetHost
// names it as its nested type SharedBanks.
//
// Thread safety: every public operation holds `lock` for its whole run (a
// recursive lock, so operations may call each other). Code that reads the
// fields directly from more than one thread takes it too:
//     const juce::ScopedLock sl (banks.lock);
// The audio thread never touches the collection.
class SharedBanks
{
public:
    SharedBanks() = default;
    ~SharedBanks() = default;

    // The live collection; makes a new, empty one when none is alive. The
    // hand-out keeps only a weak pointer: the collection dies with its last
    // holder.
    static std::shared_ptr<SharedBanks> getShared();

    //==========================================================================
    // Change notification: every change of the banks (the list, a bank's name,
    // presets or folders, also a bank read again after a refused save) counts
    // once and is told to every listener, on the thread that made it and with
    // the collection's lock held. A listener only takes note (posts a message,
    // say): it never calls back into the collection or touches a window there.
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void bankCollectionChanged() = 0;
    };

    void addListener (Listener*);
    void removeListener (Listener*);   // no call reaches the listener once this returns
    juce::uint64 getChangeCount() const noexcept   { return changeCount.load(); }

    //==========================================================================
    // Start-up and scanning
    void initialise (const juce::File& factoryFolder, const juce::File& userFolder,
                     const juce::String& key, const juce::String& defaultBankName);
    void rescan (const juce::File& factoryFolder, const juce::File& userFolder);
    // Rescan with the stored folders; banks whose files did not change since
    // they were read are kept, not read again.
    void refresh();
    void scanFolder (const juce::File& folder, bool isUserFolder);

    //==========================================================================
    // Reading presets (lazily, through each bank's cache)
    juce::var getPresetVar (PresetBank& bank, int presetIndex);
    juce::var getPresetParams (int bankIndex, int presetIndex);

    //==========================================================================
    // Writing. A bank whose write fails is read again from its file, which
    // the writer left as it was.
    bool saveBank (PresetBank& bank, juce::String& error);
    bool checkWritable (int bankIndex, juce::String& error) const;

    // Called by every bank write with the folder locked, the entries made and
    // the file about to be checked once more and replaced: it lets a test act
    // between a writer's checks and its write (another process creating the
    // same bank, a program replacing the file). Empty in the product.
    std::function<void (const PresetBank&)> beforeBankFileWritten;

    //==========================================================================
    // Lookups
    int findPreset (int bankIndex, const juce::String& name) const;
    std::pair<int, int> locatePreset (const juce::String& bankName, const juce::String& presetName) const;
    juce::String getPresetName (int bankIndex, int presetIndex) const;
    int getNumPresets (int bankIndex) const;
    bool isBankWritable (int bankIndex) const;
    juce::String getBankName (int bankIndex) const;
    juce::StringArray getFolderNames (int bankIndex) const;

    // Identities that stay put while other banks and presets come and go: a
    // bank by its file (the same path, or another path to the same file), a
    // preset by its PresetItem::id. -1, an empty File or 0 for none.
    int findBankOfFile (const juce::File& file) const;
    juce::File getBankFile (int bankIndex) const;
    juce::uint64 getPresetId (int bankIndex, int presetIndex) const;
    int findPresetById (int bankIndex, juce::uint64 presetId) const;

    //==========================================================================
    // Unique names ("Name", else "Name 2", "Name 3", ...; case-sensitive)
    bool isBankNameTaken (const juce::String& name, int excludedIndex) const;
    juce::String makeUniqueBankName (const juce::String& name, int excludedIndex) const;
    bool presetExists (int bankIndex, const juce::String& name) const;
    bool folderExists (int bankIndex, const juce::String& path) const;
    juce::String makeUniqueFolderName (int bankIndex, const juce::String& path) const;
    juce::String makeUniquePresetName (int bankIndex, const juce::String& name) const;

    //==========================================================================
    // Preset and folder editing (SharedBanksEditing.cpp)
    bool addPreset (int bankIndex, const juce::String& name, const juce::StringPairArray& values, juce::String& error);
    bool overwritePreset (int bankIndex, int presetIndex, const juce::StringPairArray& values, juce::String& error);
    bool copyPreset (int sourceBankIndex, int sourcePresetIndex, int destBankIndex,
                     const juce::String& newName, juce::String& error);
    bool deletePreset (int bankIndex, int presetIndex, juce::String& error);
    bool renamePreset (int bankIndex, int presetIndex, const juce::String& newName, juce::String& error);
    bool createFolder (int bankIndex, const juce::String& path, juce::String& error);
    bool copyFolder (int sourceBankIndex, const juce::String& sourcePath,
                     int destBankIndex, const juce::String& destPath, juce::String& error);
    bool deleteFolder (int bankIndex, const juce::String& path, juce::String& error);
    bool moveFolder (int bankIndex, const juce::String& oldPath, const juce::String& newPath, juce::String& error);

    //==========================================================================
    // Whole banks: deletion, renaming, import, export (SharedBanksWholeBanks.cpp)
    bool deleteBank (int bankIndex, juce::String& error);
    bool renameBank (int bankIndex, const juce::String& newName, juce::String& error);
    int importBank (const juce::File& sourceFile, juce::String& error);
    bool exportPresets (int bankIndex, const juce::Array<int>& presetIndices, const juce::String& namePrefix,
                        const juce::String& newBankName, const juce::File& targetFile, juce::String& error);
    juce::Array<int> getPresetsInFolder (int bankIndex, const juce::String& folderPath) const;
    // Whether an export may write this file: not a loaded bank's file (by any
    // path) and not a read-only file; else false with the reason.
    bool checkExportTarget (const juce::File& targetFile, juce::String& error) const;

    //==========================================================================
    // User bank creation: index of the new (or already loaded) bank, or -1.
    int createUserBank (const juce::String& name, const juce::File& folder, juce::String& error);

    // File name of a user bank: the ten characters  /\:*?"<>| become "_".
    static juce::String sanitiseBankFileName (const juce::String& name);

    //==========================================================================
    juce::OwnedArray<PresetBank> banks;   // list order = bank index
    juce::String publicKey;
    juce::File factoryFolder;
    juce::File userFolder;
    bool scanned = false;                 // set by the preset host (under lock) before initialise

    juce::CriticalSection lock;

private:
    void notifyChanged();

    // saveBank without the change notification.
    bool writeBank (PresetBank& bank, juce::String& error);

    // The message of a write refused because the bank would pass one of
    // BankLimits, made from the text that names it (BankLimits::describe).
    using LimitRefusal = std::function<juce::String (const juce::String& limit)>;

    // The one place a bank file is written: these entries (the bank's meta
    // entry first, then one per preset in order) replace its file, and its
    // reader then reads the new one. Only ever under the lock of the bank's
    // folder, which the caller took before it looked at what is there
    // (whether the file exists, which version it is), so that no other writer
    // comes between the look and the write. A bank read from its file is
    // written only over that very version of it, and read back from it when
    // the write fails. A bank beyond BankLimits is not written: its file
    // stays as it was and error is refusal's message.
    bool writeBankFile (const platform::FolderLock&, PresetBank& bank, const juce::Array<ResourceInput>& entries,
                        const LimitRefusal& refusal, juce::String& error);

    // A scan that takes, in place of reading a file again, a bank of
    // `previous` read from that very version of it (see refresh).
    void scanFolder (const juce::File& folder, bool isUserFolder, juce::OwnedArray<PresetBank>* previous);
    PresetBank* takeUnchanged (juce::OwnedArray<PresetBank>& previous, const juce::File& file, bool isUserFolder,
                               int& next);

    // Reads a bank again as its file now is (names, presets and folders;
    // nothing cached) and checks again that the file may be written. False,
    // the bank's lists unchanged, when the file is no longer a readable bank.
    bool reloadBank (PresetBank& bank);

    // The answer to a save that must not write: the file was changed behind
    // the collection's back or made read-only, or a preset that cannot be
    // decoded cannot be copied from it either (unreadablePreset names it).
    // The bank is read again from its file (or made read-only when it cannot
    // be), nothing is written, and the message says which of these it was.
    bool refuseSave (PresetBank& bank, juce::String& error, const juce::String& unreadablePreset = {});

    std::atomic<juce::uint64> changeCount { 0 };
    juce::CriticalSection listenerLock;   // taken after `lock`, never before
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE (SharedBanks)
};
} // namespace orv
