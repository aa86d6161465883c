#include "browser/PresetBar.h"
#include "browser/PresetMenu.h"

namespace orv
{
juce::String makePresetLabel (const juce::String& presetName, bool modified)
{
    if (presetName.isEmpty())
        return "(no preset)";

    const auto leaf = presetName.fromLastOccurrenceOf ("/", false, false);
    return modified ? leaf + " *" : leaf;
}

PresetBar::PresetBar (ApvtsPresetHost& presetHost)
    : host (presetHost)
{
}

PresetBar::~PresetBar()
{
    stopTimer();
}

std::unique_ptr<SampleBrowserWidget> PresetBar::createWidget()
{
    auto face = std::make_unique<SampleBrowserWidget> (4, 5, 6, 196, 24, 24, 12, true);
    face->onTextClick = [this] { showMenu(); };
    face->onPrevClick = [this] { host.stepPreset (-1); refresh(); };
    face->onNextClick = [this] { host.stepPreset (+1); refresh(); };
    face->onExtraClick = [this] { openPresetManager(); };

    widget = face.get();
    lastLabel.clear();
    refresh();
    startTimer (250);
    return face;
}

void PresetBar::refresh()
{
    const bool modified = host.dirty.load();
    const auto label = makePresetLabel (host.getCurrentPresetName(), modified);

    if (widget != nullptr && label != lastLabel)
    {
        lastLabel = label;
        widget->setText (label);
    }
}

void PresetBar::timerCallback()
{
    refresh();
}

void PresetBar::showMenu()
{
    if (widget == nullptr)
        return;

    showPresetMenu (host, *widget, [this] { openPresetManager(); }, [this] { refresh(); });
}

void PresetBar::openPresetManager()
{
    if (managerWindow == nullptr)
    {
        managerWindow = std::make_unique<PresetManagerWindow> (host);
        managerWindow->onChange = [this] { refresh(); };
    }
    managerWindow->setVisible (true);
    managerWindow->toFront (true);
}
}
