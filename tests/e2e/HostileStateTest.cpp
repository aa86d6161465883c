// Damaged and forged project files: what a host hands the plug-in to
// restore, loaded by the host tool in a child process (load, process a block,
// save), then the state it saved restored again. The plug-in must neither
// crash nor hang the host, must refuse what it cannot have written (keeping
// its settings), and must save a state that restores.
#include "OrviBundle.h"
#include "FactoryInfo.h"
#include "HostProcess.h"
#include "HostState.h"
#include "StateFile.h"
#include "support/StateBlocks.h"
#include "support/TempFolder.h"
#include <limits>

namespace
{
    using namespace orv;

    const juce::String declaration ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> ");
    const juce::String lsGainSix ("<PARAM id=\"ls_gain\" value=\"6.0\"/>");

    juce::MemoryBlock join (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
    {
        auto joined = a;
        joined.append (b.getData(), b.getSize());
        return joined;
    }

    // A state the plug-in accepts, with "ls_gain" at 6 and the host bypass on.
    juce::MemoryBlock validComponentState()
    {
        return join (stateBlockFromText (declaration + "<OrviState>" + lsGainSix + "</OrviState>"),
                     e2e::privateDataTail (e2e::privateDataWithBypass (true)));
    }

    // The client's private data written by hand, as ValueTree::writeToStream
    // lays a tree out, with counts or bytes no real tree has.
    juce::MemoryBlock privateData (const std::function<void (juce::MemoryOutputStream&)>& write)
    {
        juce::MemoryOutputStream out;
        write (out);
        return out.getMemoryBlock();
    }

    int compressedIntSize (int value)
    {
        int size = 1;
        for (auto n = (juce::uint32) value; n > 0; n >>= 8)
            ++size;
        return size;
    }

    // The client's private data as ValueTree::writeToStream lays it out: the
    // host bypass on, `arrayLevels` arrays nested in a second property (the
    // innermost empty), and a chain of `childLevels` trees below the root.
    // Written here because the framework's writer recurses per level.
    juce::MemoryBlock nestedPrivateData (int childLevels, int arrayLevels)
    {
        juce::MemoryOutputStream out;
        out.writeString ("JUCEPrivateData");
        out.writeCompressedInt (arrayLevels > 0 ? 2 : 1);
        out.writeString ("Bypass");
        out.writeCompressedInt (1);
        out.writeByte (2);   // the framework's marker of true

        if (arrayLevels > 0)
        {
            out.writeString ("Nested");
            // An array's size counts its marker, its element count and its
            // element (itself a size and an array), from the innermost out.
            std::vector<int> sizes { 2 };
            while ((int) sizes.size() < arrayLevels)
                sizes.push_back (3 + compressedIntSize (sizes.back()) + sizes.back());

            for (int level = arrayLevels; --level >= 0;)
            {
                out.writeCompressedInt (sizes[(size_t) level]);
                out.writeByte (7);   // the framework's array marker
                out.writeCompressedInt (level > 0 ? 1 : 0);
            }
        }

        out.writeCompressedInt (childLevels > 0 ? 1 : 0);
        for (int level = 1; level <= childLevels; ++level)
        {
            out.writeString ("Level");
            out.writeCompressedInt (0);
            out.writeCompressedInt (level < childLevels ? 1 : 0);
        }

        return out.getMemoryBlock();
    }

    // The same tree written by the framework.
    juce::MemoryBlock nestedPrivateDataWrittenByTheFramework (int childLevels, int arrayLevels)
    {
        juce::ValueTree root ("JUCEPrivateData");
        root.setProperty ("Bypass", true, nullptr);

        if (arrayLevels > 0)
        {
            juce::var nested { juce::Array<juce::var>() };
            for (int level = 1; level < arrayLevels; ++level)
                nested = juce::Array<juce::var> { nested };
            root.setProperty ("Nested", nested, nullptr);
        }

        for (auto parent = root; childLevels-- > 0;)
        {
            const juce::ValueTree child ("Level");
            parent.appendChild (child, nullptr);
            parent = child;
        }

        juce::MemoryOutputStream out;
        root.writeToStream (out);
        return out.getMemoryBlock();
    }

    // The client reads its private data nested this deep, and no deeper.
    constexpr int privateDataDepthBound = 8;

    struct Case
    {
        juce::String what;
        juce::MemoryBlock componentState;
    };

    // Each holds "ls_gain" at 6 where a plug-in that took it would apply it.
    std::vector<Case> hostileStates()
    {
        std::vector<Case> cases;
        const auto plain = [&] (const juce::String& what, const juce::String& xml)
        {
            const auto block = stateBlockFromText (xml);
            cases.push_back ({ what, block });
            cases.push_back ({ what + ", with the client's private data", join (block, e2e::privateDataTail (e2e::privateDataWithBypass (false))) });
        };

        // The framework's parser recursed on this one until the stack ran out.
        plain ("entity that refers to itself", "<!DOCTYPE a [<!ENTITY a \"X&a;\">]><a b=\"&a;\"/>");
        plain ("entity that refers to itself, in a full state",
               "<!DOCTYPE OrviState [<!ENTITY a \"X&a;\">]><OrviState presetName=\"&a;\">" + lsGainSix + "</OrviState>");

        // "Billion laughs": each entity refers to the one below it, again and
        // again. The framework's parser takes an entity's reference from as
        // many characters into its value as the entity's name stands tokens
        // into the DTD, hence the padding; it then expands without end.
        juce::String entities ("<!ENTITY l0 \"lol\">");
        for (int level = 1; level < 10; ++level)
            entities << " <!ENTITY l" << level << " \"" << juce::String::repeatedString ("x", 3 * level + 2)
                     << "l" << (level - 1) << ";" << juce::String::repeatedString ("&", 9) << "\">";
        plain ("entities that expand a billion times",
               "<?xml version=\"1.0\"?> <!DOCTYPE OrviState [" + entities + "]> <OrviState presetName=\"&l9;\">" + lsGainSix + "</OrviState>");

        // Quadratic load time and, from about 30,000 levels, a stack overflow.
        plain ("elements nested 30,000 deep", declaration + "<OrviState>" + lsGainSix + juce::String::repeatedString ("<a>", 30000)
                                                + juce::String::repeatedString ("</a>", 30000) + "</OrviState>");

        // The framework read the first "value", the tree kept the last.
        plain ("attribute twice", declaration + "<OrviState><PARAM id=\"hs_gain\" value=\"0\" value=\"nan\"/>" + lsGainSix + "</OrviState>");

        // Far more than the plug-in writes (the preset's names aside, which
        // are as long as a user made them).
        plain ("text beyond what a state holds", declaration + "<OrviState presetBank=\"Bank\" note=\""
                                                     + juce::String::repeatedString ("n", 70000) + "\">" + lsGainSix + "</OrviState>");
        juce::String children;
        for (int i = 0; i < 3000; ++i)
            children << "<PARAM id=\"p" << i << "\" value=\"1\"/>";
        plain ("thousands of parameter children", declaration + "<OrviState>" + lsGainSix + children + "</OrviState>");

        // The client's private data: its size, then the counts inside it.
        const auto block = stateBlockFromText (declaration + "<OrviState>" + lsGainSix + "</OrviState>");
        const auto bypass = e2e::privateDataWithBypass (true);
        const juce::uint64 n = bypass.getSize();
        const juce::uint64 total = block.getSize() + e2e::privateDataTail (bypass).getSize();
        const juce::uint64 maximum = std::numeric_limits<juce::uint64>::max();
        for (const auto size : { n + 1, n + 8, n + 9, n + block.getSize() + 8, total, total + 1, (juce::uint64) 1 << 31,
                                 (juce::uint64) 1 << 32, ((juce::uint64) 1 << 32) + 5, ((juce::uint64) 1 << 32) + n,
                                 (juce::uint64) 1 << 63, maximum, maximum - 7, maximum - total + 1 })
            cases.push_back ({ "private data of forged size " + juce::String ((juce::int64) size),
                               join (block, e2e::privateDataTail (bypass, size)) });

        constexpr int most = std::numeric_limits<int>::max();
        const std::pair<const char*, juce::MemoryBlock> trees[] = {
            { "two billion properties", privateData ([] (auto& out) { out.writeString ("JUCEPrivateData"); out.writeCompressedInt (most); }) },
            { "two billion children", privateData ([] (auto& out) { out.writeString ("JUCEPrivateData"); out.writeCompressedInt (0); out.writeCompressedInt (most); }) },
            { "children nested 100,000 deep", nestedPrivateData (100000, 0) },
            { "children nested one level beyond the bound", nestedPrivateData (privateDataDepthBound + 1, 0) },
            { "an array of two billion values", privateData ([] (auto& out)
                {
                    out.writeString ("JUCEPrivateData");
                    out.writeCompressedInt (1);
                    out.writeString ("Bypass");
                    out.writeCompressedInt (5);
                    out.writeByte (7);   // the framework's array marker
                    out.writeCompressedInt (most);
                }) },
            { "arrays nested 100,000 deep", nestedPrivateData (0, 100000) },
            { "arrays nested one level beyond the bound", nestedPrivateData (0, privateDataDepthBound + 1) },
            { "bytes left over after its tree", privateData ([] (auto& out)
                {
                    out << e2e::privateDataWithBypass (true);
                    out.writeByte (0);
                }) },
            { "a binary value of two gigabytes", privateData ([] (auto& out)
                {
                    out.writeString ("JUCEPrivateData");
                    out.writeCompressedInt (1);
                    out.writeString ("Bypass");
                    out.writeCompressedInt (most);
                    out.writeByte (8);   // the framework's binary marker
                    out.writeCompressedInt (0);
                }) },
        };
        for (const auto& [what, tree] : trees)
            cases.push_back ({ juce::String ("private data holding ") + what, join (block, e2e::privateDataTail (tree)) });

        return cases;
    }


    // Equal but for the rounding of values that went through their plain
    // units on the way.
    bool sameValues (const std::vector<float>& a, const std::vector<float>& b)
    {
        return a.size() == b.size()
            && std::equal (a.begin(), a.end(), b.begin(), [] (float x, float y) { return std::abs (x - y) < 1.0e-5f; });
    }

    juce::String text (const std::vector<float>& values)
    {
        juce::StringArray texts;
        for (auto v : values)
            texts.add (juce::String (v));
        return "{ " + texts.joinIntoString (", ") + " }";
    }

    // Every parameter away from its default (but the program, which would
    // load a preset over them).
    void moveEveryParameter (juce::AudioPluginInstance& plugin)
    {
        for (auto* p : plugin.getParameters())
            if (host::fourCharCode (host::getVstId (*p)) != "prst")
                p->setValueNotifyingHost (0.77f);
    }

    // Loads the state file with the host tool, processes a block and saves
    // the state; then restores that saved state into an instance whose
    // parameters were all moved, and gives its values.
    std::vector<float> loadProcessSaveAndRestore (const juce::MemoryBlock& componentState, const TempFolder& folder)
    {
        const auto input = folder.file ("project.bin"), saved = folder.file ("saved.bin");
        saved.deleteFile();
        const auto hostState = e2e::hostStateHolding (componentState);
        if (! input.replaceWithData (hostState.getData(), hostState.getSize()))
        {
            ADD_FAILURE() << "cannot write " << input.getFullPathName();
            return {};
        }

        const auto run = e2e::runHost ({ e2e::bundleFile().getFullPathName(), "--load-state", input.getFullPathName(),
                                         "--out", folder.file ("out.wav").getFullPathName(), "--seconds", "0.05",
                                         "--save-state", saved.getFullPathName() });
        if (! run.succeeded())
        {
            ADD_FAILURE() << "the host: " << run.ending << "\n" << run.errors;
            return {};
        }

        auto again = e2e::loadOrvi();
        if (again == nullptr)
            return {};
        moveEveryParameter (*again);
        juce::String error;
        EXPECT_TRUE (host::restoreStateFile (*again, saved, error)) << error;
        return e2e::valuesOf (*again);
    }

    // The values of an instance that took validComponentState().
    std::vector<float> acceptedValues()
    {
        auto expected = e2e::loadOrvi();
        if (expected == nullptr)
            return {};
        e2e::parameter (*expected, "ls_gain").setValueNotifyingHost (e2e::parameter (*expected, "ls_gain").getValueForText ("6"));
        e2e::parameter (*expected, "byps").setValueNotifyingHost (1.0f);
        return e2e::valuesOf (*expected);
    }
}

TEST (EngineHostileState, AcceptedStateComesBackThroughTheSameSteps)
{
    const TempFolder folder;
    const auto values = loadProcessSaveAndRestore (validComponentState(), folder);
    ASSERT_FALSE (values.empty());
    EXPECT_TRUE (sameValues (values, acceptedValues())) << text (values) << " instead of " << text (acceptedValues());
}

// Private data nested as deep as the client reads is read, the host bypass
// with it.
TEST (EngineHostileState, PrivateDataNestedToTheBoundIsRead)
{
    const TempFolder folder;
    const auto block = stateBlockFromText (declaration + "<OrviState>" + lsGainSix + "</OrviState>");
    const std::pair<int, int> cases[] = { { privateDataDepthBound, 0 }, { 0, privateDataDepthBound },
                                          { privateDataDepthBound, privateDataDepthBound } };

    for (const auto& [childLevels, arrayLevels] : cases)
    {
        SCOPED_TRACE (juce::String (childLevels) + " levels of children, " + juce::String (arrayLevels) + " of arrays");
        const auto tree = nestedPrivateData (childLevels, arrayLevels);
        ASSERT_EQ (tree, nestedPrivateDataWrittenByTheFramework (childLevels, arrayLevels));
        const auto values = loadProcessSaveAndRestore (join (block, e2e::privateDataTail (tree)), folder);
        EXPECT_TRUE (sameValues (values, acceptedValues())) << text (values) << " instead of " << text (acceptedValues());
    }
}

TEST (EngineHostileState, RefusedWithoutCrashOrHangAndTheSavedStateRestores)
{
    const TempFolder folder;
    auto fresh = e2e::loadOrvi();
    ASSERT_NE (fresh, nullptr);
    const auto freshValues = e2e::valuesOf (*fresh);

    for (const auto& c : hostileStates())
    {
        const auto values = loadProcessSaveAndRestore (c.componentState, folder);
        EXPECT_TRUE (sameValues (values, freshValues)) << c.what << ": " << text (values) << " instead of " << text (freshValues);
    }
}

// The plug-in client hands a host's value to the parameter as it comes, NaN
// included; the state saved afterwards still restores (that parameter at
// its default).
TEST (EngineHostileState, StateSavedAfterTheHostSentNaNRestores)
{
    auto source = e2e::loadOrvi();
    ASSERT_NE (source, nullptr);
    auto& lsGain = e2e::parameter (*source, "ls_gain");
    lsGain.setValueNotifyingHost (lsGain.getValueForText ("6"));
    e2e::parameter (*source, "hs_gain").setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    juce::MemoryBlock saved;
    source->getStateInformation (saved);

    auto expected = e2e::loadOrvi();
    ASSERT_NE (expected, nullptr);
    e2e::parameter (*expected, "ls_gain").setValueNotifyingHost (lsGain.getValueForText ("6"));

    auto restored = e2e::loadOrvi();
    ASSERT_NE (restored, nullptr);
    moveEveryParameter (*restored);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE (sameValues (e2e::valuesOf (*restored), e2e::valuesOf (*expected))) << text (e2e::valuesOf (*restored)) << " instead of " << text (e2e::valuesOf (*expected));
}
