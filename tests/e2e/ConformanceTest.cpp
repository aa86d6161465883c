// Properties that VST3 validators check, tested through the built bundle with
// the project's own host: parameter scans, automation at every rate and block
// size, variable blocks, other threads, silence, layouts, prepare/release.
#include "OrviBundle.h"
#include <thread>

namespace
{
    using namespace orv;

    // Every parameter but the client's host bypass, which would only switch the
    // processor off; the product's own "bypass" is switched on now and then.
    void randomiseParameters (juce::AudioPluginInstance& plugin, juce::Random& random)
    {
        // The two bypasses are compared by pointer below. If the plug-in has no "bypass",
        // ownBypass is null and no parameter matches it.
        auto* hostBypass = plugin.getBypassParameter();
        auto* ownBypass = host::findParameter (plugin, "bypass");

        for (auto* p : plugin.getParameters())
        {
            if (p == hostBypass)
                continue;
            // The product's bypass is switched on with probability 0.1, so most blocks still run
            // the processing. Every other parameter gets a uniform normalised value in [0, 1).
            p->setValueNotifyingHost (p == ownBypass ? (random.nextFloat() < 0.1f ? 1.0f : 0.0f) : random.nextFloat());
        }
    }

    // A test signal that exercises loud, quiet and silent passages.
    juce::AudioBuffer<float> bursts (int numChannels, int numSamples, juce::Random& random)
    {
        // The noise starts at full scale, and then eight equal segments are scaled. Samples past 8
        // × segment keep full level, e.g. 11,025 samples give segments of 1,378 and leave the last
        // sample unscaled.
        auto audio = e2e::noise (numChannels, numSamples, 1.0f, random);
        const int segment = juce::jmax (1, numSamples / 8);
        for (int s = 0; s < 8; ++s)
        {
            // Segments 3 and 7 are silent; the others get a random gain between 10^0 and 10^−3,
            // that is 0 dB to −60 dB.
            const float gain = s % 4 == 3 ? 0.0f : std::pow (10.0f, -3.0f * random.nextFloat());
            // The count is clipped so that the last segment never runs past the end of the buffer.
            audio.applyGain (s * segment, juce::jmin (segment, numSamples - s * segment), gain);
        }
        return audio;
    }
}

TEST (EngineConformance, EveryParameterHasATitleAndSurvivesRepeatedScans)
{
    juce::StringArray firstScan;

    // There are three scans, each on a fresh instance with its own seed, so the parameter list
    // must not depend on the instance or on earlier scans.
    for (int scan = 0; scan < 3; ++scan)
    {
        auto plugin = e2e::loadOrvi();
        ASSERT_NE (plugin, nullptr);
        juce::StringArray thisScan;
        juce::Random random (scan + 1);

        for (const auto& p : host::describeParameters (*plugin))
        {
            EXPECT_TRUE (p.name.isNotEmpty()) << "parameter " << p.displayId << " has no title";
            EXPECT_TRUE (p.textAtMinimum.isNotEmpty() && p.textAtDefault.isNotEmpty() && p.textAtMaximum.isNotEmpty())
                << p.name;
            EXPECT_GE (p.defaultValue, 0.0f);
            EXPECT_LE (p.defaultValue, 1.0f);
            // The id and name are kept together, so any reordering or renaming between scans shows
            // up in the comparison at the end.
            thisScan.add (p.displayId + " " + p.name);
        }

        // Text the plug-in gives for a value reads back to a value with the same text.
        for (auto* p : plugin->getParameters())
        {
            const auto v = random.nextFloat();
            const auto text = p->getText (v, 128);
            // This is a round trip from value to text to value to text. The texts are compared by
            // what they show, because the value read back need only display the same, not be the
            // same float.
            const auto readBack = p->getText (p->getValueForText (text), 128);
            EXPECT_TRUE (e2e::sameDisplayedValue (readBack, text)) << p->getName (64) << ": " << text << " read back as " << readBack;
        }

        if (scan == 0)
            firstScan = thisScan;
        else
            EXPECT_EQ (thisScan, firstScan);
    }

    // This guards against a plug-in with no parameters passing every check above without testing
    // anything.
    EXPECT_FALSE (firstScan.isEmpty());
}

