#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

namespace orv
{
// What a file chooser of the preset manager asks for.
struct PmChooserRequest
{
    juce::String title;
    juce::File start;            // folder, or file proposed in the folder
    juce::String pattern;        // e.g. "*.orv"
    int flags = 0;               // juce::FileBrowserComponent flags
};

// The one place through which the preset manager shows pop-up menus, message
// boxes, modal dialogs and file choosers. Every box is asynchronous and has no associated
// component. Tests put their own in place (ScopedPresetManagerDialogs) to see
// the boxes and to answer them or choose files as a user would.
class PresetManagerDialogs
{
public:
    virtual ~PresetManagerDialogs() = default;

    // A pop-up menu at the mouse position; onResult gets the chosen id, 0 when
    // it was dismissed.
    virtual void showMenu (const juce::PopupMenu& menu, std::function<void (int)> onResult);

    // A one-button box with the framework's "OK".
    virtual void showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text);

    // A two-button box: the first button gives 1, the second (and Escape) 0.
    virtual void showConfirmation (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                                   const juce::String& confirmButton, const juce::String& cancelButton,
                                   std::function<void (int)> onResult);

    // Makes the dialog modal (with keyboard focus); onResult gets the result
    // of the button that closed it and is in charge of deleting the dialog.
    virtual void showModal (juce::AlertWindow& dialog, std::function<void (int)> onResult);

    // Puts a new chooser into `holder` (replacing and closing the previous
    // one) and launches it asynchronously, native where the platform has one;
    // onChosen gets the chosen files, none when the user cancelled.
    virtual void runFileChooser (std::unique_ptr<juce::FileChooser>& holder, const PmChooserRequest& request,
                                 std::function<void (const juce::Array<juce::File>&)> onChosen);

    // The dialogs in use: the framework's unless a test replaced them.
    static PresetManagerDialogs& get();

private:
    friend class ScopedPresetManagerDialogs;
    static PresetManagerDialogs* replacement;
};

// Puts other dialogs in place for the life of the object.
class ScopedPresetManagerDialogs
{
public:
    explicit ScopedPresetManagerDialogs (PresetManagerDialogs& dialogs)
        : previous (PresetManagerDialogs::replacement)
    {
        PresetManagerDialogs::replacement = &dialogs;
    }

    ~ScopedPresetManagerDialogs() { PresetManagerDialogs::replacement = previous; }

private:
    PresetManagerDialogs* previous;
    JUCE_DECLARE_NON_COPYABLE (ScopedPresetManagerDialogs)
};
} // namespace orv
