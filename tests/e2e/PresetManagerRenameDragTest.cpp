// Renaming and drag and drop in the preset manager of the built bundle, with
// real pointer and key events, checked in the bank files on disk.
#include "PresetManagerSession.h"
#include "support/XvfbTestEnvironment.h"
#include "support/BankFiles.h"
#include "support/MessageThreadGapWatch.h"
#include "presets/PresetBank.h"

using orv::e2e::PresetManagerSession;

namespace
{
[[maybe_unused]] const bool xvfb = startXvfbBeforeSuite ("PresetManagerRenameDrag");

// A user bank "Smiles" (Alpha, Beta). Searching "smile" shows, from the top:
// Factory, Mastering/, Gentle Smile, Smiles, Alpha, Beta.
juce::File writeSmilesBank()
{
    return bankfiles::writeUserBank ("Smiles.orv", "Smiles", { "Alpha", "Beta" });
}

enum Row { factoryBank, masteringFolder, gentleSmile, smilesBank, alpha, beta };

// Two user banks; searching "crate" shows only them, every bank and folder
// open: Crate A, Lead, Pads/, Warm, Soft, Crate B, Bass, Keys, Arp.
juce::File writeCrateBanks()
{
    bankfiles::writeUserBank ("CrateB.orv", "Crate B", { "Bass", "Keys", "Arp" });
    return bankfiles::writeUserBank ("CrateA.orv", "Crate A", { "Lead", "Pads/Warm", "Pads/Soft" });
}

using bankfiles::fileBytes;
using bankfiles::metaOf;
using bankfiles::presetNamesOf;

juce::File factoryBankFile()
{
    return juce::File (ORVI_BUNDLE_PATH).getChildFile ("Contents/Resources/Presets/Factory.orv");
}

// The manager of a plug-in started over bank files laid out beforehand (the
// argument writes them and names the first), searched for `searchText`.
struct SearchedManager
{
    SearchedManager (const juce::File& laidOutBank, const juce::String& searchText) : bank (laidOutBank)
    {
        if (! session.isReady())
            return;
        window = session.openPresetManager();
        if (window == 0)
            return;
        session.hands->click (session.searchBox());
        session.hands->typeText (searchText);
        PresetManagerSession::runLoop (500);
    }

    juce::File bank;
    PresetManagerSession session;
    orv::e2e::XTestInput::WindowId window = 0;
};
} // namespace

TEST (PresetManagerRenameDrag, ASlowSecondClickOrF2RenamesAUserPresetOnDisk)
{
    SearchedManager m (writeSmilesBank(), "smile");
    ASSERT_TRUE (m.session.isReady()) << m.session.getError();
    ASSERT_NE (m.window, 0u);
    auto& hands = *m.session.hands;

    // A second plain click, a second after the first, opens the editor with
    // the name selected: typing replaces it and Return applies it.
    hands.click (m.session.treeRow (alpha));
    PresetManagerSession::runLoop (1000);
    hands.click (m.session.treeRow (alpha));
    PresetManagerSession::runLoop (1500);   // the editor opens half a second on; a busy machine takes longer
    hands.typeText ("Gamma");
    hands.pressKey ("Return");
    EXPECT_TRUE (hands.waitUntil ([&] { return presetNamesOf (m.bank) == juce::StringArray ({ "Gamma", "Beta" }); }))
        << presetNamesOf (m.bank).joinIntoString (", ");

    // F2 on the selected row does the same.
    hands.click (m.session.treeRow (beta));
    PresetManagerSession::runLoop (300);
    hands.pressKey ("F2");
    PresetManagerSession::runLoop (300);
    hands.typeText ("Delta");
    hands.pressKey ("Return");
    EXPECT_TRUE (hands.waitUntil ([&] { return presetNamesOf (m.bank) == juce::StringArray ({ "Gamma", "Delta" }); }))
        << presetNamesOf (m.bank).joinIntoString (", ");

    // Each preset keeps its values under its new name.
    EXPECT_EQ (juce::JSON::toString (juce::JSON::parse (bankfiles::entryText (m.bank, makePresetEntryName (1)))["params"], true),
               "{\"ls_gain\": \"2\"}");
}

