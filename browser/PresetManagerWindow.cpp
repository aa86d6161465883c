#include "browser/PresetManagerWindow.h"

PresetManagerWindow::PresetManagerWindow (orv::PresetHost& presetHost)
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
    // The window takes its content's size; the content starts at the window's.
    content->setSize (560, 600);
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
