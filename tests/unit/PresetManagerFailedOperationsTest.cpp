// Operations of the preset manager that fail on the bank "Mine": its file
// cannot be written, or another program replaced it meanwhile. Whatever the
// operation, the tree then shows what the files really hold.
#include "PresetManagerOperationsFixture.h"
#include "unit/ScopedTmpfs.h"
#include <optional>
#include <tuple>

namespace
{
struct Operation
{
    const char* name;
    std::function<void (ManagerOperations&)> run;
};

void renameTo (ManagerOperations& t, PmItem* item, const juce::String& text)
{
    ASSERT_NE (item, nullptr);
    t.manager->beginRename (item);
    t.manager->renameEditor->setText (text, false);
    t.manager->finishRename (true);
}

// What dragging the row of a bank's preset or folder hands over.
juce::var dragOf (ManagerOperations& t, const char* bank, Kind kind, const char* name)
{
    auto* row = t.itemNamed (bank, kind, name);
    EXPECT_NE (row, nullptr) << name;
    return row != nullptr ? row->getDragSourceDescription() : juce::var();
}

void fromMenu (ManagerOperations& t, PmItem* item, int menuId)
{
    ASSERT_NE (item, nullptr);
    t.manager->showItemMenu (*item);
    t.dialogs.chooseMenuItem (menuId);
}

constexpr int duplicateId = 3, deleteId = 4;
constexpr int mine = ManagerOperations::mine, other = ManagerOperations::other;

const Operation operations[] = {
    { "SaveNew",          [] (auto& t) { t.select (mine, Kind::bank, "Mine"); t.manager->savePreset ("New One"); } },
    { "SaveOver",         [] (auto& t) { t.select (mine, Kind::preset, "Lead"); t.manager->savePreset ("Lead"); } },
    { "NewFolder",        [] (auto& t) { t.select (mine, Kind::bank, "Mine"); t.manager->newFolder(); } },
    { "RenamePreset",     [] (auto& t) { renameTo (t, t.itemNamed ("Mine", Kind::preset, "Lead"), "Renamed"); } },
    { "RenameFolder",     [] (auto& t) { renameTo (t, t.itemNamed ("Mine", Kind::folder, "Pads"), "Renamed"); } },
    { "RenameBank",       [] (auto& t) { renameTo (t, t.manager->findBankItem (mine), "Renamed"); } },
    { "DropPresetInBank", [] (auto& t) { t.manager->performDrop (mine, "Drums", dragOf (t, "Mine", Kind::preset, "Lead")); } },
    { "DropFolderInBank", [] (auto& t) { t.manager->performDrop (mine, "Drums", dragOf (t, "Mine", Kind::folder, "Pads")); } },
    { "MovePresetOut",    [] (auto& t) { t.manager->performDrop (other, "", dragOf (t, "Mine", Kind::preset, "Lead")); } },
    { "MoveFolderOut",    [] (auto& t) { t.manager->performDrop (other, "", dragOf (t, "Mine", Kind::folder, "Pads")); } },
    { "MovePresetIn",     [] (auto& t) { t.manager->performDrop (mine, "", dragOf (t, "Other", Kind::preset, "Keep")); } },
    { "Duplicate",        [] (auto& t) { fromMenu (t, t.itemNamed ("Mine", Kind::preset, "Lead"), duplicateId); } },
    { "CopyIn",           [] (auto& t) { fromMenu (t, t.itemNamed ("Other", Kind::preset, "Keep"), 100 + mine); } },
    { "DeletePreset",     [] (auto& t) { fromMenu (t, t.itemNamed ("Mine", Kind::preset, "Lead"), deleteId); t.dialogs.answerLastBox (1); } },
    { "DeleteFolder",     [] (auto& t) { fromMenu (t, t.itemNamed ("Mine", Kind::folder, "Pads"), deleteId); t.dialogs.answerLastBox (1); } },
};

// The operation, and whether another program replaced the file (else the
// file cannot be written).
using FailureCase = std::tuple<int, bool>;

struct PresetManagerFailedOperation : ManagerOperations, ::testing::WithParamInterface<FailureCase>
{
};

TEST_P (PresetManagerFailedOperation, TheTreeShowsWhatIsOnDisk)
{
    const auto& [operation, replaced] = GetParam();
    const auto mineFile = userFile ("Mine.orv");

    // The other program added a preset and a folder behind the manager's back.
    if (replaced)
        writeUserBank ("Mine.orv", "Mine", names ({ "Lead", "Pads/Lead", "Pads/Sub/b", "PadsX/c", "Fresh" }),
                       names ({ "Drums", "Elsewhere" }));
    else
        banktest::blockWritesTo (mineFile);
    const auto onDisk = bankfiles::fileBytes (mineFile);

    operations[operation].run (*this);
    viewtest::deliverPendingMessages();

    EXPECT_TRUE (dialogs.lastBox().startsWith ("warning|")) << dialogs.lastBox();
    EXPECT_EQ (bankfiles::fileBytes (mineFile), onDisk);

    const auto shown = rows();
    banks().refresh();
    manager->rebuildTree();
    EXPECT_EQ (shown.joinIntoString ("|"), rows().joinIntoString ("|"));
}

INSTANTIATE_TEST_SUITE_P (, PresetManagerFailedOperation,
                          ::testing::Combine (::testing::Range (0, (int) std::size (operations)), ::testing::Bool()),
                          [] (const ::testing::TestParamInfo<FailureCase>& param)
                          {
                              return std::string (operations[std::get<0> (param.param)].name)
                                     + (std::get<1> (param.param) ? "_FileReplaced" : "_WriteFails");
                          });
//==============================================================================
// The user folder on a small disk of its own, with one more bank "Zeta" of 30
// presets that do not compress much (a file of about 10 kB).
struct PresetManagerOnAFullDisk : ManagerOperations
{
    std::optional<ScopedTmpfs> disk;

    void SetUp() override
    {
        disk.emplace (folders.userFolder(), 256 * 1024);

        if (! disk->isMounted())
            GTEST_SKIP() << "needs a small file system of its own: " << disk->whyNot();

        juce::StringArray presetNames, presets;
        for (int i = 0; i < 30; ++i)
        {
            presetNames.add ("Z" + juce::String (i));
            const auto noise = bankfiles::randomBytes (200, i);
            presets.add (bankfiles::preset (presetNames[i], juce::String::toHexString (noise.getData(), (int) noise.getSize(), 0)));
        }
        bankfiles::write (userFile ("Zeta.orv"), bankfiles::meta ("Zeta", presetNames), presets);

        ManagerOperations::SetUp();
    }
};

TEST_F (PresetManagerOnAFullDisk, ASaveThatDoesNotFitSaysSoAndKeepsTheBankFile)
{
    const auto file = userFile ("Zeta.orv");
    const auto onDisk = bankfiles::fileBytes (file);
    disk->leaveFree (8192);   // less than the new file needs, more than nothing

    renameTo (*this, manager->findBankItem (bankIndex ("Zeta")), "Renamed");
    viewtest::deliverPendingMessages();

    EXPECT_EQ (dialogs.lastBox(), "warning|Preset Manager|Cannot save \"" + file.getFullPathName() + "\": not enough space.");
    EXPECT_EQ (bankfiles::fileBytes (file), onDisk);
    EXPECT_EQ (folders.userFolder().findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0);

    // The bank is still there as its file holds it, in the tree and after a rescan.
    EXPECT_TRUE (rows().contains ("Zeta"));
    banks().refresh();
    EXPECT_EQ (banks().getNumPresets (bankIndex ("Zeta")), 30);
}
} // namespace
