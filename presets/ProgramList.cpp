/*
 * Takes a snapshot of (bank name, preset name) pairs under the collection's lock and maps live
 * indices back to that snapshot by their names, so later edits to the banks leave the program
 * numbering as it was.
 */
#include "presets/ProgramList.h"

namespace orv
{
void ProgramList::rebuild (const SharedBanks& banks)
{
    entries.clear();
    const juce::ScopedLock sl (banks.lock);

    for (auto* bank : banks.banks)
        for (const auto& preset : bank->presets)
            entries.emplace_back (bank->displayName, preset.name);
}

int ProgramList::indexOf (const SharedBanks& banks, int bankIndex, int presetIndex) const
{
    if (bankIndex < 0 || presetIndex < 0)
        return -1;

    juce::String bankName, presetName;
    {
        const juce::ScopedLock sl (banks.lock);
        bankName = banks.getBankName (bankIndex);
        presetName = banks.getPresetName (bankIndex, presetIndex);
    }

    // Matched by name: with duplicate names the first entry wins, and a preset added after the
    // last rebuild gives -1.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].second == presetName && entries[i].first == bankName)
            return (int) i;

    return -1;
}
}
