// The host state through the built bundle: what a DAW stores in its project
// comes back in a fresh instance, the host bypass included.
#include "OrviBundle.h"
#include "FactoryInfo.h"
#include "HostProcess.h"
#include "StateFile.h"
#include "support/TempFolder.h"

namespace
{
    using namespace orv;

    juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        return state;
    }
}

TEST (EngineState, SavedRestoredIntoAFreshInstanceAndSavedAgainIsTheSame)
{
    auto first = e2e::loadOrvi();
    ASSERT_NE (first, nullptr);
    juce::Random random (21);
    for (auto* p : first->getParameters())
        if (host::fourCharCode (host::getVstId (*p)) != "prst")   // a program change loads a preset over the others (ProgramsTest)
            p->setValueNotifyingHost (random.nextFloat());

    const auto saved = stateOf (*first);
    ASSERT_FALSE (saved.isEmpty());

    auto second = e2e::loadOrvi();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (saved.getData(), (int) saved.getSize());
    const auto savedAgain = stateOf (*second);
    EXPECT_EQ (savedAgain, saved);

    auto third = e2e::loadOrvi();
    ASSERT_NE (third, nullptr);
    third->setStateInformation (savedAgain.getData(), (int) savedAgain.getSize());
    EXPECT_EQ (e2e::valuesOf (*third), e2e::valuesOf (*second));

    // The restored values are the ones that were set, as the plug-in holds them.
    const auto firstValues = e2e::valuesOf (*first);
    const auto restored = e2e::valuesOf (*third);
    ASSERT_EQ (restored.size(), firstValues.size());
    for (size_t i = 0; i < restored.size(); ++i)
    {
        auto* p = third->getParameters()[(int) i];
        EXPECT_TRUE (e2e::sameDisplayedValue (p->getText (restored[i], 128), p->getText (firstValues[i], 128)))
            << p->getName (64) << ": " << p->getText (restored[i], 128) << " instead of " << p->getText (firstValues[i], 128);
    }
}

TEST (EngineState, HostBypassSurvivesSaveAndRestore)
{
    auto first = e2e::loadOrvi();
    ASSERT_NE (first, nullptr);
    e2e::parameter (*first, "byps").setValueNotifyingHost (1.0f);
    const auto saved = stateOf (*first);

    auto second = e2e::loadOrvi();
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (e2e::parameter (*second, "byps").getValue(), 0.0f);
    second->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (e2e::parameter (*second, "byps").getValue(), 1.0f);

    // And it still bypasses: the audio comes out as it went in.
    e2e::prepare (*second, 2, 48000.0, 512);
    EXPECT_TRUE (e2e::passesNoiseUnchanged (*second, 512, 22));
    second->releaseResources();
}

TEST (EngineState, FilesRoundTripAndRefuseForeignData)
{
    const TempFolder folder;
    const auto dir = folder();
    const auto stateFile = dir.getChildFile ("state.bin");
    const auto foreign = dir.getChildFile ("foreign.bin");
    ASSERT_TRUE (foreign.replaceWithText ("not a state"));

    auto first = e2e::loadOrvi();
    ASSERT_NE (first, nullptr);
    e2e::parameter (*first, "byps").setValueNotifyingHost (1.0f);
    juce::String error;
    ASSERT_TRUE (host::saveStateFile (*first, stateFile, error)) << error;

    auto second = e2e::loadOrvi();
    ASSERT_NE (second, nullptr);
    EXPECT_FALSE (host::restoreStateFile (*second, foreign, error));
    EXPECT_TRUE (error.contains ("is not a saved plug-in state")) << error;
    EXPECT_FALSE (host::restoreStateFile (*second, dir.getChildFile ("missing.bin"), error));
    EXPECT_TRUE (error.contains ("Cannot read")) << error;
    EXPECT_EQ (e2e::parameter (*second, "byps").getValue(), 0.0f);

    ASSERT_TRUE (host::restoreStateFile (*second, stateFile, error)) << error;
    EXPECT_EQ (e2e::parameter (*second, "byps").getValue(), 1.0f);
}

namespace
{
    // The plug-in's block of a state file saved by an earlier version, and of
    // the state the host tool saves after loading that file; null when the
    // run failed.
    struct Resaved
    {
        std::unique_ptr<juce::XmlElement> earlier, again;
    };

