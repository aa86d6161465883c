// The preset manager's context menu and what its entries do, saving the
// parameters as a preset, and new folders; every changed bank is read back
// from its file.
#include "PresetManagerOperationsFixture.h"

namespace
{
// One line per entry: "id text", " -" when disabled, "---" for a separator,
// "Copy To: id name, id name" for the sub-menu.
juce::StringArray describe (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    // The iterator walks only the menu's top-level entries. Sub-menu entries are collected
    // separately below.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            lines.add ("---");
        else if (item.subMenu != nullptr)
        {
            juce::StringArray entries;
            // Sub-menu entries are listed as "id text" with no disabled mark. Only the sub-menu
            // itself gets " -".
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                entries.add (juce::String (sub.getItem().itemID) + " " + sub.getItem().text);
            lines.add (item.text + ": " + entries.joinIntoString (", ") + (item.isEnabled ? "" : " -"));
        }
        else
            lines.add (juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " -")
                       + (item.isTicked ? " (ticked)" : ""));
    }
    return lines;
}

// openMenu selects the item and asks for its menu, which lands in dialogs.menu. There the test
// reads it and picks an entry with chooseMenuItem. A failed assert returns only from this helper,
// not from the calling test.
struct PresetManagerMenuAndSave : ManagerOperations
{
    void openMenu (int bank, Kind kind, const juce::String& name)
    {
        auto* item = select (bank, kind, name);
        ASSERT_NE (item, nullptr);
        manager->showItemMenu (*item);
        ASSERT_NE (dialogs.menu, nullptr) << "no menu for " << name;
    }
};
} // namespace

// The ids are 1 Load, 2 Rename, 3 Duplicate, 4 Delete, 5 New Folder, 6 Export, and 100 plus a bank
// index for Copy To. Read-only factory items keep Load, Copy To and Export enabled but disable
// every entry that would change their own bank. Copy To never lists the item's own bank. Banks
// have no Load, Duplicate or Copy To, folders have no Load, and presets have no New Folder.
TEST_F (PresetManagerMenuAndSave, MenuEntriesFollowTheItemKindAndWhetherItsBankIsWritable)
{
    struct Case { int bank; Kind kind; const char* name; juce::StringArray entries; };
    const Case cases[] = {
        { factory, Kind::preset, "Init",
          names ({ "1 Load", "2 Rename -", "3 Duplicate -", "Copy To: 101 Mine, 102 Other", "6 Export...", "---", "4 Delete... -" }) },
        { factory, Kind::bank, "Factory",
          names ({ "5 New Folder -", "2 Rename -", "6 Export...", "---", "4 Delete Bank... -" }) },
        { mine, Kind::bank, "Mine",
          names ({ "5 New Folder", "2 Rename", "6 Export...", "---", "4 Delete Bank..." }) },
        { mine, Kind::folder, "Pads/Sub",
          names ({ "5 New Folder", "2 Rename", "3 Duplicate", "Copy To: 102 Other", "6 Export...", "---", "4 Delete..." }) },
        { other, Kind::preset, "Keep",
          names ({ "1 Load", "2 Rename", "3 Duplicate", "Copy To: 101 Mine", "6 Export...", "---", "4 Delete..." }) },
    };

    for (const auto& c : cases)
    {
        openMenu (c.bank, c.kind, c.name);
        EXPECT_EQ (describe (*dialogs.menu), c.entries) << c.name;
        auto* selected = dynamic_cast<PmItem*> (manager->tree.getSelectedItem (0));
        ASSERT_NE (selected, nullptr);
        EXPECT_EQ (selected->name, c.name) << "the menu's item is selected alone";
        EXPECT_EQ (manager->tree.getNumSelectedItems(), 1);
        // Id 0 is no entry, so the menu closes without acting before the next case opens another.
        dialogs.chooseMenuItem (0);
    }
}

// Once Other is deleted, Copy To has no writable bank left to offer besides the item's own. The
// sub-menu is then left out entirely rather than shown disabled.
TEST_F (PresetManagerMenuAndSave, OnlyWritableBankOffersNoCopyTo)
{
    juce::String error;
    ASSERT_TRUE (banks().deleteBank (other, error)) << error;
    // The banks were changed directly, so the tree is rebuilt by hand before the menu is opened.
    manager->rebuildTree();
    openMenu (mine, Kind::preset, "Lead");
    EXPECT_FALSE (describe (*dialogs.menu).joinIntoString ("\n").contains ("Copy To"));
}

