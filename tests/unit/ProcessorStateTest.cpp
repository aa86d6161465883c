// The host state block: format, round trip and the blocks that are refused.

#include "EngineTestHelpers.h"
#include "support/StateBlocks.h"
#include "engine/StateText.h"
#include <algorithm>
#include <functional>
#include <limits>

using namespace enginetest;

namespace
{
juce::String stateWithLsGain (const juce::String& rootTag, float gain)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + rootTag + "><PARAM id=\"ls_gain\" value=\""
           + juce::String (gain) + "\"/></" + rootTag + ">";
}

const ParameterSet changedValues { 123.0f, 4.5f, 1.7f, 456.7f, -6.3f, 0.33f, 5000.5f, 17.9f, 7.5f, 12345.0f, -18.0f, 2.2f, -3.3f };
} // namespace

TEST (EngineProcessorState, BlockHasTheFrameworkLayout)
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

TEST (EngineProcessorState, RoundTripRestoresEveryParameter)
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

TEST (EngineProcessorState, RefusedBlocksChangeNothing)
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
    // A value that is not a finite number would reach the filters and the next
    // save as NaN or infinity; but for the framework's own text of such a
    // number (see NonFiniteValuesAsTheFrameworkPrintsThemTakeTheDefault), no
    // version ever wrote one.
    const auto valueText = [] (const char* value)
    {
        return juce::String ("<?xml version=\"1.0\"?> <OrviState><PARAM id=\"ls_gain\" value=\"") + value + "\"/></OrviState>";
    };
    juce::MemoryBlock nanValue = stateBlockFromText (valueText ("NaN"), valueText ("NaN").getNumBytesAsUTF8());
    juce::MemoryBlock nanPrefix = stateBlockFromText (valueText ("nan9"), valueText ("nan9").getNumBytesAsUTF8());
    juce::MemoryBlock infinityValue = stateBlockFromText (valueText ("-Infinity"), valueText ("-Infinity").getNumBytesAsUTF8());
    juce::MemoryBlock hugeValue = stateBlockFromText (valueText ("1e999"), valueText ("1e999").getNumBytesAsUTF8());
    // The length field may hold any byte, '<' included.
    const auto lengthText = stateWithLsGain ("OrviState", 9.0f).paddedRight (' ', 0x13c);
    juce::MemoryBlock tagInLength = stateBlockFromText (lengthText, 0x13c);

    struct Case { const char* what; const juce::MemoryBlock* block; };
    const Case cases[] = { { "8 bytes", &eightBytes }, { "length 0", &zeroLength }, { "negative length", &negativeLength },
                           { "wrong magic", &wrongMagic }, { "wrong root", &wrongRoot }, { "broken xml", &notXml },
                           { "instruction inside the root", &instruction }, { "cut inside an entity", &cutInEntity },
                           { "value not a number", &nanValue }, { "value not a number, then a digit", &nanPrefix },
                           { "value infinite", &infinityValue }, { "value beyond every float", &hugeValue } };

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

// Earlier versions saved a parameter that a host had set to NaN as the
// framework prints a double that is no finite number (with the sign the C
// library gives a NaN). Such a project restores every other parameter; that
// one takes its default, as a parameter the state leaves out does.
TEST (EngineProcessorState, NonFiniteValuesAsTheFrameworkPrintsThemTakeTheDefault)
{
    OrviProcessor source;
    setParameters (source, changedValues);
    juce::MemoryBlock saved;
    source.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    auto* b1Gain = xml->getChildByAttribute ("id", "b1_gain");
    ASSERT_NE (b1Gain, nullptr);

    auto expected = currentParameters (source);
    expected[4] = defaultParameters()[4];

    for (const char* printed : { "nan", "-nan", "inf", "-inf" })
    {
        b1Gain->setAttribute ("value", printed);
        OrviProcessor p;
        setParameters (p, { 20.0f, -18.0f, 0.3f, 100.0f, 18.0f, 0.1f, 100.0f, -18.0f, 0.1f, 500.0f, 18.0f, 0.3f, 18.0f });
        const auto block = stateBlockFromText (xml->toString (juce::XmlElement::TextFormat().singleLine()));
        p.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (currentParameters (p), expected) << printed;
    }
}

TEST (EngineProcessorState, RootTagIsComparedIgnoringCaseAndMissingParametersTakeDefaults)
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

