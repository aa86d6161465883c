#include "browser/PresetMenu.h"
#include "presets/PresetPaths.h"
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

    void addNode (juce::PopupMenu& menu, const Node& node, int currentId)
    {
        for (const auto& [name, subFolder] : node.subFolders)
        {
            juce::PopupMenu subMenu;
            addNode (subMenu, subFolder, currentId);
            menu.addSubMenu (shortenedForShowing (name), subMenu, true, std::unique_ptr<juce::Drawable>(), false);
        }

        for (const auto& [leafName, itemId] : node.presets)
            menu.addItem (itemId, shortenedForShowing (leafName), true, itemId == currentId);
    }
}

PresetMenu buildPresetMenu (PresetHost& host)
{
    PresetMenu result;
    auto& banks = host.getBanks();
    const int currentBank = host.getCurrentBankIndex();
    const int currentPreset = host.getCurrentPresetIndex();
    int currentId = -1;

    const juce::ScopedLock sl (banks.lock);

    for (int b = 0; b < banks.banks.size(); ++b)
    {
        const auto& bank = *banks.banks[b];
        Node root;

        for (int p = 0; p < bank.presets.size(); ++p)
        {
            result.items.emplace_back (b, p);
            const auto itemId = (int) result.items.size();

            if (b == currentBank && p == currentPreset)
                currentId = itemId;

            addPreset (root, bank.presets.getReference (p).name, itemId);
        }

        juce::PopupMenu bankMenu;
        addNode (bankMenu, root, currentId);
        result.menu.addSubMenu (bank.displayName, bankMenu, ! bank.presets.isEmpty(), std::unique_ptr<juce::Drawable>(), b == currentBank);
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
    else if ((size_t) (id - 1) < items.size())
    {
        host.loadPreset (items[(size_t) (id - 1)].first, items[(size_t) (id - 1)].second);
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
