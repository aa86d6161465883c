#pragma once
#include "PresetManagerFixture.h"
#include "RecordingDialogs.h"
#include "unit/BankEditingFixture.h"
#include "support/ScopedEnvironment.h"
#include <optional>

// The manager over a read-only factory bank and two user banks, with its
// boxes, menus and choosers in the test's hands. Deleted bank files go to a
// trash in a temporary home.
//
//   0 Factory (read-only): Init, Leads/Soft/Pad
//   1 Mine:  Lead, Pads/Lead, Pads/Sub/b, PadsX/c; folder list Drums
//   2 Other: Keep, Pads/Keep too
struct ManagerOperations : PresetManagerTest
{
    static constexpr int factory = 0, mine = 1, other = 2;

    TempFolder home;
    ScopedHome scopedHome { home() };
    RecordingDialogs dialogs;
    int changes = 0;

    void SetUp() override
    {
        home.file (".local/share/Trash/files").createDirectory();
        bankfiles::writeBankFile (folders.factoryFolder().getChildFile ("Factory.orv"), "Factory",
                                  { { "Init", { { "ls_gain", "1" } } }, { "Leads/Soft/Pad", { { "ls_gain", "2" } } } });
        writeUserBank ("Mine.orv", "Mine", names ({ "Lead", "Pads/Lead", "Pads/Sub/b", "PadsX/c" }), names ({ "Drums" }));
        writeUserBank ("Other.orv", "Other", names ({ "Keep", "Pads/Keep too" }));
        open();
        ASSERT_EQ (bankIndex ("Factory"), factory);
        ASSERT_EQ (bankIndex ("Mine"), mine);
        ASSERT_EQ (bankIndex ("Other"), other);
        manager->onChange = [this] { ++changes; };
    }

    juce::File userFile (const juce::String& name) const { return folders.userFolder().getChildFile (name); }
    bankfiles::DiskBank disk (const juce::String& fileName) const { return bankfiles::readDiskBank (userFile (fileName)); }

    // Selects an item as a click would, or nothing without a kind.
    PmItem* select (int bank, std::optional<Kind> kind, const juce::String& name)
    {
        if (! kind.has_value())
        {
            manager->tree.clearSelectedItems();
            return nullptr;
        }
        auto* item = kind == Kind::preset ? manager->selectPreset (bank, name)
                   : kind == Kind::folder ? static_cast<PmItem*> (manager->selectFolder (bank, name))
                               : manager->findBankItem (bank);
        EXPECT_NE (item, nullptr) << "no item " << name;
        if (item != nullptr)
            item->setSelected (true, true);
        return item;
    }

    juce::String currentPreset() { return processor->getCurrentBankName() + " / " + processor->getCurrentPresetName(); }
};
