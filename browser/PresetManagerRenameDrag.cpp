#include "browser/PresetTreeItems.h"

namespace
{
// A drop copies when Ctrl or Shift is held at the moment it is asked, or when
// the source bank cannot give the item up.
bool dropCopies (const orv::SharedBanks& banks, int sourceBank)
{
    const auto mods = juce::ModifierKeys::currentModifiers;
    return mods.isCtrlDown() || mods.isShiftDown() || ! banks.isBankWritable (sourceBank);
}

juce::String joinPath (const juce::String& parent, const juce::String& leaf)
{
    return parent.isEmpty() ? leaf : parent + "/" + leaf;
}

// The rest of a preset name inside a folder, "/" included; empty when the
// preset does not lie inside it.
juce::String restInsideFolder (const juce::String& presetName, const juce::String& folderPath)
{
    return presetName.startsWith (folderPath + "/") ? presetName.substring (folderPath.length()) : juce::String();
}
} // namespace

juce::var makeFolderDragDescription (int bankIndex, const juce::String& path)
{
    auto* description = new juce::DynamicObject();
    description->setProperty ("type", "folder");
    description->setProperty ("bank", bankIndex);
    description->setProperty ("path", path);
    return juce::var (description);
}

juce::var makePresetDragDescription (int bankIndex, int presetIndex)
{
    auto* description = new juce::DynamicObject();
    description->setProperty ("type", "preset");
    description->setProperty ("bank", bankIndex);
    description->setProperty ("preset", presetIndex);
    return juce::var (description);
}

bool parseDragInfo (const juce::var& description, PmDragInfo& info)
{
    if (! description.isObject())
        return false;

    const auto type = description.getProperty ("type", {}).toString();
    if (type == "preset")
    {
        info.isFolder = false;
        info.bank = (int) description.getProperty ("bank", -1);
        info.preset = (int) description.getProperty ("preset", -1);
        return info.bank >= 0 && info.preset >= 0;
    }
    if (type == "folder")
    {
        info.isFolder = true;
        info.bank = (int) description.getProperty ("bank", -1);
        info.path = description.getProperty ("path", {}).toString();
        return info.bank >= 0 && info.path.isNotEmpty();
    }
    return false;
}

//==============================================================================
void PresetManagerComponent::timerCallback()
{
    stopTimer();
    auto* item = std::exchange (pendingRenameItem, nullptr);
    if (item != nullptr && item->isSelected() && ! isDragAndDropActive())
        beginRename (item);
}

void PresetManagerComponent::dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&)
{
    // A drag never turns into a rename.
    stopTimer();
    pendingRenameItem = nullptr;
}

void PresetManagerComponent::beginRename (PmItem* item)
{
    if (item == nullptr || ! item->isEditable())
        return;

    finishRename (false);
    stopTimer();
    pendingRenameItem = nullptr;

    tree.scrollToKeepItemVisible (item);
    const auto position = item->getItemPosition (true).getPosition();
    renamingItem = item;

    renameEditor = std::make_unique<juce::TextEditor>();
    auto& editor = *renameEditor;
    editor.setFont (getPresetManagerFont());
    editor.setColour (juce::TextEditor::backgroundColourId, PmColours::editorBackground);
    editor.setColour (juce::TextEditor::textColourId, PmColours::userPreset);
    editor.setColour (juce::TextEditor::outlineColourId, PmColours::accent);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, PmColours::accent);
    editor.setText (item->getName(), false);
    tree.addAndMakeVisible (editor);

    const int x = position.x + 18;
    editor.setBounds (x, position.y, juce::jmax (90, tree.getWidth() - x - 24), item->getItemHeight());
    editor.selectAll();
    if (editor.isShowing())   // a manager that is not on screen has no focus to give
        editor.grabKeyboardFocus();

    // The editor closes on the next message-thread turn, never from inside its
    // own key or focus handling.
    const auto postFinish = [safe = juce::Component::SafePointer<PresetManagerComponent> (this)] (bool commit)
    {
        juce::MessageManager::callAsync ([safe, commit]
                                         {
                                             if (safe != nullptr)
                                                 safe->finishRename (commit);
                                         });
    };
    editor.onReturnKey = [postFinish] { postFinish (true); };
    editor.onEscapeKey = [postFinish] { postFinish (false); };
    editor.onFocusLost = [postFinish] { postFinish (true); };
}

void PresetManagerComponent::finishRename (bool commit)
{
    if (renameEditor == nullptr || renameGuard)
        return;

    renameGuard = true;
    const auto text = renameEditor->getText().trim().replace ("/", "-");
    auto* item = std::exchange (renamingItem, nullptr);

    // Cleared first, so that removing the focused editor posts nothing.
    renameEditor->onReturnKey = nullptr;
    renameEditor->onEscapeKey = nullptr;
    renameEditor->onFocusLost = nullptr;
    tree.removeChildComponent (renameEditor.get());
    renameEditor.reset();
    renameGuard = false;

    if (commit && item != nullptr && text.isNotEmpty() && text != item->getName())
        applyRename (item, text);
}

