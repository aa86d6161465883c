#include "PresetTestBanks.h"
#include "support/Names.h"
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

namespace
{
    const auto rangeDash = juce::String::fromUTF8 (" \xe2\x80\x93 ");
    juce::String range (const juce::String& first, const juce::String& last) { return first + rangeDash + last; }

    // No folder of these tests has a dash in its name: a sub-menu whose name
    // holds one is a range.
    bool isRange (const Entry& e) { return e.isSubMenu && e.text.contains (rangeDash); }

    // The entries of a level as they would be listed without ranges.
    void expandRanges (const std::vector<Entry>& level, std::vector<const Entry*>& out)
    {
        for (const auto& e : level)
        {
            if (isRange (e))
                expandRanges (e.children, out);
            else
                out.push_back (&e);
        }
    }

    // What a bank's menu holds: its preset items in the order the menu lists
    // them (folders entered where they stand), each level's size and how
    // deep ranges nest.
    struct Walk
    {
        std::vector<int> ids;
        juce::StringArray texts;
        size_t largestLevel = 0;
        int deepestRanges = 0;
        std::vector<juce::String> ticked;
    };

    void walk (const std::vector<Entry>& level, int rangeDepth, Walk& w)
    {
        w.largestLevel = std::max (w.largestLevel, level.size());
        w.deepestRanges = std::max (w.deepestRanges, rangeDepth);

        for (const auto& e : level)
        {
            if (e.ticked)
                w.ticked.push_back (e.text);

            if (isRange (e))
            {
                std::vector<const Entry*> inside;
                expandRanges (e.children, inside);
                EXPECT_GE (inside.size(), 2u) << e.text;
                if (! inside.empty())
                {
                    EXPECT_EQ (e.text, inside.front()->text + rangeDash + inside.back()->text);
                }
                EXPECT_TRUE (e.enabled) << e.text;
                walk (e.children, rangeDepth + 1, w);
            }
            else if (e.isSubMenu)
            {
                walk (e.children, 0, w);
            }
            else
            {
                w.ids.push_back (e.id);
                w.texts.add (e.text);
            }
        }
    }

    Walk walkBank (const Entry& bank)
    {
        Walk w;
        walk (bank.children, 0, w);
        return w;
    }

    std::vector<int> idsFrom (int first, int count)
    {
        std::vector<int> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back (first + i);
        return ids;
    }
}

// A bank's level of more than 50 entries lists them in ranges of 50, 2,500,
// ... (the smallest that needs no more than 50 ranges), nested again below,
// each named by its first and last entry; a last range of one entry is that
// entry. Every preset is there once, in bank order, with its own id.
TEST (PresetBarMenuRanges, LongLevelsComeInNestedRangesOfFiftyNamedByTheirEnds)
{
    struct Case
    {
        int presets;
        juce::StringArray top;   // the bank's sub-menu
        int deepestRanges;
    };
    const Case cases[] = {
        { 50, numberedNames ("Flat ", 50), 0 },
        { 51, { range ("Flat 0", "Flat 49"), "Flat 50" }, 1 },
        { 52, { range ("Flat 0", "Flat 49"), range ("Flat 50", "Flat 51") }, 1 },
        { 2500, {}, 1 },
        { 2501, { range ("Flat 0", "Flat 2499"), "Flat 2500" }, 2 },
        { 7777, { range ("Flat 0", "Flat 2499"), range ("Flat 2500", "Flat 4999"),
                  range ("Flat 5000", "Flat 7499"), range ("Flat 7500", "Flat 7776") }, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.presets);
        PresetTestBanks folders;
        bankfiles::writeSimple (folders.userFolder().getChildFile ("Flat.orv"), "Flat", c.presets);
        OrviProcessor p;
        ASSERT_TRUE (p.loadPreset (0, c.presets - 1));

        const auto top = entriesOf (orv::buildPresetMenu (p).menu);
        ASSERT_EQ (top.size(), 3u);
        EXPECT_TRUE (top[0].ticked);
        juce::StringArray shown;
        for (const auto& e : top[0].children)
            shown.add (e.text);
        if (c.presets == 2500)
        {
            EXPECT_EQ (shown.size(), 50);
            EXPECT_EQ (shown[49], range ("Flat 2450", "Flat 2499"));
        }
        else
        {
            EXPECT_EQ (shown.joinIntoString (" | "), c.top.joinIntoString (" | "));
        }

        const auto w = walkBank (top[0]);
        EXPECT_EQ (w.texts.joinIntoString (","), numberedNames ("Flat ", c.presets).joinIntoString (","));
        EXPECT_EQ (w.ids, idsFrom (1, c.presets));
        EXPECT_LE (w.largestLevel, (size_t) orv::PresetMenu::maxEntriesPerLevel);
        EXPECT_EQ (w.deepestRanges, c.deepestRanges);
        // The current preset alone is ticked inside the bank: no range is.
        EXPECT_EQ (w.ticked, std::vector<juce::String> { "Flat " + juce::String (c.presets - 1) });
    }
}