TEST_F (PresetManagerMenuAndSave, LoadFromTheMenuLoadsUnlessThePresetChangedMeanwhile)
{
    openMenu (mine, Kind::preset, "PadsX/c");
    juce::String error;
    // Index 3 is "PadsX/c", the menu's target. Renaming it while the menu is open makes the target
    // stale.
    ASSERT_TRUE (banks().renamePreset (mine, 3, "Elsewhere", error)) << error;   // behind the menu's back
    dialogs.chooseMenuItem (1);
    // " / " is the current preset with both its bank and its name empty, and changes counts how
    // often the current preset changed. Both show that nothing loaded.
    EXPECT_EQ (currentPreset(), " / ") << "a stale target loads nothing";
    EXPECT_EQ (changes, 0);
    EXPECT_NE (itemNamed ("Mine", Kind::preset, "Elsewhere"), nullptr) << "the tree was rebuilt";
    EXPECT_EQ (dialogs.lastBox(), "warning|Preset Manager|Preset \"PadsX/c\" is no longer in bank \"Mine\": it was "
                                  "moved, renamed or deleted meanwhile. Nothing was changed.");

    // An unchanged target loads normally, and the change count rises to one.
    openMenu (mine, Kind::preset, "Pads/Lead");
    dialogs.chooseMenuItem (1);
    EXPECT_EQ (currentPreset(), "Mine / Pads/Lead");
    EXPECT_EQ (changes, 1);
}

// Every entry, including Copy To, checks that its target preset still exists before acting.
TEST_F (PresetManagerMenuAndSave, NoEntryActsOnAPresetThatChangedWhileItsMenuWasOpen)
{
    struct Case { const char* entry; int menuId; };
    const Case cases[] = {
        { "Load", 1 }, { "Rename", 2 }, { "Duplicate", 3 }, { "Delete...", 4 }, { "Export...", 6 },
        { "Copy To Other", 100 + other },
    };

    for (const auto& c : cases)
    {
        openMenu (mine, Kind::preset, "PadsX/c");
        juce::String error;
        ASSERT_TRUE (banks().renamePreset (mine, 3, "Elsewhere", error)) << error;   // behind the menu's back
        // Both files' bytes are captured, to prove afterwards that no entry wrote to either bank.
        const auto mineBefore = bankfiles::fileBytes (userFile ("Mine.orv"));
        const auto otherBefore = bankfiles::fileBytes (userFile ("Other.orv"));

        dialogs.chooseMenuItem (c.menuId);
        EXPECT_EQ (bankfiles::fileBytes (userFile ("Mine.orv")), mineBefore) << c.entry;
        EXPECT_EQ (bankfiles::fileBytes (userFile ("Other.orv")), otherBefore) << c.entry;
        ASSERT_EQ (dialogs.boxes.size(), 1u) << c.entry;
        EXPECT_EQ (dialogs.lastBox(), "warning|Preset Manager|Preset \"PadsX/c\" is no longer in bank \"Mine\": it was "
                                      "moved, renamed or deleted meanwhile. Nothing was changed.") << c.entry;
        dialogs.boxes.clear();
        // No file chooser opened either, so Export also stopped early.
        EXPECT_TRUE (dialogs.choosers.empty()) << c.entry;
        EXPECT_EQ (manager->renameEditor, nullptr) << c.entry;
        EXPECT_EQ (currentPreset(), " / ") << c.entry;
        EXPECT_NE (itemNamed ("Mine", Kind::preset, "Elsewhere"), nullptr) << c.entry << ": the tree shows what is there";

        // The preset is renamed back and the tree rebuilt, so the next case finds "PadsX/c" again.
        ASSERT_TRUE (banks().renamePreset (mine, 3, "PadsX/c", error)) << error;
        manager->rebuildTree();
    }
    EXPECT_EQ (changes, 0);
}