TEST (EngineProcessorState, OverlongLengthIsReadToTheEndOfTheData)
{
    const auto text = stateWithLsGain ("OrviState", 3.3f);
    auto block = stateBlockFromText (text, 1 << 20);
    block.setSize (block.getSize() - 1); // no terminating zero either

    OrviProcessor p;
    p.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_NEAR (p.parameterValues[1]->load(), 3.3f, 1e-5f);
}

namespace
{
const juce::String declaration ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> ");
const juce::String lsGainNine ("<PARAM id=\"ls_gain\" value=\"9.0\"/>");

juce::String otherChildren (int count)
{
    juce::String children;
    for (int i = 0; i < count; ++i)
        children << "<PARAM id=\"other_" << i << "\" value=\"1.0\"/>";
    return children;
}

// A state with "ls_gain" at 9 whose text but for the preset's names takes
// `size` bytes, each of the names more than that again.
juce::String stateOfTextSize (size_t size)
{
    const auto root = [] (const juce::String& note, const juce::String& name)
    {
        return declaration + "<OrviState presetBank=\"" + name + "\" presetName=\"" + name + "\" note=\"" + note + "\">"
               + lsGainNine + "</OrviState>";
    };
    const auto frame = (size_t) root ({}, {}).length();
    return root (juce::String::repeatedString ("n", (int) (size - frame)), juce::String::repeatedString ("&amp;", (int) size / 4));
}

// The block of a text, with each '~' made the byte `replacement`: text that
// a string cannot hold.
juce::MemoryBlock blockWithByte (const juce::String& text, char replacement)
{
    auto block = stateBlockFromText (text);
    auto* bytes = static_cast<char*> (block.getData());
    std::replace (bytes + 8, bytes + block.getSize(), '~', replacement);
    return block;
}
} // namespace

// What the plug-in never writes, each with "ls_gain" at 9 so that a block the
// framework would take changes it: refused whole, before the framework's
// parser sees it.
TEST (EngineProcessorState, BlocksOfAnotherShapeAreRefused)
{
    const std::pair<const char*, juce::String> cases[] = {
        { "entity declaration", "<!DOCTYPE OrviState [<!ENTITY nine \"9.0\">]><OrviState><PARAM id=\"ls_gain\" value=\"&nine;\"/></OrviState>" },
        { "document type", declaration + "<!DOCTYPE OrviState><OrviState>" + lsGainNine + "</OrviState>" },
        { "comment", declaration + "<OrviState><!-- x -->" + lsGainNine + "</OrviState>" },
        { "CDATA section", declaration + "<OrviState>" + lsGainNine + "<![CDATA[x]]></OrviState>" },
        { "reference to an undeclared entity", declaration + "<OrviState presetName=\"&nine;\">" + lsGainNine + "</OrviState>" },
        { "reference to character 0", declaration + "<OrviState presetName=\"&#0;\">" + lsGainNine + "</OrviState>" },
        { "reference to a surrogate", declaration + "<OrviState presetName=\"&#xD800;\">" + lsGainNine + "</OrviState>" },
        { "reference beyond Unicode", declaration + "<OrviState presetName=\"&#x110000;\">" + lsGainNine + "</OrviState>" },
        { "reference without digits", declaration + "<OrviState presetName=\"&#;\">" + lsGainNine + "</OrviState>" },
        { "'<' in an attribute", declaration + "<OrviState presetName=\"a<b\">" + lsGainNine + "</OrviState>" },
        { "attribute twice", declaration + "<OrviState><PARAM id=\"ls_gain\" value=\"9.0\" value=\"9.0\"/></OrviState>" },
        { "root attribute twice", declaration + "<OrviState presetName=\"a\" presetName=\"b\">" + lsGainNine + "</OrviState>" },
        { "attribute twice, once with the prefix the tree reads as binary", declaration + "<OrviState><PARAM id=\"ls_gain\" base64:value=\""
              + juce::MemoryBlock ("x", 1).toBase64Encoding() + "\" value=\"9.0\"/></OrviState>" },
        { "child with a child", declaration + "<OrviState><PARAM id=\"ls_gain\" value=\"9.0\"><a/></PARAM></OrviState>" },
        { "children beyond the parameters", declaration + "<OrviState>" + lsGainNine + otherChildren (orv::maxStateChildren) + "</OrviState>" },
        { "text between the tags", declaration + "<OrviState>x" + lsGainNine + "</OrviState>" },
        { "closing tag of another name", declaration + "<OrviState><PARAM id=\"ls_gain\" value=\"9.0\"></param></OrviState>" },
        { "element after the root", declaration + "<OrviState>" + lsGainNine + "</OrviState><OrviState/>" },
        { "text beyond the bound", stateOfTextSize (orv::maxStateTextBytes + 1) },
        // Only the root's names are left out of the bound.
        { "a child's name beyond the bound", declaration + "<OrviState presetBank=\"Bank\" presetName=\"Preset\"><PARAM id=\"ls_gain\" value=\"9.0\" presetName=\""
              + juce::String::repeatedString ("&#233;", (int) orv::maxStateTextBytes / 6 + 1) + "\"/></OrviState>" },
    };

    for (const auto& [what, text] : cases)
    {
        OrviProcessor p;
        setParameters (p, changedValues);
        const auto before = currentParameters (p);
        restoreWithinTime (p, stateBlockFromText (text), what);
        EXPECT_EQ (currentParameters (p), before) << what;
    }
}

