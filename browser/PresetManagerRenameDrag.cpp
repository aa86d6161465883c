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

// Whether the dragged item, found again as `source`, may go into `destination`
// (the bank, or its folder `targetPath`).
bool dropAllowed (const orv::SharedBanks& banks, const juce::String& targetPath, const PmDragInfo& info,
                  const PmTarget& source, const PmTarget& destination)
{
    if (! banks.isBankWritable (destination.bankIndex))
        return false;

    const bool copy = dropCopies (banks, source.bankIndex);

    if (info.isFolder)
    {
        if (source.bankIndex != destination.bankIndex)
            return true;
        // Never into itself or below itself, not even as a copy.
        if (targetPath == info.path || isInsideFolder (targetPath, info.path))
            return false;
        return copy || targetPath != parentPathOf (info.path);
    }

    if (source.bankIndex != destination.bankIndex || copy)
        return true;
    return targetPath != parentPathOf (source.name);
}
} // namespace

juce::var makeFolderDragDescription (int bankIndex, const juce::String& path, const juce::File& bankFile)
{
    auto* description = new juce::DynamicObject();
    description->setProperty ("type", "folder");
    description->setProperty ("bank", bankIndex);
    description->setProperty ("path", path);
    description->setProperty ("file", bankFile.getFullPathName());
    return juce::var (description);
}

juce::var makePresetDragDescription (int bankIndex, int presetIndex, const juce::File& bankFile,
                                     juce::uint64 presetId, const juce::String& name)
{
    auto* description = new juce::DynamicObject();
    description->setProperty ("type", "preset");
    description->setProperty ("bank", bankIndex);
    description->setProperty ("preset", presetIndex);
    description->setProperty ("file", bankFile.getFullPathName());
    description->setProperty ("id", (juce::int64) presetId);
    description->setProperty ("name", name);
    return juce::var (description);
}

bool parseDragInfo (const juce::var& description, PmDragInfo& info)
{
    if (! description.isObject())
        return false;

    // Only a description that can find its item again counts.
    const auto file = description.getProperty ("file", {}).toString();
    if (! juce::File::isAbsolutePath (file))
        return false;

    info.bankFile = juce::File (file);
    info.bank = (int) description.getProperty ("bank", -1);

    const auto type = description.getProperty ("type", {}).toString();
    if (type == "preset")
    {
        info.isFolder = false;
        info.preset = (int) description.getProperty ("preset", -1);
        info.presetId = (juce::uint64) (juce::int64) description.getProperty ("id", 0);
        info.name = description.getProperty ("name", {}).toString();
        return info.bank >= 0 && info.preset >= 0 && info.presetId != 0;
    }
    if (type == "folder")
    {
        info.isFolder = true;
        info.path = description.getProperty ("path", {}).toString();
        return info.bank >= 0 && info.path.isNotEmpty();
    }
    return false;
}

//==============================================================================
void PresetManagerComponent::noteLeftClick (PmItem& item, juce::uint32 nowMs)
{
    // 600 to 2500 ms after the first click, in unsigned arithmetic so that a
    // wrap of the counter does no harm.
    const juce::uint32 sinceWindowStart = nowMs - lastClickMs - 600u;

    if (lastClickedItem == &item && item.isEditable() && sinceWindowStart <= 1900u)
    {
        pendingRenameItem = &item;
        startTimer (getSlowClickRenameDelay());
    }
    else
    {
        cancelSlowClickRename (false);
    }

    lastClickMs = nowMs;
    lastClickedItem = &item;
}

void PresetManagerComponent::cancelSlowClickRename (bool forgetLastClick)
{
    stopTimer();
    pendingRenameItem = nullptr;

    if (forgetLastClick)
        lastClickedItem = nullptr;
}

