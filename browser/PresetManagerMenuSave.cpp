/*
 * Handles the tree's right-click menu, saving the current parameter state as a preset, and
 * creating folders. showItemMenu snapshots the clicked row as a target and opens the menu
 * asynchronously. Its callback reaches handleItemMenuResult only if the component still exists,
 * and that method resolves the target again because the banks may have changed meanwhile.
 * savePreset picks a writable bank, captures every parameter plus extra host values, then
 * overwrites or adds the preset, rebuilds the tree and makes the preset current. newFolder chooses
 * a bank and parent folder; createFolderIn makes a uniquely named folder and opens its rename
 * editor on a later message-thread turn.
 */
#include "browser/PresetTreeItems.h"
#include "browser/PresetManagerDialogs.h"

namespace
{
using SafeManager = juce::Component::SafePointer<PresetManagerComponent>;

// The menu callback treats 0 as a dismissal, so every id is nonzero; Copy To for bank b uses
// copyToFirstId + b, for example 102 for bank 2.
enum MenuId
{
    loadId = 1,
    renameId = 2,
    duplicateId = 3,
    deleteId = 4,
    newFolderId = 5,
    exportId = 6,
    copyToFirstId = 100 // + bank index
};

// Every ranged parameter's plain value, snapped to its range, in list order.
juce::StringPairArray captureValues (orv::PresetHost& host)
{
    // true makes key lookups ignore case.
    juce::StringPairArray values (true);
    for (auto* parameter : host.getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto& range = ranged->getNormalisableRange();
            // Worked example: a range of 0 to 10 with interval 1 and a normalised value of 0.46
            // converts to 4.6 and snaps to 5.
            const auto plain = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, ranged->getValue())));
            values.set (ranged->paramID, juce::String ((double) plain));
        }
    }

    host.addExtraPresetValues (values);
    // The reserved keys are set last, so they replace any extra value of the same name.
    values.set ("__FX_CHAIN__", host.getFxChainState());
    values.set ("__FORMAT_VERSION__", juce::String (host.getPresetFormatVersion()));
    return values;
}

// The writable bank with the lowest index, or -1.
int firstWritableBank (const orv::SharedBanks& banks)
{
    // The lock is held for the whole scan, so the bank list cannot change mid-loop.
    const juce::ScopedLock sl (banks.lock);
    for (int b = 0; b < banks.banks.size(); ++b)
        if (banks.banks.getUnchecked (b)->writable)
            return b;
    return -1;
}

// The first writable bank, made when there is none; -1 after an "Error" box.
int writableBankOrDefault (orv::PresetHost& host)
{
    auto bank = firstWritableBank (host.getBanks());
    if (bank >= 0)
        return bank;

    juce::String error;
    // Returns the new bank's index, or a negative value with error filled in.
    bank = host.createDefaultUserBank (error);
    if (bank < 0)
        PresetManagerComponent::showError (error, "Error");
    return bank;
}
} // namespace

