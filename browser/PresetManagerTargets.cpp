#include "browser/PresetTreeItems.h"

// The banks are shared by every plug-in instance of the process and change
// under a window that shows them: from another instance's manager, from this
// one, from a rescan. So every operation takes its targets as the user chose
// them (a bank by its file, a folder by its path, a preset by its identity)
// and finds them again at the moment it acts; a bank or preset index held
// since is never trusted on its own.

namespace
{
juce::String quoted (const juce::String& text) { return "\"" + text + "\""; }

// The display name of the bank row above an item.
juce::String bankNameAbove (const PmItem& item)
{
    for (const juce::TreeViewItem* up = &item; up != nullptr; up = up->getParentItem())
        if (auto* row = dynamic_cast<const PmItem*> (up); row != nullptr && row->getKind() == PmItem::Kind::bank)
            return row->name;

    return {};
}
} // namespace

PmTarget PresetManagerComponent::targetOf (const PmItem& item) const
{
    PmTarget target;
    target.kind = item.getKind();
    target.bankFile = item.bankFile;
    target.bankName = bankNameAbove (item);
    target.name = item.name;
    target.presetId = item.presetId;
    target.bankIndex = item.bankIndex;
    target.presetIndex = target.kind == Kind::preset ? item.presetIndex : -1;
    return target;
}

PmTarget PresetManagerComponent::targetAt (Kind kind, int bankIndex, int presetIndex, const juce::String& name) const
{
    const auto& banks = host.getBanks();
    const juce::ScopedLock sl (banks.lock);

    PmTarget target;
    target.kind = kind;
    target.bankFile = banks.getBankFile (bankIndex);
    target.bankName = banks.getBankName (bankIndex);
    target.name = kind == Kind::bank     ? target.bankName
                : kind == Kind::preset ? banks.getPresetName (bankIndex, presetIndex)
                                       : name;
    target.presetId = kind == Kind::preset ? banks.getPresetId (bankIndex, presetIndex) : 0;
    target.bankIndex = bankIndex;
    target.presetIndex = kind == Kind::preset ? presetIndex : -1;
    return target;
}

bool PresetManagerComponent::resolve (PmTarget& target, juce::String& error) const
{
    const auto& banks = host.getBanks();
    const juce::ScopedLock sl (banks.lock);

    const auto bankIndex = banks.findBankOfFile (target.bankFile);

    if (bankIndex < 0 || (target.kind == Kind::bank && banks.getBankName (bankIndex) != target.name))
    {
        error = "Bank " + quoted (target.bankName) + " is no longer there: it was deleted, renamed or read again meanwhile.";
        return false;
    }

    const auto bankName = quoted (banks.getBankName (bankIndex));
    auto presetIndex = -1;

    if (target.kind == Kind::folder && ! banks.folderExists (bankIndex, target.name))
    {
        error = "Folder " + quoted (target.name) + " is no longer in bank " + bankName
              + ": it was moved, renamed or deleted meanwhile.";
        return false;
    }

    if (target.kind == Kind::preset)
    {
        presetIndex = banks.findPresetById (bankIndex, target.presetId);

        if (presetIndex < 0 || banks.getPresetName (bankIndex, presetIndex) != target.name)
        {
            error = "Preset " + quoted (target.name) + " is no longer in bank " + bankName
                  + ": it was moved, renamed or deleted meanwhile.";
            return false;
        }
    }

    target.bankIndex = bankIndex;
    target.presetIndex = presetIndex;
    return true;
}

bool PresetManagerComponent::resolve (PmExport& selection, juce::String& error) const
{
    if (! resolve (selection.bank, error))
        return false;

    for (auto& preset : selection.presets)
        if (! resolve (preset, error))
            return false;

    return true;
}

bool PresetManagerComponent::resolveOrRefuse (PmTarget& target)
{
    return resolveOrRefuse (target, " Nothing was changed.", "Preset Manager");
}

bool PresetManagerComponent::resolveOrRefuse (PmExport& selection)
{
    return resolveOrRefuse (selection, " Nothing was exported.", "Export failed");
}

template <typename Target>
bool PresetManagerComponent::resolveOrRefuse (Target& target, const char* outcome, const char* boxTitle)
{
    juce::String error;

    if (resolve (target, error))
        return true;

    rebuildTree();
    showError (error + outcome, boxTitle);
    return false;
}

void PresetManagerComponent::rebuildIfCollectionChanged()
{
    if (renameEditor == nullptr && host.getBanks().getChangeCount() != shownChangeCount)
        rebuildTree();
}

void PresetManagerComponent::updateCurrentMark()
{
    const std::pair<int, int> current { host.getCurrentBankIndex(), host.getCurrentPresetIndex() };
    if (current == markedPreset)
        return;

    // Each row asks whether it is current when it paints: only the two rows
    // whose answer changed are painted again, whatever the size of the tree.
    const auto previous = std::exchange (markedPreset, current);
    for (const auto& [bankIndex, presetIndex] : { previous, current })
        if (auto* row = findPresetItem (bankIndex, presetIndex))
            row->repaintItem();
}

//==============================================================================
PresetManagerComponent::CurrentItem PresetManagerComponent::takeCurrentItem()
{
    if (! getCurrentNames().valid)
        return {};

    const auto bankIndex = host.getCurrentBankIndex();
    const auto presetIndex = host.getCurrentPresetIndex();
    const auto& banks = host.getBanks();
    return { banks.getBankFile (bankIndex), banks.getPresetId (bankIndex, presetIndex) };
}

void PresetManagerComponent::followCurrentItem (const CurrentItem& before, int movedToBank, int movedToPreset)
{
    if (before.presetId == 0)
        return;

    const auto& banks = host.getBanks();
    const auto bankIndex = banks.findBankOfFile (before.bankFile);

    if (const auto presetIndex = banks.findPresetById (bankIndex, before.presetId); presetIndex >= 0)
        host.followCurrentPreset (bankIndex, presetIndex);
    else if (movedToBank >= 0)
        host.followCurrentPreset (movedToBank, movedToPreset);
    else
        // Deleted, or its bank read again from the file (a refused save): the
        // names decide, as they do for a preset restored with the state.
        forgetCurrentIfMissing();
}