TEST (PresetManagerRenameDrag, DraggingAFactoryPresetOntoAUserBankCopiesIt)
{
    const auto factoryBefore = fileBytes (factoryBankFile());
    SearchedManager m (writeSmilesBank(), "smile");
    ASSERT_TRUE (m.session.isReady()) << m.session.getError();
    ASSERT_NE (m.window, 0u);

    // The bank is open: the tree takes a drop among its rows as a drop into it.
    m.session.hands->drag (m.session.treeRow (gentleSmile), m.session.treeRow (alpha));
    EXPECT_TRUE (m.session.hands->waitUntil ([&] { return presetNamesOf (m.bank).size() == 3; }));
    EXPECT_EQ (presetNamesOf (m.bank), juce::StringArray ({ "Alpha", "Beta", "Gentle Smile" }));

    // The copy carries the factory preset's values; the factory bank is unchanged.
    const auto copied = juce::JSON::parse (bankfiles::entryText (m.bank, makePresetEntryName (2)));
    const auto factoryNames = presetNamesOf (factoryBankFile());
    const auto source = juce::JSON::parse (
        bankfiles::entryText (factoryBankFile(), makePresetEntryName (factoryNames.indexOf ("Mastering/Gentle Smile"))));
    EXPECT_EQ (copied["name"].toString(), "Gentle Smile");
    EXPECT_EQ (juce::JSON::toString (copied["params"], true), juce::JSON::toString (source["params"], true));
    EXPECT_TRUE (fileBytes (factoryBankFile()) == factoryBefore);

    // Closed, the bank's own row takes the drop; the name taken there gets " 2".
    m.session.hands->click (m.session.treeRow (smilesBank, 8));      // its open/close button
    PresetManagerSession::runLoop (300);
    m.session.hands->drag (m.session.treeRow (gentleSmile), m.session.treeRow (smilesBank));
    EXPECT_TRUE (m.session.hands->waitUntil ([&] { return presetNamesOf (m.bank).size() == 4; }));
    EXPECT_EQ (presetNamesOf (m.bank), juce::StringArray ({ "Alpha", "Beta", "Gentle Smile", "Gentle Smile 2" }));
    EXPECT_TRUE (fileBytes (factoryBankFile()) == factoryBefore);

    // The framework fades the drag image out over 150 ms in a window of its
    // own; a plug-in unloaded before that ends leaves the window to the
    // framework's shutdown.
    PresetManagerSession::runLoop (400);
}

TEST (PresetManagerRenameDrag, OnlyFoldersAndPresetsArePickedUp)
{
    SearchedManager m (writeCrateBanks(), "crate");
    ASSERT_TRUE (m.session.isReady()) << m.session.getError();
    ASSERT_NE (m.window, 0u);
    auto& s = m.session;
    const auto crateA = fileBytes (m.bank), crateB = fileBytes (bankfiles::userBankFolder().getChildFile ("CrateB.orv"));

    // While a preset or folder is dragged its picture follows the pointer in
    // a window of its own; a bank's row gives none. Each is dropped where it
    // changes nothing: Crate B on Crate A, Pads on its own Warm, Warm beside
    // Soft in the same folder.
    struct Case { const char* what; int from, to; bool pickedUp; };
    const Case cases[] = { { "a bank", 5, 0, false }, { "a folder", 2, 3, true }, { "a preset", 3, 4, true } };
    for (const auto& c : cases)
    {
        const int before = s.hands->countShowingWindows();
        int during = before;
        s.hands->drag (s.treeRow (c.from), s.treeRow (c.to), {}, [&] { during = s.hands->countShowingWindows(); });
        EXPECT_EQ (during > before, c.pickedUp) << c.what;
        PresetManagerSession::runLoop (400);   // the drag image's fade (see above)
    }
    EXPECT_TRUE (fileBytes (m.bank) == crateA);
    EXPECT_TRUE (fileBytes (bankfiles::userBankFolder().getChildFile ("CrateB.orv")) == crateB);
}

