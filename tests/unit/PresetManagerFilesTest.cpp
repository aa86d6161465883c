// The preset manager's import, export, new bank and delete commands over real
// bank files, with the boxes and choosers answered as a user would; every
// changed bank is read back from its file.
#include "PresetManagerOperationsFixture.h"
#include "support/XvfbTestEnvironment.h"

namespace
{
// Open mode, files only, several at once: the import test checks the chooser's request against
// this, and separately against its plain value.
constexpr int importFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                          | juce::FileBrowserComponent::canSelectMultipleItems;
// The manager asks about replacing a file itself, after checking that it may
// be replaced at all: the chooser does not ask first.
constexpr int exportFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;

// Adds a folder outside the home's bank folders plus three listings used to see what an operation
// changed on disk and in the bank list.
struct PresetManagerFiles : ManagerOperations
{
    TempFolder outside;   // where the user's files to import and exported files lie

    // Only files directly in the user bank folder, not in subfolders, sorted ignoring case so that
    // a comparison or a count does not depend on the order the directory hands them out.
    juce::StringArray userFileNames() const
    {
        juce::StringArray result;
        // The pattern "*" takes every file, not just banks, so a stray temporary file would show
        // up in the count too.
        for (const auto& f : folders.userFolder().findChildFiles (juce::File::findFiles, false, "*"))
            result.add (f.getFileName());
        result.sort (true);
        return result;
    }

    // Every file in the home, bank and outside folders, with its size and
    // modification time.
    juce::StringArray everyFile() const
    {
        juce::StringArray result;
        // Searched recursively, so files in any subfolder of home, the bank folders or the outside
        // folder are listed as well.
        for (const auto& folder : { home(), folders.userFolder(), folders.factoryFolder(), outside() })
            for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
                result.add (f.getFullPathName() + " " + juce::String (f.getSize()) + " "
                            + juce::String (f.getLastModificationTime().toMilliseconds()));
        // Sorted with case, so two snapshots of the same files give the same array and compare
        // equal; size and time in milliseconds make a rewritten file differ even if its path is
        // unchanged.
        result.sort (false);
        return result;
    }

    // Display names in the order the bank list holds them, so a test also sees where a new bank
    // lands; a new one shows up last.
    juce::StringArray bankNames()
    {
        juce::StringArray result;
        for (auto* bank : banks().banks)
            result.add (bank->displayName);
        return result;
    }
};
} // namespace

