#include "browser/PresetTreeItems.h"

juce::String parentPathOf (const juce::String& path)
{
    return path.containsChar ('/') ? path.upToLastOccurrenceOf ("/", false, false) : juce::String();
}

juce::String leafNameOf (const juce::String& path)
{
    return path.fromLastOccurrenceOf ("/", false, false);
}

namespace
{
// Depth-first search of the items under the root for one that passes `test`.
template <typename Item, typename Test>
Item* findItem (juce::TreeViewItem* parent, const Test& test)
{
    if (parent == nullptr)
        return nullptr;

    for (int i = 0; i < parent->getNumSubItems(); ++i)
    {
        auto* sub = parent->getSubItem (i);
        if (auto* item = dynamic_cast<Item*> (sub); item != nullptr && test (*item))
            return item;
        if (auto* found = findItem<Item> (sub, test))
            return found;
    }
    return nullptr;
}

void selectAlone (juce::TreeView& tree, juce::TreeViewItem& item)
{
    item.setSelected (true, true, juce::sendNotification);
    tree.scrollToKeepItemVisible (&item);
}
} // namespace

void PresetManagerComponent::rebuildTree()
{
    shownChangeCount = host.getBanks().getChangeCount();
    finishRename (false);
    stopTimer();
    pendingRenameItem = nullptr;
    lastClickedItem = nullptr;
    rebuilding = true;

    std::unique_ptr<juce::XmlElement> state;
    if (rootItem != nullptr && tree.getRootItem() != nullptr)
        state = tree.getOpennessState (true);

    if (tree.getRootItem() != nullptr)
        tree.setRootItem (nullptr);

    rootItem = std::make_unique<PmRootItem>();

    auto& banks = host.getBanks();
    const auto filter = searchBox.getText().trim();
    {
        const juce::ScopedLock sl (banks.lock);

        for (int b = 0; b < banks.banks.size(); ++b)
        {
            const auto& bank = *banks.banks.getUnchecked (b);
            const bool bankMatches = filter.isNotEmpty() && bank.displayName.containsIgnoreCase (filter);
            const bool showAll = filter.isEmpty() || bankMatches;

            PresetList presets;
            for (int p = 0; p < bank.presets.size(); ++p)
            {
                const auto& presetName = bank.presets.getReference (p).name;
                if (showAll || presetName.containsIgnoreCase (filter))
                    presets.emplace_back (p, presetName);
            }

            juce::StringArray folders;
            for (const auto& path : bank.folderNames)
                if (showAll || path.containsIgnoreCase (filter))
                    folders.add (path);

            if (filter.isNotEmpty() && ! bankMatches && presets.empty() && folders.isEmpty())
                continue;

            auto* bankItem = new PmBankItem (this, b, bank.displayName, bank.writable);
            addChildItems (*bankItem, b, bank.writable, presets, folders, {});
            rootItem->addSubItem (bankItem);
            bankItem->setOpen (true);
        }
    }

    tree.setRootItem (rootItem.get());

    if (state != nullptr && filter.isEmpty())
        tree.restoreOpennessState (*state, true);

    rebuilding = false;
}

