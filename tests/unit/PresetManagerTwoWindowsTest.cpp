// Two plug-in instances share one bank collection, each with its preset
// manager. What one window (or any thread) changes, the other shows once its
// messages are delivered; until then its rows are stale, and whatever is done
// on a stale row acts on the item the row shows, or on nothing with a box
// that says why. Every change is read back from the bank files.
#include "PresetManagerOperationsFixture.h"
#include <sys/stat.h>
#include <thread>

using bankfiles::fileBytes;

namespace
{
constexpr int mine = ManagerOperations::mine, other = ManagerOperations::other;
constexpr int loadId = 1, duplicateId = 3, deleteId = 4, exportId = 6, copyToFirstId = 100;

// The rows of one bank file in a manager, whatever index the bank has now.
PmItem* rowOf (PresetManagerComponent& manager, const juce::File& bankFile, Kind kind, const juce::String& name)
{
    for (int row = 0; row < manager.tree.getNumRowsInTree(); ++row)
        if (auto* item = dynamic_cast<PmItem*> (manager.tree.getItemOnRow (row)))
            if (item->bankFile == bankFile && item->getKind() == kind && item->name == name)
                return item;
    return nullptr;
}

juce::String joined (const juce::StringArray& names) { return names.joinIntoString ("|"); }

// The manager above plus a second instance's manager over the same banks.
struct PresetManagerTwoWindows : ManagerOperations
{
    std::unique_ptr<OrviProcessor> secondProcessor;
    std::unique_ptr<PresetManagerComponent> second;
    TempFolder outside;   // where exports go

    void SetUp() override
    {
        ManagerOperations::SetUp();
        secondProcessor = std::make_unique<OrviProcessor>();
        second = std::make_unique<PresetManagerComponent> (*secondProcessor);
        second->setSize (560, 600);
        viewtest::deliverPendingMessages();
    }

    // Both instances again, over the banks as SetUp lays them out.
    void reopen()
    {
        second.reset();
        secondProcessor.reset();
        manager.reset();
        processor.reset();
        for (const auto& file : folders.userFolder().findChildFiles (juce::File::findFiles, false))
            file.deleteFile();
        dialogs.boxes.clear();
        SetUp();
    }

    PmItem* row (const juce::String& fileName, Kind kind, const juce::String& name)
    {
        auto* item = rowOf (*manager, userFile (fileName), kind, name);
        EXPECT_NE (item, nullptr) << fileName << " " << name;
        return item;
    }

    // "Mine|Pads/Lead" as the first window shows its rows, ignoring the factory bank.
    juce::String shownRows() { return rows().joinIntoString ("|").fromFirstOccurrenceOf ("|Mine|", true, false); }
};
} // namespace

