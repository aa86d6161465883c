// The preset manager's tree over real bank files: what it shows for a search
// text, the order and nesting of folders, click handling, selection helpers
// and what a rebuild keeps.
#include "PresetManagerFixture.h"
#include "PresetManagerOperationsFixture.h"
#include "RecordingDialogs.h"
#include <clocale>

using viewtest::mouseEvent;
using viewtest::leftButton;
using viewtest::rightButton;

namespace
{
struct PresetManagerFilteredTree : PresetManagerTest
{
    void SetUp() override
    {
        bankfiles::writeBankFile (folders.factoryFolder().getChildFile ("Factory.orv"), "Factory",
                                  { { "Init", {} }, { "Mastering/Air", {} } });
        writeUserBank ("Mine.orv", "Mine", names ({ "Drums/Kick 01", "Drums/Snare", "Pads/Warm" }),
                       names ({ "Drums", "Empty Kick", "Pads" }));
        writeUserBank ("Kicks.orv", "Kick Collection", names ({ "A", "B/C" }));
        open();
    }
};
} // namespace

TEST_F (PresetManagerFilteredTree, SearchTextChoosesBanksFoldersAndPresets)
{
    const auto everything = names ({ "Factory", "  Init", "  Mastering/", "    Air",
                                     "Kick Collection", "  A", "  B/", "    C",
                                     "Mine", "  Drums/", "    Kick 01", "    Snare", "  Pads/", "    Warm", "  Empty Kick/" });
    const auto kick = names ({ "Kick Collection", "  A", "  B/", "    C",
                               "Mine", "  Drums/", "    Kick 01", "  Empty Kick/" });

    struct Case { const char* filter; juce::StringArray rows; };
    const Case cases[] = {
        { "", everything },
        { " \t ", everything },                          // white space only counts as empty
        { "kick", kick },                                // a bank name match shows the whole bank;
        { "KiCK", kick },                                // a preset shows inside its non-matching folder
        { " init ", names ({ "Factory", "  Init" }) },
        { "empty", names ({ "Mine", "  Empty Kick/" }) }, // a matching folder shows though it holds nothing
        { "zzz", {} },                                   // nothing matches: an empty tree
    };

    for (const auto& c : cases)
    {
        search (c.filter);
        EXPECT_EQ (rows(), c.rows) << "filter \"" << c.filter << "\"";
    }
}

// A search shows a tree of its own, with nothing selected, also when the
// selected row is among those it shows; clearing it keeps what the filtered
// view had.
TEST_F (PresetManagerFilteredTree, TypingASearchClearsTheSelection)
{
    auto* kick = manager->selectPreset (bankIndex ("Mine"), "Drums/Kick 01");
    ASSERT_NE (kick, nullptr);
    ASSERT_TRUE (kick->isSelected());

    for (const auto* filter : { "kick", "" })
    {
        search (filter);
        EXPECT_NE (itemNamed ("Mine", Kind::preset, "Drums/Kick 01"), nullptr) << "filter \"" << filter << "\"";
        EXPECT_EQ (manager->tree.getNumSelectedItems(), 0) << "filter \"" << filter << "\"";
    }
}

TEST_F (PresetManagerFilteredTree, EscapeInTheSearchBoxClearsItAndRebuilds)
{
    search ("init");
    ASSERT_EQ (manager->tree.getNumRowsInTree(), 2);
    manager->searchBox.onEscapeKey();
    viewtest::deliverPendingMessages();
    EXPECT_TRUE (manager->searchBox.getText().isEmpty());
    EXPECT_EQ (manager->tree.getNumRowsInTree(), 15);
}

TEST_F (PresetManagerTest, PresetsComeBeforeSubFoldersInStoredOrder)
{
    writeUserBank ("Order.orv", "Order", names ({ "Zed", "Bass/One", "Arp/Two" }), names ({ "Chords", "Arp" }));
    open();
    EXPECT_EQ (rows(), names ({ "Order", "  Zed", "  Bass/", "    One", "  Arp/", "    Two", "  Chords/" }));
}

TEST_F (PresetManagerTest, FolderListPathsMakeEveryLevel)
{
    writeUserBank ("Keys.orv", "Keys", {}, names ({ "Keys/Soft/Warm" }));
    open();
    EXPECT_EQ (rows(), names ({ "Keys", "  Keys/", "    Soft/", "      Warm/" }));

    const auto b = bankIndex ("Keys");
    for (const auto* path : { "Keys", "Keys/Soft", "Keys/Soft/Warm" })
        EXPECT_NE (manager->selectFolder (b, path), nullptr) << path;
}

