#pragma once
#include "presets/PresetBank.h"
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

    //==========================================================================
    // Lookups
    int findPreset (int bankIndex, const juce::String& name) const;
    std::pair<int, int> locatePreset (const juce::String& bankName, const juce::String& presetName) const;
    juce::String getPresetName (int bankIndex, int presetIndex) const;
    int getNumPresets (int bankIndex) const;
    bool isBankWritable (int bankIndex) const;
    juce::String getBankName (int bankIndex) const;
    juce::StringArray getFolderNames (int bankIndex) const;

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
    // A scan that takes, in place of reading a file again, a bank of
    // `previous` read from that very version of it (see refresh).
    void scanFolder (const juce::File& folder, bool isUserFolder, juce::OwnedArray<PresetBank>* previous);
    PresetBank* takeUnchanged (juce::OwnedArray<PresetBank>& previous, const juce::File& file, bool isUserFolder,
                               int& next);

    // Reads a bank again as its file now is (names, presets and folders;
    // nothing cached). False, the bank unchanged, when the file is no longer
    // a readable bank.
    bool reloadBank (PresetBank& bank);

    // The answer to a save whose file was changed behind the collection's
    // back: the bank is reloaded (or made read-only when it cannot be) and
    // nothing is written, so no other program's change is overwritten.
    bool refuseChangedBank (PresetBank& bank, juce::String& error);

    JUCE_DECLARE_NON_COPYABLE (SharedBanks)
};
} // namespace orv
