#include "engine/OrviProcessor.h"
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

namespace
{
// The framework's XML parser mishandles text that getStateInformation never
// writes: bytes that are not UTF-8, and text that stops inside markup or an
// entity, make its character walk step over the end of the text; a
// processing instruction followed by text inside an element makes it never
// return. A saved state is UTF-8, ends with the root's closing '>' (so a
// step past any character lands on the terminator at worst), and holds no
// processing instruction but the declaration at its start. The text is what
// the framework hands its parser: after the 8-byte header, as far as the
// header's length field and the data allow, up to a zero byte.
bool isTextTheParserHandles (const void* data, int sizeInBytes)
{
    constexpr int headerSize = 8;
    const auto* bytes = static_cast<const char*> (data);
    const auto length = sizeInBytes > headerSize ? (int) juce::ByteOrder::littleEndianInt (bytes + 4) : 0;

    if (length <= 0)
        return true;   // the framework refuses it unread

    const auto* text = bytes + headerSize;
    const auto* end = std::find (text, text + juce::jmin (sizeInBytes - headerSize, length), '\0');

    if (! juce::CharPointer_UTF8::isValidString (text, (int) (end - text)))
        return false;

    auto last = end;
    while (last != text && juce::CharacterFunctions::isWhitespace (*(last - 1)))
        --last;

    if (last == text || *(last - 1) != '>')
        return false;

    const auto* firstTag = std::find (text, end, '<');
    const char instruction[] = { '<', '?' };
    return firstTag == end || std::search (firstTag + 1, end, instruction, instruction + 2) == end;
}
} // namespace

void OrviProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    storePresetState (state);
    const std::unique_ptr<juce::XmlElement> xml (state.createXml());
    copyXmlToBinary (*xml, destData);
}

void OrviProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Anything that is not an XML state block with our root tag (in any
    // letter case) is ignored, leaving the parameters as they were.
    if (! isTextTheParserHandles (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return;

    // A parameter value that is no finite number (a damaged project file)
    // would reach the filters, and the next save, as NaN or infinity.
    for (const auto* child : xml->getChildIterator())
        if (child->hasAttribute ("value") && ! std::isfinite (child->getDoubleAttribute ("value")))
            return;

    // While the tree is replaced, the parameter changes it makes do not mark
    // the current preset as modified.
    const auto state = juce::ValueTree::fromXml (*xml);
    loading.exchange (true);
    parameters.replaceState (state);
    loading.exchange (false);
    restorePresetState (state);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new OrviProcessor(); }
