#include "browser/PresetBar.h"
#include "browser/PresetMenu.h"
#include <string_view>

namespace orv
{
juce::String makePresetLabel (const juce::String& presetName, bool modified)
{
    if (presetName.isEmpty())
        return "(no preset)";

    // A name from a bank file or a saved state may be of any length, and the
    // face measures and lays out its whole text on every paint and scroll
    // step: a long leaf name shows its start. The leaf is found from the end
    // of the text, so a long name costs a pass over it and no copy.
    const std::string_view name (presetName.toRawUTF8());
    const auto slash = name.rfind ('/');
    const juce::CharPointer_UTF8 leafStart (name.data() + (slash == std::string_view::npos ? 0 : slash + 1));
    auto leafEnd = leafStart;

    for (int i = 0; i < maxLabelLeafLength && ! leafEnd.isEmpty(); ++i)
        ++leafEnd;

    juce::String label (leafStart, leafEnd);

    if (! leafEnd.isEmpty())
        label << "...";

    return modified ? label + " *" : label;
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
    // The manager's mark of the current preset follows it as the label does.
    if (managerWindow != nullptr && managerWindow->content != nullptr)
        managerWindow->content->updateCurrentMark();

    const bool modified = host.dirty.load();
    const auto name = host.getCurrentPresetName();

    // The host hands out the same text for as long as its name stays: the
    // label, a pass over a name that a bank file may make megabytes long, is
    // made again only when the text or the mark changed.
    if (widget == nullptr
        || (lastLabel.isNotEmpty() && name.getCharPointer() == labelledName.getCharPointer() && modified == labelledModified))
        return;

    labelledName = name;
    labelledModified = modified;
    const auto label = makePresetLabel (name, modified);

    if (label != lastLabel)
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
