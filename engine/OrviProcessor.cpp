#include "engine/OrviProcessor.h"
#include "engine/StateText.h"
#include "engine/StereoBiquad.h"
#include "editor/OrviEditor.h"
#include <algorithm>
#include <cmath>

static_assert (OrviProcessor::numFloatParameters == orv::numFloatParameters);

const std::array<const char*, OrviProcessor::numFloatParameters> OrviProcessor::floatParameterIds = []
{
    std::array<const char*, numFloatParameters> ids {};
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = orv::parameterTable[i].id;
    return ids;
}();

OrviProcessor::OrviProcessor()
    : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                       .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      ApvtsPresetHost (*this, "Orvi"),
      parameters (*this, nullptr, "OrviState", createParameterLayout())
{
    for (size_t i = 0; i < parameterValues.size(); ++i)
        parameterValues[i] = parameters.getRawParameterValue (floatParameterIds[i]);

    bypassValue = parameters.getRawParameterValue (orv::bypassParameterId);

    initialisePresets();
}

OrviProcessor::~OrviProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout OrviProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& spec : orv::parameterTable)
    {
        const juce::ParameterID id { spec.id, 0 };

        if (spec.kind == orv::ParameterKind::bypass)
        {
            layout.add (std::make_unique<juce::AudioParameterBool> (id, spec.name, spec.defaultValue != 0.0f));
            continue;
        }

        juce::NormalisableRange<float> range (spec.minimum, spec.maximum, spec.interval, spec.skew);
        if (spec.centre != 0.0f)
            range.setSkewForCentre (spec.centre);

        layout.add (std::make_unique<juce::AudioParameterFloat> (id, spec.name, range, spec.defaultValue));
    }

    return layout;
}

void OrviProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) maximumExpectedSamplesPerBlock, 2 };

    lowShelf.prepare (sampleRate);
    bell1.prepare (sampleRate);
    bell2.prepare (sampleRate);
    highShelf.prepare (sampleRate);

    saturation.prepare (spec);

    // The oversampler's latency is fractional; the host gets its whole part.
    // setLatencySamples only tells the host when the value changes.
    setLatencySamples ((int) saturation.getLatencyInSamples());

    for (int i = 0; i < ParameterSmoothers::numSmoothed; ++i)
    {
        auto& smoother = smoothers.values[(size_t) i];
        smoother.reset (sampleRate, ParameterSmoothers::rampSeconds);
        smoother.setCurrentAndTargetValue (parameterValues[(size_t) i]->load (std::memory_order_relaxed));
    }

    updateBands (0);
}

void OrviProcessor::releaseResources()
{
    lowShelf.reset();
    bell1.reset();
    bell2.reset();
    highShelf.reset();
    saturation.reset();
}

bool OrviProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == out;
}

void OrviProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    if (bypassValue->load (std::memory_order_relaxed) > 0.5f)
    {
        updatePeakLevels (buffer);
        return;
    }

    for (int i = 0; i < ParameterSmoothers::numSmoothed; ++i)
        smoothers.setTarget (i, parameterValues[(size_t) i]->load (std::memory_order_relaxed));

    const int numChannels = std::min (buffer.getNumChannels(), 2);
    const int numSamples = buffer.getNumSamples();
    float* left = numChannels > 0 ? buffer.getWritePointer (0) : nullptr;
    float* right = numChannels > 0 ? buffer.getWritePointer (numChannels - 1) : nullptr;

    for (int start = 0; start < numSamples; start += subBlockLength)
    {
        const int n = std::min (subBlockLength, numSamples - start);
        updateBands (n);
        if (numChannels > 0)
            filterSubBlock (left + start, right + start, numChannels, n);
    }

    saturation.process (buffer);

    const float gain = juce::Decibels::decibelsToGain (parameterValues[12]->load (std::memory_order_relaxed));
    if (! buffer.hasBeenCleared())
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (c), gain, numSamples);

    updatePeakLevels (buffer);
}

