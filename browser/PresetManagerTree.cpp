#include "browser/PresetTreeItems.h"
#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace
{
std::string_view utf8Of (const juce::String& text)
{
    return text.toRawUTF8();
}

// Names from the collection are shared copies of one text: comparing the
// pointers first saves comparing the characters.
bool sameText (const juce::String& a, const juce::String& b) noexcept
{
    return a.getCharPointer() == b.getCharPointer() || a == b;
}

// An item a rebuild wants under a parent: what its unique name is made of
// (kind, bank index, name), and the fields that may change while it stays.
struct WantedItem
{
    PmItem::Kind kind;
    int bankIndex;
    const juce::String* name;   // lives while the items are set
    int presetIndex;
    bool editable;
    const juce::File* bankFile = nullptr;   // banks: their file
};

// A bank's row stays the row of its file when the bank was renamed (by this
// or another program), with every row below it.
bool isItemFor (const PmItem& item, const WantedItem& wanted)
{
    return item.getKind() == wanted.kind && item.bankIndex == wanted.bankIndex
        && (sameText (item.name, *wanted.name) || (wanted.bankFile != nullptr && item.bankFile == *wanted.bankFile));
}

PmItem* makeItem (PresetManagerComponent& owner, const WantedItem& wanted)
{
    PmItem* item = nullptr;
    if (wanted.kind == PmItem::Kind::bank)
        item = new PmBankItem (&owner, wanted.bankIndex, *wanted.name, wanted.editable);
    else if (wanted.kind == PmItem::Kind::folder)
        item = new PmFolderItem (&owner, wanted.bankIndex, *wanted.name, wanted.editable);
    else
        return new PmPresetItem (&owner, wanted.bankIndex, wanted.presetIndex, *wanted.name, wanted.editable);

    item->setOpenness (juce::TreeViewItem::Openness::opennessOpen);
    return item;
}

// Makes the parent's sub-items the wanted ones, in this order. An item that
// is already there with the same unique name is kept, with its openness,
// selection and row component (so rows that stay on screen are neither
// destroyed nor made again); the rest are made new. Items no longer wanted
// are deleted while the tree still knows them, which takes their row
// components with them. `changed` becomes true when any item was added,
// removed or moved.
std::vector<PmItem*> setSubItems (PresetManagerComponent& owner, juce::TreeViewItem& parent,
                                  const std::vector<WantedItem>& wanted, bool& changed)
{
    std::vector<PmItem*> result;
    result.reserve (wanted.size());

    const auto keep = [&] (PmItem& item, const WantedItem& w)
    {
        if (item.presetIndex != w.presetIndex || item.editable != w.editable || ! sameText (item.name, *w.name))
        {
            item.presetIndex = w.presetIndex;
            item.editable = w.editable;
            item.name = *w.name;
            item.repaintItem();
        }
        item.takeIdentityFromBanks();
        result.push_back (&item);
    };

    // Usually every item is still there, in the same order.
    const int existing = parent.getNumSubItems();
    size_t i = 0;
    for (; i < wanted.size() && (int) i < existing; ++i)
    {
        auto& item = *static_cast<PmItem*> (parent.getSubItem ((int) i));
        if (! isItemFor (item, wanted[i]))
            break;
        keep (item, wanted[i]);
    }
    if (i == wanted.size() && (int) i == existing)
        return result;

    changed = true;

    // Or all but a few rows in the middle (one preset deleted, added or
    // renamed): the rows after them stay where they are, and only the middle
    // is taken out and put back. Taking out a row moves the rows after it,
    // so a middle of many rows is taken out with everything after it.
    constexpr size_t fewRows = 64;
    size_t suffix = 0;
    while (suffix < wanted.size() - i && (int) suffix < existing - (int) i
           && isItemFor (*static_cast<PmItem*> (parent.getSubItem (existing - 1 - (int) suffix)),
                         wanted[wanted.size() - 1 - suffix]))
        ++suffix;
    if ((size_t) existing - i - suffix > fewRows || wanted.size() - i - suffix > fewRows)
        suffix = 0;

    std::vector<PmItem*> pool;
    for (int j = existing - (int) suffix; --j >= (int) i;)
    {
        pool.push_back (static_cast<PmItem*> (parent.getSubItem (j)));
        parent.removeSubItem (j, false);
    }
    std::reverse (pool.begin(), pool.end());

    // The rows of each name in their old order, and how many of the first
    // ones were taken: equal names (possible for presets) are taken in their
    // old order, each in constant time however many there are.
    struct SameName
    {
        std::vector<size_t> rows;
        size_t taken = 0;
    };
    std::unordered_map<std::string_view, SameName> byName;
    byName.reserve (pool.size());
    for (size_t k = 0; k < pool.size(); ++k)
        byName[utf8Of (pool[k]->name)].rows.push_back (k);

    const auto middleEnd = wanted.size() - suffix;
    for (int position = (int) i; i < middleEnd; ++i, ++position)
    {
        PmItem* item = nullptr;
        if (const auto found = byName.find (utf8Of (*wanted[i].name)); found != byName.end())
        {
            auto& same = found->second;
            while (same.taken < same.rows.size() && pool[same.rows[same.taken]] == nullptr)
                ++same.taken;

            for (auto r = same.taken; r < same.rows.size(); ++r)
            {
                auto*& candidate = pool[same.rows[r]];
                if (candidate != nullptr && isItemFor (*candidate, wanted[i]))
                {
                    item = std::exchange (candidate, nullptr);
                    break;
                }
            }
        }

        if (item != nullptr)
        {
            parent.addSubItem (item, position);
            keep (*item, wanted[i]);
        }
        else
        {
            item = makeItem (owner, wanted[i]);
            parent.addSubItem (item, position);
            result.push_back (item);
        }
    }

    for (auto* gone : pool)
        delete gone;

    for (; i < wanted.size(); ++i)
        keep (*static_cast<PmItem*> (parent.getSubItem ((int) i)), wanted[i]);

    return result;
}

// Depth-first search of the items under `parent` for one that passes `test`.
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

// The same over the whole tree for an item of one bank: its items lie only
// under its own bank item, so the search looks there alone.
template <typename Item, typename Test>
Item* findItemInBank (juce::TreeViewItem* root, int bankIndex, const Test& test)
{
    if (root == nullptr)
        return nullptr;

    for (int i = 0; i < root->getNumSubItems(); ++i)
    {
        auto* bankItem = static_cast<PmItem*> (root->getSubItem (i));
        if (bankItem->getBankIndex() != bankIndex)
            continue;
        if (auto* item = dynamic_cast<Item*> (bankItem); item != nullptr && test (*item))
            return item;
        if (auto* found = findItem<Item> (bankItem, test))
            return found;
    }
    return nullptr;
}

// Selects the bank's item of this kind and exact name alone; null when there
// is none.
template <typename Item>
Item* selectNamed (PresetManagerComponent& manager, int bankIndex, const juce::String& name)
{
    auto* found = findItemInBank<Item> (manager.rootItem.get(), bankIndex,
                                        [&] (const Item& item) { return item.name == name; });
    if (found != nullptr)
        manager.selectAlone (*found);
    return found;
}

// Before the items are matched against the collection: with a search text
// every bank and folder is shown open and nothing selected; without one the
// items keep their openness as the framework's saved state would carry it,
// which names no item inside a closed one, so those open again. `changed`
// becomes true when an item opened.
void prepareKeptItems (juce::TreeViewItem& parent, bool restore, bool parentsOpen, bool& changed)
{
    for (int i = 0; i < parent.getNumSubItems(); ++i)
    {
        auto& item = *parent.getSubItem (i);
        if (! restore)
            item.setSelected (false, false, juce::dontSendNotification);
        if (! item.mightContainSubItems())
            continue;

        const bool wasOpen = item.isOpen();
        if (! wasOpen && (! restore || ! parentsOpen))
        {
            item.setOpenness (juce::TreeViewItem::Openness::opennessOpen);
            changed = true;
        }

        prepareKeptItems (item, restore, parentsOpen && wasOpen, changed);
    }
}
} // namespace