// What XML allows around the shape the plug-in writes is read as ever. The
// current preset's names come from the root alone, in either order, with each
// reference read as the character it stands for.
TEST (EngineProcessorState, BlocksOfTheWrittenShapeAreRestored)
{
    // A name of a million character references (fewer if the longest name a
    // state links to is shorter): the framework's parser, were it handed
    // them, would take tens of seconds.
    const auto references = juce::jmin (1000000, (int) orv::maxPresetLinkNameBytes / 2);
    const auto longName = juce::String::repeatedString ("&#233;", references);
    const auto longNameRead = juce::String::repeatedString (juce::String::charToString (0xe9), references);
    const auto lsGainNamed = [] (const juce::String& names)
    {
        return "<PARAM id=\"ls_gain\" value=\"9.0\" " + names + "/>";
    };

    const auto ampersands = juce::String::repeatedString ("&", (int) orv::maxStateTextBytes / 4);   // as stateOfTextSize names them

    struct Case { const char* what; juce::String text, bank, preset; };
    const Case cases[] = {
        { "no declaration", "<OrviState>" + lsGainNine + "</OrviState>", {}, {} },
        { "single quotes", declaration + "<OrviState><PARAM id='ls_gain' value='9.0'/></OrviState>", {}, {} },
        { "whitespace in and between the tags", "\n<?xml version=\"1.0\"?>\r\n<OrviState >\n\t<PARAM  id = \"ls_gain\"\nvalue=\"9.0\" />\r\n</OrviState >\n ", {}, {} },
        { "child with an end tag", declaration + "<OrviState><PARAM id=\"ls_gain\" value=\"9.0\"></PARAM></OrviState>", {}, {} },
        { "every kind of reference", declaration + "<OrviState presetBank=\"&apos;\" presetName=\"&amp;&lt;&gt;&quot;&apos;&#233;&#x1F600;&#10;&#1114111;\">"
              + lsGainNine + "</OrviState>",
          "'", juce::String (juce::CharPointer_UTF8 ("&<>\"'\xc3\xa9\xf0\x9f\x98\x80\n\xf4\x8f\xbf\xbf")) },
        { "a child per parameter", declaration + "<OrviState>" + lsGainNine + otherChildren (orv::maxStateChildren - 1) + "</OrviState>", {}, {} },
        { "text at the bound", stateOfTextSize (orv::maxStateTextBytes), ampersands, ampersands },
        { "the preset's name before its bank's", declaration + "<OrviState presetName=\"P&apos;\" presetDirty=\"0\" presetBank=\"B&amp;\">"
              + lsGainNine + "</OrviState>", "B&", "P'" },
        { "a child with names of its own", declaration + "<OrviState presetBank=\"Bank\" presetName=\"Preset\">"
              + lsGainNamed ("presetName=\"Child&apos;s\" presetBank=\"Child\"") + "</OrviState>", "Bank", "Preset" },
        { "only a child with names", declaration + "<OrviState>" + lsGainNamed ("presetBank=\"Child\" presetName=\"Child\"") + "</OrviState>", {}, {} },
        { "a name of a million references, and a child with names", declaration + "<OrviState presetBank=\"Bank\" presetName=\"" + longName + "\">"
              + lsGainNamed ("presetName=\"Child\"") + "</OrviState>", "Bank", longNameRead },
    };

    for (const auto& c : cases)
    {
        OrviProcessor p;
        setParameters (p, changedValues);
        restoreWithinTime (p, stateBlockFromText (c.text), c.what);
        EXPECT_FLOAT_EQ (p.parameterValues[1]->load(), 9.0f) << c.what;
        EXPECT_EQ (p.getCurrentBankName(), c.bank) << c.what;
        // (Not printed when they differ: up to a million characters.)
        EXPECT_TRUE (p.getCurrentPresetName() == c.preset) << c.what << ": " << p.getCurrentPresetName().length()
                                                           << " characters instead of " << c.preset.length();
    }
}

