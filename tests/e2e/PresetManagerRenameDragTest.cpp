// Renaming and drag and drop in the preset manager of the built bundle, with
// real pointer and key events, checked in the bank files on disk.
#include "PresetManagerSession.h"
#include "XvfbTestEnvironment.h"
#include "unit/BankFiles.h"
#include "presets/PresetBank.h"

using orv::e2e::PresetManagerSession;

namespace
{
[[maybe_unused]] const bool xvfb = startXvfbBeforeSuite ("PresetManagerRenameDrag");

// A user bank "Smiles" (Alpha, Beta) laid out before the plug-in starts.
// Searching "smile" then shows, from the top: Factory, Mastering/, Gentle
// Smile, Smiles, Alpha, Beta.
juce::File writeSmilesBank()
{
    const auto folder = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}))
                            .getChildFile ("HarlixMusic/Orvi/Presets");
    return bankfiles::write (folder.getChildFile ("Smiles.orv"), bankfiles::meta ("Smiles", { "Alpha", "Beta" }),
                             { bankfiles::preset ("Alpha", "1"), bankfiles::preset ("Beta", "2") });
}

enum Row { factoryBank, masteringFolder, gentleSmile, smilesBank, alpha, beta };

using bankfiles::metaOf;
using bankfiles::presetNamesOf;

juce::File factoryBankFile()
{
    return juce::File (ORVI_BUNDLE_PATH).getChildFile ("Contents/Resources/Presets/Factory.orv");
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

struct SearchedManager
{
    SearchedManager()
    {
        if (! session.isReady())
            return;
        window = session.openPresetManager();
        if (window == 0)
            return;
        session.hands->click (session.searchBox());
        session.hands->typeText ("smile");
        PresetManagerSession::runLoop (500);
    }

    juce::File bank = writeSmilesBank();   // before the plug-in starts and scans
    PresetManagerSession session;
    orv::e2e::XTestInput::WindowId window = 0;
};
} // namespace

TEST (PresetManagerRenameDrag, ASlowSecondClickOrF2RenamesAUserPresetOnDisk)
{
    SearchedManager m;
    ASSERT_TRUE (m.session.isReady()) << m.session.getError();
    ASSERT_NE (m.window, 0u);
    auto& hands = *m.session.hands;

    // A second plain click, a second after the first, opens the editor with
    // the name selected: typing replaces it and Return applies it.
    hands.click (m.session.treeRow (alpha));
    PresetManagerSession::runLoop (1000);
    hands.click (m.session.treeRow (alpha));
    PresetManagerSession::runLoop (700);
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
    const auto factoryBefore = bytesOf (factoryBankFile());
    SearchedManager m;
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
    EXPECT_TRUE (bytesOf (factoryBankFile()) == factoryBefore);

    // Closed, the bank's own row takes the drop; the name taken there gets " 2".
    m.session.hands->click (m.session.treeRow (smilesBank, 8));      // its open/close button
    PresetManagerSession::runLoop (300);
    m.session.hands->drag (m.session.treeRow (gentleSmile), m.session.treeRow (smilesBank));
    EXPECT_TRUE (m.session.hands->waitUntil ([&] { return presetNamesOf (m.bank).size() == 4; }));
    EXPECT_EQ (presetNamesOf (m.bank), juce::StringArray ({ "Alpha", "Beta", "Gentle Smile", "Gentle Smile 2" }));
    EXPECT_TRUE (bytesOf (factoryBankFile()) == factoryBefore);

    // The framework fades the drag image out over 150 ms in a window of its
    // own; a plug-in unloaded before that ends leaves the window to the
    // framework's shutdown.
    PresetManagerSession::runLoop (400);
}