    Resaved loadedAndSavedAgain (const char* fixtureName, const TempFolder& folder)
    {
        const auto fixture = juce::File (ORVI_E2E_STATES_DIR).getChildFile (fixtureName);
        const auto saved = folder.file ("saved.bin");
        saved.deleteFile();

        const auto run = e2e::runHost ({ e2e::bundleFile().getFullPathName(), "--load-state", fixture.getFullPathName(),
                                         "--save-state", saved.getFullPathName() });
        if (! run.succeeded())
        {
            ADD_FAILURE() << fixtureName << ": " << run.ending << "\n" << run.errors;
            return {};
        }

        juce::MemoryBlock before, after;
        if (! fixture.loadFileAsData (before) || ! saved.loadFileAsData (after))
        {
            ADD_FAILURE() << "cannot read " << fixture.getFullPathName() << " or " << saved.getFullPathName();
            return {};
        }

        return { e2e::orviState (before), e2e::orviState (after) };
    }
}

// Projects saved by an earlier version whose text is far beyond what a state
// needs but for the current preset's name. Each was saved with that version's
// orvi-host: a user bank in XDG_DATA_HOME whose one preset is named with
// 65,000 characters ("Long/A very long preset name, ..."), or with 7,300 emoji
// (written as 65,700 bytes of character references), chosen as the program
// (--set-normalised prst=1, --save-state), then every parameter set (ls_freq
// 95, ls_gain 4.5, ls_q 0.9, b1 380 Hz -5 dB Q 1.4, b2 2800 Hz 6 dB Q 2.2, hs
// 9000 Hz -3.5 dB Q 0.6, output_gain -2, bypass on: --load-state, --set,
// --save-state). Loaded by the host tool and saved again, the plug-in's block
// comes back as it was: every parameter, the preset's names and the modified
// flag.
TEST (EngineState, StatesOfAnEarlierVersionWithLongPresetNamesRestoreWhole)
{
    const TempFolder folder;

    for (const char* name : { "long-preset-name.bin", "long-emoji-preset-name.bin" })
    {
        SCOPED_TRACE (name);
        const auto [earlier, again] = loadedAndSavedAgain (name, folder);
        ASSERT_NE (earlier, nullptr);
        ASSERT_NE (again, nullptr);

        ASSERT_EQ (earlier->getNumChildElements(), 14);   // every parameter
        for (const auto* param : earlier->getChildIterator())
        {
            const auto id = param->getStringAttribute ("id");
            const auto* restored = again->getChildByAttribute ("id", id);
            ASSERT_NE (restored, nullptr) << id;
            EXPECT_EQ (restored->getStringAttribute ("value"), param->getStringAttribute ("value")) << id;
        }

        // (Not printed when they differ: tens of thousands of characters.)
        for (const char* property : { "presetBank", "presetName", "presetDirty" })
            EXPECT_TRUE (again->getStringAttribute (property) == earlier->getStringAttribute (property))
                << property << ": " << again->getStringAttribute (property).length() << " characters instead of "
                << earlier->getStringAttribute (property).length();
    }
}

// A project saved by an earlier version after its host had set "b1_gain" to
// NaN: that version wrote value="nan". Saved with that version's orvi-host,
// its argument check made to let "nan" through for this file (every other
// parameter as in the files above: --set ..., --set-normalised b1_gain=nan,
// --save-state). It restores every other parameter exactly, as the host tool
// saves it again, and "b1_gain" at its default.
TEST (EngineState, StateOfAnEarlierVersionWithAParameterSetToNaNRestoresTheOthers)
{
    const TempFolder folder;
    const auto [earlier, again] = loadedAndSavedAgain ("parameter-set-to-nan.bin", folder);
    ASSERT_NE (earlier, nullptr);
    ASSERT_NE (again, nullptr);
    ASSERT_EQ (earlier->getNumChildElements(), 14);   // every parameter
    ASSERT_EQ (earlier->getChildByAttribute ("id", "b1_gain")->getStringAttribute ("value"), "nan");

    for (const auto* param : earlier->getChildIterator())
    {
        const auto id = param->getStringAttribute ("id");
        const auto* restored = again->getChildByAttribute ("id", id);
        ASSERT_NE (restored, nullptr) << id;
        if (id != "b1_gain")
            EXPECT_EQ (restored->getStringAttribute ("value"), param->getStringAttribute ("value")) << id;
    }

    auto plugin = e2e::loadOrvi();
    ASSERT_NE (plugin, nullptr);
    auto& b1Gain = e2e::parameter (*plugin, "b1_gain");
    b1Gain.setValueNotifyingHost (0.9f);
    juce::String error;
    ASSERT_TRUE (host::restoreStateFile (*plugin, juce::File (ORVI_E2E_STATES_DIR).getChildFile ("parameter-set-to-nan.bin"), error)) << error;
    EXPECT_EQ (b1Gain.getValue(), b1Gain.getDefaultValue()) << b1Gain.getText (b1Gain.getValue(), 64);
    EXPECT_EQ (b1Gain.getText (b1Gain.getValue(), 64), "0.0");
    EXPECT_EQ (e2e::parameter (*plugin, "ls_freq").getText (e2e::parameter (*plugin, "ls_freq").getValue(), 64), "95");
}
