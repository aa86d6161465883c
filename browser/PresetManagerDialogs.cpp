#include "browser/PresetManagerDialogs.h"
#include "platform/Platform.h"

PresetManagerDialogs* PresetManagerDialogs::replacement = nullptr;

PresetManagerDialogs& PresetManagerDialogs::get()
{
    static PresetManagerDialogs framework;
    return replacement != nullptr ? *replacement : framework;
}

void PresetManagerDialogs::showMenu (const juce::PopupMenu& menu, std::function<void (int)> onResult)
{
    juce::PopupMenu (menu).showMenuAsync (juce::PopupMenu::Options().withMousePosition(), std::move (onResult));
}

void PresetManagerDialogs::showMessage (juce::MessageBoxIconType icon, const juce::String& title,
                                        const juce::String& text)
{
    juce::AlertWindow::showMessageBoxAsync (icon, title, text);
}

void PresetManagerDialogs::showConfirmation (juce::MessageBoxIconType icon, const juce::String& title,
                                             const juce::String& text, const juce::String& confirmButton,
                                             const juce::String& cancelButton, std::function<void (int)> onResult)
{
    // The ok/cancel form maps the buttons to 1 and 0 for native boxes as well.
    juce::AlertWindow::showOkCancelBox (icon, title, text, confirmButton, cancelButton, nullptr,
                                        juce::ModalCallbackFunction::create (std::move (onResult)));
}

void PresetManagerDialogs::showModal (juce::AlertWindow& dialog, std::function<void (int)> onResult)
{
    dialog.enterModalState (true, juce::ModalCallbackFunction::create (std::move (onResult)), true);
}

void PresetManagerDialogs::runFileChooser (std::unique_ptr<juce::FileChooser>& holder, const PmChooserRequest& request,
                                           std::function<void (const juce::Array<juce::File>&)> onChosen)
{
    // Without zenity or kdialog the framework shows its own chooser. It looks
    // for them once per process and keeps that answer: one gone since would
    // give no dialog at all, one installed since would never be used. So the
    // PATH is looked at for every chooser, and the framework is asked for
    // its native one only when a program is there now.
    holder = std::make_unique<juce::FileChooser> (request.title, request.start, request.pattern,
                                                  orv::platform::hasDesktopFileDialog());
    holder->launchAsync (request.flags, [done = std::move (onChosen)] (const juce::FileChooser& chooser)
                         { done (chooser.getResults()); });
}