//==============================================================================
// A change made in the other window, or on another thread, reaches this
// window as a message: it then shows the banks as they are, with the folders
// the user closed still closed and the row the user selected still selected.
TEST_F (PresetManagerTwoWindows, EveryOpenManagerShowsWhatChangedElsewhere)
{
    auto* padsX = itemNamed ("Mine", Kind::folder, "PadsX");
    ASSERT_NE (padsX, nullptr);
    padsX->setOpen (false);
    select (mine, Kind::preset, "Pads/Sub/b");
    const auto before = rows();

    // The other window renames a preset.
    auto* lead = rowOf (*second, userFile ("Mine.orv"), Kind::preset, "Pads/Lead");
    ASSERT_NE (lead, nullptr);
    second->beginRename (lead);
    second->renameEditor->setText ("Renamed", false);
    second->finishRename (true);
    ASSERT_EQ (disk ("Mine.orv").presetNames, names ({ "Lead", "Pads/Renamed", "Pads/Sub/b", "PadsX/c" }));
    EXPECT_EQ (rows(), before) << "nothing changes until the message arrives";

    viewtest::deliverPendingMessages();
    EXPECT_NE (itemNamed ("Mine", Kind::preset, "Pads/Renamed"), nullptr);
    EXPECT_EQ (itemNamed ("Mine", Kind::preset, "Pads/Lead"), nullptr);
    EXPECT_FALSE (itemNamed ("Mine", Kind::folder, "PadsX")->isOpen());
    auto* selected = dynamic_cast<PmItem*> (manager->tree.getSelectedItem (0));
    ASSERT_NE (selected, nullptr);
    EXPECT_EQ (selected->name, "Pads/Sub/b");

    // Another thread (the host's) adds a preset: only a message is posted.
    std::thread hostThread ([this]
    {
        juce::String error;
        juce::StringPairArray values;
        values.set ("ls_gain", "3");
        EXPECT_TRUE (banks().addPreset (other, "From the host", values, error)) << error;
    });
    hostThread.join();
    EXPECT_EQ (itemNamed ("Other", Kind::preset, "From the host"), nullptr);
    viewtest::deliverPendingMessages();
    EXPECT_NE (itemNamed ("Other", Kind::preset, "From the host"), nullptr);

    // An open rename keeps its row while the other window works; its end
    // brings the rows up to date.
    manager->beginRename (itemNamed ("Mine", Kind::preset, "Lead"));
    ASSERT_NE (manager->renameEditor, nullptr);
    juce::String error;
    ASSERT_TRUE (banks().deletePreset (mine, 3, error)) << error;   // PadsX/c
    viewtest::deliverPendingMessages();
    EXPECT_NE (manager->renameEditor, nullptr) << "the rename stays open";
    manager->finishRename (false);
    EXPECT_EQ (itemNamed ("Mine", Kind::folder, "PadsX"), nullptr);
}

// F5 in the other window reads a bank file another program wrote: this
// window shows it too, though only changed files were read again.
TEST_F (PresetManagerTwoWindows, AnotherWindowsRescanIsShownHere)
{
    bankfiles::writeSimple (userFile ("Added.orv"), "Added", 1);
    viewtest::deliverPendingMessages();
    EXPECT_FALSE (rows().contains ("Added")) << "nobody has looked yet";

    second->keyPressed (juce::KeyPress (juce::KeyPress::F5Key));
    viewtest::deliverPendingMessages();
    EXPECT_NE (itemNamed ("Added", Kind::preset, "Added 0"), nullptr);
}