//==============================================================================
void PresetManagerComponent::showItemMenu (PmItem& item)
{
    // The right-clicked row becomes the only selection before the menu opens.
    item.setSelected (true, true, juce::sendNotification);

    const auto target = targetOf (item);
    const auto kind = target.kind;
    const bool editable = item.editable;

    // "Copy To" names its destination by the bank's index when the menu
    // opened; the banks may change while it is open.
    std::vector<PmTarget> banksShown;
    juce::PopupMenu copyTo;
    {
        const auto& banks = host.getBanks();
        const juce::ScopedLock sl (banks.lock);
        for (int b = 0; b < banks.banks.size(); ++b)
        {
            // Every bank is recorded in index order, not just the listed ones, so menuId -
            // copyToFirstId indexes straight into banksShown.
            banksShown.push_back (targetAt (Kind::bank, b, -1, {}));
            // Copy To lists only writable banks other than the item's own; a bank row gets no
            // entries.
            if (kind != Kind::bank && b != target.bankIndex && banks.banks.getUnchecked (b)->writable)
                copyTo.addItem (copyToFirstId + b, banks.banks.getUnchecked (b)->displayName);
        }
    }

    juce::PopupMenu menu;
    // Presets offer Load; banks and folders instead offer New Folder, enabled only when the row is
    // editable.
    if (kind == Kind::preset)
        menu.addItem (loadId, "Load");
    else
        menu.addItem (newFolderId, "New Folder", editable);
    menu.addItem (renameId, "Rename", editable);
    if (kind != Kind::bank)
    {
        menu.addItem (duplicateId, "Duplicate", editable);
        // The submenu appears only when at least one bank qualifies.
        if (copyTo.getNumItems() >= 1)
            menu.addSubMenu ("Copy To", copyTo, true);
    }
    menu.addItem (exportId, "Export...");
    menu.addSeparator();
    menu.addItem (deleteId, kind == Kind::bank ? "Delete Bank..." : "Delete...", editable);

    // The target and banksShown are captured by value and the component through a SafePointer. The
    // result can then arrive after this method returns, and is dropped if the manager was deleted.
    PresetManagerDialogs::get().showMenu (menu, [safe = SafeManager (this), target, banksShown] (int menuId)
                                          {
                                              if (menuId != 0 && safe != nullptr)
                                                  safe->handleItemMenuResult (target, banksShown, menuId);
                                          });
}

void PresetManagerComponent::handleItemMenuResult (PmTarget target, const std::vector<PmTarget>& banksShown, int menuId)
{
    // The item may have been renamed, moved or deleted while the menu was open.
    if (! resolveOrRefuse (target))
        return;

    auto& banks = host.getBanks();
    const auto kind = target.kind;
    const int bankIndex = target.bankIndex;
    const auto& name = target.name;

    // Duplicate (into the same bank) and copy to another bank: the first free
    // name in the destination, made from the unchanged full name or path.
    const auto copyInto = [&] (int destBank)
    {
        juce::String error;
        if (kind == Kind::preset)
        {
            const auto newName = banks.makeUniquePresetName (destBank, name);
            banks.copyPreset (bankIndex, target.presetIndex, destBank, newName, error);
            rebuildTree();
            selectPreset (destBank, newName);
        }
        else
        {
            const auto newPath = banks.makeUniqueFolderName (destBank, name);
            banks.copyFolder (bankIndex, name, destBank, newPath, error);
            rebuildTree();
            selectFolder (destBank, newPath);
        }
        showError (error);
    };

    switch (menuId)
    {
        case loadId:
            if (kind == Kind::preset)
                loadPreset (target);
            return;
        case renameId:
        {
            // The row to open the editor on, in a tree that shows the banks as they are.
            rebuildIfCollectionChanged();
            auto* row = kind == Kind::preset ? findPresetItem (bankIndex, target.presetIndex)
                      : kind == Kind::folder ? selectFolder (bankIndex, name)
                                  : findBankItem (bankIndex);
            // selectFolder already selects a folder row; a bank row is renamed without being
            // selected. beginRename ignores a null row.
            if (kind == Kind::preset && row != nullptr)
                row->setSelected (true, true, juce::sendNotification);
            beginRename (row);
            return;
        }
        case duplicateId:
            if (kind != Kind::bank)
                copyInto (bankIndex);
            return;
        case deleteId:
            confirmDelete (target);
            return;
        case newFolderId:
            if (kind != Kind::preset)
                createFolderIn (bankIndex, kind == Kind::folder ? name : juce::String());
            return;
        case exportId:
            exportItem (target);
            return;
        default:
            // Worked example: with three banks shown, id 102 maps to index 2 and is accepted,
            // while 103 fails the bounds check and does nothing.
            if (kind != Kind::bank && juce::isPositiveAndBelow (menuId - copyToFirstId, (int) banksShown.size()))
            {
                auto destination = banksShown[(size_t) (menuId - copyToFirstId)];
                // The bank captured when the menu opened is resolved again, so a copy never lands
                // in a bank that took its index.
                if (resolveOrRefuse (destination))
                    copyInto (destination.bankIndex);
            }
            return;
    }
}

