/*
 * Tests the processor as a preset host. It lists every preset of every scanned bank as a host
 * program, loads presets into its parameters, tracks which preset is current and whether it has
 * been modified, and carries both through saved state. Before each test the fixture writes two
 * factory presets and two user banks, one of them empty, which gives three programs. The helpers
 * read and write parameters in plain units and save and restore state blocks. The tests read the
 * dirty and loading flags directly to check that loads, restores and host echoes never count as
 * edits, and that a load started from inside another load is refused.
 */
#include "PresetTestBanks.h"
#include "engine/OrviProcessor.h"
#include "presets/ApvtsPresetHost.h"
#include <memory>

namespace
{
    // Reads a parameter in its own units, not in normalised form.
    float plain (OrviProcessor& p, const char* id) { return p.parameters.getRawParameterValue (id)->load(); }

    // Converts a plain value to normalised form and sets it with host notification, which marks
    // the current preset modified.
    void setPlain (OrviProcessor& p, const char* id, float value)
    {
        auto* parameter = p.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    juce::MemoryBlock saveState (OrviProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    void restoreState (OrviProcessor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    // Decodes a saved block back into XML so that tests can check the preset attributes stored
    // with the parameters.
    std::unique_ptr<juce::XmlElement> stateXml (const juce::MemoryBlock& block)
    {
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    // Factory: "Factory" {Init, Voice/Warm}; user: "Mine" {Kick}, "Empty" {}.
    struct PresetHostTest : ::testing::Test
    {
        PresetTestBanks folders;

        void SetUp() override
        {
            // Voice/Warm covers the load rules: 2.96 snaps to 3.0, a value that is no number, a
            // bypass value the load ignores, and two ids wrapped in double underscores.
            bankfiles::writeBankFile (folders.factoryFolder().getChildFile ("Factory.orv"), "Factory",
                { { "Init", {} },
                  { "Voice/Warm", { { "ls_freq", "100" }, { "b1_gain", "2.96" }, { "ls_q", "not a number" },
                                    { "bypass", "1" }, { "__FX_CHAIN__", "" }, { "__FORMAT_VERSION__", "1" } } } });
            // The file is A.orv but the bank is called Mine: program names come from the name
            // stored inside the file.
            bankfiles::writeBankFile (folders.userFolder().getChildFile ("A.orv"), "Mine",
                { { "Kick", { { "hs_gain", "-3" } } } });
            // An empty bank adds no program but still takes a bank index: Mine is bank 1 and Empty
            // is bank 2.
            bankfiles::writeBankFile (folders.userFolder().getChildFile ("B.orv"), "Empty", {});
        }
    };
}

TEST_F (PresetHostTest, ProgramsListEveryPresetOfEveryBank)
{
    OrviProcessor p;
    // Three programs, the two factory presets and then Kick; each name reads "bank / preset", and
    // an index out of range gives an empty name.
    ASSERT_EQ (p.getNumPrograms(), 3);
    EXPECT_EQ (p.getProgramName (0), "Factory / Init");
    EXPECT_EQ (p.getProgramName (1), "Factory / Voice/Warm");
    EXPECT_EQ (p.getProgramName (2), "Mine / Kick");
    EXPECT_EQ (p.getProgramName (3), "");
    EXPECT_EQ (p.getProgramName (-1), "");
    // A new instance reports program 0 even though no preset is current yet.
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getCurrentPresetName(), "");

    // A writable user bank exists, so no default bank was made.
    EXPECT_FALSE (folders.userFolder().getChildFile ("My_Presets.orv").exists());
}

TEST_F (PresetHostTest, ProgramChangeAppliesPresetWithDefaultsAndLeavesBypassAlone)
{
    OrviProcessor p;
    // Values set before the load show which ones the preset overwrites and which ones return to
    // their defaults.
    setPlain (p, "hs_gain", 5.0f);
    setPlain (p, "ls_freq", 500.0f);

    p.setCurrentProgram (1);

    EXPECT_EQ (plain (p, "ls_freq"), 100.0f);
    EXPECT_FLOAT_EQ (plain (p, "b1_gain"), 3.0f);      // snapped to 0.1 dB
    EXPECT_FLOAT_EQ (plain (p, "ls_q"), 0.3f);         // text that is no number reads 0, snapped into range
    EXPECT_EQ (plain (p, "hs_gain"), 0.0f);            // missing: default
    EXPECT_EQ (plain (p, "bypass"), 0.0f);             // never loaded
    EXPECT_EQ (p.getCurrentBankName(), "Factory");
    EXPECT_EQ (p.getCurrentPresetName(), "Voice/Warm");
    EXPECT_EQ (p.getCurrentBankIndex(), 0);
    EXPECT_EQ (p.getCurrentPresetIndex(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 1);
    // A load is not an edit, so the flag is clear right after it.
    EXPECT_FALSE (p.dirty.load());

    setPlain (p, "bypass", 1.0f);                      // any later change marks the preset modified
    EXPECT_TRUE (p.dirty.load());
}

TEST_F (PresetHostTest, ChoosingTheCurrentProgramAgainKeepsEdits)
{
    OrviProcessor p;
    p.setCurrentProgram (2);
    setPlain (p, "hs_gain", 6.0f);
    ASSERT_TRUE (p.dirty.load());

    // Choosing program 2 again while it is current reloads nothing: the 6 dB edit and the modified
    // flag both stay.
    p.setCurrentProgram (2);
    EXPECT_EQ (plain (p, "hs_gain"), 6.0f);
    EXPECT_TRUE (p.dirty.load());

    // Another program loads: Init names no values, so hs_gain returns to its default of 0 and the
    // flag is cleared.
    p.setCurrentProgram (0);
    EXPECT_EQ (plain (p, "hs_gain"), 0.0f);
    EXPECT_FALSE (p.dirty.load());
}

TEST_F (PresetHostTest, LoadRangeChecksAndNegativeIndexClearsCurrent)
{
    OrviProcessor p;
    orv::PresetHost& host = p;
    // Bank 1 is Mine, so this loads Kick and sets hs_gain to -3.
    ASSERT_TRUE (host.loadPreset (1, 0));
    setPlain (p, "ls_gain", 4.0f);

    EXPECT_FALSE (host.loadPreset (3, 0));              // no such bank
    EXPECT_FALSE (host.loadPreset (1, 1));              // no such preset
    EXPECT_FALSE (host.loadPreset (2, 0));              // the bank is empty
    // A refused load leaves the current preset and its modified flag as they were.
    EXPECT_EQ (host.getCurrentPresetName(), "Kick");
    EXPECT_TRUE (p.dirty.load());

    // A negative bank succeeds: it clears the current preset and touches no parameter, so ls_gain
    // keeps the edit and hs_gain keeps Kick's -3.
    EXPECT_TRUE (host.loadPreset (-1, 0));
    EXPECT_EQ (host.getCurrentBankName(), "");
    EXPECT_EQ (host.getCurrentPresetName(), "");
    EXPECT_EQ (host.getCurrentBankIndex(), -1);
    EXPECT_FALSE (p.dirty.load());
    EXPECT_EQ (plain (p, "ls_gain"), 4.0f);
    EXPECT_EQ (plain (p, "hs_gain"), -3.0f);
}

TEST_F (PresetHostTest, SetCurrentPresetMakesCurrentWithoutLoading)
{
    OrviProcessor p;
    orv::PresetHost& host = p;
    setPlain (p, "ls_gain", 4.0f);

    host.setCurrentPreset (-1, 0);                      // negative: nothing at all
    EXPECT_TRUE (p.dirty.load());

    // Makes Voice/Warm current and clears the modified flag, but loads none of its values.
    host.setCurrentPreset (0, 1);
    EXPECT_EQ (host.getCurrentPresetName(), "Voice/Warm");
    EXPECT_FALSE (p.dirty.load());
    EXPECT_EQ (plain (p, "ls_gain"), 4.0f);

    setPlain (p, "ls_gain", 2.0f);
    host.setCurrentPreset (0, 7);                       // points at nothing: cleared
    EXPECT_EQ (host.getCurrentPresetName(), "");
    EXPECT_FALSE (p.dirty.load());

    // Looking up Mine and Kick by name gives bank 1, preset 0.
    host.setCurrentPresetByName ("Mine", "Kick");
    EXPECT_EQ (host.getCurrentBankIndex(), 1);
    EXPECT_EQ (host.getCurrentPresetIndex(), 0);
}

// A listener tries to start a load while another load is reporting its parameter changes; the
// processor must refuse it and finish the outer load.
TEST_F (PresetHostTest, NestedLoadIsRefused)
{
    struct LoadFromInsideALoad : juce::AudioProcessorListener
    {
        explicit LoadFromInsideALoad (orv::PresetHost& h) : host (h) {}
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
        {
            ++calls;
            if (host.loadPreset (2, 0))
                ++accepted;
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        orv::PresetHost& host;
        int calls = 0, accepted = 0;
    };

    OrviProcessor p;
    LoadFromInsideALoad nested (p);
    p.addListener (&nested);
    EXPECT_TRUE (p.loadPreset (0, 1));
    p.removeListener (&nested);

    EXPECT_GT (nested.calls, 0);
    EXPECT_EQ (nested.accepted, 0);
    EXPECT_EQ (p.getCurrentPresetName(), "Voice/Warm");
    // The loading flag is cleared again once the outer load ends.
    EXPECT_FALSE (p.loading.load());
}

TEST_F (PresetHostTest, StateCarriesCurrentPresetAndModifiedFlag)
{
    juce::MemoryBlock block;
    {
        OrviProcessor p;
        // Voice/Warm is loaded and then edited, so the saved state holds a modified preset.
        p.setCurrentProgram (1);
        setPlain (p, "hs_q", 2.0f);
        block = saveState (p);
    }

    auto xml = stateXml (block);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetBank"), "Factory");
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Voice/Warm");
    EXPECT_TRUE (xml->getBoolAttribute ("presetDirty"));

    // A fresh instance restores the names, the index found for them, the edited value and the
    // modified flag, and reports the restored preset as its program.
    OrviProcessor restored;
    restoreState (restored, block);
    EXPECT_EQ (restored.getCurrentBankName(), "Factory");
    EXPECT_EQ (restored.getCurrentPresetName(), "Voice/Warm");
    EXPECT_EQ (restored.getCurrentPresetIndex(), 1);
    EXPECT_TRUE (restored.dirty.load());
    EXPECT_FLOAT_EQ (plain (restored, "hs_q"), 2.0f);
    EXPECT_EQ (restored.getCurrentProgram(), 1);
}

// A VST3 host sends every value a load reported back to the plug-in before
// its next block. A value whose normalised form does not survive the trip to
// the parameter's range and back exactly (b1_q = 4 does not) then arrives as
// a change. Such echoes are no edit; a real move away from the preset is.
TEST_F (PresetHostTest, HostEchoesOfALoadDoNotMarkThePresetModified)
{
    // A preset with b1_q = 4, a value that does not survive the normalised round trip exactly.
    bankfiles::writeBankFile (folders.userFolder().getChildFile ("C.orv"), "Echo", { { "Narrow", { { "b1_q", "4" } } } });
    OrviProcessor p;

    // Records each normalised value the load reports to listeners, which is what a host receives.
    struct Reported : juce::AudioProcessorListener
    {
        std::vector<std::pair<int, float>> values;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { values.emplace_back (index, value); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    } reported;

    p.addListener (&reported);
    const auto [bank, preset] = p.getBanks().locatePreset ("Echo", "Narrow");
    ASSERT_TRUE (p.loadPreset (bank, preset));
    p.removeListener (&reported);

    // What JUCE's VST3 client does with each value the host sends back.
    int echoesThatChangeAValue = 0;
    // Sending back each value that differs from the parameter's current one imitates the host's
    // echo.
    for (const auto& [index, value] : reported.values)
    {
        auto* parameter = p.getParameters()[index];
        if (parameter->getValue() != value)
        {
            ++echoesThatChangeAValue;
            parameter->setValueNotifyingHost (value);
        }
    }
    ASSERT_GT (echoesThatChangeAValue, 0) << "every echo equals its parameter's value: nothing is tested";
    EXPECT_FALSE (p.dirty.load());

    // A move of 0.01 is a real edit and must mark the preset modified.
    setPlain (p, "b1_q", 4.01f);
    EXPECT_TRUE (p.dirty.load());
}

TEST_F (PresetHostTest, RestoreDoesNotMarkThePresetModified)
{
    juce::MemoryBlock block;
    {
        OrviProcessor p;
        p.setCurrentProgram (2);
        block = saveState (p);
    }

    OrviProcessor restored;
    setPlain (restored, "ls_gain", 9.0f);               // the restore changes parameters back
    restoreState (restored, block);
    EXPECT_EQ (plain (restored, "ls_gain"), 0.0f);
    EXPECT_EQ (restored.getCurrentPresetName(), "Kick");
    EXPECT_FALSE (restored.dirty.load());
    EXPECT_FALSE (restored.loading.load());
}

TEST_F (PresetHostTest, StateWithoutPresetPropertiesClearsTheCurrentPreset)
{
    juce::MemoryBlock noPreset;
    {
        OrviProcessor p;
        setPlain (p, "ls_gain", 3.0f);
        noPreset = saveState (p);
    }
    // A state saved with no preset current writes none of the three preset attributes.
    auto xml = stateXml (noPreset);
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (xml->hasAttribute ("presetBank"));
    EXPECT_FALSE (xml->hasAttribute ("presetName"));
    EXPECT_FALSE (xml->hasAttribute ("presetDirty"));

    OrviProcessor p;
    p.setCurrentProgram (2);
    setPlain (p, "ls_gain", 1.0f);
    ASSERT_TRUE (p.dirty.load());
    // Restoring that state clears the current preset and the modified flag instead of keeping
    // Kick.
    restoreState (p, noPreset);
    EXPECT_EQ (p.getCurrentPresetName(), "");
    EXPECT_EQ (p.getCurrentBankName(), "");
    EXPECT_FALSE (p.dirty.load());
}

TEST_F (PresetHostTest, ClearedPresetIsNotPassedOnFromAnEarlierRestore)
{
    juce::MemoryBlock withPreset;
    {
        OrviProcessor p;
        p.setCurrentProgram (2);
        withPreset = saveState (p);
    }

    OrviProcessor p;
    restoreState (p, withPreset);
    ASSERT_EQ (p.getCurrentPresetName(), "Kick");
    // Clearing after a restore must also drop the names the restore set, so that the next save
    // writes none of them.
    p.loadPreset (-1, -1);

    auto xml = stateXml (saveState (p));
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (xml->hasAttribute ("presetName"));
    EXPECT_FALSE (xml->hasAttribute ("presetBank"));
}

TEST_F (PresetHostTest, RestoredNamesOfAMissingPresetStayCurrent)
{
    juce::MemoryBlock block;
    {
        OrviProcessor p;
        p.setCurrentProgram (2);
        block = saveState (p);
    }
    auto xml = stateXml (block);
    // Renames the preset in the saved XML to a name that no bank holds.
    xml->setAttribute ("presetName", "Gone/Deleted");
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*xml, edited);

    OrviProcessor p;
    restoreState (p, edited);
    // The restored names stay current even though they match no preset, so both indices read -1.
    EXPECT_EQ (p.getCurrentBankName(), "Mine");
    EXPECT_EQ (p.getCurrentPresetName(), "Gone/Deleted");
    EXPECT_EQ (p.getCurrentBankIndex(), -1);
    EXPECT_EQ (p.getCurrentPresetIndex(), -1);
    EXPECT_EQ (p.getCurrentProgram(), 0);               // the last reported index of a new instance
}

TEST_F (PresetHostTest, SteppingWrapsOverAllBanks)
{
    OrviProcessor p;
    orv::PresetHost& host = p;

    EXPECT_TRUE (host.stepPreset (-1));                 // none current: the last preset
    EXPECT_EQ (host.getCurrentPresetName(), "Kick");
    EXPECT_TRUE (host.stepPreset (+1));                 // wraps to the first, skipping the empty bank
    EXPECT_EQ (host.getCurrentBankIndex(), 0);
    EXPECT_EQ (host.getCurrentPresetIndex(), 0);
    EXPECT_TRUE (host.stepPreset (-1));                 // and back
    EXPECT_EQ (host.getCurrentPresetName(), "Kick");

    host.loadPreset (-1, -1);
    EXPECT_TRUE (host.stepPreset (+1));                 // none current: the first preset
    EXPECT_EQ (host.getCurrentPresetName(), "Init");
    EXPECT_TRUE (host.stepPreset (+1));
    EXPECT_EQ (host.getCurrentPresetName(), "Voice/Warm");
}

TEST (PresetHostEmpty, NoPresetsGiveOneEmptyProgram)
{
    PresetTestBanks folders;                            // no factory folder, no user banks
    OrviProcessor p;
    setPlain (p, "ls_gain", 2.0f);
    // Clears the flag set by the edit, so that the later check sees only what choosing the program
    // does.
    p.dirty = false;

    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getProgramName (0), "");
    // Choosing the single empty program loads nothing: ls_gain keeps 2 and the flag stays clear.
    p.setCurrentProgram (0);
    EXPECT_EQ (plain (p, "ls_gain"), 2.0f);
    EXPECT_FALSE (p.dirty.load());
    // With no presets there is nothing to step to.
    EXPECT_FALSE (p.stepPreset (1));

    // The user folder and the default bank were made.
    EXPECT_TRUE (folders.userFolder().getChildFile ("My_Presets.orv").existsAsFile());
    // The only bank is the default one: named "My Presets", stored as My_Presets.orv, and
    // writable.
    ASSERT_EQ (p.getBanks().banks.size(), 1);
    EXPECT_EQ (p.getBanks().getBankName (0), "My Presets");
    EXPECT_TRUE (p.getBanks().isBankWritable (0));
}

// All instances share one scanned bank collection for as long as any of them lives.
TEST_F (PresetHostTest, SecondInstanceSharesTheScannedCollection)
{
    auto first = std::make_unique<OrviProcessor>();
    ASSERT_EQ (first->getNumPrograms(), 3);

    // A bank file that appears on disk is not picked up: no second scan...
    bankfiles::writeBankFile (folders.userFolder().getChildFile ("Late.orv"), "Late", { { "Late One", {} } });
    {
        OrviProcessor second;
        EXPECT_EQ (&second.getBanks(), &first->getBanks());
        EXPECT_EQ (second.getNumPrograms(), 3);
    }

    // ...but a bank added to the collection since is.
    juce::String error;
    // A negative result, with its reason in error, fails the test.
    ASSERT_GE (first->createUserBank ("Late", error), 0) << error;
    {
        OrviProcessor second;
        // The new bank's one preset becomes program 3 here, while the first instance still counts
        // 3: each instance builds its program list when it is made.
        ASSERT_EQ (second.getNumPrograms(), 4);
        EXPECT_EQ (second.getProgramName (3), "Late / Late One");
        EXPECT_EQ (first->getNumPrograms(), 3);         // built once, at start-up
    }

    // With every instance gone the collection goes too; the next one scans again.
    first.reset();
    bankfiles::writeBankFile (folders.userFolder().getChildFile ("Later.orv"), "Later", { { "Later One", {} } });
    OrviProcessor third;
    // With no instance left the folder is scanned again, and five programs are listed, with
    // Later's preset last.
    ASSERT_EQ (third.getNumPrograms(), 5);
    EXPECT_EQ (third.getProgramName (4), "Later / Later One");
}

TEST_F (PresetHostTest, ProgramOfARenamedPresetDoesNothing)
{
    OrviProcessor p;
    // Rewrites Mine's file so that its only preset is now Kick 2, then rescans.
    bankfiles::writeBankFile (folders.userFolder().getChildFile ("A.orv"), "Mine",
                              { { "Kick 2", { { "hs_gain", "-3" } } } });
    p.getBanks().refresh();

    // The program list, built at start-up, still names Mine / Kick.
    EXPECT_EQ (p.getProgramName (2), "Mine / Kick");
    // Choosing that program finds no preset of that name, so nothing loads and no preset is
    // current.
    p.setCurrentProgram (2);
    EXPECT_EQ (p.getCurrentPresetName(), "");
    EXPECT_EQ (plain (p, "hs_gain"), 0.0f);
}

TEST (PresetHostFolders, UserAndFactoryFoldersComeFromThePlatform)
{
    PresetTestBanks folders;
    OrviProcessor p;
    // The user folder is made if it is missing, so it exists as a directory once a processor has
    // been built.
    EXPECT_EQ (p.getUserPresetsFolder(), folders.userFolder());
    EXPECT_EQ (orv::ApvtsPresetHost::getFactoryPresetsFolder(), folders.factoryFolder());
    EXPECT_TRUE (folders.userFolder().isDirectory());
}