//==============================================================================
// The other window deleted "Lead", the first preset of "Mine", so every later
// preset moved up one index; this window has not heard yet. Each action on
// one of its rows acts on the preset the row shows, and on nothing when that
// preset is gone.
TEST_F (PresetManagerTwoWindows, StaleRowsActOnTheItemTheyShowOrOnNothing)
{
    const auto gone = "warning|Preset Manager|Preset \"Lead\" is no longer in bank \"Mine\": it was moved, renamed "
                      "or deleted meanwhile. Nothing was changed.";

    struct Case
    {
        const char* what;
        const char* rowName;
        std::function<void (PresetManagerTwoWindows&, PmItem&)> act;
        juce::StringArray mine, other;
        const char* current;   // the first instance's current preset afterwards
        const char* lastBox;
    };

    const auto doubleClick = [] (PresetManagerTwoWindows& t, PmItem& item)
    { item.itemDoubleClicked (viewtest::mouseEvent (t.manager->tree, {}, viewtest::leftButton, {}, 2)); };
    const auto renameTo = [] (const char* text)
    {
        return [text] (PresetManagerTwoWindows& t, PmItem& item)
        {
            t.manager->beginRename (&item);
            t.manager->renameEditor->setText (text, false);
            t.manager->finishRename (true);
        };
    };
    const auto fromMenu = [] (int id, int answer = -1)
    {
        return [id, answer] (PresetManagerTwoWindows& t, PmItem& item)
        {
            t.manager->showItemMenu (item);
            t.dialogs.chooseMenuItem (id);
            if (answer >= 0)
                t.dialogs.answerLastBox (answer);
        };
    };
    const auto deleteKey = [] (PresetManagerTwoWindows& t, PmItem& item)
    {
        item.setSelected (true, true);
        t.manager->deleteSelected();
        t.dialogs.answerLastBox (1);
    };
    const auto dropOnOther = [] (PresetManagerTwoWindows& t, PmItem& item)
    {
        const auto description = item.getDragSourceDescription();
        if (t.manager->isDropAllowed (other, {}, description))
            t.manager->performDrop (other, {}, description);
    };
    const auto exported = [] (PresetManagerTwoWindows& t, PmItem& item)
    {
        t.manager->showItemMenu (item);
        t.dialogs.chooseMenuItem (exportId);
        if (! t.dialogs.choosers.empty())
            t.dialogs.chooseFiles ({ t.outside.file ("Exported.orv") });
    };

    const auto mineAfter = names ({ "Pads/Lead", "Pads/Sub/b", "PadsX/c" });
    const auto other0 = names ({ "Keep", "Pads/Keep too" });
    const Case cases[] = {
        { "double click", "Pads/Lead", doubleClick, mineAfter, other0, "Mine / Pads/Lead", "<no box>" },
        { "menu Load", "PadsX/c", fromMenu (loadId), mineAfter, other0, "Mine / PadsX/c", "<no box>" },
        { "rename", "Pads/Sub/b", renameTo ("Renamed"), names ({ "Pads/Lead", "Pads/Sub/Renamed", "PadsX/c" }), other0,
          " / ", "<no box>" },
        { "drag to another bank", "PadsX/c", dropOnOther, names ({ "Pads/Lead", "Pads/Sub/b" }),
          names ({ "Keep", "Pads/Keep too", "c" }), " / ", "<no box>" },
        { "duplicate", "Pads/Lead", fromMenu (duplicateId), names ({ "Pads/Lead", "Pads/Sub/b", "PadsX/c", "Pads/Lead 2" }),
          other0, " / ", "<no box>" },
        { "copy to", "Pads/Sub/b", fromMenu (copyToFirstId + other), mineAfter,
          names ({ "Keep", "Pads/Keep too", "Pads/Sub/b" }), " / ", "<no box>" },
        { "delete", "PadsX/c", fromMenu (deleteId, 1), names ({ "Pads/Lead", "Pads/Sub/b" }), other0, " / ",
          "warning|Delete Preset|Delete \"PadsX/c\"?  This cannot be undone." },
        { "load the deleted one", "Lead", doubleClick, mineAfter, other0, " / ", gone },
        { "rename the deleted one", "Lead", renameTo ("Renamed"), mineAfter, other0, " / ", gone },
        { "delete the deleted one", "Lead", deleteKey, mineAfter, other0, " / ", gone },
        { "drag the deleted one", "Lead", dropOnOther, mineAfter, other0, " / ", "<no box>" },
        { "export the deleted one", "Lead", exported, mineAfter, other0, " / ", gone },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        reopen();
        auto* stale = itemNamed ("Mine", Kind::preset, c.rowName);
        ASSERT_NE (stale, nullptr);

        juce::String error;
        ASSERT_TRUE (banks().deletePreset (mine, 0, error)) << error;   // the other window, unheard of
        c.act (*this, *stale);

        EXPECT_EQ (joined (disk ("Mine.orv").presetNames), joined (c.mine));
        EXPECT_EQ (joined (disk ("Other.orv").presetNames), joined (c.other));
        EXPECT_EQ (currentPreset(), c.current);
        EXPECT_EQ (dialogs.lastBox(), c.lastBox);
        EXPECT_FALSE (outside.file ("Exported.orv").exists() && juce::String (c.rowName) == "Lead");
    }
}

// A stale export of a preset that is still there writes that preset.
TEST_F (PresetManagerTwoWindows, AStaleRowExportsThePresetItShows)
{
    auto* stale = itemNamed ("Mine", Kind::preset, "Pads/Sub/b");
    ASSERT_NE (stale, nullptr);
    juce::String error;
    ASSERT_TRUE (banks().deletePreset (mine, 0, error)) << error;

    manager->showItemMenu (*stale);
    dialogs.chooseMenuItem (exportId);
    dialogs.chooseFiles ({ outside.file ("b.orv") });
    const auto written = bankfiles::readDiskBank (outside.file ("b.orv"));
    EXPECT_EQ (written.presetNames, names ({ "b" }));
    EXPECT_EQ (written.paramOf (0, "ls_gain"), "1");
}