//==============================================================================
TEST_F (PresetManagerFiles, ImportTakesSeveralFilesAndSumsThemUp)
{
    // A good bank of two presets; the summary reports it as "Imported Good (2 presets)".
    bankfiles::writeBankFile (outside.file ("good.orv"), "Imported Good",
                              { { "A", { { "ls_gain", "1" } } }, { "B", { { "cutoff", "2" } } } });
    // Plain text, no bank container: the summary names it "is not a preset bank" and no file is
    // made for it.
    outside.file ("damaged.orv").replaceWithText ("not a container at all");
    // The summary says this bank holds presets for a different plugin, and it is not kept among
    // the banks.
    bankfiles::writeBankFile (outside.file ("other.orv"), "Other Product",
                              { { "X", { { "cutoff", "1" }, { "LS_GAIN", "2" } } } });   // names compare exactly
    // Its display name "Mine" is taken already, so it comes in as "Mine 2" in the file
    // "Mine_2.orv".
    bankfiles::writeBankFile (outside.file ("clash.orv"), "Mine", { { "Z", { { "bypass", "0" } } } });
    // A bank with no presets is still imported, listed as "Empty Bank (0 presets)".
    bankfiles::writeBankFile (outside.file ("empty.orv"), "Empty Bank", {});
    // Taken before the import so that the number of new files can be counted afterwards.
    const auto filesBefore = userFileNames();

    // The import only asks for files here; nothing is read until the chooser is answered below.
    manager->importBanks();
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    const auto& request = dialogs.choosers.back().request;
    EXPECT_EQ (request.title, "Import presets");
    EXPECT_EQ (request.start, orv::platform::getDocumentsFolder());
    EXPECT_EQ (request.pattern, "*.orv");
    EXPECT_EQ (request.flags, importFlags);
    // The same flags as a plain number, so a change in the framework's flag values also shows up.
    EXPECT_EQ (request.flags, 21);

    // Answered with all five files at once; the summary lists the imported banks in this order and
    // the failures after them.
    dialogs.chooseFiles ({ outside.file ("good.orv"), outside.file ("damaged.orv"), outside.file ("other.orv"),
                           outside.file ("clash.orv"), outside.file ("empty.orv") });

    // A single box sums up all five files instead of one box per file.
    ASSERT_EQ (dialogs.boxes.size(), 1u);
    const auto& box = dialogs.boxes.back();
    // A warning because some files failed; importing only good files gives an info box, as the
    // next test shows.
    EXPECT_EQ (box.icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (box.title, "Import");
    // "(1 presets)" is how the box writes a count of one; there is no singular form.
    EXPECT_TRUE (box.text.startsWith ("Imported:\nImported Good (2 presets)\nMine 2 (1 presets)\nEmpty Bank (0 presets)"
                                      "\n\n\"damaged.orv\" is not a preset bank"))
        << box.text;
    EXPECT_TRUE (box.text.endsWith ("\n\"other.orv\" holds presets for a different plugin.")) << box.text;

    // Three new bank files; the other product's bank is gone again.
    EXPECT_EQ (userFileNames().size(), filesBefore.size() + 3) << userFileNames().joinIntoString (", ");
    // The other product's bank was seen by the import but does not stay in the list of banks.
    EXPECT_FALSE (bankNames().contains ("Other Product"));
    // The file name is the display name with its space made an underscore: "Mine 2" is written to
    // "Mine_2.orv", "Imported Good" to "Imported_Good.orv".
    EXPECT_EQ (disk ("Mine_2.orv").presetNames, names ({ "Z" })) << userFileNames().joinIntoString (", ");
    EXPECT_EQ (disk ("Imported_Good.orv").presetNames, names ({ "A", "B" }));
    // The tree is rebuilt after the import, so the new bank has a row there without a rescan.
    EXPECT_NE (itemNamed ("Mine 2", Kind::bank, "Mine 2"), nullptr) << "the tree shows the new banks";
    // An import leaves the changes count where it was, unlike a confirmed deletion further down.
    EXPECT_EQ (changes, 0);
}

TEST_F (PresetManagerFiles, ImportOfGoodFilesOnlyIsInformationAndCancelDoesNothing)
{
    bankfiles::writeBankFile (outside.file ("good.orv"), "Imported Good", { { "A", { { "ls_gain", "1" } } } });

    manager->importBanks();
    // An empty choice stands for a cancelled chooser: nothing is imported and no box opens.
    dialogs.chooseFiles ({});
    EXPECT_TRUE (dialogs.boxes.empty()) << dialogs.lastBox();

    manager->importBanks();
    dialogs.chooseFiles ({ outside.file ("good.orv") });
    // The box is described as "icon|title|text".
    EXPECT_EQ (dialogs.lastBox(), "info|Import|Imported:\nImported Good (1 presets)");
}

//==============================================================================
TEST_F (PresetManagerFiles, ExportWritesANewBankAlwaysEndingInOrv)
{
    // What is selected, the file the chooser starts on, the file the user picks, the file that
    // appears, and the bank name and preset names read back from it.
    struct Case
    {
        int bank;
        Kind kind;
        const char* name;
        const char* proposed;        // start file in the documents folder
        const char* chosen;
        const char* written;
        const char* bankName;
        juce::StringArray presets;
    };
    // The proposed name is the last part of the selected name plus ".orv"; a chosen name of
    // another extension, of none, or of ".ORV" is written ending in ".orv". Preset names lose the
    // folders above the item exported: "Pads/Sub" exports "Pads/Sub/b" as "Sub/b", and the single
    // preset "Leads/Soft/Pad" becomes "Pad".
    const Case cases[] = {
        { factory, Kind::preset, "Init", "Init.orv", "Init.orv", "Init.orv", "Init", names ({ "Init" }) },
        { factory, Kind::preset, "Leads/Soft/Pad", "Pad.orv", "Mine.txt", "Mine.orv", "Pad", names ({ "Pad" }) },
        { mine, Kind::folder, "Pads", "Pads.orv", "NoExtension", "NoExtension.orv", "Pads", names ({ "Pads/Lead", "Pads/Sub/b" }) },
        { mine, Kind::folder, "Pads/Sub", "Sub.orv", "sub.ORV", "sub.orv", "Sub", names ({ "Sub/b" }) },
        { mine, Kind::bank, "Mine", "Mine.orv", "Whole.orv", "Whole.orv", "Mine", names ({ "Lead", "Pads/Lead", "Pads/Sub/b", "PadsX/c" }) },
    };

    // Chooser requests pile up over the cases, so back() is always the request of the current
    // round.
    for (const auto& c : cases)
    {
        select (c.bank, c.kind, c.name);
        manager->exportSelected();
        ASSERT_FALSE (dialogs.choosers.empty()) << c.name;
        const auto& request = dialogs.choosers.back().request;
        EXPECT_EQ (request.title, "Export presets");
        // The chooser starts in the documents folder on a file named after the selected item.
        EXPECT_EQ (request.start, orv::platform::getDocumentsFolder().getChildFile (c.proposed)) << c.name;
        EXPECT_EQ (request.pattern, "*.orv");
        EXPECT_EQ (request.flags, exportFlags);
        // The same flags as a plain number, as in the import test.
        EXPECT_EQ (request.flags, 6);

        dialogs.chooseFiles ({ outside.file (c.chosen) });
        const auto written = bankfiles::readDiskBank (outside.file (c.written));
        ASSERT_TRUE (written.opened) << c.written;
        EXPECT_EQ (written.displayName, c.bankName);
        EXPECT_EQ (written.presetNames, c.presets) << c.name;
        // Only checked when the chosen and the written names differ; for "Init.orv" both are the
        // same file and the check holds trivially.
        EXPECT_FALSE (outside.file (c.chosen).existsAsFile() && juce::String (c.chosen) != c.written)
            << "nothing is written under the chosen name when its extension is replaced";
    }
    // Each case writes a file of its own name, so no "file already exists" box ever comes up here.
    EXPECT_TRUE (dialogs.boxes.empty()) << dialogs.lastBox();
    // The bank list keeps its order and members; exported files lie outside the bank folders.
    EXPECT_EQ (bankNames(), names ({ "Factory", "Mine", "Other" })) << "an export is not added to the banks";
}

TEST_F (PresetManagerFiles, ExportOfNothingSaysSoAndCancelDoesNothing)
{
    // With no row selected there is no chooser, only an info box.
    manager->tree.clearSelectedItems();
    manager->exportSelected();
    EXPECT_EQ (dialogs.lastBox(), "info|Export|Select a bank, folder or preset to export.");

    // The folder "Drums" holds no presets, so it gets an info box of its own and still no chooser.
    select (mine, Kind::folder, "Drums");
    manager->exportSelected();
    EXPECT_EQ (dialogs.lastBox(), "info|Export|\"Drums\" has no presets to export.");
    EXPECT_TRUE (dialogs.choosers.empty());

    // A cancelled chooser writes nowhere: not where it started (the
    // documents folder), not anywhere else in the home or bank folders.
    select (mine, Kind::preset, "Lead");
    // The snapshot covers home, the bank folders and the outside folder, with sizes and times, so
    // any write at all would show.
    const auto filesBefore = everyFile();
    manager->exportSelected();
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    // The snapshot is only meaningful if the start file lies under home; otherwise the test stops
    // here.
    ASSERT_TRUE (dialogs.choosers.back().request.start.isAChildOf (home()));
    dialogs.chooseFiles ({});
    // The two info boxes from above; the cancelled chooser adds none.
    EXPECT_EQ (dialogs.boxes.size(), 2u);
    EXPECT_EQ (everyFile(), filesBefore);
}

TEST_F (PresetManagerFiles, ExportAsksBeforeReplacingTheFileItWritesAndKeepsItOnCancel)
{
    const auto target = outside.file ("Mine.orv");
    // A file that is not a bank, standing for someone else's file at the name the export will
    // write to.
    ASSERT_TRUE (target.replaceWithText ("someone's file"));

    // The chooser warned about "Mine"; the file written is "Mine.orv".
    select (mine, Kind::preset, "Lead");
    manager->exportSelected();
    // Chosen without extension: the manager adds ".orv", finds that file present and asks itself,
    // as the chooser does not.
    dialogs.chooseFiles ({ outside.file ("Mine") });
    ASSERT_EQ (dialogs.boxes.size(), 1u);
    const auto& box = dialogs.boxes.back();
    EXPECT_EQ (box.icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (box.title, "File already exists");
    EXPECT_TRUE (box.text.contains (target.getFullPathName()));
    // The answers given below are result codes: 1 for the first button, "Overwrite", and 0 for
    // "Cancel", as the delete tests also use.
    EXPECT_EQ (box.buttons, names ({ "Overwrite", "Cancel" }));
    // Cancel: the file keeps its old text.
    dialogs.answerLastBox (0);
    EXPECT_EQ (target.loadFileAsString(), "someone's file");

    manager->exportSelected();
    dialogs.chooseFiles ({ outside.file ("Mine") });
    // Overwrite: the file now holds a bank with the one preset selected.
    dialogs.answerLastBox (1);
    EXPECT_EQ (bankfiles::readDiskBank (target).presetNames, names ({ "Lead" }));

    // Chosen with its extension, the manager asks all the same.
    manager->exportSelected();
    // Chosen with ".orv" already, there is nothing to add, yet the same box comes up.
    dialogs.chooseFiles ({ target });
    // One box per round: three exports, three boxes, and no others.
    ASSERT_EQ (dialogs.boxes.size(), 3u);
    EXPECT_EQ (dialogs.boxes.back().title, "File already exists");
}

TEST_F (PresetManagerFiles, FailedExportShowsTheReasonAndLeavesThePreviousFile)
{
    const auto target = outside.file ("Kept.orv");
    ASSERT_TRUE (target.replaceWithText ("previous"));
    // The file already exists and then cannot be written, so the export fails only at the point of
    // writing.
    banktest::blockWritesTo (target);

    select (mine, Kind::preset, "Lead");
    manager->exportSelected();
    dialogs.chooseFiles ({ target });
    dialogs.answerLastBox (1);   // overwrite
    EXPECT_TRUE (dialogs.lastBox().startsWith ("warning|Export failed|")) << dialogs.lastBox();
    // The box carries a reason, not just a title.
    EXPECT_GT (dialogs.boxes.back().text.length(), 0);
    EXPECT_EQ (target.loadFileAsString(), "previous");
}

//==============================================================================
namespace
{
// The New Bank dialog measures itself against the screen; the framework's
// own boxes open there.
[[maybe_unused]] const bool xvfb = startXvfbBeforeSuite ("PresetManagerDialogsOnScreen");

// Runs the file tests on a private X server, for dialogs that need a screen.
struct PresetManagerDialogsOnScreen : PresetManagerFiles
{
    void SetUp() override
    {
        // Stops before the fixture is built when there is no display, so no dialog tries to open
        // without one.
        ASSERT_TRUE (privateXServerRuns());
        PresetManagerFiles::SetUp();
    }
};
} // namespace

TEST_F (PresetManagerDialogsOnScreen, NewBankAsksForANameAndMakesItsFile)
{
    // None of these shows a box.
    struct Case { const char* typed; int button; juce::StringArray banks; };
    // Leading and trailing spaces are trimmed, a blank name and a cancel add nothing, and a name
    // whose bank is loaded already adds nothing; none of the four opens a box, and only the first
    // adds "Drum Kits".
    const Case cases[] = {
        { "  Drum Kits ", 1, names ({ "Factory", "Mine", "Other", "Drum Kits" }) },
        { "   ", 1, names ({ "Factory", "Mine", "Other", "Drum Kits" }) },          // no name: nothing
        { "Strings", 0, names ({ "Factory", "Mine", "Other", "Drum Kits" }) },      // cancelled
        { "Mine", 1, names ({ "Factory", "Mine", "Other", "Drum Kits" }) },         // its file is loaded already
    };

    for (const auto& c : cases)
    {
        manager->newBank();
        ASSERT_NE (dialogs.modal, nullptr);
        auto& dialog = *dialogs.modal;
        EXPECT_EQ (dialog.getName(), "New Bank");
        EXPECT_EQ (dialog.getTextEditorContents ("name"), "My Presets");
        juce::StringArray buttons;
        // Only text buttons directly inside the dialog are gathered.
        for (auto* child : dialog.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                buttons.add (button->getButtonText());
        EXPECT_EQ (buttons, names ({ "OK", "Cancel" }));

        dialog.getTextEditor ("name")->setText (c.typed);
        // 1 is OK and 0 is Cancel, as the cases give them.
        dialogs.closeModal (c.button);
        EXPECT_EQ (bankNames(), c.banks) << c.typed;
        EXPECT_TRUE (dialogs.boxes.empty()) << dialogs.lastBox();
    }
    // The trimmed name "Drum Kits" gives the file "Drum_Kits.orv".
    EXPECT_TRUE (bankfiles::readDiskBank (userFile ("Drum_Kits.orv")).opened);
    EXPECT_NE (itemNamed ("Drum Kits", Kind::bank, "Drum Kits"), nullptr);
    // Making a bank leaves the changes count untouched.
    EXPECT_EQ (changes, 0);
}

TEST_F (PresetManagerDialogsOnScreen, NewBankThatCannotBeWrittenSaysWhyAndClosedManagerIgnoresTheDialog)
{
    // Blocked before the file exists, so the new bank's file cannot be created.
    banktest::blockWritesTo (userFile ("Blocked.orv"));
    manager->newBank();
    dialogs.modal->getTextEditor ("name")->setText ("Blocked");
    dialogs.closeModal (1);
    // A failed write shows an error box and adds no bank.
    EXPECT_TRUE (dialogs.lastBox().startsWith ("warning|Error|")) << dialogs.lastBox();
    EXPECT_FALSE (bankNames().contains ("Blocked"));

    manager->newBank();
    dialogs.modal->getTextEditor ("name")->setText ("Late");
    // The manager is gone while its dialog is still open; answering OK then adds nothing and must
    // not reach the deleted manager.
    manager.reset();
    dialogs.closeModal (1);
    EXPECT_FALSE (bankNames().contains ("Late"));
}


namespace
{
// Looks only at the window's direct children and returns the first text button with that text, or
// nullptr.
juce::TextButton* buttonOf (juce::Component& window, const juce::String& text)
{
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

// Goes over the desktop's top-level components for an alert window of that name; nullptr when none
// is open.
juce::AlertWindow* alertTitled (const juce::String& title)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)); alert != nullptr && alert->getName() == title)
            return alert;
    return nullptr;
}
} // namespace

