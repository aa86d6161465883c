#include "browser/PresetManagerWindow.h"

namespace orv
{
PresetManagerWindow::PresetManagerWindow (PresetHost& presetHost)
    : juce::DocumentWindow ("Preset Manager", PmColours::windowBackground,
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true),
      host (&presetHost)
{
    content = new PresetManagerComponent (presetHost);
    content->onChange = [this]
    {
        if (onChange)
            onChange();
    };
    setContentOwned (content, true);
    setResizable (true, false);
    setResizeLimits (480, 420, 4096, 4096);
    setSize (560, 600);
    centreWithSize (560, 600);
    setUsingNativeTitleBar (true);
}

PresetManagerWindow::~PresetManagerWindow()
{
    // The callback goes before the base deletes the content that calls it.
    onChange = nullptr;
}

void PresetManagerWindow::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();

    if (isVisible() && content != nullptr)
        content->rebuildTree();
}

void PresetManagerWindow::closeButtonPressed()
{
    setVisible (false);
}
} // namespace orv