//==============================================================================
// Banks are found by their file: a copied bank file gives two banks named
// "Mine". A box confirmed after the other window deleted the bank it named
// deletes nothing, not the other "Mine"'s folder at that index now; a box
// confirmed after a rescan acts on the same file as before.
TEST_F (PresetManagerTwoWindows, ConfirmedDeletionsActOnTheFileTheyNamed)
{
    ASSERT_TRUE (userFile ("Mine.orv").copyFileTo (userFile ("Mine_copy.orv")));
    banks().refresh();
    viewtest::deliverPendingMessages();
    ASSERT_EQ (bankIndex ("Mine"), mine);
    const auto copy = userFile ("Mine_copy.orv");
    ASSERT_EQ (banks().findBankOfFile (copy), mine + 1);
    const auto copyBefore = fileBytes (copy);

    auto* pads = row ("Mine.orv", Kind::folder, "Pads");
    ASSERT_NE (pads, nullptr);
    pads->setSelected (true, true);
    manager->deleteSelected();
    juce::String error;
    ASSERT_TRUE (banks().deleteBank (mine, error)) << error;   // the copy takes the index
    dialogs.answerLastBox (1);
    EXPECT_EQ (fileBytes (copy), copyBefore);
    EXPECT_EQ (dialogs.lastBox(), "warning|Preset Manager|Bank \"Mine\" is no longer there: it was deleted, renamed "
                                  "or read again meanwhile. Nothing was changed.");

    viewtest::deliverPendingMessages();
    auto* copyPads = row ("Mine_copy.orv", Kind::folder, "Pads");
    ASSERT_NE (copyPads, nullptr);
    copyPads->setSelected (true, true);
    manager->deleteSelected();
    second->keyPressed (juce::KeyPress (juce::KeyPress::F5Key));   // the other window rescans
    dialogs.answerLastBox (1);
    EXPECT_EQ (disk ("Mine_copy.orv").presetNames, names ({ "Lead", "PadsX/c" }));
    EXPECT_EQ (disk ("Other.orv").presetNames, names ({ "Keep", "Pads/Keep too" }));
}

// The other window gave the bank another name (its file stays) while its
// Delete box was open here: the box asked about "Other", which is no longer
// there, so nothing is deleted and a box says why.
TEST_F (PresetManagerTwoWindows, ABankRenamedWhileItsDeleteBoxIsOpenIsNotDeleted)
{
    select (other, Kind::bank, "Other");
    manager->deleteSelected();
    ASSERT_TRUE (dialogs.lastBox().startsWith ("warning|Delete Bank|Delete bank \"Other\"")) << dialogs.lastBox();
    juce::String error;
    ASSERT_TRUE (banks().renameBank (other, "Renamed", error)) << error;
    const auto before = fileBytes (userFile ("Other.orv"));

    dialogs.answerLastBox (1);
    EXPECT_EQ (fileBytes (userFile ("Other.orv")), before);
    EXPECT_EQ (banks().findBankOfFile (userFile ("Other.orv")), other);
    EXPECT_EQ (dialogs.lastBox(), "warning|Preset Manager|Bank \"Other\" is no longer there: it was deleted, renamed "
                                  "or read again meanwhile. Nothing was changed.");
}

