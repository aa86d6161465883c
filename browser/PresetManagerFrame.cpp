/*
 * Builds the preset manager panel: a search box whose every edit rebuilds the filtered tree of
 * banks, folders and presets, a path editor with a Save button, a row of action buttons, and a
 * hint line. Buttons and keys only forward to member methods such as savePreset, newFolder and
 * deleteSelected. After the first tree is built, a BankChangeWatcher on the host's banks calls
 * rebuildIfCollectionChanged whenever the collection changes. The destructor closes any open
 * rename editor without committing and detaches the root item before the members are destroyed.
 */
#include "browser/PresetTreeItems.h"
#include "browser/BankChangeWatcher.h"
#include "browser/PresetManagerDialogs.h"
#include "editor/SkinTables.h"

// Shared by the in-place rename editor so that it matches the skin's 12-point text.
juce::Font getPresetManagerFont()
{
    return orv::getSkinFont (12.0f);
}

PresetManagerComponent::PresetManagerComponent (orv::PresetHost& presetHost)
    : host (presetHost)
{
    styleTextEditor (searchBox);
    searchBox.setTextToShowWhenEmpty ("Search presets...", PmColours::hintText);
    searchBox.onTextChange = [this] { rebuildTree(); };
    // Passing true sends the change notification, so onTextChange rebuilds the tree without the
    // filter.
    searchBox.onEscapeKey = [this] { searchBox.setText ({}, true); };
    addAndMakeVisible (searchBox);

    tree.setRootItemVisible (false);
    tree.setMultiSelectEnabled (false);
    tree.setDefaultOpenness (true);
    tree.setIndentSize (16);
    tree.setColour (juce::TreeView::backgroundColourId, PmColours::treeBackground);
    tree.setColour (juce::TreeView::linesColourId, PmColours::lines);
    tree.setColour (juce::TreeView::dragAndDropIndicatorColourId, PmColours::accent);
    addAndMakeVisible (tree);

    pathLabel.setText ("Path:", juce::dontSendNotification);
    pathLabel.setColour (juce::Label::textColourId, PmColours::buttonText);
    pathLabel.setFont (juce::Font (12.0f));
    addAndMakeVisible (pathLabel);

    styleTextEditor (pathEditor);
    addAndMakeVisible (pathEditor);
    // Return and Save both pass the trimmed text; savePreset normalises it and refuses an empty
    // path.
    pathEditor.onReturnKey = [this] { savePreset (pathEditor.getText().trim()); };

    const std::pair<juce::TextButton*, const char*> buttons[] = {
        { &saveButton, "Save" },          { &loadButton, "Load" },     { &newFolderButton, "New Folder" },
        { &newBankButton, "New Bank" },   { &importButton, "Import..." }, { &exportButton, "Export..." },
        { &deleteButton, "Delete" },
    };
    for (auto [button, text] : buttons)
    {
        button->setButtonText (text);
        button->setColour (juce::TextButton::buttonColourId, PmColours::button);
        button->setColour (juce::TextButton::textColourOnId, PmColours::buttonText);
        button->setColour (juce::TextButton::textColourOffId, PmColours::buttonText);
        addAndMakeVisible (*button);
    }

    saveButton.onClick = [this] { savePreset (pathEditor.getText().trim()); };
    loadButton.onClick = [this]
    {
        // Only a preset row loads. With nothing selected getSelectedItem returns null and the cast
        // stays null, so a folder, a bank or no selection does nothing.
        if (auto* preset = dynamic_cast<PmPresetItem*> (tree.getSelectedItem (0)))
            loadPreset (targetOf (*preset));
    };
    newFolderButton.onClick = [this] { newFolder(); };
    newBankButton.onClick = [this] { newBank(); };
    importButton.onClick = [this] { importBanks(); };
    exportButton.onClick = [this] { exportSelected(); };
    deleteButton.onClick = [this] { deleteSelected(); };

    hintLabel.setText (juce::String::fromUTF8 ("Double-click loads  \xc2\xb7  drag moves  \xc2\xb7  Ctrl/Shift-drag copies  "
                                               "\xc2\xb7  F2 or slow second click renames  \xc2\xb7  right-click for more"),
                       juce::dontSendNotification);
    hintLabel.setColour (juce::Label::textColourId, PmColours::hintText);
    hintLabel.setFont (juce::Font (10.0f));
    hintLabel.setMinimumHorizontalScale (0.7f);
    addAndMakeVisible (hintLabel);

    rebuildTree();
    // The watcher exists only after the first tree is built, so its callback always has rows to
    // compare against.
    changeWatcher = std::make_unique<BankChangeWatcher> (host.getBanks(), [this] { rebuildIfCollectionChanged(); });
}

