#include "presets/SharedBanks.h"
#include "presets/PresetPaths.h"

// Preset and folder editing. Each operation checks its arguments in a fixed
// order (the first failing check changes nothing), edits the in-memory bank
// (preset list and cache always at the same index, folder list) and then
// rewrites the whole bank file once through saveBank (which, when the write
// fails, puts the bank back as its file still holds it).
//
// Preset objects in the cache are shared with callers and between copies, so
// they are never changed in place except for their "name"; a changed preset
// gets a new object, and a copy shares its source's "params" object.

namespace orv
{
namespace
{
    juce::var makeParams (const juce::StringPairArray& values)
    {
        auto* params = new juce::DynamicObject();
        const auto& keys = values.getAllKeys();
        const auto& texts = values.getAllValues();

        for (int i = 0; i < keys.size(); ++i)
            params->setProperty (juce::Identifier (keys[i]), texts[i]);

        return juce::var (params);
    }

    // A new preset object: "name" first, then "params".
    juce::var makePresetObject (const juce::String& name, const juce::var& params)
    {
        auto* preset = new juce::DynamicObject();
        preset->setProperty ("name", name);
        preset->setProperty ("params", params);
        return juce::var (preset);
    }

    // The "params" of a parsed preset, shared by reference; void when it has none.
    juce::var paramsOf (const juce::var& preset)
    {
        if (auto* object = preset.getDynamicObject())
            return object->getProperty ("params");

        return {};
    }

    // Renames a cached preset object in place; a slot never read stays void.
    void setCachedName (const juce::var& slot, const juce::String& name)
    {
        if (auto* object = slot.getDynamicObject())
            object->setProperty ("name", name);
    }

    // The bank of an operation on one of its presets: writable and holding
    // that preset, else null with the message of the first failing check.
    PresetBank* findWritablePreset (SharedBanks& banks, int bankIndex, int presetIndex, juce::String& error)
    {
        if (! banks.checkWritable (bankIndex, error))
            return nullptr;

        auto* bank = banks.banks[bankIndex];

        if (! juce::isPositiveAndBelow (presetIndex, bank->presets.size()))
        {
            error = "Preset index out of range.";
            return nullptr;
        }

        return bank;
    }

    // A copy's banks: the source first (any bank), then the destination
    // (writable); false with the message of the first failing check.
    bool checkCopy (const SharedBanks& banks, int sourceBankIndex, int destBankIndex, juce::String& error)
    {
        if (! juce::isPositiveAndBelow (sourceBankIndex, banks.banks.size()))
        {
            error = "Source bank index out of range.";
            return false;
        }

        return banks.checkWritable (destBankIndex, error);
    }