TEST_F (PresetManagerMenuAndSave, DuplicateAndCopyToWriteTheFirstFreeNameIntoTheBankFile)
{
    struct Case
    {
        int bank;
        Kind kind;
        const char* name;
        int menuId;
        const char* file;            // destination bank file
        juce::StringArray added;     // presets the file gains, in order
        Kind selectedKind;
        const char* selected;
    };
    // The cases share state and run in order. Case two's copied folder holds "Pads/Lead 2", which
    // case one created. Copying Pads/Sub into Other first makes "Pads" taken there, so the last
    // case gets "Pads 2". The factory preset keeps its name in Mine because that name is free.
    const Case cases[] = {
        { mine, Kind::preset, "Pads/Lead", 3, "Mine.orv", names ({ "Pads/Lead 2" }), Kind::preset, "Pads/Lead 2" },
        { mine, Kind::folder, "Pads", 3, "Mine.orv", names ({ "Pads 2/Lead", "Pads 2/Sub/b", "Pads 2/Lead 2" }), Kind::folder, "Pads 2" },
        { factory, Kind::preset, "Leads/Soft/Pad", 100 + mine, "Mine.orv", names ({ "Leads/Soft/Pad" }), Kind::preset, "Leads/Soft/Pad" },
        { mine, Kind::folder, "Pads/Sub", 100 + other, "Other.orv", names ({ "Pads/Sub/b" }), Kind::folder, "Pads/Sub" },
        { mine, Kind::folder, "Pads", 100 + other, "Other.orv", names ({ "Pads 2/Lead", "Pads 2/Sub/b", "Pads 2/Lead 2" }), Kind::folder, "Pads 2" },
    };

    for (const auto& c : cases)
    {
        // The destination's preset names are read from disk before acting. New presets must be
        // appended after them, in the listed order.
        const auto before = disk (c.file).presetNames;
        const int destination = juce::String (c.file) == "Mine.orv" ? mine : other;
        openMenu (c.bank, c.kind, c.name);
        dialogs.chooseMenuItem (c.menuId);

        auto expected = before;
        expected.addArray (c.added);
        EXPECT_EQ (disk (c.file).presetNames.joinIntoString (", "), expected.joinIntoString (", ")) << c.name << " -> " << c.file;

        // After the copy, the selection moves to the new item in the destination bank, not the
        // source bank.
        auto* selected = dynamic_cast<PmItem*> (manager->tree.getSelectedItem (0));
        ASSERT_NE (selected, nullptr) << c.name;
        EXPECT_EQ (selected->getKind(), c.selectedKind);
        EXPECT_EQ (selected->bankIndex, destination);
        EXPECT_EQ (selected->name, c.selected);
    }
    // Nothing here loads a preset, and no case fails, so no box appears.
    EXPECT_EQ (changes, 0) << "duplicate and copy leave the current preset alone";
    EXPECT_TRUE (dialogs.boxes.empty()) << dialogs.lastBox();
}

TEST_F (PresetManagerMenuAndSave, FailedCopyShowsTheReasonAndLeavesTheFileAsItWas)
{
    const auto before = bankfiles::fileBytes (userFile ("Other.orv"));
    // Writes to Other.orv are blocked, so the copy must fail.
    banktest::blockWritesTo (userFile ("Other.orv"));

    openMenu (mine, Kind::preset, "Lead");
    dialogs.chooseMenuItem (100 + other);

    ASSERT_EQ (dialogs.boxes.size(), 1u);
    EXPECT_TRUE (dialogs.lastBox().startsWith ("warning|Preset Manager|")) << dialogs.lastBox();
    // The box carries a non-empty reason, and the file's bytes must be unchanged.
    EXPECT_GT (dialogs.boxes.back().text.length(), 0);
    EXPECT_EQ (bankfiles::fileBytes (userFile ("Other.orv")), before);
}