// JUCE's plug-in client applies each parameter's last automation point of a
// block at the block's start, so changing every parameter before every block
// is the densest automation it can see; blocks of 32 give a change every 32
// samples.
class EngineRandomAutomation : public testing::TestWithParam<std::tuple<double, int>> {};

TEST_P (EngineRandomAutomation, NeverGivesNanInfOrSubnormalOutput)
{
    const auto [sampleRate, blockSize] = GetParam();
    // Each (rate, block size) pair of the 3 × 6 grid gets a fresh instance prepared for stereo.
    auto plugin = e2e::loadOrvi (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    e2e::prepare (*plugin, 2, sampleRate, blockSize);

    // The seed differs for each pair, e.g. 32-sample blocks at 48 kHz give 32·7 + 48000 = 48224.
    juce::Random random (blockSize * 7 + (int) sampleRate);
    // This is a quarter second: 12,000 samples at 48 kHz, so 1024-sample blocks give eleven full
    // blocks and a last one of 736.
    auto audio = bursts (2, (int) (sampleRate * 0.25), random);
    juce::MidiBuffer midi;

    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        randomiseParameters (*plugin, random);
        const auto n = juce::jmin (blockSize, audio.getNumSamples() - start);
        // The block refers into audio's own channels at an offset, so processing writes in place
        // and audio holds the whole output afterwards.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, n);
        plugin->processBlock (block, midi);
    }

    // A single check over the whole output is enough, because every block wrote back into audio.
    EXPECT_EQ (e2e::findBadSample (audio), "");
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (, EngineRandomAutomation,
                          testing::Combine (testing::Values (44100.0, 48000.0, 96000.0),
                                            testing::Values (32, 64, 128, 256, 512, 1024)));

// Band frequencies reach 8 kHz (bells) and 20 kHz (high shelf) at every rate,
// so at low rates they lie at or above Nyquist: at defaults, at the tops of
// their ranges and under random automation the output must stay finite.
class EngineLowSampleRates : public testing::TestWithParam<double> {};

TEST_P (EngineLowSampleRates, BandsAboveNyquistGiveFiniteOutput)
{
    const auto sampleRate = GetParam();
    constexpr int blockSize = 256;
    auto plugin = e2e::loadOrvi (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    e2e::prepare (*plugin, 2, sampleRate, blockSize);
    juce::Random random ((int) sampleRate);

    // The lambda shares plugin and random, so each setting continues from the filter state and
    // random sequence the previous one left behind. The instance is not re-prepared in between.
    const auto run = [&] (const char* setting, bool automate)
    {
        // Each setting runs for half a second, e.g. 4,000 samples at 8 kHz, where the 8 kHz bells
        // already sit at twice Nyquist.
        auto audio = bursts (2, (int) (sampleRate * 0.5), random);
        juce::MidiBuffer midi;
        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            if (automate)
                randomiseParameters (*plugin, random);
            const auto n = juce::jmin (blockSize, audio.getNumSamples() - start);
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, n);
            plugin->processBlock (block, midi);
        }
        EXPECT_EQ (e2e::findBadSample (audio), "") << setting << " at " << sampleRate << " Hz";
    };

    run ("defaults", false);

    // A normalised 1.0 puts frequency, gain and Q of all four bands at their maxima at once.
    for (const auto* id : { "ls_freq", "ls_gain", "ls_q", "b1_freq", "b1_gain", "b1_q",
                            "b2_freq", "b2_gain", "b2_q", "hs_freq", "hs_gain", "hs_q" })
        e2e::parameter (*plugin, id).setValueNotifyingHost (1.0f);
    run ("every band at the top of its ranges", false);

    run ("random automation", true);
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (, EngineLowSampleRates, testing::ValuesIn ([]
{
    // These are the odd rates plus every thousand from 8 to 48 kHz: 4 + 41 = 45 cases, none of
    // them repeated.
    std::vector<double> rates { 11025.0, 13500.0, 22050.0, 44100.0 };
    for (int rate = 8000; rate <= 48000; rate += 1000)
        rates.push_back (rate);
    return rates;
}()));

TEST (EngineConformance, VariableBlockSizesGiveTheSameOutputAsFixedBlocks)
{
    juce::Random random (3);
    const auto input = e2e::noise (2, 48000, 0.5f, random);
    juce::AudioBuffer<float> outputs[2];

    for (int run = 0; run < 2; ++run)
    {
        auto plugin = e2e::loadOrvi();
        ASSERT_NE (plugin, nullptr);
        e2e::prepare (*plugin, 2, 48000.0, 1024);
        // Both runs use the same seed, so both instances get identical parameter values.
        juce::Random settings (11);
        randomiseParameters (*plugin, settings);
        // Bypass is off in both runs, so the comparison measures the processing and not a
        // passthrough.
        if (auto* bypass = host::findParameter (*plugin, "bypass"))
            bypass->setValueNotifyingHost (0.0f);

        // Let any parameter glide finish identically in both runs before comparing.
        juce::AudioBuffer<float> warmUp (2, 8192);
        warmUp.clear();
        // Both instances get 8,192 silent samples in 1024-sample blocks before their block sizes
        // start to differ.
        host::processInBlocks (*plugin, warmUp, 1024);

        outputs[run] = input;
        if (run == 0)
        {
            host::processInBlocks (*plugin, outputs[run], 512);
        }
        else
        {
            juce::Random sizes (5);
            juce::MidiBuffer midi;
            for (int start = 0; start < input.getNumSamples();)
            {
                // The block sizes are random from 1 to 1024 samples, with the last one cut to what
                // remains, so the prepared maximum of 1024 is never exceeded.
                const auto n = juce::jmin (1 + sizes.nextInt (1024), input.getNumSamples() - start);
                juce::AudioBuffer<float> block (outputs[run].getArrayOfWritePointers(), 2, start, n);
                plugin->processBlock (block, midi);
                start += n;
            }
        }
        plugin->releaseResources();
    }

    EXPECT_EQ (e2e::findBadSample (outputs[1]), "");
    // The fixed-block run with 512-sample blocks is the reference for the variable one.
    EXPECT_TRUE (sameSamples (outputs[0], outputs[1]));
}

TEST (EngineConformance, ProcessingOnAnotherThreadGivesTheSameOutput)
{
    juce::Random random (4);
    const auto input = e2e::noise (2, 24000, 0.5f, random);
    juce::AudioBuffer<float> outputs[2];

    for (int run = 0; run < 2; ++run)
    {
        auto plugin = e2e::loadOrvi();
        ASSERT_NE (plugin, nullptr);
        e2e::prepare (*plugin, 2, 48000.0, 256);
        // Only the host bypass is set, and set to off; every other parameter stays at its default.
        e2e::parameter (*plugin, "byps").setValueNotifyingHost (0.0f);
        outputs[run] = input;

        if (run == 0)
            host::processInBlocks (*plugin, outputs[run], 256);
        else
            std::thread ([&] { host::processInBlocks (*plugin, outputs[run], 256); }).join();

        plugin->releaseResources();
    }

    EXPECT_TRUE (sameSamples (outputs[0], outputs[1]));
}

TEST (EngineConformance, SilenceInGivesSilenceOut)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        auto plugin = e2e::loadOrvi (rate, 512);
        ASSERT_NE (plugin, nullptr);
        e2e::prepare (*plugin, 2, rate, 512);

        // Each rate gets one second of zeros.
        juce::AudioBuffer<float> audio (2, (int) rate);
        audio.clear();
        host::processInBlocks (*plugin, audio, 512);

        // The result must be exactly zero, so any noise, DC or dither the processing added would
        // fail this check.
        EXPECT_EQ (audio.getMagnitude (0, audio.getNumSamples()), 0.0f);
        plugin->releaseResources();
    }
}

