// The host state through the built bundle: what a DAW stores in its project
// comes back in a fresh instance, the host bypass included.
#include "OrviBundle.h"
#include "FactoryInfo.h"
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