TEST_F (PresetManagerDialogsOnScreen, FrameworkNewBankDialogIsModalAndGoesWhenClosed)
{
    PresetManagerDialogs framework;
    ScopedPresetManagerDialogs useFramework (framework);

    manager->newBank();
    // The dialog is modal as soon as newBank returns.
    auto* dialog = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isOnDesktop());
    EXPECT_EQ (dialog->getName(), "New Bank");
    // The safe pointer turns null once the dialog is deleted, so it shows the deletion without
    // touching freed memory.
    juce::Component::SafePointer<juce::Component> alive (dialog);
    dialog->getTextEditor ("name")->setText ("On Screen");
    auto* ok = buttonOf (*dialog, "OK");
    ASSERT_NE (ok, nullptr);
    ok->triggerClick();
    // Closing and deleting the dialog happen on pending messages, so they are delivered before
    // checking.
    viewtest::deliverPendingMessages();

    EXPECT_EQ (alive.getComponent(), nullptr) << "the dialog is deleted once answered";
    EXPECT_TRUE (bankNames().contains ("On Screen"));
}

TEST_F (PresetManagerDialogsOnScreen, FrameworkConfirmationDeletesWithItsFirstButtonOnly)
{
    PresetManagerDialogs framework;
    ScopedPresetManagerDialogs useFramework (framework);

    // Cancel comes first so that "Lead" is still there to delete in the second round.
    for (const auto* button : { "Cancel", "Delete" })
    {
        select (mine, Kind::preset, "Lead");
        manager->deleteSelected();
        // The box is only looked up after pending messages have run.
        viewtest::deliverPendingMessages();
        auto* box = alertTitled ("Delete Preset");
        ASSERT_NE (box, nullptr);
        auto* chosen = buttonOf (*box, button);
        ASSERT_NE (chosen, nullptr) << button;
        chosen->triggerClick();
        viewtest::deliverPendingMessages();
        // Either answer closes the box.
        EXPECT_EQ (alertTitled ("Delete Preset"), nullptr);
        // "Lead" stays in the file only when "Cancel" was clicked.
        EXPECT_EQ (disk ("Mine.orv").presetNames.contains ("Lead"), juce::String (button) == "Cancel") << button;
    }
}