TEST_F (PresetManagerMenuAndSave, MenuStartsRenameDeleteExportAndNewFolderForItsTarget)
{
    struct Case { int bank; Kind kind; const char* name; };
    for (const auto& c : { Case { mine, Kind::preset, "Pads/Lead" }, Case { mine, Kind::folder, "Pads/Sub" },
                           Case { other, Kind::bank, "Other" } })
    {
        openMenu (c.bank, c.kind, c.name);
        // Entry 2 opens the inline rename on the menu's own item, whether that is a preset, a
        // folder or a bank.
        dialogs.chooseMenuItem (2);
        ASSERT_NE (manager->renamingItem, nullptr) << c.name;
        EXPECT_EQ (manager->renamingItem->name, c.name);
        EXPECT_EQ (manager->renamingItem->getKind(), c.kind);
        manager->finishRename (false);
    }

    openMenu (mine, Kind::folder, "Pads/Sub");
    dialogs.chooseMenuItem (4);
    // The confirmation counts the presets the folder holds: Pads/Sub contains only "Pads/Sub/b".
    EXPECT_EQ (dialogs.lastBox(), "warning|Delete Folder|Delete folder \"Pads/Sub\" and the 1 preset(s) inside it?  "
                                  "This cannot be undone.");

    openMenu (other, Kind::bank, "Other");
    dialogs.chooseMenuItem (6);
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    // Exporting a bank opens a chooser that starts at a file named after the bank's file.
    EXPECT_EQ (dialogs.choosers.back().request.start.getFileName(), "Other.orv");

    openMenu (mine, Kind::bank, "Mine");
    // New Folder chosen on a bank puts the folder at that bank's top level.
    dialogs.chooseMenuItem (5);
    EXPECT_TRUE (disk ("Mine.orv").folderNames.contains ("New Folder"));
}

//==============================================================================
TEST_F (PresetManagerMenuAndSave, SaveChoosesBankAndNameAndMakesTheSavedPresetCurrent)
{
    struct Case
    {
        int bank;                    // selected item (no kind: nothing selected)
        std::optional<Kind> kind;
        const char* selected;
        const char* pathText;
        const char* file;
        const char* savedName;
        int expectedIndex;           // where the preset lies in the bank afterwards
        float gain;                  // "ls_gain" when saving, and its text in the file
        const char* gainText;
    };
    // The path text is split on "/", each part is trimmed, and empty parts are dropped, so "Leads
    // / / Bright" saves as "Leads/Bright". A read-only or empty selection saves into Mine, the
    // lowest writable bank. A selected writable bank or folder gives only the bank; the folder is
    // not a prefix. An existing name is overwritten in place, keeping its index.
    const Case cases[] = {
        { mine, Kind::preset, "Lead", "Leads / / Bright", "Mine.orv", "Leads/Bright", 4, 1.5f, "1.5" },
        { factory, Kind::preset, "Init", "Leads/Bright", "Mine.orv", "Leads/Bright", 4, 2.0f, "2" },    // exists now: overwritten
        { mine, Kind::folder, "Pads", "Pads/", "Mine.orv", "Pads", 5, -2.5f, "-2.5" },                 // the folder does not prefix it
        { other, Kind::bank, "Other", "Keep", "Other.orv", "Keep", 0, 12.0f, "12" },                 // overwritten without a question
        { -1, std::nullopt, "", " / Solo / ", "Mine.orv", "Solo", 6, -18.0f, "-18" },                 // nothing selected: lowest writable
    };

    for (const auto& c : cases)
    {
        viewtest::setPlain (*processor, "ls_gain", c.gain);
        // setPlain marks the processor as modified. This precondition shows that the later check
        // sees the save clear the flag.
        ASSERT_TRUE (processor->dirty.load());
        select (c.bank, c.kind, c.selected);
        const int changesBefore = changes;
        const auto countBefore = disk (c.file).presetNames.size();

        manager->savePreset (c.pathText);

        const auto saved = disk (c.file);
        EXPECT_EQ (saved.presetNames.indexOf (c.savedName), c.expectedIndex) << c.pathText;
        // Appending grows the list by one, and overwriting keeps its size. For example, case one
        // goes from 4 to 5 with index 4, and case two stays 5 with index 4.
        EXPECT_EQ (saved.presetNames.size(), juce::jmax (countBefore, c.expectedIndex + 1)) << c.pathText;
        // Whole numbers are written without a fractional part: 2.0 becomes "2".
        EXPECT_EQ (saved.paramOf (c.expectedIndex, "ls_gain"), c.gainText) << c.pathText;
        // The expected bank part is the file's stem, which equals the display name for Mine and
        // Other.
        EXPECT_EQ (currentPreset(), juce::String (c.file).upToFirstOccurrenceOf (".", false, false) + " / " + c.savedName);
        EXPECT_FALSE (processor->dirty.load()) << "saving clears the modified flag";
        EXPECT_EQ (changes, changesBefore + 1);
        auto* selected = dynamic_cast<PmItem*> (manager->tree.getSelectedItem (0));
        ASSERT_NE (selected, nullptr);
        EXPECT_EQ (selected->name, c.savedName);
    }
    EXPECT_TRUE (dialogs.boxes.empty()) << dialogs.lastBox();
}

