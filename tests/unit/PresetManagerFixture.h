#pragma once
#include "PresetTestBanks.h"
#include "support/BankFiles.h"
#include "support/Names.h"
#include "unit/BanksFixture.h"
#include "unit/ViewTestSupport.h"
#include "browser/PresetTreeItems.h"
#include "engine/OrviProcessor.h"

using Kind = PmItem::Kind;

// Failure messages name the kind.
inline void PrintTo (Kind kind, std::ostream* out)
{
    *out << (kind == Kind::bank ? "bank" : kind == Kind::folder ? "folder" : "preset");
}

// A preset manager over real bank files in temporary folders: the banks are
// written first, then the processor (whose preset host scans them) and the
// manager's component at the window's default content size.
struct PresetManagerTest : ::testing::Test
{
    PresetTestBanks folders;
    std::unique_ptr<OrviProcessor> processor;
    std::unique_ptr<PresetManagerComponent> manager;

    // A user bank with a folder list, every preset's "ls_gain" 1.
    juce::File writeUserBank (const juce::String& fileName, const juce::String& displayName,
                              const juce::StringArray& presetNames, const juce::StringArray& folderNames = {})
    {
        return bankfiles::writeUserBank (fileName, displayName, presetNames, folderNames, "1");
    }

    void open()
    {
        processor = std::make_unique<OrviProcessor>();
        manager = std::make_unique<PresetManagerComponent> (*processor);
        manager->setSize (560, 600);
        viewtest::deliverPendingMessages();
    }

    // Types a search text; the editor's change notification arrives as a message.
    void search (const juce::String& text)
    {
        manager->searchBox.setText (text, true);
        viewtest::deliverPendingMessages();
    }

    orv::SharedBanks& banks() { return processor->getBanks(); }

    int bankIndex (const juce::String& displayName) { return bankIndexOf (banks(), displayName); }

    // The rows the tree shows, indented two spaces a level: banks by name,
    // folders by leaf followed by "/", presets by leaf.
    juce::StringArray rows()
    {
        juce::StringArray result;
        for (int row = 0; row < manager->tree.getNumRowsInTree(); ++row)
        {
            auto* item = dynamic_cast<PmItem*> (manager->tree.getItemOnRow (row));
            if (item == nullptr)
            {
                result.add ("<not a PmItem>");
                continue;
            }
            int depth = 0;
            for (auto* parent = item->getParentItem(); parent != manager->tree.getRootItem(); parent = parent->getParentItem())
                ++depth;
            result.add (juce::String::repeatedString ("  ", depth) + item->getName()
                        + (item->getKind() == Kind::folder ? "/" : ""));
        }
        return result;
    }

    PmItem* rowItem (int row) { return dynamic_cast<PmItem*> (manager->tree.getItemOnRow (row)); }

    PmItem* itemNamed (const juce::String& bankName, Kind kind, const juce::String& name)
    {
        const auto b = bankIndex (bankName);
        for (int row = 0; row < manager->tree.getNumRowsInTree(); ++row)
            if (auto* item = rowItem (row); item != nullptr && item->getKind() == kind && item->bankIndex == b
                                            && item->name == name)
                return item;
        return nullptr;
    }
};
