// A picture of the preset manager's content, left in the test artefacts for
// people to look at, with a few of its pixels checked against the palette.
#include "PresetManagerFixture.h"

TEST_F (PresetManagerTest, PictureShowsBanksFoldersCurrentPresetAndSelection)
{
    bankfiles::writeBankFile (folders.factoryFolder().getChildFile ("Factory.orv"), "Factory",
                              { { "Init", {} }, { "Mastering/Air Lift", {} }, { "Voice/Vocal Presence", {} } });
    writeUserBank ("Mine.orv", "My Presets",
                   names ({ "Drums/Kick", "Drums/Snare", "Pads/Warm Pad", "Pads/Glass/Shimmer", "Lead" }),
                   names ({ "Drums", "Pads", "Pads/Glass", "Sketches" }));
    open();

    const auto mine = bankIndex ("My Presets");
    manager->loadPreset (mine, 0);
    auto* selected = manager->selectPreset (mine, "Pads/Warm Pad");
    ASSERT_NE (selected, nullptr);
    viewtest::deliverPendingMessages();

    const auto picture = manager->createComponentSnapshot (manager->getLocalBounds(), true, 1.0f);
    viewtest::writeSnapshot (picture, "preset-manager");

    // A point in an item's row, in the picture's pixels.
    const auto at = [this, &picture] (juce::TreeViewItem* item, int x, int y)
    {
        const auto row = item->getItemPosition (true).translated (manager->tree.getX(), manager->tree.getY());
        return picture.getPixelAt (row.getX() + x, row.getY() + y);
    };
    auto* current = itemNamed ("My Presets", Kind::preset, "Drums/Kick");
    auto* factoryBank = manager->findBankItem (bankIndex ("Factory"));
    auto* snare = itemNamed ("My Presets", Kind::preset, "Drums/Snare");
    ASSERT_NE (current, nullptr);
    ASSERT_NE (factoryBank, nullptr);
    ASSERT_NE (snare, nullptr);

    const auto treeWidth = manager->tree.getWidth();
    EXPECT_EQ (at (selected, treeWidth - selected->getItemPosition (true).getX() - 12, 4), PmColours::selectedRow);
    EXPECT_EQ (at (current, 8, 10), PmColours::accent);               // the current preset's marker
    EXPECT_EQ (at (factoryBank, 7, 12), PmColours::factoryBank);      // the padlock's body
    // Another preset's marker: the preset colour at alpha 0x73 over the tree (to rounding).
    const auto marker = at (snare, 8, 10);
    const auto blend = PmColours::treeBackground.overlaidWith (PmColours::userPreset.withAlpha ((juce::uint8) 0x73));
    EXPECT_NEAR (marker.getRed(), blend.getRed(), 1);
    EXPECT_NEAR (marker.getGreen(), blend.getGreen(), 1);
    EXPECT_NEAR (marker.getBlue(), blend.getBlue(), 1);
    EXPECT_EQ (picture.getPixelAt (2, 2), PmColours::windowBackground);
}
