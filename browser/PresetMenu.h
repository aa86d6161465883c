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
struct PresetMenu
{
    static constexpr int browseItemId = 100001;

    juce::PopupMenu menu;
    // Item id k loads the (bank, preset) pair at position k - 1, as recorded
    // when the menu was built.
    std::vector<std::pair<int, int>> items;
};

PresetMenu buildPresetMenu (PresetHost& host);

// What a chosen item does: nothing once the target has gone or for a dismissed
// menu (id 0); onBrowse for "Preset browser..."; otherwise loads the recorded
// pair. Then onChanged.
void onPresetMenuResult (int id, PresetHost& host, const juce::Component::SafePointer<juce::Component>& target,
                         const std::vector<std::pair<int, int>>& items,
                         const std::function<void()>& onBrowse, const std::function<void()>& onChanged);

// Shows the menu asynchronously at the target component.
void showPresetMenu (PresetHost& host, juce::Component& target,
                     std::function<void()> onBrowse, std::function<void()> onChanged);
}
