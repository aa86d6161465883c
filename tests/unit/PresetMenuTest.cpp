#include "PresetTestBanks.h"
#include "browser/PresetMenu.h"
#include "presets/PresetPaths.h"
#include "engine/OrviProcessor.h"

namespace
{
    struct Entry
    {
        juce::String text;
        int id = 0;
        bool enabled = false, ticked = false, separator = false;
        std::vector<Entry> children;
        bool isSubMenu = false;
    };

    std::vector<Entry> entriesOf (const juce::PopupMenu& menu)
    {
        std::vector<Entry> result;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            Entry e;
            e.text = item.text;
            e.id = item.itemID;
            e.enabled = item.isEnabled;
            e.ticked = item.isTicked;
            e.separator = item.isSeparator;
            if (item.subMenu != nullptr)
            {
                e.isSubMenu = true;
                e.children = entriesOf (*item.subMenu);
            }
            result.push_back (std::move (e));
        }
        return result;
    }

    struct PresetBarMenu : ::testing::Test
    {
        PresetTestBanks folders;

        void SetUp() override
        {
            bankfiles::writeBankFile (folders.factoryFolder().getChildFile ("Factory.orv"), "Factory",
                                      { { "Init", {} }, { "Keys/Soft", {} }, { "Keys/Hard", { { "ls_gain", "2" } } } });
            bankfiles::writeBankFile (folders.userFolder().getChildFile ("My_Presets.orv"), "My Presets", {});
        }
    };
}

TEST_F (PresetBarMenu, OneSubMenuPerBankWithFoldersFirstAndTheCurrentPresetTicked)
{
    OrviProcessor p;
    ASSERT_TRUE (p.loadPreset (0, 2));

    const auto built = orv::buildPresetMenu (p);
    const auto top = entriesOf (built.menu);
    ASSERT_EQ (top.size(), 4u);

    EXPECT_EQ (top[0].text, "Factory");
    EXPECT_TRUE (top[0].isSubMenu);
    EXPECT_TRUE (top[0].enabled);
    EXPECT_TRUE (top[0].ticked);

    EXPECT_EQ (top[1].text, "My Presets");
    EXPECT_TRUE (top[1].isSubMenu);
    EXPECT_FALSE (top[1].enabled);
    EXPECT_FALSE (top[1].ticked);
    EXPECT_TRUE (top[1].children.empty());

    EXPECT_TRUE (top[2].separator);
    EXPECT_EQ (top[3].text, "Preset browser...");
    EXPECT_EQ (top[3].id, 100001);
    EXPECT_TRUE (top[3].enabled);
    EXPECT_FALSE (top[3].ticked);

    const auto& factory = top[0].children;
    ASSERT_EQ (factory.size(), 2u);
    EXPECT_EQ (factory[0].text, "Keys");
    EXPECT_TRUE (factory[0].isSubMenu);
    EXPECT_FALSE (factory[0].ticked);                   // folders are never ticked
    EXPECT_EQ (factory[1].text, "Init");
    EXPECT_EQ (factory[1].id, 1);
    EXPECT_FALSE (factory[1].ticked);

    const auto& keys = factory[0].children;
    ASSERT_EQ (keys.size(), 2u);
    EXPECT_EQ (keys[0].text, "Soft");
    EXPECT_EQ (keys[0].id, 2);
    EXPECT_FALSE (keys[0].ticked);
    EXPECT_EQ (keys[1].text, "Hard");
    EXPECT_EQ (keys[1].id, 3);
    EXPECT_TRUE (keys[1].ticked);

    ASSERT_EQ (built.items.size(), 3u);
    EXPECT_EQ (built.items[2], std::make_pair (0, 2));
}

TEST (PresetBarMenuOrder, FoldersSortByBytesAndOddNamesKeepTheirParts)
{
    PresetTestBanks folders;
    bankfiles::writeBankFile (folders.userFolder().getChildFile ("Order.orv"), "Order",
        { { "beta/x", {} }, { "alpha/y", {} }, { "Alpha/z", {} }, { "A//B", {} }, { "", {} } });

    OrviProcessor p;
    const auto top = entriesOf (orv::buildPresetMenu (p).menu);
    ASSERT_GE (top.size(), 1u);
    EXPECT_FALSE (top[0].ticked);
    const auto& order = top[0].children;
    ASSERT_EQ (order.size(), 5u);
    EXPECT_EQ (order[0].text, "A");
    EXPECT_EQ (order[1].text, "Alpha");
    EXPECT_EQ (order[2].text, "alpha");
    EXPECT_EQ (order[3].text, "beta");
    EXPECT_FALSE (order[4].isSubMenu);                  // the empty name: an empty item at the top
    EXPECT_EQ (order[4].text, "");
    EXPECT_EQ (order[4].id, 5);

    ASSERT_EQ (order[0].children.size(), 1u);           // "A//B": a folder with an empty name
    EXPECT_EQ (order[0].children[0].text, "");
    ASSERT_EQ (order[0].children[0].children.size(), 1u);
    EXPECT_EQ (order[0].children[0].children[0].text, "B");
    EXPECT_EQ (order[0].children[0].children[0].id, 4);
    EXPECT_EQ (order[3].children[0].id, 1);
}