TEST (PresetManagerRenameDrag, ADropOnAnOpenBankOrFolderRowLandsInIt)
{
    SearchedManager m (writeCrateBanks(), "crate");
    ASSERT_TRUE (m.session.isReady()) << m.session.getError();
    ASSERT_NE (m.window, 0u);
    auto& s = m.session;
    const auto crateA = m.bank, crateB = bankfiles::userBankFolder().getChildFile ("CrateB.orv");
    // Each drag starts once the last one's image has faded (see above).
    const auto dropped = [&] (const juce::StringArray& a, const juce::StringArray& b)
    {
        const auto landed = s.hands->waitUntil ([&] { return presetNamesOf (crateA) == a && presetNamesOf (crateB) == b; });
        PresetManagerSession::runLoop (400);
        return landed;
    };
    const auto onDisk = [&] { return presetNamesOf (crateA).joinIntoString (", ") + " | " + presetNamesOf (crateB).joinIntoString (", "); };
    const int bottomOfRow = PresetManagerSession::rowHeight - 3, topOfRow = 2;

    // Every bank and folder is open. Lead onto the middle of Crate B's row:
    // to that bank's top level.
    s.hands->drag (s.treeRow (1), s.treeRow (5));
    EXPECT_TRUE (dropped ({ "Pads/Warm", "Pads/Soft" }, { "Bass", "Keys", "Arp", "Lead" })) << onDisk();

    // Crate A, Pads/, Warm, Soft, Crate B, Bass, Keys, Arp, Lead: Bass onto
    // the middle of the row of the open folder Pads goes into it.
    s.hands->drag (s.treeRow (5), s.treeRow (1));
    EXPECT_TRUE (dropped ({ "Pads/Warm", "Pads/Soft", "Pads/Bass" }, { "Keys", "Arp", "Lead" })) << onDisk();

    // Crate A, Pads/, Warm, Soft, Bass, Crate B, Keys, Arp, Lead: the bottom
    // of the Pads row, the gap above its first preset, lies in the folder too.
    s.hands->drag (s.treeRow (6), s.treeRow (1, 100, bottomOfRow));
    EXPECT_TRUE (dropped ({ "Pads/Warm", "Pads/Soft", "Pads/Bass", "Pads/Keys" }, { "Arp", "Lead" })) << onDisk();

    // Crate A, Pads/, Warm, Soft, Bass, Keys, Crate B, Arp, Lead: a preset's
    // row (Soft) takes no drop itself; a drop there lands in its folder, as
    // one between Warm and Soft (the top of Soft's row) does.
    s.hands->drag (s.treeRow (7), s.treeRow (3));
    EXPECT_TRUE (dropped ({ "Pads/Warm", "Pads/Soft", "Pads/Bass", "Pads/Keys", "Pads/Arp" }, { "Lead" })) << onDisk();
    s.hands->drag (s.treeRow (8), s.treeRow (3, 100, topOfRow));
    EXPECT_TRUE (dropped ({ "Pads/Warm", "Pads/Soft", "Pads/Bass", "Pads/Keys", "Pads/Arp", "Pads/Lead" }, {})) << onDisk();
}

TEST (PresetManagerRenameDrag, ADoubleClickSoonAfterAnEarlierClickLoadsAndNeverRenames)
{
    // A click on Alpha, and a second later a double click on it whose presses
    // lie more than 350 ms apart (a rename that waited no longer would open
    // first) but within the framework's double-click time (400 ms). The
    // rename waits 100 ms longer than that for a press still on its way, so
    // the gesture counts only when the message thread never stood still for
    // 60 ms meanwhile (a loaded machine can hold it up for longer). Otherwise
    // it is made again, from Beta loaded; after a pause, in a new session,
    // since a rename may have opened.
    constexpr int maxAttempts = 12;
    constexpr double longestAllowedGapMs = 60.0;
    double apart = 0.0, gap = 0.0;
    int attempts = 0;

    while (attempts < maxAttempts)
    {
        SearchedManager m (writeSmilesBank(), "smile");
        ASSERT_TRUE (m.session.isReady()) << m.session.getError();
        ASSERT_NE (m.window, 0u);
        auto& hands = *m.session.hands;
        auto& plugin = *m.session.plugin;
        const auto alphaProgram = m.session.programIndex ("Smiles / Alpha");
        const auto betaProgram = m.session.programIndex ("Smiles / Beta");
        ASSERT_GE (alphaProgram, 0);
        ASSERT_GE (betaProgram, 0);

        while (attempts++ < maxAttempts)
        {
            plugin.setCurrentProgram (betaProgram);
            ASSERT_TRUE (hands.waitUntil ([&] { return plugin.getCurrentProgram() == betaProgram; }));
            PresetManagerSession::runLoop (2600);          // no earlier click counts
            hands.click (m.session.treeRow (alpha));
            PresetManagerSession::runLoop (1000);
            {
                const MessageThreadGapWatch watch;
                apart = hands.doubleClick (m.session.treeRow (alpha), 380);
                gap = watch.getLongestGapMs();
            }
            if (gap > longestAllowedGapMs)
                break;
            if (apart <= 360.0 || apart >= 395.0)
                continue;

            EXPECT_TRUE (hands.waitUntil ([&] { return plugin.getCurrentProgram() == alphaProgram; }))
                << "current program " << plugin.getCurrentProgram();

            // No rename editor took the keys: the bank keeps its names.
            PresetManagerSession::runLoop (600);
            hands.typeText ("Oops");
            hands.pressKey ("Return");
            PresetManagerSession::runLoop (500);
            EXPECT_EQ (presetNamesOf (m.bank).joinIntoString (", "), "Alpha, Beta");
            return;
        }
    }
    FAIL() << "the presses never lay 360 to 395 ms apart with the program answering throughout (last: "
           << apart << " ms apart, the message thread still for " << gap << " ms)";
}
