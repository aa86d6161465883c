#include "presets/SharedBanks.h"
#include "platform/Platform.h"

// Operations on whole banks: deleting a bank with its file, renaming it,
// importing a bank file into the user folder and exporting presets into a
// new bank file. Import and export build their bank in a local PresetBank
// that joins the collection only when an import has been written in full.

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

    // Falls back to deleting the file when there is no trash to move it to.
    if (! platform::moveToTrash (file))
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

    if (! source.resourceFile.open (sourceFile, openError))
    {
        error = quoted (sourceName) + " is not a preset bank: " + openError;
        return -1;
    }

    // Enciphered entries are deciphered with the collection's key; a
    // signature is neither required nor checked.
    const auto metaData = source.resourceFile.readEntry (PresetBank::metaEntryName, publicKey);
    const auto meta = metaData.isEmpty() ? juce::var() : parseBankJson (metaData);

    if (! meta.isObject())
    {
        error = quoted (sourceName) + " is not a preset bank.";
        return -1;
    }

    PresetBank::readMeta (meta, source);

    auto name = meta.getProperty ("display_name", {}).toString();

    if (name.isEmpty())
        name = sourceFile.getFileNameWithoutExtension();

    auto imported = std::make_unique<PresetBank>();
    imported->displayName = makeUniqueBankName (name, -1);
    imported->writable = true;
    imported->folderNames = source.folderNames;
    imported->file = userFolder.getNonexistentChildFile (platform::asFolderRelative (sanitiseBankFileName (imported->displayName)),
                                                         ".orv", false);

    // Every preset is read before anything is written: a bank that cannot be
    // read in full leaves no file behind.
    for (int i = 0; i < source.presets.size(); ++i)
    {
        const auto preset = getPresetVar (source, i);

        if (! preset.isObject())
        {
            error = "Preset " + quoted (source.presets.getReference (i).name)
                  + " in " + quoted (sourceName) + " cannot be read.";
            return -1;
        }

        imported->presets.add (source.presets.getReference (i));
        imported->presetCache.add (preset);
    }

    if (! saveBank (*imported, error))
        return -1;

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

        exported.presets.add ({ exportedName, {} });
        exported.presetCache.add (copy);
    }

    // Writing over a loaded bank's file would leave that bank's reader and
    // cache describing a file that no longer exists; a file made read-only
    // is never replaced.
    if (! checkExportTarget (targetFile, error))
        return false;

    return saveBank (exported, error);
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
    const auto prefix = folderPath + "/";

    for (int i = 0; i < presets.size(); ++i)
        if (folderPath.isEmpty() || presets.getReference (i).name.startsWith (prefix))
            indices.add (i);

    return indices;
}
} // namespace orv
