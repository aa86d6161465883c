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
    stepAsideFromOtherManagers();
    setUsingNativeTitleBar (true);
}

void PresetManagerWindow::stepAsideFromOtherManagers()
{
    // Every instance's window has the same size and title: centred on top of
    // each other, only the last one could be seen.
    constexpr int step = 32;
    auto& desktop = juce::Desktop::getInstance();
    const auto nearAnother = [&] (juce::Point<int> topLeft)
    {
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* other = dynamic_cast<PresetManagerWindow*> (desktop.getComponent (i)); other != nullptr && other != this)
                if (std::abs (other->getX() - topLeft.x) < step && std::abs (other->getY() - topLeft.y) < step)
                    return true;
        return false;
    };

    const auto* display = desktop.getDisplays().getDisplayForRect (getBounds());
    const auto area = display != nullptr ? display->userArea : getBounds();
    auto position = getPosition();
    // A bounded walk: on a screen crowded with windows the last place is kept.
    for (int tries = 0; tries < 64 && nearAnother (position); ++tries)
    {
        position += { step, step };
        if (! area.contains (getBounds().withPosition (position)))
            position = area.getPosition();
    }
    setTopLeftPosition (position);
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
