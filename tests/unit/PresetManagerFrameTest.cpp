// The preset manager's frame: its controls as built, the layout at any size,
// and the keys it answers.
#include "PresetManagerFixture.h"
#include "RecordingDialogs.h"

namespace
{
// Only one user bank holding one preset is written, so the tree starts with two rows, which
// ControlsAsBuilt counts. The bank must be on disk before open(), because the processor scans the
// bank folders when it is constructed.
struct PresetManagerFrame : PresetManagerTest
{
    void SetUp() override
    {
        writeUserBank ("Mine.orv", "Mine", names ({ "Lead" }));
        open();
    }
};

using Rect = juce::Rectangle<int>;
} // namespace

// open() sized the manager to 560 x 600. Everything sits inside a 6-pixel margin: the search box
// is 560 - 12 = 548 wide, and the hint ends at 579 + 15 = 594 = 600 - 6. There is a 5-pixel gap
// between the search box, tree, path and button rows (30 to 35, 517 to 522, 546 to 551). Each
// button is inset 2 pixels on each side of a 91-pixel column, giving 8 and 87.
TEST_F (PresetManagerFrame, LayoutOfTheDefaultContentArea)
{
    auto& m = *manager;
    const std::pair<juce::Component*, Rect> expected[] = {
        { &m.searchBox, { 6, 6, 548, 24 } },
        { &m.tree, { 6, 35, 548, 482 } },
        { &m.pathLabel, { 6, 522, 36, 24 } },
        { &m.pathEditor, { 42, 522, 446, 24 } },
        { &m.saveButton, { 490, 522, 62, 24 } },
        { &m.loadButton, { 8, 551, 87, 26 } },
        { &m.newFolderButton, { 99, 551, 87, 26 } },
        { &m.newBankButton, { 190, 551, 87, 26 } },
        { &m.importButton, { 281, 551, 87, 26 } },
        { &m.exportButton, { 372, 551, 87, 26 } },
        { &m.deleteButton, { 463, 551, 89, 26 } },
        { &m.hintLabel, { 6, 579, 548, 15 } },
    };
    // On failure, the message names the component and the bounds that were expected.
    for (const auto& [component, bounds] : expected)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName() << " " << bounds.toString();
}

// The row width is the content width minus 12, split into six equal columns, and Delete's column
// also takes the remainder. For width 563 the row is 551 = 6 x 91 + 5, so Delete's column is 96
// and the button is 92 wide.
TEST_F (PresetManagerFrame, TheButtonRowGivesItsRemainderToDelete)
{
    struct Case { int width; int column; int deleteWidth; };
    const Case cases[] = {
        { 560, 91, 93 },     // row 548 = 6 x 91 + 2
        { 563, 91, 96 },     // row 551 = 6 x 91 + 5
        { 612, 100, 100 },   // row 600 = 6 x 100
    };
    for (const auto& c : cases)
    {
        // setSize lays the children out again at once, and the height stays 600, so the button row
        // remains at y 551.
        manager->setSize (c.width, 600);
        EXPECT_EQ (manager->loadButton.getWidth(), c.column - 4) << c.width;
        EXPECT_EQ (manager->exportButton.getX(), 6 + 4 * c.column + 2) << c.width;
        // For width 560, Delete starts at 6 + 5 x 91 + 2 = 463 and is 93 - 4 = 89 wide, matching
        // the default layout.
        EXPECT_EQ (manager->deleteButton.getBounds(), Rect (6 + 5 * c.column + 2, 551, c.deleteWidth - 4, 26)) << c.width;
    }
}