TEST_F (PresetManagerTest, EmptyPathPartsGiveFoldersWithAnEmptyName)
{
    // A folder with an empty path is one level below its bank: its presets
    // must not be listed again inside it without end.
    writeUserBank ("Odd.orv", "Odd", names ({ "/Lead", "A//B" }), names ({ "/X", "C//D" }));
    open();
    EXPECT_EQ (rows(), names ({ "Odd", "  /", "    Lead", "  A/", "    /", "      B", "  C/" }));

    const auto b = bankIndex ("Odd");
    EXPECT_NE (manager->selectFolder (b, ""), nullptr);
    EXPECT_NE (manager->selectFolder (b, "A/"), nullptr);
    EXPECT_EQ (manager->selectFolder (b, "X"), nullptr);
    ASSERT_NE (manager->selectPreset (b, "A//B"), nullptr);
    EXPECT_EQ (manager->pathEditor.getText(), "A//B");
}

// Folders nest level by level down to the last shown level; below it the
// rest of a path is one folder item that stands for the real folder (its
// name the whole path), shown by that rest. A path 100,000 levels deep is
// shown the same way, with no more rows.
TEST_F (PresetManagerTest, DeepPathsFoldBelowTheLastShownLevel)
{
    juce::StringArray levels;
    for (int i = 0; i < 20; ++i)
        levels.add ("L" + juce::String (i));
    const auto deepFolder = levels.joinIntoString ("/");
    const auto deepest = juce::String::repeatedString ("d/", 100000) + "Bottom";
    writeUserBank ("Deep.orv", "Deep", juce::StringArray { deepFolder + "/Leaf", deepest },
                   juce::StringArray { deepFolder + "/Listed" });
    open();

    const auto b = bankIndex ("Deep");
    auto* leaf = manager->selectPreset (b, deepFolder + "/Leaf");
    ASSERT_NE (leaf, nullptr);
    auto* folded = dynamic_cast<PmItem*> (leaf->getParentItem());
    ASSERT_NE (folded, nullptr);
    EXPECT_EQ (folded->name, deepFolder);
    EXPECT_EQ (shownFolderNameOf (folded->name), levels.joinIntoString ("/", shownFolderLevels - 1));
    EXPECT_EQ (manager->selectFolder (b, deepFolder), folded);

    // Above it, one folder per level up to the bank.
    int depth = 0;
    for (auto* up = folded->getParentItem(); dynamic_cast<PmFolderItem*> (up) != nullptr; up = up->getParentItem())
        ++depth;
    EXPECT_EQ (depth, shownFolderLevels - 1);

    // A listed folder further down is another folder at the same level.
    auto* listed = manager->selectFolder (b, deepFolder + "/Listed");
    ASSERT_NE (listed, nullptr);
    EXPECT_EQ (listed->getParentItem(), folded->getParentItem());

    auto* bottom = manager->selectPreset (b, deepest);
    ASSERT_NE (bottom, nullptr);
    EXPECT_EQ (dynamic_cast<PmItem*> (bottom->getParentItem())->name, parentPathOf (deepest));
    // The bank, two chains of folders, the two folded folders and the listed
    // one, the two presets.
    int rowsOfDeep = 0;
    for (int row = 0; row < manager->tree.getNumRowsInTree(); ++row)
        rowsOfDeep += dynamic_cast<PmItem*> (manager->tree.getItemOnRow (row))->getBankIndex() == b ? 1 : 0;
    EXPECT_EQ (rowsOfDeep, 1 + 2 * (shownFolderLevels - 1) + 3 + 2);
}

// Each kind of row: what it shows and the unique name by which a rebuild
// finds it again.
TEST_F (PresetManagerFilteredTree, RowsOfEachKind)
{
    const auto mine = juce::String (bankIndex ("Mine"));
    struct Case { Kind kind; const char* name; const char* shown; juce::String uniqueName; };
    const Case cases[] = {
        { Kind::bank, "Mine", "Mine", "bank_" + mine + "_Mine" },
        { Kind::folder, "Drums", "Drums", "folder_" + mine + "_Drums" },
        { Kind::preset, "Drums/Kick 01", "Kick 01", "preset_" + mine + "_Drums/Kick 01" },
    };
    for (const auto& c : cases)
    {
        auto* row = itemNamed ("Mine", c.kind, c.name);
        ASSERT_NE (row, nullptr) << c.name;
        EXPECT_EQ (row->getName(), c.shown);
        EXPECT_EQ (row->getUniqueName(), c.uniqueName);
    }
}