PresetManagerComponent::~PresetManagerComponent()
{
    // false discards any pending edit, so no rename reaches the banks during teardown.
    finishRename (false);

    // rootItem is destroyed before tree: the tree must not refer to its items then.
    if (tree.getRootItem() != nullptr)
        tree.setRootItem (nullptr);
}

void PresetManagerComponent::paint (juce::Graphics& g)
{
    g.fillAll (PmColours::windowBackground);
}

void PresetManagerComponent::resized()
{
    auto area = getLocalBounds().reduced (6);

    // Worked example with a height of 400: reduced by 6 this leaves 388. Search 24, gap 5, hint
    // 15, gap 2, buttons 26, gap 5, path 24 and gap 5 leave 282 for the tree.
    searchBox.setBounds (area.removeFromTop (24));
    area.removeFromTop (5);
    hintLabel.setBounds (area.removeFromBottom (15));
    area.removeFromBottom (2);
    auto buttonRow = area.removeFromBottom (26);
    area.removeFromBottom (5);
    auto pathRow = area.removeFromBottom (24);
    area.removeFromBottom (5);
    tree.setBounds (area);

    pathLabel.setBounds (pathRow.removeFromLeft (36));
    saveButton.setBounds (pathRow.removeFromRight (66).reduced (2, 0));
    pathEditor.setBounds (pathRow);

    // Five buttons get one sixth each and Delete takes the rest, including the rounding leftover;
    // a 400-wide row gives 66 each and 70 for Delete.
    const int column = buttonRow.getWidth() / 6;
    for (auto* button : { &loadButton, &newFolderButton, &newBankButton, &importButton, &exportButton })
        button->setBounds (buttonRow.removeFromLeft (column).reduced (2, 0));
    deleteButton.setBounds (buttonRow.reduced (2, 0));
}

bool PresetManagerComponent::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Any modifier leaves the key unhandled, so shortcuts such as Ctrl+Delete pass on to other
    // handlers.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    const int code = key.getKeyCode();
    if (code == juce::KeyPress::F2Key)
    {
        // beginRename ignores a null or non-editable item, so F2 with nothing selected is still
        // consumed but does nothing.
        beginRename (dynamic_cast<PmItem*> (tree.getSelectedItem (0)));
        return true;
    }
    if (code == juce::KeyPress::deleteKey)
    {
        deleteSelected();
        return true;
    }
    if (code == juce::KeyPress::F5Key)
    {
        // The banks are reloaded from their source before the tree is rebuilt from them.
        host.getBanks().refresh();
        rebuildTree();
        return true;
    }
    return false;
}

void PresetManagerComponent::styleTextEditor (juce::TextEditor& editor)
{
    editor.setColour (juce::TextEditor::backgroundColourId, PmColours::editorBackground);
    editor.setColour (juce::TextEditor::textColourId, PmColours::userPreset);
    editor.setColour (juce::TextEditor::outlineColourId, PmColours::lines);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, PmColours::userBank);
    editor.setFont (juce::Font (12.0f));
    editor.setMultiLine (false);
}

void PresetManagerComponent::showError (const juce::String& message, const juce::String& title)
{
    // Callers pass an error string that stays empty on success, so an empty message shows no box.
    if (message.isNotEmpty())
        PresetManagerDialogs::get().showMessage (juce::MessageBoxIconType::WarningIcon, title, message);
}