// Names are stored as the preset manager and bank files give them, with any
// character a string can hold: the block saved with them restores them.
TEST (EngineProcessorState, SavedNamesOfAnyCharactersRestore)
{
    const juce::String bank (juce::CharPointer_UTF8 ("B <&> \"quoted\" 'single' \xc3\xa9"));
    const juce::String preset (juce::CharPointer_UTF8 ("Folder/\t\n\r\x01 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80 ]]> --> &amp;"));

    OrviProcessor source;
    setParameters (source, changedValues);
    source.setCurrentPresetByName (bank, preset);
    juce::MemoryBlock block;
    source.getStateInformation (block);

    OrviProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (restored.getCurrentBankName(), bank);
    EXPECT_EQ (restored.getCurrentPresetName(), preset);
    EXPECT_EQ (currentParameters (restored), currentParameters (source));
}

// A name is as long as a user typed it, and a character beyond ASCII takes
// up to ten bytes of text: the block saved with such a name restores it.
TEST (EngineProcessorState, LongNamesRestore)
{
    const juce::String emoji (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb9"));
    const std::pair<juce::String, juce::String> cases[] = {
        { "Bank", "Folder/" + juce::String::repeatedString ("A long name. ", 5000) },
        { "Bank", juce::String::repeatedString (emoji, 7300) },
        { juce::String::repeatedString ("\"&", 20000), "Preset" },
    };

    for (const auto& [bank, preset] : cases)
    {
        OrviProcessor source;
        setParameters (source, changedValues);
        source.setCurrentPresetByName (bank, preset);
        source.dirty.exchange (true);
        juce::MemoryBlock block;
        source.getStateInformation (block);
        ASSERT_GT (block.getSize(), orv::maxStateTextBytes);

        OrviProcessor restored;
        restored.setStateInformation (block.getData(), (int) block.getSize());
        // (Not printed when they differ: tens of thousands of characters.)
        EXPECT_TRUE (restored.getCurrentBankName() == bank) << bank.length() << " characters";
        EXPECT_TRUE (restored.getCurrentPresetName() == preset) << preset.length() << " characters";
        EXPECT_TRUE (restored.dirty.load());
        EXPECT_EQ (currentParameters (restored), currentParameters (source));
    }
}

namespace
{
// What a restore of a state with "ls_gain" at 9 and these names left of the
// instance's current preset, its modified flag and "ls_gain".
struct Restored
{
    juce::String bank, preset;
    bool dirty = false;
    float lsGain = 0.0f;
};

Restored restoreOver (const juce::MemoryBlock& block)
{
    OrviProcessor p;
    setParameters (p, changedValues);
    p.setCurrentPresetByName ("Old bank", "Old preset");
    p.dirty.exchange (true);
    restoreWithinTime (p, block, "a state with long names");
    return { p.getCurrentBankName(), p.getCurrentPresetName(), p.dirty.load(), p.parameterValues[1]->load() };
}

juce::String stateNaming (const juce::String& bank, const juce::String& preset)
{
    return declaration + "<OrviState presetBank=\"" + bank + "\" presetName=\"" + preset + "\" presetDirty=\"1\">"
           + lsGainNine + "</OrviState>";
}
} // namespace

// No bank holds a name beyond the bound, so a link by such a name is dropped,
// as is one whose name is not UTF-8 (a project file damaged on the way); the
// parameters are restored all the same.
TEST (EngineProcessorState, UnusableNamesDropOnlyThePresetLink)
{
    const auto bound = (int) orv::maxPresetLinkNameBytes;
    const auto atTheBound = juce::String::repeatedString ("n", bound - 4) + "&#x1F3B9;";   // four bytes of UTF-8

    const auto kept = restoreOver (stateBlockFromText (stateNaming ("Bank", atTheBound)));
    EXPECT_TRUE (kept.preset == juce::String::repeatedString ("n", bound - 4) + juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb9")))
        << kept.preset.getNumBytesAsUTF8() << " bytes";
    EXPECT_EQ (kept.bank, "Bank");
    EXPECT_TRUE (kept.dirty);
    EXPECT_FLOAT_EQ (kept.lsGain, 9.0f);

    const std::pair<const char*, juce::MemoryBlock> dropped[] = {
        { "preset name one byte beyond the bound", stateBlockFromText (stateNaming ("Bank", "n" + atTheBound)) },
        { "bank name one byte beyond the bound", stateBlockFromText (stateNaming ("n" + atTheBound, "Preset")) },
        { "a lead byte without its continuation", blockWithByte (stateNaming ("Bank", "Pre~set"), (char) 0xc3) },
        { "a lead byte at the end of the name", blockWithByte (stateNaming ("Bank", "Preset~"), (char) 0xf0) },
        { "a continuation byte alone", blockWithByte (stateNaming ("Ba~nk", "Preset"), (char) 0x80) },
    };

    for (const auto& [what, block] : dropped)
    {
        const auto restored = restoreOver (block);
        EXPECT_EQ (restored.bank, "") << what;
        EXPECT_EQ (restored.preset, "") << what;
        EXPECT_FALSE (restored.dirty) << what;
        EXPECT_FLOAT_EQ (restored.lsGain, 9.0f) << what;
    }
}

// Elsewhere, text that is not UTF-8 is not what the plug-in writes, and the
// framework's parser would read its bytes as other characters than the
// shape check saw: the block is refused.
TEST (EngineProcessorState, TextNotUtf8OutsideTheNamesIsRefused)
{
    const std::pair<const char*, juce::String> cases[] = {
        { "in another root attribute", declaration + "<OrviState presetBank=\"Bank\" note=\"a~b\">" + lsGainNine + "</OrviState>" },
        { "in a parameter's ID", declaration + "<OrviState>" + lsGainNine + "<PARAM id=\"hs_~gain\" value=\"1.0\"/></OrviState>" },
    };

    for (const auto& [what, text] : cases)
    {
        OrviProcessor p;
        setParameters (p, changedValues);
        const auto before = currentParameters (p);
        restoreWithinTime (p, blockWithByte (text, (char) 0xc3), what);
        EXPECT_EQ (currentParameters (p), before) << what;
    }
}

// Whatever the parameter tree came to hold, the block saved from it is one
// the plug-in restores: a project reopened keeps the parameters.
TEST (EngineProcessorState, SavedBlockAlwaysRestores)
{
    struct Case { const char* what; std::function<void (OrviProcessor&)> arrange; };
    const Case cases[] = {
        { "a preset name longer than a state holds", [] (OrviProcessor& p)
            { p.setCurrentPresetByName ("Bank", juce::String::repeatedString ("n", (int) orv::maxPresetLinkNameBytes + 1)); } },
        { "a parameter a host set to NaN", [] (OrviProcessor& p)
            { parameter (p, "b1_gain").setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN()); } },
        { "a restored state with children of no parameter", [] (OrviProcessor& p)
            {
                const auto block = stateBlockFromText (declaration + "<OrviState>" + otherChildren (orv::maxStateChildren) + "</OrviState>");
                p.setStateInformation (block.getData(), (int) block.getSize());
            } },
    };

    for (const auto& c : cases)
    {
        OrviProcessor source;
        c.arrange (source);
        setParameter (source, "ls_gain", 6.0f);
        // A value that is no number is left out of the block: it restores as the default.
        auto expected = currentParameters (source);
        for (size_t i = 0; i < expected.size(); ++i)
            if (! std::isfinite (expected[i]))
                expected[i] = defaultParameters()[i];

        juce::MemoryBlock block;
        source.getStateInformation (block);

        OrviProcessor restored;
        setParameters (restored, changedValues);
        restored.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (currentParameters (restored), expected) << c.what;
    }
}
