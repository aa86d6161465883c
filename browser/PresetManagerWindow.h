#pragma once
#include "browser/PresetManagerComponent.h"

// The preset manager's desktop window, made by the preset bar on the first
// press of its manager button. Closing only hides it: the window, its search
// text and its tree live until the preset bar goes.
class PresetManagerWindow : public juce::DocumentWindow
{
public:
    explicit PresetManagerWindow (orv::PresetHost& host);
    ~PresetManagerWindow() override;

    // Rebuilds the tree on every showing, so banks changed elsewhere appear.
    void visibilityChanged() override;
    void closeButtonPressed() override;

    // Called whenever the manager changed presets or the current preset.
    std::function<void()> onChange;
    orv::PresetHost* host = nullptr;
    PresetManagerComponent* content = nullptr;   // owned as the window's content

private:
    // Moves the window down and right while another instance's manager window
    // lies where it would cover that one's title bar.
    void stepAsideFromOtherManagers();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerWindow)
};