TEST (PresetManagerPaths, ParentAndLeaf)
{
    struct Case { const char* path; const char* parent; const char* leaf; const char* prefix; };
    const Case cases[] = {
        { "Keys/Soft/Warm", "Keys/Soft", "Warm", "Keys/Soft/" },
        { "Warm", "", "Warm", "" },
        { "", "", "", "" },
        { "/Lead", "", "Lead", "/" },
        { "Pads/", "Pads", "", "Pads/" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (parentPathOf (c.path), c.parent) << c.path;
        EXPECT_EQ (leafNameOf (c.path), c.leaf) << c.path;
        EXPECT_EQ (parentPrefixOf (c.path), c.prefix) << c.path;
        EXPECT_EQ (joinPath (c.parent, c.leaf), c.parent[0] == 0 ? c.leaf : c.path) << c.path;
    }
}

TEST (PresetManagerPaths, InsideAFolderAndMovedToAnother)
{
    struct Case { const char* name; const char* folder; const char* movedToKeys; };   // null: not inside
    const Case cases[] = {
        { "Pads/A", "Pads", "Keys/A" },
        { "Pads/Soft/B", "Pads", "Keys/Soft/B" },
        { "Pads", "Pads", nullptr },
        { "PadsX/c", "Pads", nullptr },
        { "Pad", "Pads", nullptr },
        { "pads/A", "Pads", nullptr },
        { "/Lead", "", "Keys/Lead" },
        { "Lead", "", nullptr },
        { "P\xc3\xa4" "ds/\xc3\xa9/A", "P\xc3\xa4" "ds", "Keys/\xc3\xa9/A" },   // lengths in characters, not bytes
    };
    for (const auto& c : cases)
    {
        const auto name = juce::String::fromUTF8 (c.name), folder = juce::String::fromUTF8 (c.folder);
        EXPECT_EQ (isInsideFolder (name, folder), c.movedToKeys != nullptr) << c.name << " in " << c.folder;
        if (c.movedToKeys != nullptr)
        {
            EXPECT_EQ (movedToFolder (name, folder, "Keys"), juce::String::fromUTF8 (c.movedToKeys)) << c.name;
        }
    }
}

TEST (PresetManagerPaths, TypedPathsAreMadeTidy)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Leads / / Bright", "Leads/Bright" }, { " Pads/ ", "Pads" }, { "/ /", "" }, { "A//B", "A/B" }, { "Init", "Init" },
    };
    for (const auto& [typed, tidy] : cases)
        EXPECT_EQ (normalisePresetPath (typed), tidy) << typed;
}

//==============================================================================
namespace
{
struct PresetManagerClickedTree : PresetManagerTest
{
    RecordingDialogs dialogs;   // a right click opens the item's menu there

    void SetUp() override
    {
        bankfiles::writeBankFile (folders.factoryFolder().getChildFile ("Factory.orv"), "Factory", { { "Init", {} } });
        writeUserBank ("Mine.orv", "Mine", names ({ "Drums/Kick", "Lead" }));
        open();
        user = itemNamed ("Mine", Kind::preset, "Lead");
        factory = itemNamed ("Factory", Kind::preset, "Init");
        ASSERT_NE (user, nullptr);
        ASSERT_NE (factory, nullptr);
    }

    // Two plain left clicks on one item, `gap` ms apart on the millisecond counter.
    void clickTwice (PmItem& item, juce::uint32 first, juce::uint32 gap)
    {
        auto& c = manager->tree;
        item.handleClick (mouseEvent (c, {}, leftButton), first);
        item.handleClick (mouseEvent (c, {}, leftButton), first + gap);
    }

    bool armed (PmItem* item) const
    {
        return manager->pendingRenameItem == item && manager->isTimerRunning()
               && manager->getTimerInterval() == PresetManagerComponent::getSlowClickRenameDelay();
    }

    bool idle() const { return manager->pendingRenameItem == nullptr && ! manager->isTimerRunning(); }

    PmItem* user = nullptr;
    PmItem* factory = nullptr;
};
} // namespace

TEST_F (PresetManagerClickedTree, ASlowSecondClickArmsTheRenameTimer)
{
    struct Case { juce::uint32 first, gap; bool arms; };
    const Case cases[] = {
        { 5000, 599, false },
        { 5000, 600, true },
        { 5000, 2500, true },
        { 5000, 2501, false },
        { 0xffffff00u, 1000, true },    // the counter wraps between the clicks
        { 0xffffff00u, 3000, false },
    };

    for (const auto& c : cases)
    {
        manager->rebuildTree();
        auto* item = itemNamed ("Mine", Kind::preset, "Lead");
        ASSERT_TRUE (idle());
        clickTwice (*item, c.first, c.gap);
        EXPECT_EQ (armed (item), c.arms) << c.first << " + " << c.gap;
        EXPECT_EQ (manager->lastClickedItem, item);
        EXPECT_EQ (manager->lastClickMs, c.first + c.gap);
        if (! c.arms)
        {
            EXPECT_TRUE (idle());
        }
    }

    // The rebuilds above replaced the items the fixture found.
    manager->rebuildTree();
    user = itemNamed ("Mine", Kind::preset, "Lead");
    factory = itemNamed ("Factory", Kind::preset, "Init");
    ASSERT_TRUE (user != nullptr && factory != nullptr);

    clickTwice (*factory, 5000, 1000);                  // a read-only bank never arms
    EXPECT_TRUE (idle());

    clickTwice (*user, 5000, 1000);
    ASSERT_TRUE (armed (user));
    factory->handleClick (mouseEvent (manager->tree, {}, leftButton), 7000);   // a click elsewhere disarms
    EXPECT_TRUE (idle());
    EXPECT_EQ (manager->lastClickedItem, factory);
}

