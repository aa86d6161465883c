#pragma once
#include "browser/PresetManagerDialogs.h"
#include <gtest/gtest.h>
#include <deque>

// Stands in for the preset manager's menus, boxes, dialogs and choosers while
// it lives: records every box and keeps menus, confirmations, the modal
// dialog and choosers open until the test answers them as a user would.
class RecordingDialogs : public orv::PresetManagerDialogs
{
public:
    struct Box
    {
        juce::MessageBoxIconType icon;
        juce::String title, text;
        juce::StringArray buttons;
        std::function<void (int)> onResult;   // two-button boxes only

        // "warning|Title|Text" (or "info|...") for compact expectations.
        juce::String describe() const
        {
            return juce::String (icon == juce::MessageBoxIconType::WarningIcon ? "warning"
                                 : icon == juce::MessageBoxIconType::InfoIcon  ? "info"
                                                                               : "other")
                   + "|" + title + "|" + text;
        }
    };

    struct Chooser
    {
        orv::PmChooserRequest request;
        std::function<void (const juce::Array<juce::File>&)> onChosen;
    };

    RecordingDialogs() : scope (*this) {}

    void showMenu (const juce::PopupMenu& shown, std::function<void (int)> onResult) override
    {
        menu = std::make_unique<juce::PopupMenu> (shown);
        onMenuResult = std::move (onResult);
    }

    void showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text) override
    {
        boxes.push_back ({ icon, title, text, { "OK" }, {} });
    }

    void showConfirmation (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                           const juce::String& confirmButton, const juce::String& cancelButton,
                           std::function<void (int)> onResult) override
    {
        boxes.push_back ({ icon, title, text, { confirmButton, cancelButton }, std::move (onResult) });
    }

    void showModal (juce::AlertWindow& dialog, std::function<void (int)> onResult) override
    {
        modal = &dialog;
        onModalResult = std::move (onResult);
    }

    void runFileChooser (std::unique_ptr<juce::FileChooser>& holder, const orv::PmChooserRequest& request,
                         std::function<void (const juce::Array<juce::File>&)> onChosen) override
    {
        holder.reset();
        choosers.push_back ({ request, std::move (onChosen) });
    }

    //==========================================================================
    // Picks a menu entry (0 dismisses the menu).
    void chooseMenuItem (int id)
    {
        ASSERT_NE (menu, nullptr) << "no menu is open";
        menu.reset();
        auto callback = std::move (onMenuResult);
        callback (id);
    }

    // Presses a button of the last box: 1 the first, 0 the second.
    void answerLastBox (int result)
    {
        ASSERT_FALSE (boxes.empty()) << "no box is open";
        auto callback = std::move (boxes.back().onResult);
        ASSERT_TRUE (callback != nullptr) << "the last box has one button";
        callback (result);
    }

    // Closes the modal dialog with a button's result.
    void closeModal (int result)
    {
        ASSERT_NE (modal, nullptr) << "no dialog is open";
        modal = nullptr;
        auto callback = std::move (onModalResult);
        callback (result);
    }

    // Chooses files in the last chooser (none cancels it).
    void chooseFiles (const juce::Array<juce::File>& files)
    {
        ASSERT_FALSE (choosers.empty()) << "no chooser is open";
        auto callback = std::move (choosers.back().onChosen);
        callback (files);
    }

    juce::String lastBox() const { return boxes.empty() ? juce::String ("<no box>") : boxes.back().describe(); }

    std::unique_ptr<juce::PopupMenu> menu;
    std::function<void (int)> onMenuResult;
    std::deque<Box> boxes;
    juce::AlertWindow* modal = nullptr;
    std::function<void (int)> onModalResult;
    std::deque<Chooser> choosers;

private:
    orv::ScopedPresetManagerDialogs scope;
};
