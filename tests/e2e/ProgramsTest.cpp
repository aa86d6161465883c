// The presets reach the host as programs: the built bundle's factory bank is
// listed, choosing a program applies its preset, and the current preset
// travels with the state the host stores.
#include "OrviBundle.h"
#include "HostState.h"
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

namespace
{
    using namespace orv;

    // The program list as the plug-in's VST3 component reports it.
    juce::String programListName (juce::AudioPluginInstance& plugin, int& programCount)
    {
        struct Visitor : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Steinberg::Vst::IComponent* component = nullptr;
        } visitor;
        plugin.getExtensions (visitor);

        Steinberg::Vst::IUnitInfo* units = nullptr;
        if (visitor.component == nullptr
            || visitor.component->queryInterface (Steinberg::Vst::IUnitInfo::iid, (void**) &units) != Steinberg::kResultOk
            || units == nullptr)
            return "(no unit info)";

        juce::String name;
        Steinberg::Vst::ProgramListInfo info {};
        if (units->getProgramListCount() == 1 && units->getProgramListInfo (0, info) == Steinberg::kResultTrue)
        {
            name = juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.name)));
            programCount = info.programCount;
        }
        units->release();
        return name;
    }

    juce::String text (juce::AudioPluginInstance& plugin, const char* id)
    {
        auto& p = e2e::parameter (plugin, id);
        return p.getText (p.getValue(), 64);
    }

    // The host queues parameter changes (the program change among them) for
    // the plug-in's controller until its dispatcher flushes them, which a
    // state save does at once.
    void deliverQueuedChanges (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock ignored;
        plugin.getStateInformation (ignored);
    }
}

TEST (PresetHostPrograms, FactoryPresetsAreListedAndApplied)
{
    auto plugin = e2e::loadOrvi();
    ASSERT_NE (plugin, nullptr);

    ASSERT_GE (plugin->getNumPrograms(), 12);
    EXPECT_EQ (plugin->getProgramName (0), "Factory / Init");
    EXPECT_EQ (plugin->getProgramName (1), "Factory / Voice/Vocal Presence");
    EXPECT_EQ (plugin->getProgramName (11), "Factory / Mastering/Air Lift");

    int programCount = 0;
    EXPECT_EQ (programListName (*plugin, programCount), "Factory Presets");
    EXPECT_EQ (programCount, plugin->getNumPrograms());

    // JUCE's program-change parameter ("juceProgramParameter") with its VST3 ID 'prst'.
    auto& program = e2e::parameter (*plugin, "prst");
    EXPECT_EQ (program.getName (64), "Program");
    EXPECT_EQ (program.getNumSteps(), plugin->getNumPrograms());

    // Choosing a program applies its preset inside the plug-in; what it now
    // holds shows in the state it gives the host.
    e2e::parameter (*plugin, "bypass").setValueNotifyingHost (1.0f);
    plugin->setCurrentProgram (4);                      // Drums/Kick Punch
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    const auto xml = e2e::orviState (saved);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Drums/Kick Punch");
    EXPECT_FALSE (xml->getBoolAttribute ("presetDirty"));

    const std::pair<const char*, double> expected[] = {
        { "ls_freq", 60.0 }, { "ls_gain", 3.0 }, { "b1_freq", 350.0 }, { "b1_gain", -4.0 }, { "b1_q", 4.0 },
        { "b2_freq", 3500.0 }, { "b2_gain", 3.0 }, { "b2_q", 2.5 }, { "hs_freq", 10000.0 }, { "hs_gain", -1.0 },
        { "hs_q", 0.85 }, { "output_gain", 0.0 },
        { "bypass", 1.0 },                              // loading never switches bypass
    };
    for (const auto& [id, value] : expected)
    {
        const auto* param = xml->getChildByAttribute ("id", id);
        ASSERT_NE (param, nullptr) << id;
        EXPECT_NEAR (param->getDoubleAttribute ("value"), value, 1.0e-4 * std::max (1.0, std::abs (value))) << id;
    }
}