TEST (EngineConformance, SilenceAfterSignalDecaysWithoutSubnormals)
{
    auto plugin = e2e::loadOrvi();
    ASSERT_NE (plugin, nullptr);
    e2e::prepare (*plugin, 2, 48000.0, 512);
    juce::Random random (6);
    randomiseParameters (*plugin, random);
    if (auto* bypass = host::findParameter (*plugin, "bypass"))
        bypass->setValueNotifyingHost (0.0f);

    auto audio = e2e::noise (2, 48000 * 3, 1.0f, random);
    // Of the three seconds of noise, only the first 12,000 samples (0.25 s) are kept; the rest is
    // silence for the tail to decay into.
    audio.clear (12000, audio.getNumSamples() - 12000);
    host::processInBlocks (*plugin, audio, 512);

    EXPECT_EQ (e2e::findBadSample (audio), "");
    const auto lastSecond = audio.getNumSamples() - 48000;
    // The last second starts at sample 96,000, which is 1.75 s after the input stopped; by then
    // the peak must be under 1e−6, that is −120 dB.
    EXPECT_LT (audio.getMagnitude (lastSecond, 48000), 1.0e-6f);
    plugin->releaseResources();
}

TEST (EngineConformance, MonoAndStereoArrangementsProcess)
{
    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        auto plugin = e2e::loadOrvi();
        ASSERT_NE (plugin, nullptr);
        // The instance is prepared with 1 or 2 channels, and the next two checks confirm it took
        // that layout on both input and output.
        e2e::prepare (*plugin, channels, 48000.0, 512);
        EXPECT_EQ (plugin->getTotalNumInputChannels(), channels);
        EXPECT_EQ (plugin->getTotalNumOutputChannels(), channels);

        juce::Random random (channels);
        auto audio = e2e::noise (channels, 9600, 0.5f, random);
        if (channels == 2)
            audio.clear (1, 0, audio.getNumSamples());  // the right channel must stay silent

        host::processInBlocks (*plugin, audio, 512);
        EXPECT_EQ (e2e::findBadSample (audio), "");
        // The left or only channel must carry signal, so a silent right channel cannot pass just
        // because everything is silent.
        EXPECT_GT (audio.getMagnitude (0, 0, audio.getNumSamples()), 0.0f);
        if (channels == 2)
            EXPECT_EQ (audio.getMagnitude (1, 0, audio.getNumSamples()), 0.0f);
        plugin->releaseResources();
    }
}

