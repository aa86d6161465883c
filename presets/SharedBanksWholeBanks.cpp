#include "presets/SharedBanks.h"
#include "presets/PresetPaths.h"
#include "platform/FileReplacement.h"
#include "platform/Platform.h"

// Operations on whole banks: deleting a bank with its file, renaming it,
// importing a bank file into the user folder and exporting presets into a
// new bank file. Import and export build their bank in a local PresetBank
// that joins the collection only when an import has been written in full.
// They turn one preset after another into the text of its entry, so that no
// more than one parsed preset is held at a time, and refuse a bank that would
// pass BankLimits as soon as it does.

namespace orv
{
namespace
{
    juce::String quoted (const juce::String& text)   { return "\"" + text + "\""; }
}

bool SharedBanks::deleteBank (int bankIndex, juce::String& error)
{
    const juce::ScopedLock sl (lock);

    if (! checkWritable (bankIndex, error))
        return false;

    const auto file = banks[bankIndex]->file;

    // A bank that is a link leaves the folder with its link, and the file the
    // link leads to (the user's own, kept elsewhere on purpose) stays where
    // it is. A bank file goes to the trash, or is deleted when there is no
    // trash to move it to.
    if (! (file.isSymbolicLink() ? file.deleteFile() : platform::moveToTrash (file)))
    {
        error = "Cannot delete " + quoted (file.getFullPathName()) + ".";
        return false;
    }

    banks.remove (bankIndex);
    notifyChanged();
    return true;
}

bool SharedBanks::renameBank (int bankIndex, const juce::String& newName, juce::String& error)
{
    const juce::ScopedLock sl (lock);

    if (! checkWritable (bankIndex, error))
        return false;

    if (newName.isEmpty())
    {
        error = "Bank name is empty.";
        return false;
    }

    auto& bank = *banks[bankIndex];

    if (newName == bank.displayName)
        return true;

    if (isBankNameTaken (newName, bankIndex))
    {
        error = "A bank named " + quoted (newName) + " already exists.";
        return false;
    }

    // The file keeps its name; a failed write puts the old name back.
    bank.displayName = newName;
    return saveBank (bank, error);
}

int SharedBanks::importBank (const juce::File& sourceFile, juce::String& error)
{
    const juce::ScopedLock sl (lock);

    if (! userFolder.isDirectory() && (userFolder.createDirectory().failed() || ! userFolder.isDirectory()))
    {
        error = "There is no user presets folder to import into.";
        return -1;
    }

    const auto sourceName = sourceFile.getFileName();
    PresetBank source;
    juce::String openError;

    // Enciphered entries are deciphered with the collection's key; a
    // signature is neither required nor checked.
    const auto metaData = source.openFile (sourceFile, publicKey, false, openError);

    if (! source.resourceFile.isLoaded())
    {
        error = quoted (sourceName) + " is not a preset bank: " + openError;
        return -1;
    }

    const auto refusal = [&sourceName] (const juce::String& limit)
    { return quoted (sourceName) + " is too large to import: " + limit + " Nothing was imported."; };

    if (! source.takeMeta (parseBankJson (metaData), sourceFile))
    {
        error = quoted (sourceName) + " is not a preset bank.";
        return -1;
    }

    auto imported = std::make_unique<PresetBank>();
    imported->displayName = makeUniqueBankName (source.displayName, -1);
    imported->writable = true;
    imported->folderNames = source.folderNames;

    // Every preset is read before anything is written: a bank that cannot be
    // read in full, or holds more than a bank may, leaves no file behind. The
    // size is checked before a preset is parsed, so at most one entry beyond
    // the bound is ever inflated; the bound is the one every write keeps, so
    // whatever a save or an export wrote comes in.
    juce::Array<ResourceInput> entries;
    auto contentSize = (uint64_t) metaData.getSize();

    for (int i = 0; i < source.presets.size(); ++i)
    {
        const auto& preset = source.presets.getReference (i);
        const auto data = source.resourceFile.readEntry (preset.entryName, publicKey);
        contentSize += data.getSize();

        if (contentSize > BankLimits::maxBankBytes)
        {
            error = refusal (BankLimits::describe (BankLimits::Passed::bankBytes));
            return -1;
        }

        const auto parsed = parseBankJson (data);

        if (! parsed.isObject())
        {
            error = "Preset " + quoted (preset.name) + " in " + quoted (sourceName) + " cannot be read.";
            return -1;
        }

        entries.add (PresetBank::makePresetInput (i, parsed));
        imported->presets.add ({ preset.name, makePresetEntryName (i) });
        imported->presetCache.add ({});   // read again from the new file when used
    }

    {
        // The free name is chosen and taken under the lock: two imports at
        // once never pick the same file.
        const platform::FolderLock folderLock (userFolder);
        imported->file = platform::getUnusedChildFile (
            userFolder, platform::asFolderRelative (sanitiseBankFileName (imported->displayName)), ".orv");

        entries.insert (0, PresetBank::makeMetaInput (*imported));

        if (! writeBankFile (folderLock, *imported, entries, refusal, error))
            return -1;
    }

    banks.add (imported.release());
    notifyChanged();
    return banks.size() - 1;
}

bool SharedBanks::exportPresets (int bankIndex, const juce::Array<int>& presetIndices,
                                 const juce::String& namePrefix, const juce::String& newBankName,
                                 const juce::File& targetFile, juce::String& error)
{
    const juce::ScopedLock sl (lock);

    if (! juce::isPositiveAndBelow (bankIndex, banks.size()))
    {
        error = "Bank index out of range.";
        return false;
    }

    if (presetIndices.isEmpty())
    {
        error = "There are no presets to export.";
        return false;
    }

    auto& bank = *banks[bankIndex];

    PresetBank exported;
    exported.displayName = newBankName;
    exported.file = targetFile;
    exported.writable = true;

    const auto refusal = [] (const juce::String& limit)
    { return "The presets are too large to export: " + limit + " Nothing was exported."; };

    juce::Array<ResourceInput> entries;
    uint64_t contentSize = 0;

    for (const auto presetIndex : presetIndices)
    {
        const auto preset = getPresetVar (bank, presetIndex);
        const auto presetName = getPresetName (bankIndex, presetIndex);

        if (! preset.isObject())
        {
            error = "Cannot read preset " + quoted (presetName) + ".";
            return false;
        }

        auto exportedName = presetName;

        if (namePrefix.isNotEmpty() && exportedName.startsWith (namePrefix))
            exportedName = exportedName.substring (namePrefix.length());

        // A preset stored as a JSON array has no properties to rename; it is
        // exported as stored, under its new name in the bank's list.
        juce::var copy = preset.clone();

        if (auto* object = copy.getDynamicObject())
            object->setProperty ("name", exportedName);

        entries.add (PresetBank::makePresetInput (exported.presets.size(), copy));
        exported.presets.add ({ exportedName, entries.getLast().name });
        exported.presetCache.add ({});
        contentSize += entries.getLast().data.getSize();

        // Stopped as soon as the bank passes the bound, so that a bank from
        // elsewhere beyond it is never held whole; the other bounds are
        // checked with the write.
        if (contentSize > BankLimits::maxBankBytes)
        {
            error = refusal (BankLimits::describe (BankLimits::Passed::bankBytes));
            return false;
        }
    }

    // Writing over a loaded bank's file would leave that bank's reader and
    // cache describing a file that no longer exists; a file made read-only
    // is never replaced.
    const platform::FolderLock folderLock (platform::getReplacedFile (targetFile).getParentDirectory());

    if (! checkExportTarget (targetFile, error))
        return false;

    entries.insert (0, PresetBank::makeMetaInput (exported));
    return writeBankFile (folderLock, exported, entries, refusal, error);
}

bool SharedBanks::checkExportTarget (const juce::File& targetFile, juce::String& error) const
{
    const juce::ScopedLock sl (lock);

    if (const auto loaded = findBankOfFile (targetFile); loaded >= 0)
    {
        error = "Cannot export over the loaded bank " + quoted (banks[loaded]->displayName) + ".";
        return false;
    }

    if (targetFile.exists() && ! platform::isWritableFile (targetFile))
    {
        error = "Cannot export over " + quoted (targetFile.getFullPathName()) + ": the file is read-only.";
        return false;
    }

    return true;
}

juce::Array<int> SharedBanks::getPresetsInFolder (int bankIndex, const juce::String& folderPath) const
{
    const juce::ScopedLock sl (lock);
    juce::Array<int> indices;

    if (! juce::isPositiveAndBelow (bankIndex, banks.size()))
        return indices;

    const auto& presets = banks[bankIndex]->presets;

    for (int i = 0; i < presets.size(); ++i)
        if (folderPath.isEmpty() || isInsideFolder (presets.getReference (i).name, folderPath))
            indices.add (i);

    return indices;
}
} // namespace orv
