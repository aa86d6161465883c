/*
 * Tests the preset bar's label and its widget. makePresetLabel turns a preset name and a modified
 * flag into the text shown: it keeps only the leaf after the last slash, cuts that leaf to
 * maxLabelLeafLength characters followed by "...", and adds " *" when the preset is modified.
 * Before each test the fixture writes one factory bank and one user bank, so a processor made
 * afterwards lists three presets: Init, the long Mastering name, then Kick. Once its widget
 * exists, PresetBar polls the processor on a 250 ms timer and passes a label to the widget only
 * when that label changes.
 */
#include "PresetTestBanks.h"
#include "browser/PresetBar.h"
#include "engine/OrviProcessor.h"

TEST (PresetBarLabel, LeafNameModifiedMarkAndNoPreset)
{
    struct Case { const char* name; bool modified; const char* label; };
    // An empty name means no preset is current, and then the modified mark is dropped too.
    const Case cases[] = {
        { "Bass/Deep/Sub One", false, "Sub One" },
        { "Bass/Deep/Sub One", true,  "Sub One *" },
        { "Init",              false, "Init" },
        { "",                  false, "(no preset)" },
        { "",                  true,  "(no preset)" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (orv::makePresetLabel (c.name, c.modified), c.label) << c.name << " " << c.modified;
}

// The face measures and lays out its whole text on every paint and scroll
// step: a leaf name of any length gives a label of bounded length.
TEST (PresetBarLabel, LongLeafNamesShowTheirStart)
{
    // Builds a string of count copies of one UTF-8 character.
    const auto letters = [] (const char* letter, int count) { return juce::String::repeatedString (juce::CharPointer_UTF8 (letter), count); };
    // Each é takes two UTF-8 bytes, so the bound is counted in characters: a leaf of exactly
    // maxLabelLeafLength of them is kept whole, with no ellipsis.
    const auto atBound = letters ("\xc3\xa9", orv::maxLabelLeafLength);   // characters, not bytes

    struct Case { juce::String name; bool modified; juce::String label; };
    // One character past the bound is cut and replaced by "..."; a million slashes leave only the
    // leaf; and the modified mark comes after the ellipsis, as in "xx... *".
    const Case cases[] = {
        { atBound,                                             false, atBound },
        { "Folder/" + atBound + "x",                           false, atBound + "..." },
        { letters ("x", 10000000),                             true,  letters ("x", orv::maxLabelLeafLength) + "... *" },
        { letters ("/", 1000000) + "Leaf",                     false, "Leaf" },
        { letters ("Folder/", 100000) + letters ("y", 1000),   false, letters ("y", orv::maxLabelLeafLength) + "..." },
    };

    for (const auto& c : cases)
        EXPECT_EQ (orv::makePresetLabel (c.name, c.modified), c.label) << c.name.substring (0, 40) << " " << c.modified;
}

namespace
{
    struct PresetBarTest : ::testing::Test
    {
        PresetTestBanks folders;

        void SetUp() override
        {
            // The second factory name is too long for the widget, so it scrolls; its Mastering
            // folder is dropped from the label.
            bankfiles::writeBankFile (folders.factoryFolder().getChildFile ("Factory.orv"), "Factory",
                { { "Init", {} },
                  { "Mastering/An extraordinarily long preset name that has to scroll", { { "hs_gain", "1" } } } });
            bankfiles::writeBankFile (folders.userFolder().getChildFile ("Mine.orv"), "Mine",
                { { "Drums/Kick", { { "ls_gain", "3" } } } });
        }
    };
}

TEST_F (PresetBarTest, WidgetShowsTheLabelAndPolls)
{
    OrviProcessor p;
    orv::PresetBar bar (p);
    bar.refresh();                                      // no widget yet: nothing to do
    EXPECT_FALSE (bar.isTimerRunning());

    // Creating the widget starts the poll and gives a 280 by 24 label that shows no preset, with
    // no right-click handler set.
    auto widget = bar.createWidget();
    EXPECT_EQ (widget->getBounds(), juce::Rectangle<int> (0, 0, 280, 24));
    EXPECT_EQ (widget->getText(), "(no preset)");
    EXPECT_TRUE (bar.isTimerRunning());
    EXPECT_EQ (bar.getTimerInterval(), 250);
    EXPECT_FALSE (static_cast<bool> (widget->onTextRightClick));

    // A host program change, a parameter edit and a state restore all show
    // at the next poll.
    juce::MemoryBlock state;
    // This state is saved with no preset current, so restoring it later clears the label again.
    p.getStateInformation (state);
    // Program 2 is the third preset overall: Kick from the user bank Mine, after the two factory
    // presets.
    p.setCurrentProgram (2);
    bar.timerCallback();
    EXPECT_EQ (widget->getText(), "Kick");

    // Any parameter change marks the preset modified, which shows as the trailing star at the next
    // poll.
    p.parameters.getParameter ("b1_q")->setValueNotifyingHost (0.9f);
    bar.timerCallback();
    EXPECT_EQ (widget->getText(), "Kick *");

    p.setStateInformation (state.getData(), (int) state.getSize());
    bar.timerCallback();
    EXPECT_EQ (widget->getText(), "(no preset)");
}

TEST_F (PresetBarTest, UnchangedLabelDoesNotTouchTheWidget)
{
    OrviProcessor p;
    orv::PresetBar bar (p);
    auto widget = bar.createWidget();
    // Bank 0, preset 1 is the long factory name; at this length the widget scrolls on its own
    // timer.
    p.loadPreset (0, 1);
    bar.refresh();
    ASSERT_EQ (widget->getText(), "An extraordinarily long preset name that has to scroll");
    ASSERT_TRUE (widget->isTimerRunning());

    // Fifty ticks of the widget's own timer move the scroll offset past zero.
    for (int i = 0; i < 50; ++i)
        widget->timerCallback();
    const auto offset = widget->getScrollOffset();
    ASSERT_GT (offset, 0.0f);

    for (int i = 0; i < 3; ++i)
        bar.timerCallback();
    EXPECT_EQ (widget->getScrollOffset(), offset);      // the scroll was not restarted

    // The bar compares against the label it last set, not the widget's text, so a text set from
    // outside stays.
    widget->setText ("something else");                 // only a changed label is set again
    bar.refresh();
    EXPECT_EQ (widget->getText(), "something else");
}

// A bank file from elsewhere may name a preset with megabytes of text; the
// face gets a label of bounded length.
TEST_F (PresetBarTest, HugeNameFromABankFileGivesABoundedLabel)
{
    // A leaf of about a million x's inside a folder: the label keeps the first maxLabelLeafLength
    // x's plus "...".
    const auto hugeName = "Folder/" + juce::String::repeatedString ("x", 1 << 20);
    bankfiles::writeBankFile (folders.userFolder().getChildFile ("Long.orv"), "Long", { { hugeName, { { "ls_gain", "2" } } } });

    OrviProcessor p;
    orv::PresetBar bar (p);
    auto widget = bar.createWidget();
    // Indices are looked up by bank and preset name, because the user bank's index depends on the
    // scan.
    const auto [bank, preset] = p.getBanks().locatePreset ("Long", hugeName);
    ASSERT_TRUE (p.loadPreset (bank, preset));
    bar.refresh();
    EXPECT_EQ (widget->getText(), juce::String::repeatedString ("x", orv::maxLabelLeafLength) + "...");
}

TEST_F (PresetBarTest, PreviousAndNextStepWithWrap)
{
    OrviProcessor p;
    orv::PresetBar bar (p);
    auto widget = bar.createWidget();

    widget->onPrevClick();                              // none current: the last preset
    EXPECT_EQ (widget->getText(), "Kick");
    widget->onNextClick();                              // wraps to the first
    EXPECT_EQ (widget->getText(), "Init");
    widget->onPrevClick();
    EXPECT_EQ (widget->getText(), "Kick");

    // A negative bank clears the current preset, so the next forward step starts again at bank 0,
    // preset 0.
    p.loadPreset (-1, -1);
    widget->onNextClick();                              // none current: the first preset
    EXPECT_EQ (widget->getText(), "Init");
    EXPECT_EQ (p.getCurrentBankIndex(), 0);
    EXPECT_EQ (p.getCurrentPresetIndex(), 0);
}