void OrviProcessor::filterSubBlock (float* left, float* right, int numChannels, int n) noexcept
{
    // Both channels run side by side in SIMD lanes; a mono block passes its
    // one channel as both and only the first lane is kept. The 5 Hz
    // high-pass is causal and per sample, so it runs in the same loop.
    StereoBiquad hp (saturation.highPass), ls (lowShelf.sections), b1 (bell1.sections),
                 b2 (bell2.sections), hs (highShelf.sections);

    // Software-pipelined: in step i the high-pass takes frame i, the low shelf
    // frame i - 1, ... the high shelf frame i - 4. The five filters of one
    // step are independent, so their recursions overlap instead of queueing;
    // each still sees its frames in order.
    __m128d toLs {}, toB1 {}, toB2 {}, toHs {};
    for (int i = 0; i < n + 4; ++i)
    {
        if (i >= 4)
        {
            const __m128 y = _mm_cvtpd_ps (hs.process (toHs));
            left[i - 4] = _mm_cvtss_f32 (y);
            if (numChannels > 1)
                right[i - 4] = _mm_cvtss_f32 (_mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
        }
        if (i >= 3 && i < n + 3) toHs = b2.process (toB2);
        if (i >= 2 && i < n + 2) toB2 = b1.process (toB1);
        if (i >= 1 && i < n + 1) toB1 = ls.process (toLs);
        if (i < n)               toLs = hp.process (_mm_cvtps_pd (_mm_setr_ps (left[i], right[i], 0.0f, 0.0f)));
    }

    hp.store (saturation.highPass, numChannels);
    ls.store (lowShelf.sections, numChannels);
    b1.store (bell1.sections, numChannels);
    b2.store (bell2.sections, numChannels);
    hs.store (highShelf.sections, numChannels);
}

void OrviProcessor::updateBands (int numSamples) noexcept
{
    auto& s = smoothers.values;
    for (auto& smoother : s)
        smoother.skip (numSamples);

    lowShelf.setParameters  (s[0].getCurrentValue(), s[1].getCurrentValue(),  s[2].getCurrentValue());
    bell1.setParameters     (s[3].getCurrentValue(), s[4].getCurrentValue(),  s[5].getCurrentValue());
    bell2.setParameters     (s[6].getCurrentValue(), s[7].getCurrentValue(),  s[8].getCurrentValue());
    highShelf.setParameters (s[9].getCurrentValue(), s[10].getCurrentValue(), s[11].getCurrentValue());
}

void OrviProcessor::updatePeakLevels (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = std::min (buffer.getNumChannels(), 2);
    if (numChannels == 0)
        return;

    for (int i = 0; i < 2; ++i)
    {
        // A mono buffer feeds both meters.
        const int channel = std::min (i, numChannels - 1);
        const float level = buffer.getMagnitude (channel, 0, buffer.getNumSamples());

        // Load, compare, store: the meter's exchange may slip between them,
        // which only delays a level to the meter's next read.
        if (level > peakLevels[i].load (std::memory_order_relaxed))
            peakLevels[i].store (level, std::memory_order_relaxed);
    }
}

juce::AudioProcessorEditor* OrviProcessor::createEditor()
{
    return new OrviEditor (*this);
}

void OrviProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    storePresetState (state);

    // The plug-in client passes a host's parameter values on as they come,
    // NaN included: the framework cannot write such a number as text, and a
    // restore would refuse it. It is left out, so it restores as the default.
    for (auto child : state)
        if (const auto& value = child.getProperty ("value"); value.isDouble() && ! std::isfinite ((double) value))
            child.removeProperty ("value", nullptr);

    const std::unique_ptr<juce::XmlElement> xml (state.createXml());
    copyXmlToBinary (*xml, destData);

    // The tree carries what a restored block and a bank file brought into it
    // (children beyond the parameters, a name longer than a state may hold).
    // A block that the restore refuses would reset every parameter when the
    // project is next opened: such a state, or one whose preset link the
    // restore would drop, is saved with the parameter values alone.
    if (const auto written = orv::readStateBlock (destData.getData(), (int) destData.getSize(), state.getType());
        ! written.tree.isValid() || written.presetLinkDropped)
    {
        juce::ValueTree values (state.getType());

        for (const auto& spec : orv::parameterTable)
        {
            const auto& value = state.getChildWithProperty ("id", spec.id).getProperty ("value");
            if (! value.isVoid())
                values.appendChild ({ "PARAM", { { "id", spec.id }, { "value", (double) value } } }, nullptr);
        }

        copyXmlToBinary (*values.createXml(), destData);
    }
}

void OrviProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A block of another shape (see StateText.h) is ignored, leaving the
    // parameters as they were.
    const auto state = orv::readStateBlock (data, sizeInBytes, parameters.state.getType()).tree;
    if (! state.isValid())
        return;

    // While the tree is replaced, the parameter changes it makes do not mark
    // the current preset as modified.
    loading.exchange (true);
    parameters.replaceState (state);
    loading.exchange (false);
    restorePresetState (state);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new OrviProcessor(); }
