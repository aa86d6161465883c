// The host state block: format, round trip and the blocks that are refused.

#include "EngineTestHelpers.h"

using namespace enginetest;

namespace
{
juce::MemoryBlock stateBlockFromText (const juce::String& xmlText, int lengthField)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (lengthField);
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::String stateWithLsGain (const juce::String& rootTag, float gain)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + rootTag + "><PARAM id=\"ls_gain\" value=\""
           + juce::String (gain) + "\"/></" + rootTag + ">";
}

const ParameterSet changedValues { 123.0f, 4.5f, 1.7f, 456.7f, -6.3f, 0.33f, 5000.5f, 17.9f, 7.5f, 12345.0f, -18.0f, 2.2f, -3.3f };
} // namespace

TEST (ProcessorState, BlockHasTheFrameworkLayout)
{
    OrviProcessor p;
    juce::MemoryBlock block;
    p.getStateInformation (block);

    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (block.getData());
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 (bytes + 8));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OrviState>")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.contains ("<PARAM id=\"ls_freq\" value=\"60.0\"/>")) << text;
    EXPECT_TRUE (text.contains ("<PARAM id=\"bypass\" value=\"0.0\"/>")) << text;
    EXPECT_FALSE (text.contains ("preset"));
}

TEST (ProcessorState, RoundTripRestoresEveryParameter)
{
    OrviProcessor source;
    setParameters (source, changedValues);
    setParameter (source, "bypass", 1.0f);
    const auto expected = currentParameters (source);

    juce::MemoryBlock block;
    source.getStateInformation (block);

    OrviProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (currentParameters (restored), expected);
    EXPECT_EQ (restored.bypassValue->load(), 1.0f);

    juce::MemoryBlock again;
    restored.getStateInformation (again);
    EXPECT_EQ (again, block);
}

TEST (ProcessorState, RefusedBlocksChangeNothing)
{
    juce::MemoryBlock valid = stateBlockFromText (stateWithLsGain ("OrviState", 9.0f), -1);
    static_cast<juce::uint32*> (valid.getData())[1] = (juce::uint32) valid.getSize() - 9;

    juce::MemoryBlock eightBytes (valid.getData(), 8);
    juce::MemoryBlock zeroLength = stateBlockFromText (stateWithLsGain ("OrviState", 9.0f), 0);
    juce::MemoryBlock negativeLength = stateBlockFromText (stateWithLsGain ("OrviState", 9.0f), -5);
    juce::MemoryBlock wrongMagic (valid);
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    const auto wrongRootText = stateWithLsGain ("OtherState", 9.0f);
    juce::MemoryBlock wrongRoot = stateBlockFromText (wrongRootText, wrongRootText.getNumBytesAsUTF8());
    const juce::String brokenText ("<?xml version=\"1.0\"?> <OrviState><PARAM id=\"ls_gain\" value=\"9.0\"");
    juce::MemoryBlock notXml = stateBlockFromText (brokenText, brokenText.getNumBytesAsUTF8());
    // The framework's parser would never return from this one.
    const juce::String instructionText ("<?xml version=\"1.0\"?> <OrviState><PARAM id=\"ls_gain\" value=\"9.0\"/>"
                                        "a<?pi?>b</OrviState>");
    juce::MemoryBlock instruction = stateBlockFromText (instructionText, instructionText.getNumBytesAsUTF8());
    // Read past its end by the framework's parser (seen under the address sanitizer).
    const juce::String cutText ("<?xml version=\"1.0\"?> <OrviState><PARAM id=\"ls_gain\" value=\"9.0\"/>&#x0");
    juce::MemoryBlock cutInEntity = stateBlockFromText (cutText, cutText.getNumBytesAsUTF8());
    juce::MemoryBlock notUtf8 (valid);   // the value's first digit made a stray 0xff
    auto* notUtf8Bytes = static_cast<char*> (notUtf8.getData());
    const char valueStart[] = "value=\"";
    auto* digit = std::search (notUtf8Bytes, notUtf8Bytes + notUtf8.getSize(), valueStart, valueStart + 7) + 7;
    ASSERT_LT (digit, notUtf8Bytes + notUtf8.getSize());
    *digit = (char) 0xff;
    // A value that is not a finite number would reach the filters and the next
    // save as NaN or infinity.
    const auto valueText = [] (const char* value)
    {
        return juce::String ("<?xml version=\"1.0\"?> <OrviState><PARAM id=\"ls_gain\" value=\"") + value + "\"/></OrviState>";
    };
    juce::MemoryBlock nanValue = stateBlockFromText (valueText ("nan"), valueText ("nan").getNumBytesAsUTF8());
    juce::MemoryBlock hugeValue = stateBlockFromText (valueText ("1e999"), valueText ("1e999").getNumBytesAsUTF8());
    // The length field may hold any byte, '<' included.
    const auto lengthText = stateWithLsGain ("OrviState", 9.0f).paddedRight (' ', 0x13c);
    juce::MemoryBlock tagInLength = stateBlockFromText (lengthText, 0x13c);

    struct Case { const char* what; const juce::MemoryBlock* block; };
    const Case cases[] = { { "8 bytes", &eightBytes }, { "length 0", &zeroLength }, { "negative length", &negativeLength },
                           { "wrong magic", &wrongMagic }, { "wrong root", &wrongRoot }, { "broken xml", &notXml },
                           { "instruction inside the root", &instruction }, { "cut inside an entity", &cutInEntity },
                           { "not UTF-8", &notUtf8 }, { "value not a number", &nanValue },
                           { "value beyond every float", &hugeValue } };

    for (const auto& c : cases)
    {
        OrviProcessor p;
        setParameters (p, changedValues);
        const auto before = currentParameters (p);
        restoreWithinTime (p, *c.block, c.what);
        EXPECT_EQ (currentParameters (p), before) << c.what;
    }

    OrviProcessor withTagInLength;
    restoreWithinTime (withTagInLength, tagInLength, "'<' in the length field");
    EXPECT_FLOAT_EQ (withTagInLength.parameterValues[1]->load(), 9.0f);

    OrviProcessor p;
    p.setStateInformation (valid.getData(), (int) valid.getSize());
    EXPECT_FLOAT_EQ (p.parameterValues[1]->load(), 9.0f);
}

TEST (ProcessorState, RootTagIsComparedIgnoringCaseAndMissingParametersTakeDefaults)
{
    for (const char* tag : { "OrviState", "orvistate", "ORVISTATE" })
    {
        OrviProcessor p;
        setParameters (p, changedValues);
        const auto text = stateWithLsGain (tag, -7.5f);
        const auto block = stateBlockFromText (text, text.getNumBytesAsUTF8());
        p.setStateInformation (block.getData(), (int) block.getSize());

        auto expected = defaultParameters();
        expected[1] = -7.5f;
        expectNear (currentParameters (p), expected, tag);
    }
}

TEST (ProcessorState, OverlongLengthIsReadToTheEndOfTheData)
{
    const auto text = stateWithLsGain ("OrviState", 3.3f);
    auto block = stateBlockFromText (text, 1 << 20);
    block.setSize (block.getSize() - 1); // no terminating zero either

    OrviProcessor p;
    p.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_NEAR (p.parameterValues[1]->load(), 3.3f, 1e-5f);
}