int PresetManagerComponent::getSlowClickRenameDelay()
{
    // The framework counts a second press within its double-click time as a
    // double click; the slack covers a press still on its way to this thread.
    constexpr int slackMs = 100;
    return juce::jmax (350, juce::MouseEvent::getDoubleClickTimeout() + slackMs);
}

void PresetManagerComponent::timerCallback()
{
    auto* item = pendingRenameItem;
    cancelSlowClickRename (false);

    if (item != nullptr && item->isSelected() && ! isDragAndDropActive())
        beginRename (item);
}

void PresetManagerComponent::dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&)
{
    // A drag never turns into a rename.
    cancelSlowClickRename (false);
}

void PresetManagerComponent::beginRename (PmItem* item)
{
    if (item == nullptr || ! item->isEditable())
        return;

    finishRename (false);
    cancelSlowClickRename (false);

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

    // The rows were kept while the editor was open.
    rebuildIfCollectionChanged();
}

void PresetManagerComponent::applyRename (PmItem* item, const juce::String& newLeafName)
{
    if (item == nullptr)
        return;

    // The item dies with the rebuild below, and the banks may have changed
    // since its row was made: what it names is found again.
    auto target = targetOf (*item);
    const auto oldName = target.name;
    const auto wanted = joinPath (parentPathOf (oldName), newLeafName);

    if (target.kind != Kind::bank && wanted == oldName)
        return;

    if (! resolveOrRefuse (target))
        return;

    auto& banks = host.getBanks();
    const auto bankIndex = target.bankIndex;
    const auto current = takeCurrentItem();
    juce::String error;

    if (target.kind == Kind::preset)
    {
        const auto newName = banks.makeUniquePresetName (bankIndex, wanted);
        const auto countBefore = banks.getChangeCount();
        const bool renamed = banks.renamePreset (bankIndex, target.presetIndex, newName, error);
        followCurrentItem (current);
        auto* row = renamed && countBefore == shownChangeCount && banks.getChangeCount() == countBefore + 1
                            && parentPathOf (newName) == parentPathOf (oldName)
                        ? renamePresetRowInPlace (bankIndex, target.presetIndex, newName)
                        : nullptr;
        if (row != nullptr)
        {
            selectAlone (*row);
        }
        else
        {
            rebuildTree();
            selectPreset (bankIndex, newName);
        }
    }
    else if (target.kind == Kind::folder)
    {
        const auto newPath = banks.makeUniqueFolderName (bankIndex, wanted);
        banks.moveFolder (bankIndex, oldName, newPath, error);
        followCurrentItem (current);
        rebuildTree();
        selectFolder (bankIndex, newPath);
    }
    else
    {
        banks.renameBank (bankIndex, banks.makeUniqueBankName (newLeafName, bankIndex), error);
        followCurrentItem (current);
        rebuildTree();
    }

    if (onChange)
        onChange();
    showError (error);
}

// A preset renamed within its folder keeps its place in the stored order, so
// when the tree was up to date before the rename and nothing but the rename
// changed the collection since, only its row differs from what a rebuild
// would show. Without a search text that row is changed alone: the rest of a
// large tree is not walked again (right after the bank file's sync, which
// leaves the thread's caches cold, that walk costs more than a frame).
PmItem* PresetManagerComponent::renamePresetRowInPlace (int bankIndex, int presetIndex, const juce::String& newName)
{
    if (searchBox.getText().trim().isNotEmpty())
        return nullptr;

    auto* row = findPresetItem (bankIndex, presetIndex);
    if (row == nullptr)
        return nullptr;

    {
        const juce::ScopedLock sl (host.getBanks().lock);
        row->name = newName;
        row->takeIdentityFromBanks();
    }
    shownChangeCount = host.getBanks().getChangeCount();
    cancelSlowClickRename (true);
    row->repaintItem();
    return row;
}