TEST_F (PresetManagerMenuAndSave, SavedPresetHoldsEveryParameterBypassIncludedAndTheFormatKeys)
{
    viewtest::setPlain (*processor, "bypass", 1.0f);
    viewtest::setPlain (*processor, "b1_freq", 1234.5678f);
    viewtest::setPlain (*processor, "b1_q", 0.85f);
    manager->savePreset ("Everything");

    const auto saved = disk ("Mine.orv");
    const int index = saved.presetNames.indexOf ("Everything");
    ASSERT_GE (index, 0);
    // The parameters sit under each preset's "params" object.
    auto* params = saved.presets[index].getProperty ("params", {}).getDynamicObject();
    ASSERT_NE (params, nullptr);

    juce::StringArray keys;
    for (const auto& property : params->getProperties())
        keys.add (property.name.toString());
    // The list compares in order, so the key order in the file is checked as well as the set of
    // keys.
    EXPECT_EQ (keys, names ({ "ls_freq", "ls_gain", "ls_q", "b1_freq", "b1_gain", "b1_q", "b2_freq", "b2_gain", "b2_q",
                              "hs_freq", "hs_gain", "hs_q", "output_gain", "bypass", "__FX_CHAIN__", "__FORMAT_VERSION__" }));
    EXPECT_EQ (saved.paramOf (index, "bypass"), "1");
    EXPECT_EQ (saved.paramOf (index, "b1_freq"), "1234.57");   // six significant digits
    EXPECT_EQ (saved.paramOf (index, "b1_q"), "0.85");
    EXPECT_EQ (saved.paramOf (index, "__FX_CHAIN__"), "");
    EXPECT_EQ (saved.paramOf (index, "__FORMAT_VERSION__"), "1");
}

TEST_F (PresetManagerMenuAndSave, SaveWithoutANameOrWhenTheWriteFailsChangesNothing)
{
    const auto before = bankfiles::fileBytes (userFile ("Mine.orv"));
    viewtest::setPlain (*processor, "ls_gain", 3.0f);

    // A path of only slashes and spaces leaves no name at all, so nothing is saved and the user is
    // asked for one.
    manager->savePreset (" / /  ");
    EXPECT_EQ (dialogs.lastBox(), "warning|Save Preset|Enter a name for the preset.");

    banktest::blockWritesTo (userFile ("Mine.orv"));
    manager->savePreset ("New One");
    // The blocked write adds a second box, titled "Save Error", carrying a non-empty reason.
    ASSERT_EQ (dialogs.boxes.size(), 2u);
    EXPECT_TRUE (dialogs.lastBox().startsWith ("warning|Save Error|")) << dialogs.lastBox();
    EXPECT_GT (dialogs.boxes.back().text.length(), 0);

    EXPECT_EQ (bankfiles::fileBytes (userFile ("Mine.orv")), before);
    // Neither attempt made a preset current, cleared the modified flag or counted a change.
    EXPECT_EQ (currentPreset(), " / ");
    EXPECT_TRUE (processor->dirty.load());
    EXPECT_EQ (changes, 0);
}