void PresetManagerComponent::addChildItems (juce::TreeViewItem& parent, int bankIndex, bool editable,
                                            const PresetList& presets, const juce::StringArray& folders,
                                            const juce::String& parentPath)
{
    // Names are relative to the parent. A folder with an empty path (from a
    // name beginning with "/") is still one level down, so the bank level is
    // told by the parent's kind rather than by the empty path; otherwise such a
    // folder would list itself again without end.
    const bool atBank = dynamic_cast<PmFolderItem*> (&parent) == nullptr;
    const int consumed = atBank ? 0 : parentPath.length() + 1;

    PresetList direct;
    juce::StringArray childNames;
    std::vector<PresetList> childPresets;
    std::vector<juce::StringArray> childFolders;

    const auto childSlot = [&] (const juce::String& child)
    {
        auto slot = childNames.indexOf (child);
        if (slot < 0)
        {
            slot = childNames.size();
            childNames.add (child);
            childPresets.emplace_back();
            childFolders.emplace_back();
        }
        return (size_t) slot;
    };

    for (const auto& preset : presets)
    {
        const auto rel = preset.second.substring (consumed);
        const auto slash = rel.indexOfChar ('/');
        if (slash < 0)
            direct.push_back (preset);
        else
            childPresets[childSlot (rel.substring (0, slash))].push_back (preset);
    }

    for (const auto& path : folders)
    {
        const auto rel = path.substring (consumed);
        const auto slash = rel.indexOfChar ('/');
        const auto child = slash < 0 ? rel : rel.substring (0, slash);
        if (child.isEmpty())
            continue;

        const auto slot = childSlot (child);
        if (slash >= 0)
            childFolders[slot].add (path);
    }

    for (const auto& [presetIndex, fullName] : direct)
        parent.addSubItem (new PmPresetItem (this, bankIndex, presetIndex, fullName, editable));

    for (int i = 0; i < childNames.size(); ++i)
    {
        const auto path = atBank ? childNames[i] : parentPath + "/" + childNames[i];
        auto* folderItem = new PmFolderItem (this, bankIndex, path, editable);
        parent.addSubItem (folderItem);
        addChildItems (*folderItem, bankIndex, editable, childPresets[(size_t) i], childFolders[(size_t) i], path);
        folderItem->setOpen (true);
    }
}

void PresetManagerComponent::loadPreset (int bankIndex, int presetIndex)
{
    loadPreset (targetAt (2, bankIndex, presetIndex, {}));
}

void PresetManagerComponent::loadPreset (PmTarget preset)
{
    if (! resolveOrRefuse (preset))
        return;

    host.loadPreset (preset.bankIndex, preset.presetIndex);
    if (onChange)
        onChange();
    updatePathField();
    tree.repaint();
}

void PresetManagerComponent::updatePathField()
{
    auto* item = dynamic_cast<PmItem*> (tree.getSelectedItem (0));
    if (item == nullptr)
        return;

    const auto kind = item->getKind();
    pathEditor.setText (kind == 2 ? item->name : kind == 1 ? item->name + "/" : juce::String(), false);
}

PresetManagerComponent::CurrentNames PresetManagerComponent::getCurrentNames()
{
    const auto bank = host.getCurrentBankName();
    const auto preset = host.getCurrentPresetName();
    if (bank.isEmpty() || preset.isEmpty())
        return {};
    return { true, bank, preset };
}

void PresetManagerComponent::forgetCurrentIfMissing()
{
    const auto bank = host.getCurrentBankName();
    const auto preset = host.getCurrentPresetName();
    if (bank.isNotEmpty() && preset.isNotEmpty() && host.getBanks().locatePreset (bank, preset).first < 0)
        host.setCurrentPresetByName ({}, {});
}

PmItem* PresetManagerComponent::selectPreset (int bankIndex, const juce::String& name)
{
    auto* found = findItem<PmPresetItem> (rootItem.get(), [&] (const PmPresetItem& item)
                                          { return item.getBankIndex() == bankIndex && item.name == name; });
    if (found != nullptr)
        selectAlone (tree, *found);
    return found;
}

PmFolderItem* PresetManagerComponent::selectFolder (int bankIndex, const juce::String& path)
{
    auto* found = findItem<PmFolderItem> (rootItem.get(), [&] (const PmFolderItem& item)
                                          { return item.getBankIndex() == bankIndex && item.name == path; });
    if (found != nullptr)
        selectAlone (tree, *found);
    return found;
}

PmItem* PresetManagerComponent::findBankItem (int bankIndex)
{
    return findItem<PmItem> (rootItem.get(), [&] (const PmItem& item)
                             { return item.getKind() == 0 && item.getBankIndex() == bankIndex; });
}

PmItem* PresetManagerComponent::findPresetItem (int bankIndex, int presetIndex)
{
    return findItem<PmPresetItem> (rootItem.get(), [&] (const PmPresetItem& item)
                                   { return item.getBankIndex() == bankIndex && item.presetIndex == presetIndex; });
}