//==============================================================================
bool PresetManagerComponent::resolveDrop (int targetBankIndex, const juce::String& targetPath, const PmDragInfo& info,
                                          PmTarget& source, PmTarget& destination)
{
    source = {};
    source.kind = info.isFolder ? Kind::folder : Kind::preset;
    source.bankFile = info.bankFile;
    source.name = info.isFolder ? info.path : info.name;
    source.presetId = info.presetId;

    // The row dropped on was made from the banks with the bank row above it.
    destination = targetAt (targetPath.isEmpty() ? Kind::bank : Kind::folder, targetBankIndex, -1, targetPath);
    if (auto* bankRow = findBankItem (targetBankIndex))
    {
        destination.bankFile = bankRow->bankFile;
        destination.bankName = bankRow->name;
        if (destination.kind == Kind::bank)
            destination.name = bankRow->name;
    }

    juce::String ignored;
    return resolve (source, ignored) && resolve (destination, ignored);
}

bool PresetManagerComponent::isDropAllowed (int targetBankIndex, const juce::String& targetPath,
                                            const juce::var& description)
{
    PmDragInfo info;
    PmTarget source, destination;
    return parseDragInfo (description, info) && resolveDrop (targetBankIndex, targetPath, info, source, destination)
        && dropAllowed (host.getBanks(), targetPath, info, source, destination);
}

void PresetManagerComponent::performDrop (int targetBankIndex, const juce::String& targetPathArg,
                                          const juce::var& description)
{
    PmDragInfo info;
    PmTarget source, destination;
    if (! parseDragInfo (description, info) || ! resolveDrop (targetBankIndex, targetPathArg, info, source, destination)
        || ! dropAllowed (host.getBanks(), targetPathArg, info, source, destination))
        return;

    // The target's item dies with the rebuild below: keep its path.
    const auto targetPath = targetPathArg;
    auto& banks = host.getBanks();
    const int from = source.bankIndex, to = destination.bankIndex;
    const bool copy = dropCopies (banks, from);
    const auto current = takeCurrentItem();
    const auto currentIndex = current.presetId != 0 && current.bankFile == source.bankFile
                                  ? banks.findPresetById (from, current.presetId) : -1;
    int movedTo = -1;   // where the current preset's copy lands in another bank
    juce::String error;

    if (! info.isFolder)
    {
        const auto newName = banks.makeUniquePresetName (to, joinPath (targetPath, leafNameOf (source.name)));

        if (from != to || copy)
        {
            // A move between banks deletes the source only once its copy is written.
            if (banks.copyPreset (from, source.presetIndex, to, newName, error) && ! copy)
            {
                const auto copyIndex = banks.getNumPresets (to) - 1;
                if (banks.deletePreset (from, source.presetIndex, error) && currentIndex == source.presetIndex)
                    movedTo = copyIndex;
            }
        }
        else
        {
            banks.renamePreset (from, source.presetIndex, newName, error);
        }

        followCurrentItem (current, movedTo >= 0 ? to : -1, movedTo);
        rebuildTree();
        selectPreset (to, newName);
    }
    else
    {
        const auto newPath = banks.makeUniqueFolderName (to, joinPath (targetPath, leafNameOf (info.path)));

        if (from != to || copy)
        {
            // Copies are appended in the source's order.
            const auto inside = banks.getPresetsInFolder (from, info.path);
            const auto firstCopy = banks.getNumPresets (to);

            if (banks.copyFolder (from, info.path, to, newPath, error) && ! copy
                && banks.deleteFolder (from, info.path, error) && inside.contains (currentIndex))
                movedTo = firstCopy + inside.indexOf (currentIndex);
        }
        else
        {
            banks.moveFolder (from, info.path, newPath, error);
        }

        followCurrentItem (current, movedTo >= 0 ? to : -1, movedTo);
        rebuildTree();
        selectFolder (to, newPath);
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
    return makeFolderDragDescription (bankIndex, name, bankFile);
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
    return makePresetDragDescription (bankIndex, presetIndex, bankFile, presetId, name);
}