//==============================================================================
TEST_F (PresetManagerFiles, DeleteAsksFirstAndRemovesFromTheFileOnlyWhenConfirmed)
{
    struct Case { int bank; Kind kind; const char* name; const char* box; const char* file; juce::StringArray after; };
    // The cases run in order on the same files: once "Pads/Lead" is gone, the folder "Pads" holds
    // only "Pads/Sub/b", hence "1 preset(s)", and "PadsX/c" is not counted in it. A bank box also
    // says its file goes to the recycle bin.
    const Case cases[] = {
        { mine, Kind::preset, "Pads/Lead", "warning|Delete Preset|Delete \"Pads/Lead\"?  This cannot be undone.",
          "Mine.orv", names ({ "Lead", "Pads/Sub/b", "PadsX/c" }) },
        { mine, Kind::folder, "Pads", "warning|Delete Folder|Delete folder \"Pads\" and the 1 preset(s) inside it?  This cannot be undone.",
          "Mine.orv", names ({ "Lead", "PadsX/c" }) },
        { other, Kind::bank, "Other", "warning|Delete Bank|Delete bank \"Other\" and all its presets?\n"
                             "The bank file is moved to the recycle bin when possible.",
          "Other.orv", {} },
    };

    // The bytes are taken once per case, before either answer.
    for (const auto& c : cases)
    {
        const auto before = bankfiles::fileBytes (userFile (c.file));
        // 0 cancels first, then 1 confirms; the second round finds the item still there because
        // the cancel changed nothing.
        for (const int answer : { 0, 1 })
        {
            select (c.bank, c.kind, c.name);
            const int changesBefore = changes;
            manager->deleteSelected();
            EXPECT_EQ (dialogs.lastBox(), c.box);
            EXPECT_EQ (dialogs.boxes.back().buttons, names ({ "Delete", "Cancel" }));
            dialogs.answerLastBox (answer);
            if (answer == 0)
            {
                EXPECT_EQ (bankfiles::fileBytes (userFile (c.file)), before) << "cancelled: " << c.name;
                EXPECT_EQ (changes, changesBefore);
            }
            else
            {
                EXPECT_EQ (changes, changesBefore + 1);
            }
        }
        // A deleted bank's file leaves the bank folder and is found in the trash folder under the
        // test's home.
        if (c.kind == Kind::bank)
        {
            EXPECT_FALSE (userFile (c.file).exists());
            EXPECT_TRUE (home.file (".local/share/Trash/files/Other.orv").existsAsFile()) << "it went to the trash";
        }
        else
            EXPECT_EQ (disk (c.file).presetNames, c.after) << c.name;
    }
    // Other went with the bank case; Factory and Mine remain, in their order.
    EXPECT_EQ (bankNames(), names ({ "Factory", "Mine" }));
}