TEST (PresetManagerSlowClick, TheRenameWaitsUntilTheClickCanNoLongerBeADoubleClick)
{
    // A press within the double-click time makes a double click, which loads:
    // the rename must not open before that time is over, whatever it is set to.
    const int frameworkDefault = juce::MouseEvent::getDoubleClickTimeout();
    for (const int doubleClickTime : { frameworkDefault, 100, 700 })
    {
        juce::MouseEvent::setDoubleClickTimeout (doubleClickTime);
        EXPECT_GT (PresetManagerComponent::getSlowClickRenameDelay(), doubleClickTime);
        EXPECT_GE (PresetManagerComponent::getSlowClickRenameDelay(), 350);
    }
    juce::MouseEvent::setDoubleClickTimeout (frameworkDefault);
}

TEST_F (PresetManagerClickedTree, ModifiersRightAndDoubleClicksClearTheClickState)
{
    auto& c = manager->tree;
    const juce::ModifierKeys withShift (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys withCtrl (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    const juce::ModifierKeys withAlt (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);

    const std::pair<const char*, juce::MouseEvent> clears[] = {
        { "shift", mouseEvent (c, {}, withShift) },
        { "ctrl", mouseEvent (c, {}, withCtrl) },
        { "alt", mouseEvent (c, {}, withAlt) },
        { "right", mouseEvent (c, {}, rightButton) },
        { "double", mouseEvent (c, {}, leftButton, {}, 2) },
    };

    for (const auto& [what, event] : clears)
    {
        clickTwice (*user, 5000, 1000);
        ASSERT_TRUE (armed (user)) << what;
        user->handleClick (event, 6500);
        EXPECT_TRUE (idle()) << what;
        EXPECT_EQ (manager->lastClickedItem, nullptr) << what;
    }

    // Deselecting the armed item disarms it too; a rebuild clears everything.
    clickTwice (*user, 5000, 1000);
    user->setSelected (true, true);
    ASSERT_TRUE (armed (user));
    factory->setSelected (true, true);
    EXPECT_TRUE (idle());

    clickTwice (*user, 5000, 1000);
    manager->rebuildTree();
    EXPECT_TRUE (idle());
    EXPECT_EQ (manager->lastClickedItem, nullptr);
}

TEST_F (PresetManagerClickedTree, DoubleClicksLoadPresetsAndOpenOrCloseTheRest)
{
    int changes = 0;
    manager->onChange = [&] { ++changes; };

    user->setSelected (true, true);
    user->itemDoubleClicked (mouseEvent (manager->tree, {}, leftButton, {}, 2));
    EXPECT_EQ (processor->getCurrentBankName(), "Mine");
    EXPECT_EQ (processor->getCurrentPresetName(), "Lead");
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (manager->pathEditor.getText(), "Lead");

    auto* bank = manager->findBankItem (bankIndex ("Mine"));
    ASSERT_NE (bank, nullptr);
    ASSERT_TRUE (bank->isOpen());
    bank->itemDoubleClicked (mouseEvent (manager->tree, {}, leftButton, {}, 2));
    EXPECT_FALSE (bank->isOpen());
    EXPECT_EQ (changes, 1);
}

TEST_F (PresetManagerClickedTree, LoadButtonLoadsOnlyASelectedPreset)
{
    auto* folder = manager->selectFolder (bankIndex ("Mine"), "Drums");
    ASSERT_NE (folder, nullptr);
    manager->loadButton.onClick();
    EXPECT_TRUE (processor->getCurrentPresetName().isEmpty());

    manager->selectPreset (bankIndex ("Mine"), "Drums/Kick");
    manager->pathEditor.setText ("typed meanwhile", false);
    manager->loadButton.onClick();
    EXPECT_EQ (processor->getCurrentPresetName(), "Drums/Kick");
    EXPECT_EQ (manager->pathEditor.getText(), "Drums/Kick") << "a load shows the loaded preset's path";
}

TEST_F (PresetManagerClickedTree, SelectionHelpersAndThePathField)
{
    const auto mine = bankIndex ("Mine");
    manager->pathEditor.setText ("typed", false);
    manager->updatePathField();                          // nothing selected: the text stays
    EXPECT_EQ (manager->pathEditor.getText(), "typed");

    auto* kick = manager->selectPreset (mine, "Drums/Kick");
    ASSERT_NE (kick, nullptr);
    EXPECT_TRUE (kick->isSelected());
    EXPECT_EQ (manager->pathEditor.getText(), "Drums/Kick");

    EXPECT_EQ (manager->selectPreset (mine, "drums/kick"), nullptr);   // exact case only
    EXPECT_TRUE (kick->isSelected());
    EXPECT_EQ (manager->selectPreset (bankIndex ("Factory"), "Drums/Kick"), nullptr);
    EXPECT_EQ (manager->selectFolder (mine, "drums"), nullptr);
    EXPECT_TRUE (kick->isSelected());

    ASSERT_NE (manager->selectFolder (mine, "Drums"), nullptr);
    EXPECT_EQ (manager->pathEditor.getText(), "Drums/");
    EXPECT_FALSE (kick->isSelected());

    auto* bank = manager->findBankItem (mine);
    ASSERT_NE (bank, nullptr);
    EXPECT_EQ (bank->getName(), "Mine");
    EXPECT_FALSE (bank->isSelected());                   // finding does not select
    EXPECT_EQ (manager->findBankItem (99), nullptr);
    bank->setSelected (true, true);
    EXPECT_EQ (manager->pathEditor.getText(), "");
}

TEST_F (PresetManagerClickedTree, CurrentNamesAndForgettingADeletedCurrentPreset)
{
    EXPECT_FALSE (manager->getCurrentNames().valid);

    const auto mine = bankIndex ("Mine");
    manager->loadPreset (mine, 1);
    const auto current = manager->getCurrentNames();
    EXPECT_TRUE (current.valid);
    EXPECT_EQ (current.bank, "Mine");
    EXPECT_EQ (current.preset, "Lead");

    manager->forgetCurrentIfMissing();                   // still there: unchanged
    EXPECT_EQ (processor->getCurrentPresetName(), "Lead");

    juce::String error;
    ASSERT_TRUE (banks().deletePreset (mine, 1, error)) << error;
    manager->forgetCurrentIfMissing();
    EXPECT_FALSE (manager->getCurrentNames().valid);
    EXPECT_TRUE (processor->getCurrentBankName().isEmpty());
    EXPECT_TRUE (processor->getCurrentPresetName().isEmpty());
}

// Program changes and state restores change the instance's current preset
// without telling the window. updateCurrentMark (the preset bar's poll) then
// paints again the rows whose mark changed, those alone, and nothing at all
// while the current preset stays.
TEST_F (PresetManagerTest, TheCurrentMarkRepaintsOnlyTheRowsWhoseMarkChanged)
{
    writeUserBank ("Mine.orv", "Mine", names ({ "A", "B", "Folder/C" }));
    open();
    auto* recorder = new viewtest::RepaintRecorder (manager->tree);   // owned by the tree

    const auto program = [&] (const juce::String& name)
    {
        for (int i = 0; i < processor->getNumPrograms(); ++i)
            if (processor->getProgramName (i) == name)
                return i;
        ADD_FAILURE() << "no program " << name;
        return 0;
    };
    const auto mine = bankIndex ("Mine");

    struct Case { const char* what; std::function<void()> change; const char* repainted; };
    const Case cases[] = {
        { "nothing current", [] {}, "" },
        { "A loaded", [&] { processor->loadPreset (mine, 0); }, "A" },
        { "nothing changed", [] {}, "" },
        { "a program change to C", [&] { processor->setCurrentProgram (program ("Mine / Folder/C")); }, "A,C" },
        { "C loaded again", [&] { processor->setCurrentProgram (program ("Mine / Folder/C")); }, "" },
        { "no preset current", [&] { processor->loadPreset (-1, -1); }, "C" },
    };

    for (const auto& c : cases)
    {
        c.change();
        viewtest::deliverPendingMessages();
        recorder->areas.clear();
        manager->updateCurrentMark();

        juce::StringArray repainted;
        for (int row = 0; row < manager->tree.getNumRowsInTree(); ++row)
            if (auto* item = rowItem (row); recorder->repainted (item->getItemPosition (true).withHeight (item->getItemHeight())))
                repainted.add (item->getName());
        EXPECT_EQ (repainted.joinIntoString (","), juce::String (c.repainted)) << c.what;
    }
}

TEST_F (PresetManagerTest, RebuildKeepsOpennessSelectionAndScrollByName)
{
    juce::StringArray many;
    for (int i = 0; i < 60; ++i)
        many.add ("Long/" + juce::String (i).paddedLeft ('0', 2));
    many.add ("Short/Only");
    writeUserBank ("Many.orv", "Many", many);
    open();

    const auto b = bankIndex ("Many");
    itemNamed ("Many", Kind::folder, "Short")->setOpen (false);
    ASSERT_NE (manager->selectPreset (b, "Long/40"), nullptr);
    manager->tree.getViewport()->setViewPosition (0, 300);
    viewtest::deliverPendingMessages();                  // the tree has done all it had queued
    const auto rowsBefore = rows();

    manager->rebuildTree();
    viewtest::deliverPendingMessages();                  // nothing the tree queues undoes the restore
    EXPECT_EQ (rows(), rowsBefore);                      // "Short" is still closed
    ASSERT_EQ (manager->tree.getNumSelectedItems(), 1);
    EXPECT_EQ (dynamic_cast<PmItem*> (manager->tree.getSelectedItem (0))->name, "Long/40");
    EXPECT_EQ (manager->tree.getViewport()->getViewPositionY(), 300);

    // A search shows everything open; clearing it restores the state of the
    // filtered view, which never saw "Short" closed.
    search ("Long");
    EXPECT_EQ (rows().size(), 62);
    search ("");
    EXPECT_TRUE (itemNamed ("Many", Kind::folder, "Short")->isOpen());
    EXPECT_EQ (rows().size(), 64);
}

namespace
{
// One bank of two folders, 30 and 60 presets, with the first closed, a
// preset of the second selected and the view scrolled down to it.
struct PresetManagerScrolledTree : PresetManagerTest
{
    void SetUp() override
    {
        juce::StringArray many;
        for (int i = 0; i < 30; ++i)
            many.add ("First/" + juce::String (i).paddedLeft ('0', 2));
        for (int i = 0; i < 60; ++i)
            many.add ("Second/" + juce::String (i).paddedLeft ('0', 2));
        writeUserBank ("Many.orv", "Many", many);
        open();

        itemNamed ("Many", Kind::folder, "First")->setOpen (false);
        viewtest::deliverPendingMessages();
        ASSERT_NE (manager->selectPreset (bankIndex ("Many"), "Second/40"), nullptr);
        manager->tree.getViewport()->setViewPosition (0, 500);
        viewtest::deliverPendingMessages();
    }

    juce::Image picture() { return manager->tree.createComponentSnapshot (manager->tree.getLocalBounds()); }

    static int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return -1;
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return count;
    }

    // The row components the tree shows, top to bottom.
    std::vector<juce::Component*> rowComponents()
    {
        std::vector<juce::Component*> result;
        for (int row = 0; row < manager->tree.getNumRowsInTree(); ++row)
            if (auto* component = manager->tree.getItemComponent (manager->tree.getItemOnRow (row)))
                result.push_back (component);
        return result;
    }
};
} // namespace

// A rebuild that changes nothing shows the very same picture the moment it
// returns, before the tree's queued updates run (a repaint queued before them
// would paint whatever they had not done yet), and after them; the rows on
// screen keep their components.
TEST_F (PresetManagerScrolledTree, ARebuildIsLaidOutAndScrolledWhenItReturns)
{
    const auto before = picture();
    const auto components = rowComponents();
    ASSERT_FALSE (components.empty());

    manager->rebuildTree();
    EXPECT_EQ (differingPixels (picture(), before), 0);
    EXPECT_FALSE (manager->tree.getViewport()->getHorizontalScrollBar().isVisible());
    EXPECT_EQ (rowComponents(), components);

    viewtest::deliverPendingMessages();
    EXPECT_EQ (differingPixels (picture(), before), 0);
    EXPECT_EQ (manager->tree.getViewport()->getViewPositionY(), 500);
}

// A preset deleted between others, and the bank renamed (by another program,
// then F5): every other row keeps its item, its row component and its
// openness; only the changed rows are made again.
TEST_F (PresetManagerScrolledTree, RowsAroundAChangeAndUnderARenamedBankStay)
{
    const auto b = bankIndex ("Many");
    auto* kept = itemNamed ("Many", Kind::preset, "Second/41");
    const auto components = rowComponents();

    juce::String error;
    ASSERT_TRUE (processor->getBanks().deletePreset (b, processor->getBanks().findPreset (b, "Second/39"), error)) << error;
    manager->rebuildTree();
    EXPECT_EQ (itemNamed ("Many", Kind::preset, "Second/41"), kept);
    auto after = rowComponents();
    EXPECT_EQ (std::count_if (after.begin(), after.end(), [&] (auto* c)
                              { return std::find (components.begin(), components.end(), c) != components.end(); }),
               (long) after.size() - 1) << "only the row that moved into view is new";

    ASSERT_TRUE (processor->getBanks().renameBank (b, "Renamed", error)) << error;
    manager->rebuildTree();
    EXPECT_EQ (itemNamed ("Renamed", Kind::preset, "Second/41"), kept);
    EXPECT_FALSE (itemNamed ("Renamed", Kind::folder, "First")->isOpen());
}

namespace
{
enum class RenamedBy { thisWindow, anotherProgram };

// A user bank renamed in this window, or by another program (its file
// written anew, then F5): the rebuild keeps the bank's row, and that row is
// the bank it shows.
struct PresetManagerRenamedBankRow : ManagerOperations, ::testing::WithParamInterface<RenamedBy>
{
    // The bank row whose text is this name, as the row shows it.
    PmItem* bankRowShowing (const juce::String& shown)
    {
        for (int row = 0; row < manager->tree.getNumRowsInTree(); ++row)
            if (auto* item = rowItem (row); item != nullptr && item->getKind() == Kind::bank && item->getName() == shown)
                return item;
        return nullptr;
    }

    static PmItem* childShowing (PmItem& parent, const juce::String& shown)
    {
        for (int i = 0; i < parent.getNumSubItems(); ++i)
            if (auto* item = dynamic_cast<PmItem*> (parent.getSubItem (i)); item != nullptr && item->getName() == shown)
                return item;
        return nullptr;
    }

    static juce::Image pictureOf (PmItem& row)
    {
        juce::Image picture (juce::Image::ARGB, 548, 20, true);
        juce::Graphics g (picture);
        row.paintItem (g, picture.getWidth(), picture.getHeight());
        return picture;
    }

    void renameInPlace (PmItem& row, const juce::String& text)
    {
        manager->beginRename (&row);
        ASSERT_NE (manager->renameEditor, nullptr);
        manager->renameEditor->setText (text, true);
        manager->renameEditor->onReturnKey();
        viewtest::deliverPendingMessages();
    }

    // What the boxes shown so far said.
    juce::StringArray boxes()
    {
        juce::StringArray result;
        for (const auto& box : dialogs.boxes)
            result.add (box.describe());
        return result;
    }
};
} // namespace

TEST_P (PresetManagerRenamedBankRow, TheKeptRowShowsTheNewNameAndActsOnTheBank)
{
    auto* kept = manager->findBankItem (mine);
    ASSERT_NE (kept, nullptr);

    if (GetParam() == RenamedBy::thisWindow)
    {
        renameInPlace (*kept, "Renamed");
    }
    else
    {
        writeUserBank ("Mine.orv", "Renamed", names ({ "Lead", "Pads/Lead", "Pads/Sub/b", "PadsX/c" }), names ({ "Drums" }));
        EXPECT_TRUE (manager->keyPressed (juce::KeyPress (juce::KeyPress::F5Key)));
    }
    ASSERT_EQ (disk ("Mine.orv").displayName, "Renamed");

    // Found by what it shows, as it draws it: the kept row, drawn as a new
    // row of that name would be.
    auto* row = bankRowShowing ("Renamed");
    ASSERT_NE (row, nullptr) << "no bank row shows the new name; rows: " << rows().joinIntoString (", ");
    EXPECT_EQ (row, kept);
    EXPECT_EQ (bankRowShowing ("Mine"), nullptr);
    PmBankItem fresh (manager.get(), mine, "Renamed", true);
    EXPECT_EQ (PresetManagerScrolledTree::differingPixels (pictureOf (*row), pictureOf (fresh)), 0)
        << "the row does not draw the new name";

    // Its preset loads.
    auto* lead = childShowing (*row, "Lead");
    ASSERT_NE (lead, nullptr);
    lead->itemDoubleClicked (mouseEvent (manager->tree, {}, leftButton));
    EXPECT_EQ (currentPreset(), "Renamed / Lead");

    // Save into it, with its row selected.
    row->setSelected (true, true);
    manager->savePreset ("Saved");
    EXPECT_TRUE (disk ("Mine.orv").presetNames.contains ("Saved"));
    EXPECT_EQ (currentPreset(), "Renamed / Saved");

    // A new folder in it, whose name the manager then offers to edit.
    row = bankRowShowing ("Renamed");
    ASSERT_NE (row, nullptr);
    row->setSelected (true, true);
    manager->newFolder();
    viewtest::deliverPendingMessages();
    ASSERT_NE (manager->renameEditor, nullptr);
    manager->renameEditor->onEscapeKey();
    viewtest::deliverPendingMessages();
    EXPECT_TRUE (disk ("Mine.orv").folderNames.contains ("New Folder"));

    // And a rename of it again.
    row = bankRowShowing ("Renamed");
    ASSERT_NE (row, nullptr);
    renameInPlace (*row, "Renamed Again");
    EXPECT_EQ (disk ("Mine.orv").displayName, "Renamed Again");
    EXPECT_NE (bankRowShowing ("Renamed Again"), nullptr);

    EXPECT_EQ (boxes().joinIntoString ("\n"), "");
}

INSTANTIATE_TEST_SUITE_P (, PresetManagerRenamedBankRow,
                          ::testing::Values (RenamedBy::thisWindow, RenamedBy::anotherProgram),
                          [] (const auto& instance) { return instance.param == RenamedBy::thisWindow ? "InThisWindow" : "ByAnotherProgram"; });

// Rename, save, drop and duplicate rebuild and then select: the selected row
// is scrolled to where it is in the rebuilt tree, with the closed folder
// above it, and stays on screen after the tree's queued updates.
TEST_F (PresetManagerScrolledTree, SelectingRightAfterARebuildScrollsTheRowIntoView)
{
    manager->tree.getViewport()->setViewPosition (0, 0);
    viewtest::deliverPendingMessages();

    const auto onScreen = [this] (juce::TreeViewItem& item)
    {
        const auto y = item.getItemPosition (true).getY();
        return y >= 0 && y + 20 <= manager->tree.getViewport()->getViewHeight();
    };

    manager->rebuildTree();
    auto* item = manager->selectPreset (bankIndex ("Many"), "Second/50");
    ASSERT_NE (item, nullptr);
    EXPECT_TRUE (onScreen (*item));
    viewtest::deliverPendingMessages();
    EXPECT_TRUE (onScreen (*item)) << "row at " << item->getItemPosition (true).getY();
    EXPECT_FALSE (itemNamed ("Many", Kind::folder, "First")->isOpen());

    // A selected preset inside a closed folder is shown: its folder opens.
    manager->rebuildTree();
    item = manager->selectPreset (bankIndex ("Many"), "First/20");
    ASSERT_NE (item, nullptr);
    viewtest::deliverPendingMessages();
    EXPECT_TRUE (itemNamed ("Many", Kind::folder, "First")->isOpen());
    EXPECT_TRUE (onScreen (*item)) << "row at " << item->getItemPosition (true).getY();
}

// A folder the user closed stays closed through a rebuild, also when the
// selected preset is inside it (the selection stays, out of sight).
TEST_F (PresetManagerScrolledTree, AClosedFolderHoldingTheSelectionStaysClosed)
{
    ASSERT_NE (manager->selectPreset (bankIndex ("Many"), "First/05"), nullptr);
    itemNamed ("Many", Kind::folder, "First")->setOpen (false);
    viewtest::deliverPendingMessages();
    const auto shown = rows();

    manager->rebuildTree();
    viewtest::deliverPendingMessages();
    EXPECT_EQ (rows(), shown);
    ASSERT_EQ (manager->tree.getNumSelectedItems(), 1);
    EXPECT_EQ (dynamic_cast<PmItem*> (manager->tree.getSelectedItem (0))->name, "First/05");
}

namespace
{
// Hosts mostly run in the "C" locale, where the C library folds only A to Z.
struct CLocale
{
    CLocale() : previous (std::setlocale (LC_ALL, nullptr)) { std::setlocale (LC_ALL, "C"); }
    ~CLocale() { std::setlocale (LC_ALL, previous.c_str()); }
    std::string previous;
};
} // namespace

TEST_F (PresetManagerTest, SearchIgnoresTheCaseOfEveryLetterInAnyLocale)
{
    const CLocale locale;
    writeUserBank ("Intl.orv", "Intl", names ({ "Émotion", "Кириллица", "ΣΊΣΥΦΟΣ", "ＦＵＬＬ", "\xf0\x90\x90\x80 Deseret",
                                                "ẞig", "Ǆemal", "Echo Echo", "Ամառ", "plain", "Łódź", "Ārija" }));
    open();

    struct Case { const char* filter; std::initializer_list<const char*> shown; };
    const Case cases[] = {
        { "émotion", { "Émotion" } },
        { "ÉMOTION", { "Émotion" } },
        { "кир", { "Кириллица" } },                   // Cyrillic
        { "КИРИЛЛ", { "Кириллица" } },
        { "σίσυφος", { "ΣΊΣΥΦΟΣ" } },                 // Greek, final sigma too
        { "ｆｕｌｌ", { "ＦＵＬＬ" } },                 // full-width Latin
        { "\xf0\x90\x90\xa8", { "\xf0\x90\x90\x80 Deseret" } },   // beyond the 16-bit range
        { "ßig", { "ẞig" } },                        // capital sharp s
        { "ǆ", { "Ǆemal" } },
        { "ǅ", { "Ǆemal" } },                        // title case
        { "ամ", { "Ամառ" } },                        // Armenian
        { "PLAIN", { "plain" } },
        { "łódź", { "Łódź" } },                      // where capitals and small letters alternate
        { "ŁÓDŹ", { "Łódź" } },
        { "ārija", { "Ārija" } },
        { "ĀRIJA", { "Ārija" } },
        { "echo", { "Echo Echo" } },                 // twice in one name (not the last): listed once
        { "kir", {} },                               // folding, not transliteration
    };

    for (const auto& c : cases)
    {
        search (juce::String::fromUTF8 (c.filter));
        auto expected = names ({ "Intl" });
        for (auto* name : c.shown)
            expected.add ("  " + juce::String::fromUTF8 (name));
        if (c.shown.size() == 0)
            expected.clear();
        EXPECT_EQ (rows(), expected) << "filter \"" << c.filter << "\"";
    }
}

// The search keeps folded copies of the names between keystrokes; a name
// changed since is searched as it is now.
TEST_F (PresetManagerTest, SearchSeesNamesChangedSinceTheLastSearch)
{
    writeUserBank ("Intl.orv", "Intl", names ({ "Émotion", "Other" }));
    open();
    search (juce::String::fromUTF8 ("ÉMO"));
    ASSERT_EQ (rows(), names ({ "Intl", "  Émotion" }));

    juce::String error;
    ASSERT_TRUE (banks().renamePreset (bankIndex ("Intl"), 0, juce::String::fromUTF8 ("Calme"), error)) << error;
    manager->rebuildTree();
    EXPECT_TRUE (rows().isEmpty());
    search ("CALM");
    EXPECT_EQ (rows(), names ({ "Intl", "  Calme" }));
}
