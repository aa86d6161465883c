/*
 * Keeps one instance's current preset as names with cached indices and resolves those indices
 * against the shared bank collection. Each method that reads the collection takes its lock before
 * the reference's own lock, the order the header requires. The setters do their lookup into a
 * local Names first and take the reference's lock only to store the result.
 */
#include "presets/PresetRef.h"
#include <optional>

namespace orv
{
namespace
{
    // Where the names are found now; the cached indices when they still point
    // at the names. Called with the collection's lock held.
    void locate (const SharedBanks& banks, PresetRef::Names& names)
    {
        // An empty bank or preset name means no preset, so both indices are cleared.
        if (names.bankName.isEmpty() || names.presetName.isEmpty())
        {
            names.bankIndex = names.presetIndex = -1;
            return;
        }

        // Fast path: when the cached indices still lead to the same names, no search through the
        // banks is needed.
        if (names.bankIndex >= 0 && names.presetIndex >= 0
             && banks.getBankName (names.bankIndex) == names.bankName
             && names.presetIndex < banks.getNumPresets (names.bankIndex)
             && banks.getPresetName (names.bankIndex, names.presetIndex) == names.presetName)
            return;

        // Otherwise the preset is searched for by its names, which gives -1 indices when no such
        // preset exists.
        std::tie (names.bankIndex, names.presetIndex) = banks.locatePreset (names.bankName, names.presetName);
    }
}

void PresetRef::setByName (const juce::String& newBankName, const juce::String& newPresetName)
{
    Names found { newBankName, newPresetName, -1, -1 };
    // Held only when a collection is set, and until the end of the function, so the lookup and the
    // store happen under the same collection lock.
    std::optional<juce::ScopedLock> collectionLock;

    if (banks != nullptr)
    {
        collectionLock.emplace (banks->lock);
        locate (*banks, found);
    }

    const juce::ScopedLock sl (lock);
    names = found;
}

void PresetRef::setByIndex (int newBankIndex, int newPresetIndex)
{
    Names found;
    std::optional<juce::ScopedLock> collectionLock;

    if (banks != nullptr)
    {
        collectionLock.emplace (banks->lock);
        found.bankName = banks->getBankName (newBankIndex);
        found.presetName = banks->getPresetName (newBankIndex, newPresetIndex);
    }

    if (found.bankName.isNotEmpty() && found.presetName.isNotEmpty())
    {
        found.bankIndex = newBankIndex;
        found.presetIndex = newPresetIndex;
    }
    else
    {
        // Either name empty clears names and indices alike, so the reference never keeps indices
        // without names.
        found = {};
    }

    const juce::ScopedLock sl (lock);
    names = found;
}

PresetRef::Names PresetRef::resolve()
{
    std::optional<juce::ScopedLock> collectionLock;

    if (banks != nullptr)
        collectionLock.emplace (banks->lock);

    const juce::ScopedLock sl (lock);

    // Without a collection the names are kept but cannot be found, so only the indices are
    // cleared.
    if (banks != nullptr)
        locate (*banks, names);
    else
        names.bankIndex = names.presetIndex = -1;

    return names;
}

PresetRef::Names PresetRef::get() const
{
    const juce::ScopedLock sl (lock);
    return names;
}
}