TEST (EngineConformance, RepeatedPrepareAndReleaseKeepWorking)
{
    auto plugin = e2e::loadOrvi();
    ASSERT_NE (plugin, nullptr);
    juce::Random random (8);
    // Latency is recorded the first time each rate appears; later cycles at that rate must report
    // the same value, even with a different block size.
    std::map<double, int> latencyAtRate;

    for (int cycle = 0; cycle < 12; ++cycle)
    {
        // The rate cycles with period 3 and the block size (64 to 1024) with period 5. The 12
        // cycles therefore visit 12 distinct pairs, e.g. cycle 7 gives 48 kHz with 256-sample
        // blocks.
        const double rate = std::array<double, 3> { 44100.0, 48000.0, 96000.0 }[(size_t) cycle % 3];
        const int blockSize = 64 << (cycle % 5);
        SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (blockSize));
        e2e::prepare (*plugin, 2, rate, blockSize);

        if (latencyAtRate.count (rate) == 0)
            latencyAtRate[rate] = plugin->getLatencySamples();
        EXPECT_EQ (plugin->getLatencySamples(), latencyAtRate[rate]);

        // Each cycle processes four blocks of noise at its own block size.
        auto audio = e2e::noise (2, blockSize * 4, 0.5f, random);
        host::processInBlocks (*plugin, audio, blockSize);
        EXPECT_EQ (e2e::findBadSample (audio), "");
        plugin->releaseResources();
    }
}

TEST (EngineConformance, HostBypassPassesAudioUnchanged)
{
    auto plugin = e2e::loadOrvi();
    ASSERT_NE (plugin, nullptr);
    e2e::prepare (*plugin, 2, 48000.0, 512);
    juce::Random random (9);
    // Parameters are randomised first, so an unchanged output shows that the host bypass overrides
    // them.
    randomiseParameters (*plugin, random);
    auto* hostBypass = plugin->getBypassParameter();
    ASSERT_NE (hostBypass, nullptr);
    EXPECT_EQ (host::getVstId (*hostBypass), 0x62797073u);  // 'byps'
    hostBypass->setValueNotifyingHost (1.0f);

    EXPECT_TRUE (e2e::passesNoiseUnchanged (*plugin, 512, 9));
    plugin->releaseResources();
}