void PresetManagerComponent::rebuildTree()
{
    shownChangeCount = host.getBanks().getChangeCount();
    finishRename (false);
    cancelSlowClickRename (true);
    rebuilding = true;

    // The new tree keeps the items of the old one whose unique names it still
    // holds: without a search text their openness, selection and the scroll
    // position carry over as the framework's saved state would carry them,
    // and rows that stay on screen are left as they are.
    const auto filter = searchBox.getText().trim();
    const bool restore = filter.isEmpty() && rootItem != nullptr && tree.getRootItem() != nullptr;
    auto* viewport = tree.getViewport();
    const auto scrollPosition = restore ? viewport->getViewPosition() : juce::Point<int>();
    bool changed = false;

    if (rootItem == nullptr)
    {
        rootItem = std::make_unique<PmRootItem>();
        tree.setRootItem (rootItem.get());
        changed = true;
    }
    prepareKeptItems (*rootItem, restore, true, changed);

    auto& banks = host.getBanks();
    {
        const juce::ScopedLock sl (banks.lock);

        if (filter.isNotEmpty())
            nameSearch.start (filter);

        std::vector<WantedItem> wantedBanks;
        std::vector<std::pair<PresetList, juce::StringArray>> contents;
        std::vector<int> found;

        for (int b = 0; b < banks.banks.size(); ++b)
        {
            const auto& bank = *banks.banks.getUnchecked (b);
            PresetList presets;
            juce::StringArray folders;

            if (filter.isEmpty() || nameSearch.matches (bank.displayName))
            {
                presets.reserve ((size_t) bank.presets.size());
                for (int p = 0; p < bank.presets.size(); ++p)
                    presets.emplace_back (p, bank.presets.getReference (p).name);
                folders = bank.folderNames;
            }
            else
            {
                nameSearch.findPresets (bank, found);
                for (auto p : found)
                    presets.emplace_back (p, bank.presets.getReference (p).name);
                nameSearch.findFolders (bank, found);
                for (auto f : found)
                    folders.add (bank.folderNames[f]);

                if (presets.empty() && folders.isEmpty())
                    continue;
            }

            wantedBanks.push_back ({ Kind::bank, b, &bank.displayName, -1, bank.writable, &bank.file });
            contents.emplace_back (std::move (presets), std::move (folders));
        }

        const auto bankItems = setSubItems (*this, *rootItem, wantedBanks, changed);
        for (size_t i = 0; i < bankItems.size(); ++i)
            changed |= addChildItems (*bankItems[i], wantedBanks[i].bankIndex, wantedBanks[i].editable,
                                      contents[i].first, contents[i].second, {}, 0);
    }

    // Rows added, removed or opened: laid out now. Otherwise the rows are
    // where they were, and nothing needs laying out or painting again.
    if (changed)
        layOutTreeNow();
    viewport->setViewPosition (scrollPosition);
    rebuilding = false;
}

