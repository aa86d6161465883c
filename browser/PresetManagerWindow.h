#pragma once
#include "browser/PresetManagerComponent.h"

namespace orv
{
// The preset manager's desktop window, made by the preset bar on the first
// press of its manager button. Closing only hides it: the window, its search
// text and its tree live until the preset bar goes.
class PresetManagerWindow : public juce::DocumentWindow
{
public:
    explicit PresetManagerWindow (PresetHost& host);
    ~PresetManagerWindow() override;

    // Rebuilds the tree on every showing, so banks changed elsewhere appear.
    void visibilityChanged() override;
    void closeButtonPressed() override;

    // Called whenever the manager changed presets or the current preset.
    std::function<void()> onChange;
    PresetHost* host = nullptr;
    PresetManagerComponent* content = nullptr;   // owned as the window's content

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerWindow)
};
} // namespace orv