TEST_F (PresetManagerFrame, AContentSmallerThanTheMarginsGivesEmptyControls)
{
    // Each control takes at most what is left: every one that shows lies
    // inside the content shrunk by the 6-pixel margin (no smaller than
    // nothing) without covering another, and below 12 pixels none shows.
    for (const auto size : { Rect (0, 0, 11, 600), Rect (0, 0, 560, 11), Rect (0, 0, 0, 0), Rect (0, 0, 13, 40),
                             Rect (0, 0, 560, 60), Rect (0, 0, 560, 100), Rect (0, 0, 100, 600) })
    {
        manager->setSize (size.getWidth(), size.getHeight());
        // The expected area is clamped at zero. A width of 11 gives an area 0 wide, which is
        // empty, so every child must then be empty. A 13 x 40 content gives a 1 x 28 area.
        const Rect area (6, 6, juce::jmax (0, size.getWidth() - 12), juce::jmax (0, size.getHeight() - 12));
        const auto children = manager->getChildren();
        for (auto* child : children)
        {
            const auto bounds = child->getBounds();
            // An empty child passes wherever it is placed. A non-empty one must lie wholly inside
            // the area.
            EXPECT_TRUE (bounds.isEmpty() || area.contains (bounds))
                << size.toString() << ": " << bounds.toString() << " outside " << area.toString();
            if (area.isEmpty())
            {
                EXPECT_TRUE (bounds.isEmpty()) << size.toString() << " " << bounds.toString();
            }
            for (auto* other : children)
            {
                if (other != child)
                {
                    // Each pair is checked in both directions, since the outer loop visits both
                    // children.
                    EXPECT_FALSE (bounds.intersects (other->getBounds()))
                        << size.toString() << ": " << bounds.toString() << " covers " << other->getBounds().toString();
                }
            }
        }
    }
}

TEST_F (PresetManagerFrame, ControlsAsBuilt)
{
    auto& m = *manager;
    const juce::Component* order[] = { &m.searchBox, &m.tree, &m.pathLabel, &m.pathEditor, &m.saveButton,
                                       &m.loadButton, &m.newFolderButton, &m.newBankButton, &m.importButton,
                                       &m.exportButton, &m.deleteButton, &m.hintLabel };
    // Asserting the count first means the loop below indexes children only when all twelve exist.
    ASSERT_EQ (m.getNumChildComponents(), 12);
    for (int i = 0; i < 12; ++i)
    {
        // The child index must match the list, so the children were added in exactly this order.
        EXPECT_EQ (m.getChildComponent (i), order[i]) << i;
        EXPECT_TRUE (order[i]->isVisible()) << i;
    }

    EXPECT_EQ (m.searchBox.getTextToShowWhenEmpty(), "Search presets...");
    // Both editors share the same colours, a single line and a 12-point font.
    for (auto* editor : { &m.searchBox, &m.pathEditor })
    {
        EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), PmColours::editorBackground);
        EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), PmColours::userPreset);
        EXPECT_EQ (editor->findColour (juce::TextEditor::outlineColourId), PmColours::lines);
        EXPECT_EQ (editor->findColour (juce::TextEditor::focusedOutlineColourId), PmColours::userBank);
        EXPECT_FALSE (editor->isMultiLine());
        EXPECT_EQ (editor->getFont().getHeight(), 12.0f);
    }

    EXPECT_FALSE (m.tree.isRootItemVisible());
    EXPECT_FALSE (m.tree.isMultiSelectEnabled());
    EXPECT_TRUE (m.tree.areItemsOpenByDefault());
    EXPECT_EQ (m.tree.getIndentSize(), 16);
    EXPECT_EQ (m.tree.findColour (juce::TreeView::backgroundColourId), PmColours::treeBackground);
    EXPECT_EQ (m.tree.findColour (juce::TreeView::linesColourId), PmColours::lines);
    EXPECT_EQ (m.tree.findColour (juce::TreeView::dragAndDropIndicatorColourId), PmColours::accent);

    const std::pair<juce::TextButton*, const char*> buttons[] = {
        { &m.saveButton, "Save" }, { &m.loadButton, "Load" }, { &m.newFolderButton, "New Folder" },
        { &m.newBankButton, "New Bank" }, { &m.importButton, "Import..." }, { &m.exportButton, "Export..." },
        { &m.deleteButton, "Delete" },
    };
    for (const auto& [button, text] : buttons)
    {
        EXPECT_EQ (button->getButtonText(), text);
        EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), PmColours::button);
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOnId), PmColours::buttonText);
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId), PmColours::buttonText);
        // The cast is true only when a click handler has been installed.
        EXPECT_TRUE (static_cast<bool> (button->onClick)) << text;
    }

    EXPECT_EQ (m.pathLabel.getText(), "Path:");
    EXPECT_EQ (m.pathLabel.findColour (juce::Label::textColourId), PmColours::buttonText);
    EXPECT_EQ (m.pathLabel.getFont().getHeight(), 12.0f);
    // The literal is read as UTF-8, so the multibyte separators compare equal to the characters
    // the label holds.
    EXPECT_EQ (m.hintLabel.getText(),
               juce::String (juce::CharPointer_UTF8 ("Double-click loads  \xc2\xb7  drag moves  \xc2\xb7  Ctrl/Shift-drag copies  "
                                                     "\xc2\xb7  F2 or slow second click renames  \xc2\xb7  right-click for more")));
    EXPECT_EQ (m.hintLabel.findColour (juce::Label::textColourId), PmColours::hintText);
    EXPECT_EQ (m.hintLabel.getFont().getHeight(), 10.0f);
    // A minimum scale of 0.7 lets the label squeeze the hint horizontally when the window is
    // narrow.
    EXPECT_EQ (m.hintLabel.getMinimumHorizontalScale(), 0.7f);

    EXPECT_FALSE (m.getWantsKeyboardFocus());
    EXPECT_EQ (m.tree.getNumRowsInTree(), 2);            // built once by the constructor
}