bool PresetManagerComponent::addChildItems (juce::TreeViewItem& parent, int bankIndex, bool editable,
                                            const PresetList& presets, const juce::StringArray& folders,
                                            const juce::String& parentPath, int level)
{
    // Names are relative to the parent. A folder with an empty path (from a
    // name beginning with "/") is still one level down, so the bank level is
    // told by the parent's kind rather than by the empty path; otherwise such a
    // folder would list itself again without end. Every name given here starts
    // with the parent's path and "/", so the relative part starts that many
    // bytes in; the child names are looked at in place, not copied. Below the
    // last shown folder level a child is named by the whole rest of its path
    // (shownFolderLength), so this goes no deeper than that, however deep the
    // paths are.
    const bool atBank = dynamic_cast<PmFolderItem*> (&parent) == nullptr;
    const size_t consumed = atBank ? 0 : parentPath.getNumBytesAsUTF8() + 1;
    const auto relative = [consumed] (const juce::String& name)
    {
        const auto whole = utf8Of (name);
        return whole.substr (std::min (consumed, whole.size()));
    };

    struct Child
    {
        std::string_view name;
        PresetList presets;
        juce::StringArray folders;
    };
    std::vector<Child> children;
    std::unordered_map<std::string_view, size_t> slots;   // used only for many sub-folders
    const auto childNamed = [&] (std::string_view name) -> Child&
    {
        // The presets of one folder mostly follow each other, and most
        // folders hold few sub-folders: looked for from the last one found.
        constexpr size_t fewChildren = 16;
        if (children.size() <= fewChildren)
        {
            for (auto c = children.rbegin(); c != children.rend(); ++c)
                if (c->name == name)
                    return *c;
        }
        else
        {
            if (slots.empty())
                for (size_t i = 0; i < children.size(); ++i)
                    slots.emplace (children[i].name, i);
            if (const auto slot = slots.find (name); slot != slots.end())
                return children[slot->second];
        }

        if (! slots.empty())
            slots.emplace (name, children.size());
        return children.emplace_back (Child { name, {}, {} });
    };

    std::vector<WantedItem> wanted;
    wanted.reserve (presets.size());
    for (const auto& preset : presets)
    {
        const auto rel = relative (preset.second);
        const auto slash = rel.rfind ('/');
        if (slash == std::string_view::npos)
            wanted.push_back ({ Kind::preset, bankIndex, &preset.second, preset.first, editable });
        else
            childNamed (rel.substr (0, shownFolderLength (rel.substr (0, slash), level))).presets.push_back (preset);
    }

    for (const auto& path : folders)
    {
        const auto rel = relative (path);
        const auto child = rel.substr (0, shownFolderLength (rel, level));
        if (child.empty())
            continue;

        auto& slot = childNamed (child);
        if (child.size() < rel.size())
            slot.folders.add (path);
    }

    std::vector<juce::String> paths;
    paths.reserve (children.size());
    for (const auto& child : children)
    {
        const auto leaf = juce::String::fromUTF8 (child.name.data(), (int) child.name.size());
        paths.push_back (atBank ? leaf : parentPath + "/" + leaf);
        wanted.push_back ({ Kind::folder, bankIndex, &paths.back(), -1, editable });
    }

    bool changed = false;
    const auto items = setSubItems (*this, parent, wanted, changed);
    const auto firstFolder = items.size() - children.size();
    for (size_t i = 0; i < children.size(); ++i)
        changed |= addChildItems (*items[firstFolder + i], bankIndex, editable, children[i].presets,
                                  children[i].folders, paths[i], level + 1);
    return changed;
}