// The other window's F5 read a bank file that sorts before "Mine": every
// user bank's index grew by one, and this window's rows still carry the old
// ones. Whatever is dropped on a bank or folder row lands in the bank the row
// shows, not in the one that has its old index now.
TEST_F (PresetManagerTwoWindows, ADropOnAStaleRowLandsInTheBankItShows)
{
    struct Case
    {
        const char* what;
        Kind kind;
        const char* sourceBank;
        const char* source;
        const char* targetBank;
        Kind targetKind;
        const char* target;
        juce::StringArray mine, other;
    };
    const Case cases[] = {
        { "a preset onto a bank", Kind::preset, "Other", "Keep", "Mine", Kind::bank, "Mine",
          names ({ "Lead", "Pads/Lead", "Pads/Sub/b", "PadsX/c", "Keep" }), names ({ "Pads/Keep too" }) },
        { "a preset onto a folder", Kind::preset, "Mine", "Lead", "Other", Kind::folder, "Pads",
          names ({ "Pads/Lead", "Pads/Sub/b", "PadsX/c" }), names ({ "Keep", "Pads/Keep too", "Pads/Lead" }) },
        { "a folder onto a bank", Kind::folder, "Mine", "PadsX", "Other", Kind::bank, "Other",
          names ({ "Lead", "Pads/Lead", "Pads/Sub/b" }), names ({ "Keep", "Pads/Keep too", "PadsX/c" }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        reopen();
        auto* source = itemNamed (c.sourceBank, c.kind, c.source);
        auto* target = itemNamed (c.targetBank, c.targetKind, c.target);
        ASSERT_NE (source, nullptr);
        ASSERT_NE (target, nullptr);

        const auto added = bankfiles::writeUserBank ("Added.orv", "Added", names ({ "Added 0" }));
        banks().refresh();                                    // the other window, unheard of
        ASSERT_EQ (banks().findBankOfFile (added), mine);
        const auto addedBefore = fileBytes (added);

        const juce::DragAndDropTarget::SourceDetails drop (source->getDragSourceDescription(), nullptr, {});
        ASSERT_TRUE (target->isInterestedInDragSource (drop));
        target->itemDropped (drop, 0);

        EXPECT_EQ (joined (disk ("Mine.orv").presetNames), joined (c.mine));
        EXPECT_EQ (joined (disk ("Other.orv").presetNames), joined (c.other));
        EXPECT_EQ (fileBytes (added), addedBefore);
        EXPECT_EQ (dialogs.lastBox(), "<no box>");
    }
}

// A bank row renamed after the other window deleted the bank before it: the
// bank it shows gets the name, in its own file.
TEST_F (PresetManagerTwoWindows, AStaleBankRowRenamesItsOwnBank)
{
    auto* otherRow = manager->findBankItem (other);
    ASSERT_NE (otherRow, nullptr);
    juce::String error;
    ASSERT_TRUE (banks().deleteBank (mine, error)) << error;   // Other takes Mine's index

    manager->beginRename (otherRow);
    manager->renameEditor->setText ("Renamed", false);
    manager->finishRename (true);
    EXPECT_EQ (disk ("Other.orv").displayName, "Renamed");
    EXPECT_EQ (dialogs.lastBox(), "<no box>");
    EXPECT_FALSE (userFile ("Mine.orv").exists());
}

//==============================================================================
// The presets chosen when Export was pressed are the ones written, however
// the banks change while the chooser is open (it need not be modal): with
// the same names when others moved, or nothing at all, with a box saying
// why, when one of them or their bank is gone.
TEST_F (PresetManagerTwoWindows, ExportWritesExactlyThePresetsChosen)
{
    struct Case
    {
        const char* what;
        Kind kind;
        const char* name;
        std::function<void (orv::SharedBanks&)> meanwhile;
        juce::StringArray written;   // nothing written when empty
        const char* box;
    };
    const Case cases[] = {
        { "another preset deleted", Kind::folder, "Pads", [] (auto& b) { juce::String e; b.deletePreset (mine, 0, e); },
          names ({ "Pads/Lead", "Pads/Sub/b" }), "<no box>" },
        { "a chosen preset deleted", Kind::folder, "Pads", [] (auto& b) { juce::String e; b.deletePreset (mine, 2, e); }, {},
          "warning|Export failed|Preset \"Pads/Sub/b\" is no longer in bank \"Mine\": it was moved, renamed or "
          "deleted meanwhile. Nothing was exported." },
        { "a chosen preset renamed", Kind::preset, "PadsX/c", [] (auto& b) { juce::String e; b.renamePreset (mine, 3, "PadsX/d", e); }, {},
          "warning|Export failed|Preset \"PadsX/c\" is no longer in bank \"Mine\": it was moved, renamed or "
          "deleted meanwhile. Nothing was exported." },
        { "the bank deleted", Kind::bank, "Other", [] (auto& b) { juce::String e; b.deleteBank (other, e); }, {},
          "warning|Export failed|Bank \"Other\" is no longer there: it was deleted, renamed or read again "
          "meanwhile. Nothing was exported." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        reopen();
        select (c.kind == Kind::bank ? other : mine, c.kind, c.name);
        manager->exportSelected();
        ASSERT_EQ (dialogs.choosers.size(), 1u);
        c.meanwhile (banks());
        const auto target = outside.file (juce::String (c.what).replaceCharacter (' ', '_') + ".orv");
        dialogs.chooseFiles ({ target });
        dialogs.choosers.clear();

        EXPECT_EQ (target.exists(), ! c.written.isEmpty());
        EXPECT_EQ (joined (bankfiles::readDiskBank (target).presetNames), joined (c.written));
        EXPECT_EQ (dialogs.lastBox(), c.box);
    }
}

// A file the export may not replace (a loaded bank's file, by any path, or a
// read-only file) is refused with its reason before any question about
// replacing it, and left as it is.
TEST_F (PresetManagerTwoWindows, ExportSaysWhyAFileCannotBeReplacedBeforeAskingToReplaceIt)
{
    const auto readOnly = outside.file ("Locked.orv");
    ASSERT_TRUE (readOnly.replaceWithText ("someone's file"));
    ASSERT_EQ (::chmod (readOnly.getFullPathName().toRawUTF8(), 0444), 0);

    struct Case { juce::File chosen; juce::File written; const char* box; };
    const Case cases[] = {
        { userFile ("Other.orv"), userFile ("Other.orv"), "warning|Export failed|Cannot export over the loaded bank \"Other\"." },
        { folders.userFolder().getChildFile ("../Presets/Other"), userFile ("Other.orv"),
          "warning|Export failed|Cannot export over the loaded bank \"Other\"." },
        { readOnly, readOnly, nullptr },
    };

    for (const auto& c : cases)
    {
        const auto before = fileBytes (c.written);
        select (mine, Kind::preset, "Lead");
        manager->exportSelected();
        dialogs.chooseFiles ({ c.chosen });
        ASSERT_FALSE (dialogs.boxes.empty());
        const auto expected = c.box != nullptr ? juce::String (c.box)
                                               : "warning|Export failed|Cannot export over \"" + readOnly.getFullPathName()
                                                     + "\": the file is read-only.";
        EXPECT_EQ (dialogs.lastBox(), expected);
        EXPECT_EQ (dialogs.boxes.size(), 1u) << "no question about replacing it came first";
        EXPECT_EQ (fileBytes (c.written), before);
        dialogs.boxes.clear();
    }
    ::chmod (readOnly.getFullPathName().toRawUTF8(), 0644);
}

//==============================================================================
// A user bank made read-only after the scan: a drop onto it is refused with a
// box that says so, its file keeps its bytes and its mode, and from then on
// the bank shows read-only and takes no drop.
TEST_F (PresetManagerTwoWindows, ADropOntoABankMadeReadOnlyIsRefusedAsReadOnly)
{
    const auto file = userFile ("Mine.orv");
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0444), 0);
    const auto before = fileBytes (file);
    auto* keep = itemNamed ("Other", Kind::preset, "Keep");
    ASSERT_NE (keep, nullptr);
    const auto description = keep->getDragSourceDescription();

    manager->performDrop (mine, {}, description);
    EXPECT_EQ (dialogs.lastBox(), "warning|Preset Manager|Bank \"Mine\" is read-only: its file cannot be written. "
                                  "Nothing was saved.");
    EXPECT_EQ (fileBytes (file), before);
    EXPECT_EQ (disk ("Other.orv").presetNames, names ({ "Keep", "Pads/Keep too" }));

    EXPECT_FALSE (manager->isDropAllowed (mine, {}, itemNamed ("Other", Kind::preset, "Keep")->getDragSourceDescription()));
    EXPECT_FALSE (manager->findBankItem (mine)->isEditable());
    EXPECT_EQ (fileBytes (file), before);
    struct stat info {};
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0444u);
    ::chmod (file.getFullPathName().toRawUTF8(), 0644);
}