TEST_F (PresetManagerFrame, KeysCountOnlyWithoutModifiers)
{
    RecordingDialogs dialogs;   // holds Delete's confirmation
    // F5 rescans the bank folders: a bank file written meanwhile shows up.
    writeUserBank ("Later.orv", "Later", names ({ "New" }));
    // The lambda reads the rows again on every call, so it shows whether a rescan has happened
    // since.
    const auto hasLater = [this] { return rows().contains ("Later"); };

    // With a preset of a user bank selected, F2 and Delete have something to
    // act on, and with a modifier held still leave it alone.
    auto* lead = manager->selectPreset (bankIndex ("Mine"), "Lead");
    ASSERT_NE (lead, nullptr);
    using KP = juce::KeyPress;
    // Each modifier is tried alone with each of the three keys. Every combination must be
    // declined: no rename editor, no dialog box, and (checked after the loop) no rescan.
    const juce::ModifierKeys mods[] = { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier,
                                        juce::ModifierKeys::altModifier };
    for (const auto key : { KP::F2Key, KP::deleteKey, KP::F5Key })
        for (const auto m : mods)
        {
            // Zero is passed as the text character, as for a non-character key.
            EXPECT_FALSE (manager->keyPressed (KP (key, m, 0))) << key << " " << m.getRawFlags();
            EXPECT_EQ (manager->renameEditor, nullptr) << key << " " << m.getRawFlags();
            EXPECT_TRUE (dialogs.boxes.empty()) << key << " " << m.getRawFlags() << ": " << dialogs.lastBox();
        }
    // F5 with a modifier did not rescan, so the bank written above is still missing.
    EXPECT_FALSE (hasLater());

    // A plain letter and F3 are declined, so they reach whatever handles keys further up.
    EXPECT_FALSE (manager->keyPressed (KP ('a', {}, 'a')));
    EXPECT_FALSE (manager->keyPressed (KP (KP::F3Key)));
    EXPECT_TRUE (manager->keyPressed (KP (KP::F2Key)));
    ASSERT_NE (manager->renameEditor, nullptr);
    EXPECT_EQ (manager->renamingItem, lead);
    // This ends the rename that F2 started before Delete is pressed.
    manager->finishRename (false);
    EXPECT_TRUE (manager->keyPressed (KP (KP::deleteKey)));
    // Delete only asks. The recorded box is "kind|title|text", and because the box is held, "Lead"
    // is not deleted.
    EXPECT_EQ (dialogs.lastBox(), "warning|Delete Preset|Delete \"Lead\"?  This cannot be undone.");
    EXPECT_FALSE (hasLater());
    // Only an unmodified F5 rescans, and only then does the new bank appear.
    EXPECT_TRUE (manager->keyPressed (KP (KP::F5Key)));
    EXPECT_TRUE (hasLater());

    // With nothing selected, F2 and Delete are still used, and do nothing.
    manager->tree.clearSelectedItems();
    dialogs.boxes.clear();
    // With nothing selected, both keys are still reported as used, yet no editor opens and no box
    // is recorded.
    EXPECT_TRUE (manager->keyPressed (KP (KP::F2Key)));
    EXPECT_TRUE (manager->keyPressed (KP (KP::deleteKey)));
    EXPECT_EQ (manager->renameEditor, nullptr);
    EXPECT_TRUE (dialogs.boxes.empty()) << dialogs.lastBox();
}
