#pragma once
#include "presets/ApvtsPresetHost.h"
#include "editor/SampleBrowserWidget.h"
#include "browser/PresetManagerWindow.h"
#include <memory>

namespace orv
{
// The current preset's label: the preset's own name (after its folder path),
// its first maxLabelLeafLength characters and "..." when it is longer, then
// " *" once it was modified; "(no preset)" when none is current.
inline constexpr int maxLabelLeafLength = 128;
juce::String makePresetLabel (const juce::String& presetName, bool modified);

// The logic of the editor's preset selector: makes the selector face, keeps
// its label in step with the current preset (a 250 ms poll picks up host
// program changes, state restores and parameter edits), steps through the
// presets and opens the preset menu.
class PresetBar : public juce::Timer
{
public:
    explicit PresetBar (ApvtsPresetHost& host);
    ~PresetBar() override;

    // The selector face, owned by the caller: callbacks installed, label set,
    // poll started.
    std::unique_ptr<SampleBrowserWidget> createWidget();

    // Gives the widget the current label when it differs from the last one,
    // so an unchanged label keeps scrolling smoothly, and moves the manager
    // window's mark of the current preset when that changed.
    void refresh();
    void timerCallback() override;

    void showMenu();
    // Makes the manager window on first use; every call shows it in front.
    void openPresetManager();

private:
    ApvtsPresetHost& host;
    juce::Component::SafePointer<SampleBrowserWidget> widget;
    std::unique_ptr<::PresetManagerWindow> managerWindow;   // made on first use, kept until the bar goes
    juce::String lastLabel;
    juce::String labelledName;      // the host's text that lastLabel was made from
    bool labelledModified = false;

    JUCE_DECLARE_NON_COPYABLE (PresetBar)
};
}