// Ranges group what a level would have listed: its sub-folders by name, then
// its presets in bank order; a folder inside a range is still a sub-menu, and
// a folder of many presets has ranges of its own.
TEST (PresetBarMenuRanges, RangesKeepTheLevelsOrderWithFoldersFirst)
{
    juce::StringArray names;
    for (int i = 0; i < 60; ++i)
    {
        names.add ("Top " + juce::String (i));
        names.add ("Keys/" + juce::String (i));
        names.add ("Keys/" + juce::String (i + 60));
    }
    names.add ("beta/x");
    names.add ("Arp/y");

    PresetTestBanks folders;
    bankfiles::writeUserBank ("Mixed.orv", "Mixed", names);
    OrviProcessor p;
    ASSERT_TRUE (p.loadPreset (0, names.indexOf ("Keys/117")));

    const auto top = entriesOf (orv::buildPresetMenu (p).menu);
    ASSERT_GE (top.size(), 1u);
    const auto& bank = top[0].children;
    ASSERT_EQ (bank.size(), 2u);                           // 3 folders and 60 presets: 63 entries
    EXPECT_EQ (bank[0].text, range ("Arp", "Top 46"));
    EXPECT_EQ (bank[1].text, range ("Top 47", "Top 59"));

    const auto& first = bank[0].children;
    ASSERT_EQ (first.size(), 50u);
    EXPECT_EQ (first[0].text, "Arp");
    EXPECT_EQ (first[1].text, "Keys");
    EXPECT_EQ (first[2].text, "beta");
    EXPECT_TRUE (first[1].isSubMenu);
    EXPECT_FALSE (first[1].ticked);
    EXPECT_EQ (first[3].text, "Top 0");

    juce::StringArray keysShown;
    for (const auto& e : first[1].children)
        keysShown.add (e.text);
    EXPECT_EQ (keysShown.joinIntoString (" | "), juce::StringArray (range ("0", "84"), range ("25", "109"), range ("50", "119")).joinIntoString (" | "));

    juce::StringArray expected { "y" };
    for (int i = 0; i < 60; ++i)
        expected.addArray ({ juce::String (i), juce::String (i + 60) });
    expected.add ("x");
    expected.addArray (numberedNames ("Top ", 60));
    const auto w = walkBank (top[0]);
    EXPECT_EQ (w.texts.joinIntoString (","), expected.joinIntoString (","));
    EXPECT_LE (w.largestLevel, (size_t) orv::PresetMenu::maxEntriesPerLevel);
    EXPECT_EQ (w.ticked, std::vector<juce::String> { "117" });
}

// More than 100,000 presets over all banks: the presets' ids step over the
// browser's 100001, so that choosing either does what it shows; a bank of
// 100,000 presets is three menus deep, every preset once.
TEST (PresetBarMenuRanges, IdsStepOverTheBrowsersPastOneHundredThousandPresets)
{
    constexpr int big = 100000;
    PresetTestBanks folders;
    bankfiles::writeSimple (folders.userFolder().getChildFile ("A.orv"), "Big", big);
    bankfiles::writeUserBank ("B.orv", "Small", { "One", "Two", "Three" });

    OrviProcessor p;
    ASSERT_EQ (p.getBanks().getBankName (0), "Big");
    const auto built = orv::buildPresetMenu (p);
    const auto top = entriesOf (built.menu);
    ASSERT_EQ (top.size(), 4u);

    const auto bigMenu = walkBank (top[0]);
    EXPECT_EQ (bigMenu.ids, idsFrom (1, big));
    EXPECT_EQ (bigMenu.deepestRanges, 2);
    EXPECT_EQ (top[0].children.size(), 40u);              // ranges of 2,500
    EXPECT_LE (bigMenu.largestLevel, (size_t) orv::PresetMenu::maxEntriesPerLevel);

    const auto smallMenu = walkBank (top[1]);
    EXPECT_EQ (smallMenu.texts, juce::StringArray ({ "One", "Two", "Three" }));
    EXPECT_EQ (smallMenu.ids, idsFrom (100002, 3));
    EXPECT_EQ (top[3].text, "Preset browser...");
    EXPECT_EQ (top[3].id, 100001);
    ASSERT_EQ (built.items.size(), (size_t) big + 3);

    auto target = std::make_unique<juce::Component>();
    juce::Component::SafePointer<juce::Component> safeTarget (target.get());
    int browsed = 0;
    const auto choose = [&] (int id) { orv::onPresetMenuResult (id, p, safeTarget, built.items, [&] { ++browsed; }, {}); };

    choose (100002);
    EXPECT_EQ (p.getCurrentBankName() + " / " + p.getCurrentPresetName(), "Small / One");
    EXPECT_EQ (browsed, 0);
    choose (100001);
    EXPECT_EQ (browsed, 1);
    EXPECT_EQ (p.getCurrentPresetName(), "One");
    choose (100000);
    EXPECT_EQ (p.getCurrentBankName() + " / " + p.getCurrentPresetName(), "Big / Big 99999");
    choose (100004);
    EXPECT_EQ (p.getCurrentPresetName(), "Three");
    choose (100005);                                       // no such item
    EXPECT_EQ (p.getCurrentPresetName(), "Three");
    EXPECT_EQ (browsed, 1);
}
