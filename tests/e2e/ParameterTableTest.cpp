// The fourteen parameters and the client's host bypass as a VST3 host sees
// them in the built bundle, and proof that they reach the audio.
#include "OrviBundle.h"
#include "ComponentAccess.h"

namespace
{
    using namespace orv;

    struct ParameterRow
    {
        const char* id;
        const char* name;
        double start, end, defaultValue;
        bool isSwitch;
    };

    const ParameterRow table[] = {
        { "ls_freq",     "LS Freq",      20.0,  2000.0,   60.0, false },
        { "ls_gain",     "LS Gain",     -18.0,    18.0,    0.0, false },
        { "ls_q",        "LS Q",          0.3,     2.5,   0.85, false },
        { "b1_freq",     "Bell 1 Freq", 100.0,  8000.0, 1000.0, false },
        { "b1_gain",     "Bell 1 Gain", -18.0,    18.0,    0.0, false },
        { "b1_q",        "Bell 1 Q",      0.1,     8.0,    1.1, false },
        { "b2_freq",     "Bell 2 Freq", 100.0,  8000.0, 3000.0, false },
        { "b2_gain",     "Bell 2 Gain", -18.0,    18.0,    0.0, false },
        { "b2_q",        "Bell 2 Q",      0.1,     8.0,    1.1, false },
        { "hs_freq",     "HS Freq",     500.0, 20000.0, 8000.0, false },
        { "hs_gain",     "HS Gain",     -18.0,    18.0,    0.0, false },
        { "hs_q",        "HS Q",          0.3,     2.5,   0.85, false },
        { "output_gain", "Output Gain", -18.0,    18.0,    0.0, false },
        { "bypass",      "Bypass",        0.0,     1.0,    0.0, true },
    };

    double shownValue (juce::AudioProcessorParameter& p, float normalised)
    {
        const auto text = p.getText (normalised, 128);
        return text == "On" ? 1.0 : text == "Off" ? 0.0 : text.getDoubleValue();
    }

    void expectClose (double actual, double expected, const juce::String& what)
    {
        EXPECT_NEAR (actual, expected, 1.0e-5 * juce::jmax (1.0, std::abs (expected))) << what;
    }

    // Peak of the last half of a 1 kHz sine at -30 dBFS after the plug-in.
    float sinePeakThrough (juce::AudioPluginInstance& plugin)
    {
        juce::AudioBuffer<float> audio (2, 48000);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                audio.setSample (ch, i, 0.0316f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / 48000.0));
        host::processInBlocks (plugin, audio, 512);
        return audio.getMagnitude (0, 24000, 24000);
    }
}

TEST (EngineParameters, HostSeesTheTableInOrderThenTheHostBypass)
{
    auto plugin = e2e::loadOrvi();
    ASSERT_NE (plugin, nullptr);
    const auto& parameters = plugin->getParameters();
    const int programParameters = plugin->getNumPrograms() > 1 ? 1 : 0;
    ASSERT_EQ (parameters.size(), 15 + programParameters);

    for (int i = 0; i < 14; ++i)
    {
        const auto& row = table[i];
        SCOPED_TRACE (row.id);
        auto& p = *parameters[i];
        EXPECT_EQ (host::getVstId (p), host::vstIdForStringId (row.id));
        EXPECT_EQ (p.getName (128), row.name);
        EXPECT_EQ (p.getLabel(), "");
        EXPECT_TRUE (p.isAutomatable());
        expectClose (shownValue (p, 0.0f), row.start, "start");
        expectClose (shownValue (p, 1.0f), row.end, "end");
        expectClose (shownValue (p, p.getDefaultValue()), row.defaultValue, "default");
        expectClose (shownValue (p, p.getValue()), row.defaultValue, "initial value");
        EXPECT_EQ (p.isDiscrete(), row.isSwitch);
        if (row.isSwitch)
            EXPECT_EQ (p.getNumSteps(), 2);
    }

    auto& hostBypass = *parameters[14];
    EXPECT_EQ (&hostBypass, plugin->getBypassParameter());
    EXPECT_EQ (host::getVstId (hostBypass), 0x62797073u);  // 'byps'
    EXPECT_EQ (hostBypass.getName (128), "Bypass");
    EXPECT_EQ (hostBypass.getDefaultValue(), 0.0f);
    EXPECT_EQ (hostBypass.getNumSteps(), 2);
}

TEST (EngineParameters, SkewedRangesPutTheirCentresAtHalfway)
{
    auto plugin = e2e::loadOrvi();
    ASSERT_NE (plugin, nullptr);
    const std::pair<const char*, double> centres[] = { { "ls_freq", 200.0 }, { "hs_freq", 3000.0 }, { "ls_q", 0.85 }, { "hs_q", 0.85 } };

    for (const auto& [id, centre] : centres)
        expectClose (shownValue (e2e::parameter (*plugin, id), 0.5f), centre, id);
}