//==============================================================================
// With presets of one name, the current preset follows the very item that
// was moved or renamed, never another one of the same name.
TEST_F (PresetManagerTest, TheCurrentPresetFollowsTheItemThatMoved)
{
    struct Case
    {
        const char* what;
        int loaded;            // index of the preset loaded first
        std::function<void (PresetManagerTest&)> act;
        const char* current;   // bank / name afterwards
        const char* gain;      // the value the current preset holds
    };

    const auto renameItem = [] (PresetManagerTest& t, PmItem* item, const char* text)
    {
        ASSERT_NE (item, nullptr);
        t.manager->beginRename (item);
        t.manager->renameEditor->setText (text, false);
        t.manager->finishRename (true);
    };
    const auto renamePreset = [=] (int presetIndex, const char* text)
    {
        return [=] (PresetManagerTest& t) { renameItem (t, t.manager->findPresetItem (t.bankIndex ("Mine"), presetIndex), text); };
    };
    const auto renameFolder = [=] (const char* folder, const char* text)
    {
        return [=] (PresetManagerTest& t) { renameItem (t, t.itemNamed ("Mine", Kind::folder, folder), text); };
    };
    // Drags the row of the preset at an index (or a folder) onto a bank's folder.
    const auto dragPreset = [] (int presetIndex, const char* bank, const char* path)
    {
        return [=] (PresetManagerTest& t)
        {
            auto* item = t.manager->findPresetItem (t.bankIndex ("Mine"), presetIndex);
            ASSERT_NE (item, nullptr);
            t.manager->performDrop (t.bankIndex (bank), path, item->getDragSourceDescription());
        };
    };
    const auto dragFolder = [] (const char* folder, const char* bank, const char* path)
    {
        return [=] (PresetManagerTest& t)
        {
            auto* item = t.itemNamed ("Mine", Kind::folder, folder);
            ASSERT_NE (item, nullptr);
            t.manager->performDrop (t.bankIndex (bank), path, item->getDragSourceDescription());
        };
    };

    const Case cases[] = {
        { "the first of two moved into a folder", 0, dragPreset (0, "Mine", "Keys"), "Mine / Keys/Lead", "1" },
        { "the second of two renamed", 1, renamePreset (1, "Solo"), "Mine / Solo", "2" },
        { "the first of two moved to another bank", 0, dragPreset (0, "Other", ""), "Other / Lead", "1" },
        { "its folder renamed", 4, renameFolder ("Pads", "Sets"), "Mine / Sets/Lead", "5" },
        { "its folder moved to another bank", 4, dragFolder ("Pads", "Other", ""), "Other / Pads/Lead", "5" },
        { "its bank renamed", 1, [=] (PresetManagerTest& t) { renameItem (t, t.manager->findBankItem (t.bankIndex ("Mine")), "Ours"); },
          "Ours / Lead", "2" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        manager.reset();
        processor.reset();
        for (const auto& file : folders.userFolder().findChildFiles (juce::File::findFiles, false))
            file.deleteFile();
        bankfiles::writeUserBank ("Mine.orv", "Mine", names ({ "Lead", "Lead", "Keys/k", "Pads/Lead", "Pads/Lead" }));
        writeUserBank ("Other.orv", "Other", names ({ "Bass" }));
        open();

        manager->loadPreset (bankIndex ("Mine"), c.loaded);
        ASSERT_EQ (processor->getCurrentPresetIndex(), c.loaded);
        c.act (*this);

        EXPECT_EQ (processor->getCurrentBankName() + " / " + processor->getCurrentPresetName(), c.current);
        const auto b = processor->getCurrentBankIndex(), p = processor->getCurrentPresetIndex();
        ASSERT_GE (p, 0);
        EXPECT_EQ (banks().getPresetParams (b, p)["ls_gain"].toString(), c.gain);
    }
}
