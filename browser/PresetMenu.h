#pragma once
#include "presets/PresetHost.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <utility>
#include <vector>

namespace orv
{
// The pop-up menu of all banks: one sub-menu per bank (disabled when empty,
// ticked for the current bank), its folders as nested sub-menus sorted by
// name before the presets in bank order, the current preset ticked, then a
// separator and "Preset browser...".
//
// A level of a bank that holds more than maxEntriesPerLevel entries lists
// them in range sub-menus ("Preset 0 – Preset 49", ...) of maxEntriesPerLevel
// entries, or of a power of it, nested again when the ranges themselves are
// too many; ranges are never ticked. The framework neither scrolls a menu to
// the item the keys highlight nor copes with tens of thousands of items (it
// lays them out in columns off the screen, and closing such a menu held the
// message thread for many seconds): a level of 50 entries of any width fits
// in one column on a 1200-pixel screen (22-pixel items; the framework leaves
// 1176 pixels to a menu there, so 53 would fit), and ranges of 50, 2,500,
// 125,000 keep a bank of 100,000 presets three menus deep.
struct PresetMenu
{
    static constexpr int browseItemId = 100001;
    static constexpr int maxEntriesPerLevel = 50;

    juce::PopupMenu menu;
    // The (bank, preset) pair of each preset item, as recorded when the menu
    // was built, in the order of the item ids.
    std::vector<std::pair<int, int>> items;

    // The presets' item ids run 1, 2, ... over all banks, stepping over
    // browseItemId, so that a library of more than 100,000 presets gives no
    // preset the browser's id.
    static int itemIdAt (size_t position);
    // The position in `items` that an item id stands for; -1 for none.
    static int positionOfItemId (int itemId);
};

PresetMenu buildPresetMenu (PresetHost& host);

// What a chosen item does: nothing once the target has gone or for a dismissed
// menu (id 0); onBrowse for "Preset browser..."; otherwise loads the pair
// recorded for the id. Then onChanged.
void onPresetMenuResult (int id, PresetHost& host, const juce::Component::SafePointer<juce::Component>& target,
                         const std::vector<std::pair<int, int>>& items,
                         const std::function<void()>& onBrowse, const std::function<void()>& onChanged);

// Shows the menu asynchronously at the target component.
void showPresetMenu (PresetHost& host, juce::Component& target,
                     std::function<void()> onBrowse, std::function<void()> onChanged);
}
