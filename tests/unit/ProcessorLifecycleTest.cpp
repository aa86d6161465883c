// prepareToPlay, releaseResources and latency reporting.

#include "EngineTestHelpers.h"

using namespace enginetest;

namespace
{
// Counts only the change notifications flagged as latency changes, so the count says how many
// times the processor reported a new latency; parameter callbacks are ignored.
struct LatencyListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            ++latencyNotifications;
    }
    int latencyNotifications = 0;
};
} // namespace

TEST (EngineProcessorLifecycle, LatencyIsTheWholePartOfTheOversamplersAndReportedOnce)
{
    // Two channels, one stage (factor 2), half-band polyphase IIR, maximum quality and non-integer
    // latency: this latency, truncated by the cast, is the whole number of samples the processor
    // must report.
    juce::dsp::Oversampling<float> reference (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    const int expected = (int) reference.getLatencyInSamples();

    OrviProcessor p;
    LatencyListener listener;
    p.addListener (&listener);

    p.prepareToPlay (48000, 512);
    EXPECT_EQ (p.getLatencySamples(), expected);
    const int afterFirst = listener.latencyNotifications;
    // One notification if the latency is non-zero and none if it is zero, since the framework
    // reports only a change from the starting value of zero.
    EXPECT_EQ (afterFirst, expected != 0 ? 1 : 0);

    p.prepareToPlay (48000, 512);
    p.prepareToPlay (96000, 64); // the latency does not depend on the rate
    // Preparing again, at the same or another rate and block size, leaves the latency as it was
    // and so sends nothing.
    EXPECT_EQ (listener.latencyNotifications, afterFirst);
    p.removeListener (&listener);
}

TEST (EngineProcessorLifecycle, ReleaseAndPrepareStartAfreshAtAnyRate)
{
    std::mt19937 rng (9);
    OrviProcessor reused;
    randomParameters (rng, reused);

    // 48000 comes twice so that one pass prepares at the rate the previous pass used.
    for (double fs : { 44100.0, 96000.0, 48000.0, 48000.0 })
    {
        reused.prepareToPlay (fs, 256);
        juce::AudioBuffer<float> warm (2, 200);
        fillNoise (warm, rng);
        process (reused, warm);
        // Processed noise fills the filter states, and release then prepare must clear them so
        // that the reused instance matches a fresh one sample for sample.
        reused.releaseResources();
        reused.prepareToPlay (fs, 256);

        OrviProcessor fresh;
        for (int i = 0; i < reused.getParameters().size(); ++i)
            fresh.getParameters()[i]->setValueNotifyingHost (reused.getParameters()[i]->getValue());
        fresh.prepareToPlay (fs, 256);

        juce::AudioBuffer<float> a (2, 256);
        fillNoise (a, rng);
        juce::AudioBuffer<float> b (a);
        process (reused, a);
        process (fresh, b);
        EXPECT_TRUE (sameSamples (a, b)) << fs;
    }
}

TEST (EngineProcessorLifecycle, ReleaseClearsStatesButKeepsCoefficients)
{
    std::mt19937 rng (11);
    OrviProcessor p;
    setParameter (p, "b2_gain", 9.0f);
    p.prepareToPlay (44100, 128);
    juce::AudioBuffer<float> b (2, 128);
    fillNoise (b, rng);
    process (p, b);
    const auto coeffs = p.bell2.sections[1].coefficients;

    p.releaseResources();
    // Sections from each of the four filters and from both saturation filter arrays must have zero
    // state after release.
    for (const auto* s : { &p.lowShelf.sections[0], &p.bell1.sections[1], &p.bell2.sections[0], &p.highShelf.sections[1],
                           &p.saturation.highPass[0], &p.saturation.lowPass[1] })
    {
        EXPECT_EQ (s->z1, 0.0);
        EXPECT_EQ (s->z2, 0.0);
    }
    EXPECT_EQ (p.bell2.sections[1].coefficients.b0, coeffs.b0);
}

TEST (EngineProcessorLifecycle, EditorIsCreated)
{
    OrviProcessor p;
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    EXPECT_NE (editor, nullptr);
}
