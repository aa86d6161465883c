// Identity, parameters and bus layouts of the processor.

#include "EngineTestHelpers.h"

using namespace enginetest;

// By default the processor has stereo with named buses, no MIDI, a single unnamed program and an
// editor.
TEST (EngineProcessorIdentity, NameTailMidiEditorAndOneUnnamedProgram)
{
    OrviProcessor p;
    EXPECT_EQ (p.getName(), "Orvi");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getBypassParameter(), nullptr);
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
}

TEST (EngineProcessorParameters, TableOfIdsNamesRangesAndDefaults)
{
    // The fields follow the framework's normalisable range: an interval of 0 means continuous, a
    // skew of 1 means linear, and def is the default in plain units.
    struct Row { const char* id; const char* name; float start, end, interval, skew, def; };
    const Row rows[] = {
        { "ls_freq", "LS Freq", 20, 2000, 1, 0.28906482f, 60 },
        { "ls_gain", "LS Gain", -18, 18, 0.1f, 1, 0 },
        { "ls_q", "LS Q", 0.3f, 2.5f, 0, 0.5f, 0.85f },
        { "b1_freq", "Bell 1 Freq", 100, 8000, 0, 0.25f, 1000 },
        { "b1_gain", "Bell 1 Gain", -18, 18, 0.1f, 1, 0 },
        { "b1_q", "Bell 1 Q", 0.1f, 8, 0, 1.5f, 1.1f },
        { "b2_freq", "Bell 2 Freq", 100, 8000, 0, 0.25f, 3000 },
        { "b2_gain", "Bell 2 Gain", -18, 18, 0.1f, 1, 0 },
        { "b2_q", "Bell 2 Q", 0.1f, 8, 0, 1.5f, 1.1f },
        { "hs_freq", "HS Freq", 500, 20000, 1, 0.3374418f, 8000 },
        { "hs_gain", "HS Gain", -18, 18, 0.1f, 1, 0 },
        { "hs_q", "HS Q", 0.3f, 2.5f, 0, 0.5f, 0.85f },
        { "output_gain", "Output Gain", -18, 18, 0.1f, 1, 0 },
    };

    OrviProcessor p;
    const auto& list = p.getParameters();
    // Thirteen float parameters in the table's order come first and the bypass switch is last, so
    // index i addresses the same parameter in the list, in parameterValues and in
    // floatParameterIds.
    ASSERT_EQ (list.size(), 14);

    for (int i = 0; i < 13; ++i)
    {
        const auto& r = rows[i];
        // A failed cast ends the test, as every check below needs a float parameter.
        auto* param = dynamic_cast<juce::AudioParameterFloat*> (list[i]);
        ASSERT_NE (param, nullptr) << r.id;
        EXPECT_EQ (param->getParameterID(), r.id);
        EXPECT_EQ (param->getName (100), r.name);
        EXPECT_EQ (param->getVersionHint(), 0);
        EXPECT_EQ (param->getLabel(), "");
        EXPECT_TRUE (param->isAutomatable());
        EXPECT_FALSE (param->isMetaParameter());
        EXPECT_EQ (param->range.start, r.start) << r.id;
        EXPECT_EQ (param->range.end, r.end) << r.id;
        EXPECT_EQ (param->range.interval, r.interval) << r.id;
        EXPECT_FLOAT_EQ (param->range.skew, r.skew) << r.id;
        EXPECT_FALSE (param->range.symmetricSkew);
        EXPECT_FLOAT_EQ (param->get(), r.def) << r.id;
        // The normalised default, mapped back through the range, must give the plain default too,
        // so get() and the host's default agree.
        EXPECT_FLOAT_EQ (param->convertFrom0to1 (static_cast<juce::AudioProcessorParameter*> (param)->getDefaultValue()), r.def) << r.id;
        EXPECT_FLOAT_EQ (p.parameterValues[(size_t) i]->load(), r.def) << r.id;
        EXPECT_STREQ (OrviProcessor::floatParameterIds[(size_t) i], r.id);
    }

    auto* bypass = dynamic_cast<juce::AudioParameterBool*> (list[13]);
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getParameterID(), "bypass");
    EXPECT_EQ (bypass->getName (100), "Bypass");
    EXPECT_FALSE (bypass->get());
    // bypassValue is the very atomic the tree holds for "bypass", not a copy, so reading it sees
    // the host's changes.
    EXPECT_EQ (p.bypassValue, p.parameters.getRawParameterValue ("bypass"));
    EXPECT_EQ (p.bypassValue->load(), 0.0f);
}

// Each skew puts the given value at the middle of the control: for ls_freq, 20 + 1980 ×
// 0.5^(1/0.28906482) ≈ 20 + 1980 × 0.0909 = 200; for ls_q, 0.3 + 2.2 × 0.5² = 0.85.
TEST (EngineProcessorParameters, SkewCentresSitAtTheMiddleOfTheControl)
{
    OrviProcessor p;
    struct Case { const char* id; float centre; };
    for (const auto& c : { Case { "ls_freq", 200.0f }, Case { "hs_freq", 3000.0f }, Case { "ls_q", 0.85f }, Case { "hs_q", 0.85f } })
        EXPECT_FLOAT_EQ (parameter (p, c.id).convertFrom0to1 (0.5f), c.centre) << c.id;
}

TEST (EngineProcessorParameters, SnappingFollowsTheIntervals)
{
    OrviProcessor p;
    struct Case { const char* id; float step; };
    const Case snapped[] = { { "ls_freq", 1.0f }, { "hs_freq", 1.0f }, { "ls_gain", 0.1f }, { "b1_gain", 0.1f },
                             { "b2_gain", 0.1f }, { "hs_gain", 0.1f }, { "output_gain", 0.1f } };
    for (const auto& c : snapped)
        for (float n : { 0.123f, 0.377f, 0.5001f, 0.91f })
        {
            const float v = parameter (p, c.id).convertFrom0to1 (n);
            // A snapped value divided by its step is a whole number, for example a gain of -3.7
            // gives -37 steps; the 1e-3 tolerance absorbs float rounding in the division.
            const float steps = v / c.step;
            EXPECT_NEAR (steps, std::round (steps), 1e-3f) << c.id << " " << v;
        }

    // Continuous parameters keep values between whole steps.
    for (const char* id : { "b1_freq", "b2_freq", "ls_q", "hs_q", "b1_q", "b2_q" })
    {
        auto& param = parameter (p, id);
        const float v = param.convertFrom0to1 (0.377f);
        // A continuous value must survive a round trip to normalised and back exactly, and must
        // not fall on the 0.1 grid the gains use, which shows that no interval rounds it.
        EXPECT_EQ (param.convertFrom0to1 (param.convertTo0to1 (v)), v) << id;
        EXPECT_NE (v, std::round (v * 10.0f) / 10.0f) << id;
    }
}

// A layout is accepted only when its single input set and single output set are equal and are mono
// or stereo; disabled buses, mismatched sets and multichannel sets are refused.
TEST (EngineProcessorLayouts, AcceptsOnlyMatchingMonoOrStereo)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool accepted; };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },       { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },    { Set::mono(), Set::stereo(), false },
        { Set::disabled(), Set::stereo(), false }, { Set::disabled(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false }, { Set::quadraphonic(), Set::quadraphonic(), false },
        { Set::stereo(), Set::disabled(), false },
    };

    OrviProcessor p;
    for (const auto& c : cases)
    {
        // Each case builds a layout of exactly one input bus and one output bus.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}