// A bank linked into the bank folder from elsewhere: the box says that only
// the link goes, and so it is; the file it led to keeps every preset.
TEST_F (PresetManagerFiles, DeletingALinkedBankSaysAndRemovesOnlyTheLink)
{
    const auto real = outside.file ("synced/Other.orv");
    ASSERT_TRUE (real.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (userFile ("Other.orv").moveFileTo (real));
    // The bank folder now holds only a link of the old name, leading to the file in the outside
    // folder.
    ASSERT_TRUE (juce::File::createSymbolicLink (userFile ("Other.orv"), real.getFullPathName(), false));
    const auto before = bankfiles::fileBytes (real);
    // F5 reads the banks again so that the bank is known through its link; it keeps Other's index.
    manager->keyPressed (juce::KeyPress (juce::KeyPress::F5Key));
    ASSERT_EQ (bankIndex ("Other"), other);

    select (other, Kind::bank, "Other");
    manager->deleteSelected();
    // A linked bank gets a box of its own, saying that only the link goes.
    EXPECT_EQ (dialogs.lastBox(), "warning|Delete Bank|Remove bank \"Other\" from the bank folder?\n"
                                  "It is a link: only the link is removed, and the bank file it leads to stays as it is.");
    dialogs.answerLastBox (1);

    // Both checks, so that neither a file nor a link of that name remains.
    EXPECT_FALSE (userFile ("Other.orv").exists() || userFile ("Other.orv").isSymbolicLink());
    // The file the link led to is unchanged, byte for byte.
    EXPECT_EQ (bankfiles::fileBytes (real), before);
    EXPECT_EQ (bankNames(), names ({ "Factory", "Mine" }));
}

TEST_F (PresetManagerFiles, FolderCountHoldsSubFoldersButNotLookalikes)
{
    // "Pads" counts "Pads/Lead" and "Pads/Sub/b" in its sub folder, but not "PadsX/c", whose name
    // only starts alike.
    manager->confirmDeleteFolder (manager->targetAt (Kind::folder, mine, -1, "Pads"));
    EXPECT_TRUE (dialogs.lastBox().contains ("and the 2 preset(s) inside it?")) << dialogs.lastBox();
}

TEST_F (PresetManagerFiles, DeleteOnFactoryItemsOrNothingSelectedDoesNothing)
{
    // nullopt selects nothing, so deleting with an empty selection is covered too.
    for (const auto& [kind, name] : { std::pair<std::optional<Kind>, const char*> { Kind::preset, "Init" }, { Kind::folder, "Leads" },
                                      { Kind::bank, "Factory" }, { std::nullopt, "" } })
    {
        select (factory, kind, name);
        manager->deleteSelected();
    }
    // No factory item asks to be deleted, and neither does an empty selection.
    EXPECT_TRUE (dialogs.boxes.empty()) << dialogs.lastBox();
}

TEST_F (PresetManagerFiles, ConfirmedDeletionOfAnItemThatMovedMeanwhileDeletesNothing)
{
    juce::String error;

    // A preset renamed while its box was open.
    select (mine, Kind::preset, "PadsX/c");
    manager->deleteSelected();
    // Index 3 is "PadsX/c", the fourth of "Lead", "Pads/Lead", "Pads/Sub/b" and "PadsX/c"; it is
    // renamed while its box is open.
    ASSERT_TRUE (banks().renamePreset (mine, 3, "Renamed", error)) << error;
    // Confirmed after the rename: the manager no longer finds the name it asked about, deletes
    // nothing and warns.
    dialogs.answerLastBox (1);
    EXPECT_EQ (disk ("Mine.orv").presetNames, names ({ "Lead", "Pads/Lead", "Pads/Sub/b", "Renamed" }));
    EXPECT_NE (itemNamed ("Mine", Kind::preset, "Renamed"), nullptr) << "the tree shows what is there";
    EXPECT_EQ (dialogs.lastBox(), "warning|Preset Manager|Preset \"PadsX/c\" is no longer in bank \"Mine\": it was "
                                  "moved, renamed or deleted meanwhile. Nothing was changed.");
    // Cleared so that the boxes counted below are only those of this part.
    dialogs.boxes.clear();

    // Another bank takes the index of the bank, folder or preset confirmed:
    // Other, which also has a folder "Pads" and now a first preset "Lead", is
    // not touched.
    select (mine, Kind::preset, "Lead");
    // Three boxes opened and left unanswered, one each for a preset, a folder and the whole bank.
    manager->deleteSelected();
    select (mine, Kind::folder, "Pads");
    manager->deleteSelected();
    select (mine, Kind::bank, "Mine");
    manager->deleteSelected();
    // The callbacks are taken out before the boxes are cleared, so they can be answered after the
    // banks change.
    std::vector<std::function<void (int)>> answers;
    for (auto& box : dialogs.boxes)
        answers.push_back (std::move (box.onResult));
    dialogs.boxes.clear();
    // Other's first preset now has the name and index of the preset confirmed in Mine.
    ASSERT_TRUE (banks().renamePreset (other, 0, "Lead", error)) << error;
    ASSERT_TRUE (banks().deleteBank (mine, error)) << error;   // Other moves to Mine's index
    const auto otherBefore = bankfiles::fileBytes (userFile ("Other.orv"));
    // All three are confirmed only now, when the index they were asked for belongs to Other.
    for (auto& answer : answers)
        answer (1);
    EXPECT_EQ (bankfiles::fileBytes (userFile ("Other.orv")), otherBefore);
    EXPECT_EQ (disk ("Other.orv").presetNames, names ({ "Lead", "Pads/Keep too" }));
    EXPECT_EQ (bankNames(), names ({ "Factory", "Other" }));
    // One warning per answer, each about Mine, none about Other.
    ASSERT_EQ (dialogs.boxes.size(), 3u);
    for (const auto& box : dialogs.boxes)
        EXPECT_EQ (box.describe(), "warning|Preset Manager|Bank \"Mine\" is no longer there: it was deleted, renamed "
                                   "or read again meanwhile. Nothing was changed.");
}

TEST_F (PresetManagerFiles, DeletingTheCurrentPresetForgetsIt)
{
    // Index 0 of Mine is "Lead" at first.
    manager->loadPreset (mine, 0);
    ASSERT_EQ (currentPreset(), "Mine / Lead");
    select (mine, Kind::preset, "Lead");
    manager->deleteSelected();
    dialogs.answerLastBox (1);
    // With the current preset deleted, both the bank and preset names are empty.
    EXPECT_EQ (currentPreset(), " / ");

    manager->loadPreset (mine, 0);   // now Pads/Lead; deleting another keeps it
    select (mine, Kind::preset, "PadsX/c");
    manager->deleteSelected();
    dialogs.answerLastBox (1);
    EXPECT_EQ (currentPreset(), "Mine / Pads/Lead");
}

TEST_F (PresetManagerFiles, FailedDeletionShowsTheReasonAndLeavesTheFile)
{
    const auto before = bankfiles::fileBytes (userFile ("Mine.orv"));
    // The file exists but cannot be written, so the deletion fails only when it saves.
    banktest::blockWritesTo (userFile ("Mine.orv"));
    select (mine, Kind::preset, "Lead");
    manager->deleteSelected();
    dialogs.answerLastBox (1);
    EXPECT_TRUE (dialogs.lastBox().startsWith ("warning|Preset Manager|")) << dialogs.lastBox();
    EXPECT_GT (dialogs.boxes.back().text.length(), 0);
    // The failed deletion left the bank's file byte for byte as it was.
    EXPECT_EQ (bankfiles::fileBytes (userFile ("Mine.orv")), before);
}

TEST_F (PresetManagerFiles, BoxAnsweredAfterTheManagerClosedDoesNothing)
{
    select (mine, Kind::preset, "Lead");
    manager->deleteSelected();
    // The box is still open when the manager goes.
    manager.reset();
    dialogs.answerLastBox (1);
    // All four presets are still in the file.
    EXPECT_EQ (disk ("Mine.orv").presetNames.size(), 4);
}