//==============================================================================
void PresetManagerComponent::savePreset (const juce::String& pathText)
{
    const auto path = normalisePresetPath (pathText);
    // Whatever normalisePresetPath leaves is checked, so input that normalises to nothing is
    // refused before any bank is touched.
    if (path.isEmpty())
    {
        showError ("Enter a name for the preset.", "Save Preset");
        return;
    }

    auto& banks = host.getBanks();

    // The selected item's bank when it is writable; its folder does not
    // prefix the path. A bank that went meanwhile is not swapped for another.
    int bankIndex = -1;
    if (auto* selected = dynamic_cast<PmItem*> (tree.getSelectedItem (0)))
    {
        auto bank = targetOf (*selected);
        // The selection is turned into its bank's target, so a selected folder or preset saves
        // into the root path of its bank.
        bank.kind = Kind::bank;
        bank.name = bank.bankName;
        if (! resolveOrRefuse (bank))
            return;
        // A read-only selected bank falls back to the first writable bank below.
        if (banks.isBankWritable (bank.bankIndex))
            bankIndex = bank.bankIndex;
    }
    if (bankIndex < 0)
        bankIndex = writableBankOrDefault (host);
    if (bankIndex < 0)
        return;

    const auto values = captureValues (host);

    juce::String error;
    // A preset already at this path is overwritten in place; otherwise a new one is added.
    const int existing = banks.findPreset (bankIndex, path);
    const bool saved = existing >= 0 ? banks.overwritePreset (bankIndex, existing, values, error)
                                     : banks.addPreset (bankIndex, path, values, error);
    if (! saved)
    {
        // A refused save may have reloaded the bank: the tree shows it as it is.
        rebuildTree();
        showError (error, "Save Error");
        return;
    }

    rebuildTree();
    // The index is looked up again after the save, and the preset is made current and onChange
    // fires only when it is found.
    const int presetIndex = banks.findPreset (bankIndex, path);
    if (presetIndex >= 0)
    {
        host.setCurrentPreset (bankIndex, presetIndex);
        selectPreset (bankIndex, path);
        if (onChange)
            onChange();
    }
}

//==============================================================================
void PresetManagerComponent::newFolder()
{
    int bankIndex = -1;
    juce::String parent;
    if (auto* selected = dynamic_cast<PmItem*> (tree.getSelectedItem (0)))
    {
        auto target = targetOf (*selected);
        if (! resolveOrRefuse (target))
            return;
        bankIndex = target.bankIndex;
        // The parent is the folder itself, a preset's containing folder, or the bank root.
        parent = target.kind == Kind::folder ? target.name
               : target.kind == Kind::preset ? parentPathOf (target.name)
                                             : juce::String();
    }

    // When nothing was selected, bankIndex is still -1. Whenever this bank fails the writability
    // check, the first writable bank (or a new default one) is used at its root.
    if (! host.getBanks().isBankWritable (bankIndex))
    {
        bankIndex = writableBankOrDefault (host);
        parent = {};
    }

    if (bankIndex >= 0)
        createFolderIn (bankIndex, parent);
}

void PresetManagerComponent::createFolderIn (int bankIndex, const juce::String& parentPath)
{
    auto& banks = host.getBanks();
    // Worked example: parent "Pads" gives "Pads/New Folder", made unique within the bank.
    const auto path = banks.makeUniqueFolderName (bankIndex, parentPath.isEmpty() ? juce::String ("New Folder")
                                                                                   : parentPath + "/New Folder");

    juce::String error;
    if (! banks.createFolder (bankIndex, path, error))
    {
        rebuildTree();
        showError (error);
        return;
    }

    // The new folder must be visible to be renamed in place.
    if (searchBox.getText().isNotEmpty())
        searchBox.setText ({}, false);
    rebuildTree();

    // The rename starts on a later turn, after the rebuilt rows exist; selectFolder returns the
    // row, and beginRename ignores null.
    juce::MessageManager::callAsync ([safe = SafeManager (this), bankIndex, path]
                                     {
                                         if (safe != nullptr)
                                             safe->beginRename (safe->selectFolder (bankIndex, path));
                                     });
}