    void appendPreset (PresetBank& bank, const juce::String& name, const juce::var& object)
    {
        bank.presets.add ({ name, {} });
        bank.presetCache.add (object);
    }
}

bool SharedBanks::addPreset (int bankIndex, const juce::String& name,
                             const juce::StringPairArray& values, juce::String& error)
{
    const juce::ScopedLock sl (lock);

    if (! checkWritable (bankIndex, error))
        return false;

    auto& bank = *banks[bankIndex];
    appendPreset (bank, name, makePresetObject (name, makeParams (values)));
    return saveBank (bank, error);
}

bool SharedBanks::overwritePreset (int bankIndex, int presetIndex,
                                   const juce::StringPairArray& values, juce::String& error)
{
    const juce::ScopedLock sl (lock);

    auto* bank = findWritablePreset (*this, bankIndex, presetIndex, error);

    if (bank == nullptr)
        return false;

    auto& preset = bank->presets.getReference (presetIndex);
    preset.storedUnchanged = false;
    bank->presetCache.set (presetIndex, makePresetObject (preset.name, makeParams (values)));
    return saveBank (*bank, error);
}

bool SharedBanks::copyPreset (int sourceBankIndex, int sourcePresetIndex, int destBankIndex,
                              const juce::String& newName, juce::String& error)
{
    const juce::ScopedLock sl (lock);

    if (! checkCopy (*this, sourceBankIndex, destBankIndex, error))
        return false;

    const auto source = getPresetVar (*banks[sourceBankIndex], sourcePresetIndex);

    if (! source.isObject())
    {
        error = "Cannot read source preset.";
        return false;
    }

    auto& dest = *banks[destBankIndex];
    appendPreset (dest, newName, makePresetObject (newName, paramsOf (source)));
    return saveBank (dest, error);
}

bool SharedBanks::deletePreset (int bankIndex, int presetIndex, juce::String& error)
{
    const juce::ScopedLock sl (lock);

    auto* bank = findWritablePreset (*this, bankIndex, presetIndex, error);

    if (bank == nullptr)
        return false;

    bank->presets.remove (presetIndex);
    bank->presetCache.remove (presetIndex);
    return saveBank (*bank, error);
}

bool SharedBanks::renamePreset (int bankIndex, int presetIndex,
                                const juce::String& newName, juce::String& error)
{
    const juce::ScopedLock sl (lock);

    auto* bank = findWritablePreset (*this, bankIndex, presetIndex, error);

    if (bank == nullptr)
        return false;

    auto& preset = bank->presets.getReference (presetIndex);
    preset.name = newName;
    preset.storedUnchanged = false;
    setCachedName (bank->presetCache[presetIndex], newName);
    return saveBank (*bank, error);
}

bool SharedBanks::createFolder (int bankIndex, const juce::String& path, juce::String& error)
{
    const juce::ScopedLock sl (lock);

    if (! checkWritable (bankIndex, error))
        return false;

    if (path.isEmpty())
    {
        error = "Folder name is empty.";
        return false;
    }

    auto& bank = *banks[bankIndex];

    if (bank.folderNames.contains (path))
        return true;

    bank.folderNames.add (path);
    return saveBank (bank, error);
}

bool SharedBanks::copyFolder (int sourceBankIndex, const juce::String& sourcePath,
                              int destBankIndex, const juce::String& destPath, juce::String& error)
{
    const juce::ScopedLock sl (lock);

    if (! checkCopy (*this, sourceBankIndex, destBankIndex, error))
        return false;

    if (sourcePath.isEmpty() || destPath.isEmpty())
    {
        error = "Folder path is empty.";
        return false;
    }

    if (sourceBankIndex == destBankIndex
         && (destPath == sourcePath || isInsideFolder (destPath, sourcePath)))
    {
        error = "Cannot copy a folder into itself.";
        return false;
    }

    auto& source = *banks[sourceBankIndex];
    auto& dest = *banks[destBankIndex];

    // Every preset is read before the destination changes, so an unreadable
    // one leaves the destination as it was.
    struct Copied { juce::String name; juce::var params; };
    std::vector<Copied> copies;

    for (int i = 0; i < source.presets.size(); ++i)
    {
        const auto& name = source.presets.getReference (i).name;

        if (! isInsideFolder (name, sourcePath))
            continue;

        const auto preset = getPresetVar (source, i);

        if (! preset.isObject())
        {
            error = "Cannot read preset \"" + name + "\".";
            return false;
        }

        copies.push_back ({ movedToFolder (name, sourcePath, destPath), paramsOf (preset) });
    }

    // Taken before anything is added: source and destination may be one bank.
    const auto sourceFolders = source.folderNames;

    for (const auto& copy : copies)
        appendPreset (dest, copy.name, makePresetObject (copy.name, copy.params));

    dest.folderNames.addIfNotAlreadyThere (destPath);

    for (const auto& folder : sourceFolders)
        if (isInsideFolder (folder, sourcePath))
            dest.folderNames.addIfNotAlreadyThere (movedToFolder (folder, sourcePath, destPath));

    return saveBank (dest, error);
}

bool SharedBanks::deleteFolder (int bankIndex, const juce::String& path, juce::String& error)
{
    const juce::ScopedLock sl (lock);

    if (! checkWritable (bankIndex, error))
        return false;

    if (path.isEmpty())
    {
        error = "Folder path is empty.";
        return false;
    }

    auto& bank = *banks[bankIndex];

    for (int i = bank.presets.size(); --i >= 0;)
    {
        if (isInsideFolder (bank.presets.getReference (i).name, path))
        {
            bank.presets.remove (i);
            bank.presetCache.remove (i);
        }
    }

    for (int i = bank.folderNames.size(); --i >= 0;)
        if (bank.folderNames[i] == path || isInsideFolder (bank.folderNames[i], path))
            bank.folderNames.remove (i);

    return saveBank (bank, error);
}

bool SharedBanks::moveFolder (int bankIndex, const juce::String& oldPath,
                              const juce::String& newPath, juce::String& error)
{
    const juce::ScopedLock sl (lock);

    if (! checkWritable (bankIndex, error))
        return false;

    if (oldPath.isEmpty() || newPath.isEmpty())
    {
        error = "Folder path is empty.";
        return false;
    }

    if (newPath == oldPath)
        return true;

    if (isInsideFolder (newPath, oldPath))
    {
        error = "Cannot move a folder into itself.";
        return false;
    }

    auto& bank = *banks[bankIndex];

    // Entry names stay as they are until the save, so presets never read are
    // still found in the old file under their old entries.
    for (int i = 0; i < bank.presets.size(); ++i)
    {
        auto& preset = bank.presets.getReference (i);

        if (isInsideFolder (preset.name, oldPath))
        {
            preset.name = movedToFolder (preset.name, oldPath, newPath);
            preset.storedUnchanged = false;
            setCachedName (bank.presetCache[i], preset.name);
        }
    }

    for (auto& folder : bank.folderNames)
    {
        if (folder == oldPath)
            folder = newPath;
        else if (isInsideFolder (folder, oldPath))
            folder = movedToFolder (folder, oldPath, newPath);
    }

    bank.folderNames.removeDuplicates (false);
    return saveBank (bank, error);
}
} // namespace orv