// A preset 20 folders deep: sub-menus nest level by level down to the last
// shown level, where one sub-menu is named by the rest of the path; one 100,000
// folders deep (a shared bank may hold it) nests no deeper, and the menu item
// of that rest is cut short.
TEST (PresetBarMenuOrder, DeepPathsNestNoDeeperThanTheShownLevels)
{
    juce::StringArray levels;
    for (int i = 0; i < 20; ++i)
        levels.add ("L" + juce::String (i));
    const auto deep = levels.joinIntoString ("/") + "/Leaf";
    const auto deepest = juce::String::repeatedString ("d/", 100000) + "Bottom";

    PresetTestBanks folders;
    bankfiles::writeBankFile (folders.userFolder().getChildFile ("Deep.orv"), "Deep", { { deep, {} }, { deepest, {} } });

    OrviProcessor p;
    const auto top = entriesOf (orv::buildPresetMenu (p).menu);
    ASSERT_GE (top.size(), 1u);

    // The bank's sub-menu holds "L0" and "d" (capitals sort first), each
    // level below them one sub-menu.
    const auto* level = &top[0].children;
    for (int i = 0; i < shownFolderLevels - 1; ++i)
    {
        ASSERT_EQ (level->size(), i == 0 ? 2u : 1u) << "level " << i;
        const auto& named = (*level)[0];
        EXPECT_EQ (named.text, levels[i]);
        level = &named.children;
    }
    ASSERT_EQ (level->size(), 1u);
    const auto rest = levels.joinIntoString ("/", shownFolderLevels - 1);
    EXPECT_EQ ((*level)[0].text, rest);
    ASSERT_EQ ((*level)[0].children.size(), 1u);
    EXPECT_EQ ((*level)[0].children[0].text, "Leaf");
    EXPECT_EQ ((*level)[0].children[0].id, 1);

    // The other path: 15 levels of "d", then one sub-menu for the rest.
    level = &top[0].children;
    for (int i = 0; i < shownFolderLevels - 1; ++i)
    {
        const auto& named = (*level)[i == 0 ? 1 : 0];
        ASSERT_EQ (named.text, "d") << "level " << i;
        level = &named.children;
    }
    ASSERT_EQ (level->size(), 1u);
    const auto& folded = (*level)[0];
    EXPECT_TRUE (folded.text.startsWith ("d/d/d/"));
    EXPECT_LE (folded.text.length(), 201);
    ASSERT_EQ (folded.children.size(), 1u);
    EXPECT_FALSE (folded.children[0].isSubMenu);
    EXPECT_EQ (folded.children[0].text, "Bottom");
    EXPECT_EQ (folded.children[0].id, 2);
}

TEST_F (PresetBarMenu, ResultLoadsTheRecordedPairBrowsesOrDoesNothing)
{
    OrviProcessor p;
    const auto built = orv::buildPresetMenu (p);
    auto target = std::make_unique<juce::Component>();
    juce::Component::SafePointer<juce::Component> safeTarget (target.get());
    int browsed = 0, changed = 0;
    const auto onBrowse = [&] { ++browsed; };
    const auto onChanged = [&] { ++changed; };

    orv::onPresetMenuResult (0, p, safeTarget, built.items, onBrowse, onChanged);
    EXPECT_EQ (changed, 0);
    EXPECT_EQ (p.getCurrentPresetName(), "");

    orv::onPresetMenuResult (3, p, safeTarget, built.items, onBrowse, onChanged);
    EXPECT_EQ (p.getCurrentPresetName(), "Keys/Hard");
    EXPECT_EQ (p.parameters.getRawParameterValue ("ls_gain")->load(), 2.0f);
    EXPECT_EQ (changed, 1);

    orv::onPresetMenuResult (100001, p, safeTarget, built.items, onBrowse, onChanged);
    EXPECT_EQ (browsed, 1);
    EXPECT_EQ (changed, 2);
    EXPECT_EQ (p.getCurrentPresetName(), "Keys/Hard");

    orv::onPresetMenuResult (4, p, safeTarget, built.items, onBrowse, onChanged);   // no such item
    EXPECT_EQ (p.getCurrentPresetName(), "Keys/Hard");
    EXPECT_EQ (changed, 3);

    target.reset();                                     // the editor closed while the menu was open
    orv::onPresetMenuResult (1, p, safeTarget, built.items, onBrowse, onChanged);
    orv::onPresetMenuResult (100001, p, safeTarget, built.items, onBrowse, onChanged);
    EXPECT_EQ (p.getCurrentPresetName(), "Keys/Hard");
    EXPECT_EQ (browsed, 1);
    EXPECT_EQ (changed, 3);
}