void PresetManagerComponent::applyRename (PmItem* item, const juce::String& newLeafName)
{
    if (item == nullptr)
        return;

    // The item dies with the rebuild below: keep what it names.
    const int kind = item->getKind();
    const int bankIndex = item->bankIndex;
    const int presetIndex = item->presetIndex;
    const auto oldName = item->name;

    auto& banks = host.getBanks();
    const auto current = getCurrentNames();
    auto following = current;
    juce::String error;

    if (kind == 2)
    {
        const auto wanted = joinPath (parentPathOf (oldName), newLeafName);
        if (wanted == oldName)
            return;

        const auto newName = banks.makeUniquePresetName (bankIndex, wanted);
        if (current.valid && current.bank == banks.getBankName (bankIndex) && current.preset == oldName)
            following.preset = newName;

        banks.renamePreset (bankIndex, presetIndex, newName, error);
        followCurrentPreset (current, following);
        rebuildTree();
        selectPreset (bankIndex, newName);
    }
    else if (kind == 1)
    {
        const auto wanted = joinPath (parentPathOf (oldName), newLeafName);
        if (wanted == oldName)
            return;

        const auto newPath = banks.makeUniqueFolderName (bankIndex, wanted);
        if (current.valid && current.bank == banks.getBankName (bankIndex))
            if (const auto rest = restInsideFolder (current.preset, oldName); rest.isNotEmpty())
                following.preset = newPath + rest;

        banks.moveFolder (bankIndex, oldName, newPath, error);
        followCurrentPreset (current, following);
        rebuildTree();
        selectFolder (bankIndex, newPath);
    }
    else
    {
        const auto newName = banks.makeUniqueBankName (newLeafName, bankIndex);
        if (current.valid && current.bank == oldName)
            following.bank = newName;

        banks.renameBank (bankIndex, newName, error);
        followCurrentPreset (current, following);
        rebuildTree();
    }

    if (onChange)
        onChange();
    showError (error);
}

void PresetManagerComponent::followCurrentPreset (const CurrentNames& current, const CurrentNames& following)
{
    if (! current.valid)
        return;

    // The names follow only when the preset really left them: a copy, or an
    // operation refused before it changed anything, keeps the current preset
    // where it still is.
    const bool stillThere = host.getBanks().locatePreset (current.bank, current.preset).first >= 0;
    const auto& names = stillThere ? current : following;
    host.setCurrentPresetByName (names.bank, names.preset);
}

//==============================================================================
bool PresetManagerComponent::isDropAllowed (int targetBankIndex, const juce::String& targetPath,
                                            const juce::var& description)
{
    PmDragInfo info;
    if (! parseDragInfo (description, info))
        return false;

    const auto& banks = host.getBanks();
    if (! banks.isBankWritable (targetBankIndex))
        return false;

    const bool copy = dropCopies (banks, info.bank);

    if (info.isFolder)
    {
        if (info.bank != targetBankIndex)
            return true;
        // Never into itself or below itself, not even as a copy.
        if (targetPath == info.path || targetPath.startsWith (info.path + "/"))
            return false;
        return copy || targetPath != parentPathOf (info.path);
    }

    if (info.bank != targetBankIndex || copy)
        return true;
    return targetPath != parentPathOf (banks.getPresetName (info.bank, info.preset));
}

void PresetManagerComponent::performDrop (int targetBankIndex, const juce::String& targetPathArg,
                                          const juce::var& description)
{
    PmDragInfo info;
    if (! parseDragInfo (description, info) || ! isDropAllowed (targetBankIndex, targetPathArg, description))
        return;

    // The target's item dies with the rebuild below: keep its path.
    const auto targetPath = targetPathArg;
    auto& banks = host.getBanks();
    const bool copy = dropCopies (banks, info.bank);
    const bool sameBank = info.bank == targetBankIndex;
    const auto current = getCurrentNames();
    auto following = current;
    const bool currentInSource = ! copy && current.valid && current.bank == banks.getBankName (info.bank);
    juce::String error;

    if (! info.isFolder)
    {
        const auto sourceName = banks.getPresetName (info.bank, info.preset);
        const auto newName = banks.makeUniquePresetName (targetBankIndex, joinPath (targetPath, leafNameOf (sourceName)));
        if (currentInSource && current.preset == sourceName)
            following = { true, banks.getBankName (targetBankIndex), newName };

        if (! sameBank || copy)
        {
            // A move between banks deletes the source only once its copy is written.
            if (banks.copyPreset (info.bank, info.preset, targetBankIndex, newName, error) && ! copy)
                banks.deletePreset (info.bank, info.preset, error);
        }
        else
        {
            banks.renamePreset (info.bank, info.preset, newName, error);
        }

        followCurrentPreset (current, following);
        rebuildTree();
        selectPreset (targetBankIndex, newName);
    }
    else
    {
        const auto newPath = banks.makeUniqueFolderName (targetBankIndex, joinPath (targetPath, leafNameOf (info.path)));
        if (currentInSource)
            if (const auto rest = restInsideFolder (current.preset, info.path); rest.isNotEmpty())
                following = { true, banks.getBankName (targetBankIndex), newPath + rest };

        if (! sameBank || copy)
        {
            if (banks.copyFolder (info.bank, info.path, targetBankIndex, newPath, error) && ! copy)
                banks.deleteFolder (info.bank, info.path, error);
        }
        else
        {
            banks.moveFolder (info.bank, info.path, newPath, error);
        }

        followCurrentPreset (current, following);
        rebuildTree();
        selectFolder (targetBankIndex, newPath);
    }

    if (onChange)
        onChange();
    showError (error);
}

//==============================================================================
bool PmBankItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    return owner->isDropAllowed (bankIndex, {}, details.description);
}

void PmBankItem::itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int)
{
    // The drop rebuilds the tree, deleting this item: nothing of it is used after.
    owner->performDrop (bankIndex, {}, details.description);
}

juce::var PmFolderItem::getDragSourceDescription()
{
    return makeFolderDragDescription (bankIndex, name);
}

bool PmFolderItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    return owner->isDropAllowed (bankIndex, name, details.description);
}

void PmFolderItem::itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int)
{
    // The drop rebuilds the tree, deleting this item: nothing of it is used after.
    owner->performDrop (bankIndex, name, details.description);
}

juce::var PmPresetItem::getDragSourceDescription()
{
    return makePresetDragDescription (bankIndex, presetIndex);
}