TEST (EngineParameters, PlainValuesSnapToTheirIntervals)
{
    auto plugin = e2e::loadOrvi();
    ASSERT_NE (plugin, nullptr);
    struct Case { const char* assignment; const char* shown; };
    const Case cases[] = {
        { "ls_freq=123.4", "123" }, { "hs_freq=2500.6", "2501" }, { "ls_gain=6.04", "6.0" },
        { "output_gain=-7.96", "-8.0" }, { "b1_freq=1234.5", "1234.5" }, { "bypass=on", "On" },
        { "ls_gain=40", "18.0" },  // out of range: clamped
    };

    for (const auto& c : cases)
    {
        juce::String applied, error;
        ASSERT_TRUE (host::setParameter (*plugin, c.assignment, false, applied, error)) << error;
        const auto id = juce::String (c.assignment).upToFirstOccurrenceOf ("=", false, false);
        auto& p = e2e::parameter (*plugin, id);
        EXPECT_TRUE (e2e::sameDisplayedValue (p.getText (p.getValue(), 128), c.shown))
            << c.assignment << " shows " << p.getText (p.getValue(), 128);
    }
}

TEST (EngineParameters, ReachTheAudio)
{
    // A bell at 1 kHz raised by 12 dB raises a quiet 1 kHz sine by about 12 dB.
    auto flat = e2e::loadOrvi();
    auto boosted = e2e::loadOrvi();
    ASSERT_TRUE (flat != nullptr && boosted != nullptr);
    e2e::prepare (*flat, 2, 48000.0, 512);
    e2e::prepare (*boosted, 2, 48000.0, 512);
    juce::String applied, error;
    ASSERT_TRUE (host::setParameter (*boosted, "b1_gain=12", false, applied, error)) << error;
    ASSERT_TRUE (host::setParameter (*boosted, "b1_freq=1000", false, applied, error)) << error;

    const auto gainDb = juce::Decibels::gainToDecibels (sinePeakThrough (*boosted) / sinePeakThrough (*flat));
    EXPECT_NEAR (gainDb, 12.0f, 0.5f);
}

TEST (EngineParameters, OwnBypassPassesAudioUnchangedAndSurvivesState)
{
    auto first = e2e::loadOrvi();
    ASSERT_NE (first, nullptr);
    e2e::parameter (*first, "bypass").setValueNotifyingHost (1.0f);
    e2e::parameter (*first, "ls_gain").setValueNotifyingHost (0.9f);
    juce::MemoryBlock state;
    first->getStateInformation (state);

    auto second = e2e::loadOrvi();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (e2e::parameter (*second, "bypass").getValue(), 1.0f);
    EXPECT_EQ (e2e::parameter (*second, "byps").getValue(), 0.0f);

    e2e::prepare (*second, 2, 48000.0, 256);
    EXPECT_TRUE (e2e::passesNoiseUnchanged (*second, 256, 31));
    second->releaseResources();
}

TEST (EngineParameters, OutputGainScalesTheProcessedSignalExactly)
{
    juce::Random random (32);
    const auto input = e2e::noise (2, 9600, 0.5f, random);
    juce::AudioBuffer<float> outputs[2];
    const char* settings[] = { "output_gain=0", "output_gain=-18" };

    for (int run = 0; run < 2; ++run)
    {
        auto plugin = e2e::loadOrvi();
        ASSERT_NE (plugin, nullptr);
        e2e::prepare (*plugin, 2, 48000.0, 512);
        juce::String applied, error;
        ASSERT_TRUE (host::setParameter (*plugin, settings[run], false, applied, error)) << error;
        outputs[run] = input;
        host::processInBlocks (*plugin, outputs[run], 512);
    }

    outputs[0].applyGain (0.12589253f);
    EXPECT_TRUE (sameSamples (outputs[0], outputs[1]));
}

TEST (EngineLayouts, MonoAndStereoOnlyWithEqualInputAndOutput)
{
    auto plugin = e2e::loadOrvi();
    ASSERT_NE (plugin, nullptr);
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool accepted; };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },       { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },    { Set::mono(), Set::stereo(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " in, " << c.out.getDescription() << " out";
    }
}

TEST (EngineLatency, IsReportedAndTheSameAtEveryRateAndBlockSize)
{
    auto plugin = e2e::loadOrvi();
    ASSERT_NE (plugin, nullptr);
    int expected = -1;

    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int block : { 64, 512, 1024 })
        {
            e2e::prepare (*plugin, 2, rate, block);
            if (expected < 0)
                expected = plugin->getLatencySamples();
            EXPECT_EQ (plugin->getLatencySamples(), expected) << rate << " Hz, block " << block;
            EXPECT_EQ (host::queryProcessorLatency (*plugin), expected);
            plugin->releaseResources();
        }

    // The oversampler's filters delay the signal by a few samples; truncated, not rounded.
    EXPECT_GT (expected, 0);
    EXPECT_LT (expected, 16);
}