//==============================================================================
TEST_F (PresetManagerMenuAndSave, NewFolderGoesBesideTheSelectionAndIsSelectedForRenamingLater)
{
    // The search narrows the tree. newFolder clears it so that the new folder is visible.
    search ("pads/lead");
    select (mine, Kind::preset, "Pads/Lead");
    // The new folder goes beside the selected preset, inside "Pads".
    manager->newFolder();

    EXPECT_TRUE (disk ("Mine.orv").folderNames.contains ("Pads/New Folder"));
    EXPECT_TRUE (manager->searchBox.getText().isEmpty()) << "the new folder must be visible";
    EXPECT_NE (itemNamed ("Mine", Kind::folder, "Pads/New Folder"), nullptr);

    // The selection and the inline rename are checked only after the queued messages have been
    // delivered.
    viewtest::deliverPendingMessages();
    auto* selected = dynamic_cast<PmItem*> (manager->tree.getSelectedItem (0));
    ASSERT_NE (selected, nullptr);
    EXPECT_EQ (selected->getKind(), Kind::folder);
    EXPECT_EQ (selected->name, "Pads/New Folder");
    ASSERT_NE (manager->renamingItem, nullptr) << "the inline rename opens on it";
    EXPECT_EQ (manager->renamingItem->name, "Pads/New Folder");
    EXPECT_NE (manager->renameEditor, nullptr);
    EXPECT_EQ (changes, 0);

    // A taken name gets the next number; a read-only selection falls back to
    // the top of the first writable bank.
    select (mine, Kind::preset, "Pads/Lead");
    manager->newFolder();
    select (factory, Kind::preset, "Leads/Soft/Pad");
    manager->newFolder();
    viewtest::deliverPendingMessages();
    // New folders are appended after the existing "Drums", in the order they were made.
    EXPECT_EQ (disk ("Mine.orv").folderNames, names ({ "Drums", "Pads/New Folder", "Pads/New Folder 2", "New Folder" }));
    EXPECT_TRUE (dialogs.boxes.empty()) << dialogs.lastBox();
}

TEST_F (PresetManagerMenuAndSave, FailedNewFolderShowsTheReasonAndKeepsSearchAndFile)
{
    const auto before = bankfiles::fileBytes (userFile ("Mine.orv"));
    banktest::blockWritesTo (userFile ("Mine.orv"));
    search ("lead");
    select (mine, Kind::preset, "Lead");
    manager->newFolder();

    EXPECT_TRUE (dialogs.lastBox().startsWith ("warning|Preset Manager|")) << dialogs.lastBox();
    // Unlike a successful New Folder, a failed one leaves the search text in place.
    EXPECT_EQ (manager->searchBox.getText(), "lead");
    EXPECT_EQ (bankfiles::fileBytes (userFile ("Mine.orv")), before);
}

TEST_F (PresetManagerMenuAndSave, WithoutAWritableBankSaveAndNewFolderMakeTheDefaultBankOrSayWhy)
{
    juce::String error;
    ASSERT_TRUE (banks().deleteBank (other, error)) << error;
    ASSERT_TRUE (banks().deleteBank (mine, error)) << error;
    manager->rebuildTree();
    const auto defaultBank = userFile ("My_Presets.orv");

    // The default bank cannot be written: each operation says why in an "Error" box.
    banktest::blockWritesTo (defaultBank);
    select (factory, Kind::preset, "Init");
    manager->savePreset ("Fresh");
    ASSERT_EQ (dialogs.boxes.size(), 1u);
    EXPECT_TRUE (dialogs.lastBox().startsWith ("warning|Error|")) << dialogs.lastBox();
    EXPECT_GT (dialogs.boxes.back().text.length(), 0);
    manager->newFolder();
    ASSERT_EQ (dialogs.boxes.size(), 2u);
    EXPECT_TRUE (dialogs.lastBox().startsWith ("warning|Error|")) << dialogs.lastBox();
    EXPECT_FALSE (defaultBank.existsAsFile());
    // Only the factory bank remains, and nothing was created. A failed default bank leaves the
    // bank list and the current preset unchanged.
    EXPECT_EQ (banks().banks.size(), 1);
    EXPECT_EQ (changes, 0);

    // Once it can be written, New Folder with nothing selected makes it and
    // puts the folder at its top; Save into it makes the preset current.
    ASSERT_TRUE (bankfiles::tempFileFor (defaultBank).deleteRecursively());
    // A kind of nullopt leaves nothing selected.
    select (factory, std::nullopt, {});
    manager->newFolder();
    EXPECT_EQ (disk ("My_Presets.orv").folderNames, names ({ "New Folder" }));

    select (factory, Kind::preset, "Init");
    manager->savePreset ("Fresh");
    EXPECT_EQ (disk ("My_Presets.orv").presetNames, names ({ "Fresh" }));
    // The current preset uses the bank's display name, "My Presets", not the file stem
    // "My_Presets".
    EXPECT_EQ (currentPreset(), "My Presets / Fresh");
    // Both operations succeeded, so no box was added after the two earlier errors.
    EXPECT_EQ (dialogs.boxes.size(), 2u) << dialogs.lastBox();
    // Only the save changed the current preset. The new folder counts no change.
    EXPECT_EQ (changes, 1);
}