void PresetManagerComponent::layOutTreeNow()
{
    // The tree lays its rows out at once only when it is given a root; any
    // other change it lays out in a message of its own, and a repaint queued
    // before that message would show the rows half laid out (and a restored
    // scroll position would be thrown away by it). So the items move to a new
    // root, which is handed over; their row components belong to them and
    // stay. A second pass when the first took the width before the vertical
    // scroll bar appeared, which would leave a needless horizontal one.
    for (int pass = 0; pass < 2; ++pass)
    {
        // The tree starts the rows one row height above the hidden root, a
        // height it reads before the layout sets it: 0 for a root never laid
        // out, which would put every row one row low. Being added to a parent
        // gives the root its height first.
        auto fresh = std::make_unique<PmRootItem>();
        PmRootItem holder;
        holder.addSubItem (fresh.get());
        holder.removeSubItem (0, false);

        while (rootItem->getNumSubItems() > 0)
        {
            auto* item = rootItem->getSubItem (0);
            rootItem->removeSubItem (0, false);
            fresh->addSubItem (item);
        }
        tree.setRootItem (fresh.get());
        rootItem = std::move (fresh);

        if (! tree.getViewport()->getHorizontalScrollBar().isVisible())
            break;
    }
    rowsMovedSinceLayout = false;
}

void PresetManagerComponent::loadPreset (int bankIndex, int presetIndex)
{
    loadPreset (targetAt (Kind::preset, bankIndex, presetIndex, {}));
}

void PresetManagerComponent::loadPreset (PmTarget preset)
{
    if (! resolveOrRefuse (preset))
        return;

    host.loadPreset (preset.bankIndex, preset.presetIndex);
    if (onChange)
        onChange();
    updatePathField();
    updateCurrentMark();
}

void PresetManagerComponent::updatePathField()
{
    auto* item = dynamic_cast<PmItem*> (tree.getSelectedItem (0));
    if (item == nullptr)
        return;

    const auto kind = item->getKind();
    pathEditor.setText (kind == Kind::preset ? item->name : kind == Kind::folder ? item->name + "/" : juce::String(),
                        false);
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
    return selectNamed<PmPresetItem> (*this, bankIndex, name);
}

PmFolderItem* PresetManagerComponent::selectFolder (int bankIndex, const juce::String& path)
{
    return selectNamed<PmFolderItem> (*this, bankIndex, path);
}

void PresetManagerComponent::selectAlone (PmItem& item)
{
    item.setSelected (true, true, juce::sendNotification);

    // Visible means every folder above it open; the rows are laid out now
    // (unless they are as last laid out), so that the scroll goes by where
    // they are, not by where they were.
    for (auto* parent = item.getParentItem(); parent != nullptr; parent = parent->getParentItem())
        parent->setOpen (true);
    if (rowsMovedSinceLayout)
        layOutTreeNow();
    tree.scrollToKeepItemVisible (&item);
}

PmItem* PresetManagerComponent::findBankItem (int bankIndex)
{
    return findItemInBank<PmItem> (rootItem.get(), bankIndex,
                                   [] (const PmItem& item) { return item.getKind() == Kind::bank; });
}

PmItem* PresetManagerComponent::findPresetItem (int bankIndex, int presetIndex)
{
    return findItemInBank<PmPresetItem> (rootItem.get(), bankIndex,
                                         [&] (const PmPresetItem& item) { return item.presetIndex == presetIndex; });
}