TEST (PresetHostPrograms, CurrentPresetTravelsWithTheHostState)
{
    auto first = e2e::loadOrvi();
    ASSERT_NE (first, nullptr);
    first->setCurrentProgram (9);                       // Mastering/Gentle Smile
    deliverQueuedChanges (*first);
    e2e::parameter (*first, "output_gain").setValueNotifyingHost (0.75f);

    juce::MemoryBlock saved;
    first->getStateInformation (saved);
    const auto xml = e2e::orviState (saved);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetBank"), "Factory");
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Mastering/Gentle Smile");
    EXPECT_TRUE (xml->getBoolAttribute ("presetDirty"));

    auto second = e2e::loadOrvi();
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getCurrentProgram(), 0);
    second->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (second->getCurrentProgram(), 9);
    EXPECT_EQ (text (*second, "output_gain"), text (*first, "output_gain"));

    // The restored instance saves the same preset, still modified.
    juce::MemoryBlock savedAgain;
    second->getStateInformation (savedAgain);
    const auto again = e2e::orviState (savedAgain);
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->getStringAttribute ("presetName"), "Mastering/Gentle Smile");
    EXPECT_TRUE (again->getBoolAttribute ("presetDirty"));
}

// A program chosen through the host's program parameter is applied by the
// plug-in, which reports every changed value; the host sends them back with
// its next block. Those echoes are no edit: the preset is not modified.
TEST (PresetHostPrograms, ChosenThroughTheProgramParameterStaysUnmodifiedWhileProcessing)
{
    auto plugin = e2e::loadOrvi();
    ASSERT_NE (plugin, nullptr);
    e2e::prepare (*plugin, 2, 48000.0, 512);
    auto& program = e2e::parameter (*plugin, "prst");
    const int count = plugin->getNumPrograms();
    juce::Random random (5);

    const auto processBlocks = [&] (int numBlocks)
    {
        for (int i = 0; i < numBlocks; ++i)
        {
            auto audio = e2e::noise (2, 512, 0.25f, random);
            juce::MidiBuffer midi;
            plugin->processBlock (audio, midi);
        }
    };

    for (int index : { 2, 4, 7, 9, 0, 1, 3, 5, 6, 8, 10, 11 })
    {
        ASSERT_LT (index, count);
        program.setValueNotifyingHost ((float) index / (float) (count - 1));
        processBlocks (2);

        juce::MemoryBlock saved;
        plugin->getStateInformation (saved);
        const auto xml = e2e::orviState (saved);
        ASSERT_NE (xml, nullptr);
        const auto expectedName = plugin->getProgramName (index).fromFirstOccurrenceOf (" / ", false, false);
        EXPECT_EQ (xml->getStringAttribute ("presetName"), expectedName);
        EXPECT_FALSE (xml->getBoolAttribute ("presetDirty")) << expectedName << " reads as modified after processing";
    }

    // Automation that really moves a value away from the preset's marks it.
    auto& q = e2e::parameter (*plugin, "b1_q");
    q.setValueNotifyingHost (q.getValue() > 0.5f ? 0.25f : 0.75f);
    processBlocks (1);
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    const auto xml = e2e::orviState (saved);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->getBoolAttribute ("presetDirty"));
}

// A restored state keeps its preset's modified flag while the host
// processes: unmodified stays unmodified, modified stays modified. (A restore
// reports values that already survive the trip through 0..1.)
TEST (PresetHostPrograms, RestoredPresetKeepsItsModifiedFlagWhileProcessing)
{
    for (bool modified : { false, true })
    {
        juce::MemoryBlock saved;
        {
            auto first = e2e::loadOrvi();
            ASSERT_NE (first, nullptr);
            first->setCurrentProgram (9);               // Mastering/Gentle Smile
            deliverQueuedChanges (*first);
            if (modified)
                e2e::parameter (*first, "b2_gain").setValueNotifyingHost (0.1f);
            first->getStateInformation (saved);
        }

        for (int restore = 0; restore < 2; ++restore)
        {
            auto second = e2e::loadOrvi();
            ASSERT_NE (second, nullptr);
            e2e::prepare (*second, 2, 44100.0, 256);
            second->setStateInformation (saved.getData(), (int) saved.getSize());

            juce::Random random (restore);
            for (int i = 0; i < 3; ++i)
            {
                auto audio = e2e::noise (2, 256, 0.25f, random);
                juce::MidiBuffer midi;
                second->processBlock (audio, midi);
            }

            juce::MemoryBlock savedAgain;
            second->getStateInformation (savedAgain);
            const auto xml = e2e::orviState (savedAgain);
            ASSERT_NE (xml, nullptr);
            EXPECT_EQ (xml->getStringAttribute ("presetName"), "Mastering/Gentle Smile");
            EXPECT_EQ (xml->getBoolAttribute ("presetDirty"), modified);
        }
    }
}
