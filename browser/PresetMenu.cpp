#include "browser/PresetMenu.h"
#include "presets/PresetPaths.h"
#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>

namespace orv
{
namespace
{
    // Sub-folder names sort by the bytes of their UTF-8 text, so capitals
    // come before small letters.
    struct ByteOrder
    {
        bool operator() (const juce::String& a, const juce::String& b) const
        {
            return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) < 0;
        }
    };

    // One folder level of a bank. Levels nest no deeper than the folders
    // shown (shownFolderLevels), so building, filling and freeing them stays
    // within a few calls' depth whatever the names hold.
    struct Node
    {
        std::map<juce::String, Node, ByteOrder> subFolders;
        std::vector<std::pair<juce::String, int>> presets;   // leaf name, item id
    };

    // The preset goes into the sub-menu of each folder level shown: every
    // level split at "/" (empty ones kept), the levels past the last shown one
    // in one sub-menu named by them.
    void addPreset (Node& root, const juce::String& fullName, int itemId)
    {
        const std::string_view name (fullName.toRawUTF8(), fullName.getNumBytesAsUTF8());
        const auto lastSlash = name.rfind ('/');
        const auto fromUTF8 = [] (std::string_view text) { return juce::String::fromUTF8 (text.data(), (int) text.size()); };

        Node* node = &root;
        if (lastSlash != std::string_view::npos)
        {
            auto rest = name.substr (0, lastSlash);
            for (int level = 0;; ++level)
            {
                const auto length = shownFolderLength (rest, level);
                node = &node->subFolders[fromUTF8 (rest.substr (0, length))];
                if (length == rest.size())
                    break;
                rest.remove_prefix (length + 1);
            }
        }

        node->presets.emplace_back (fromUTF8 (name.substr (lastSlash == std::string_view::npos ? 0 : lastSlash + 1)), itemId);
    }

    // One entry of a level as the menu shows it: a sub-folder or a preset.
    struct Entry
    {
        juce::String text;
        const Node* folder;   // null for a preset
        int itemId;
    };

    void addNode (juce::PopupMenu& menu, const Node& node, int currentId);

    void addEntry (juce::PopupMenu& menu, const Entry& entry, int currentId)
    {
        if (entry.folder != nullptr)
        {
            juce::PopupMenu subMenu;
            addNode (subMenu, *entry.folder, currentId);
            menu.addSubMenu (entry.text, std::move (subMenu), true, std::unique_ptr<juce::Drawable>(), false);
        }
        else
        {
            menu.addItem (entry.itemId, entry.text, true, entry.itemId == currentId);
        }
    }

    // The entries [begin, end) of a level: as they are when they fit, else in
    // ranges of the smallest power of maxEntriesPerLevel entries that needs
    // no more than maxEntriesPerLevel ranges, each filled the same way. A
    // range of one entry is that entry itself.
    void addEntries (juce::PopupMenu& menu, const std::vector<Entry>& entries, size_t begin, size_t end, int currentId)
    {
        constexpr size_t most = PresetMenu::maxEntriesPerLevel;
        const auto count = end - begin;

        if (count <= most)
        {
            for (auto i = begin; i < end; ++i)
                addEntry (menu, entries[i], currentId);
            return;
        }

        size_t rangeSize = most;
        while ((count + rangeSize - 1) / rangeSize > most)
            rangeSize *= most;

        for (auto first = begin; first < end; first += rangeSize)
        {
            const auto last = std::min (first + rangeSize, end);
            if (last - first == 1)
            {
                addEntry (menu, entries[first], currentId);
                continue;
            }

            juce::PopupMenu range;
            addEntries (range, entries, first, last, currentId);
            menu.addSubMenu (entries[first].text + juce::String::fromUTF8 (" \xe2\x80\x93 ") + entries[last - 1].text,
                             std::move (range), true, std::unique_ptr<juce::Drawable>(), false);
        }
    }

    // A level lists its sub-folders by name, then its presets in bank order.
    void addNode (juce::PopupMenu& menu, const Node& node, int currentId)
    {
        std::vector<Entry> entries;
        entries.reserve (node.subFolders.size() + node.presets.size());

        for (const auto& [name, subFolder] : node.subFolders)
            entries.push_back ({ shortenedForShowing (name), &subFolder, 0 });

        for (const auto& [leafName, itemId] : node.presets)
            entries.push_back ({ shortenedForShowing (leafName), nullptr, itemId });

        addEntries (menu, entries, 0, entries.size(), currentId);
    }
}

int PresetMenu::itemIdAt (size_t position)
{
    const auto id = (int) position + 1;
    return id < browseItemId ? id : id + 1;
}

int PresetMenu::positionOfItemId (int itemId)
{
    if (itemId <= 0 || itemId == browseItemId)
        return -1;
    return itemId < browseItemId ? itemId - 1 : itemId - 2;
}

PresetMenu buildPresetMenu (PresetHost& host)
{
    PresetMenu result;
    auto& banks = host.getBanks();
    const int currentBank = host.getCurrentBankIndex();
    const int currentPreset = host.getCurrentPresetIndex();
    int currentId = -1;

    const juce::ScopedLock sl (banks.lock);

    size_t numPresets = 0;
    for (const auto* bank : banks.banks)
        numPresets += (size_t) bank->presets.size();
    result.items.reserve (numPresets);

    for (int b = 0; b < banks.banks.size(); ++b)
    {
        const auto& bank = *banks.banks[b];
        Node root;

        for (int p = 0; p < bank.presets.size(); ++p)
        {
            const auto itemId = PresetMenu::itemIdAt (result.items.size());
            result.items.emplace_back (b, p);

            if (b == currentBank && p == currentPreset)
                currentId = itemId;

            addPreset (root, bank.presets.getReference (p).name, itemId);
        }

        juce::PopupMenu bankMenu;
        addNode (bankMenu, root, currentId);
        result.menu.addSubMenu (bank.displayName, std::move (bankMenu), ! bank.presets.isEmpty(), std::unique_ptr<juce::Drawable>(), b == currentBank);
    }

    result.menu.addSeparator();
    result.menu.addItem (PresetMenu::browseItemId, "Preset browser...");
    return result;
}

void onPresetMenuResult (int id, PresetHost& host, const juce::Component::SafePointer<juce::Component>& target,
                         const std::vector<std::pair<int, int>>& items,
                         const std::function<void()>& onBrowse, const std::function<void()>& onChanged)
{
    if (target == nullptr || id <= 0)
        return;

    if (id == PresetMenu::browseItemId)
    {
        if (onBrowse)
            onBrowse();
    }
    else if (const auto position = PresetMenu::positionOfItemId (id); position >= 0 && (size_t) position < items.size())
    {
        host.loadPreset (items[(size_t) position].first, items[(size_t) position].second);
    }

    if (onChanged)
        onChanged();
}

void showPresetMenu (PresetHost& host, juce::Component& target,
                     std::function<void()> onBrowse, std::function<void()> onChanged)
{
    auto built = buildPresetMenu (host);
    juce::Component::SafePointer<juce::Component> safeTarget (&target);

    built.menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
        [&host, safeTarget, items = std::move (built.items), onBrowse = std::move (onBrowse),
         onChanged = std::move (onChanged)] (int id)
        {
            onPresetMenuResult (id, host, safeTarget, items, onBrowse, onChanged);
        });
}
}
