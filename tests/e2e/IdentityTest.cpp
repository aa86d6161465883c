// The identity a VST3 host reads from the built bundle: what JUCE's scan
// reports, and what the module's factory says when asked directly.
#include "OrviBundle.h"
#include "ComponentAccess.h"
#include "FactoryInfo.h"

namespace
{
    using namespace orv;

    constexpr juce::uint32 manufacturerCode = 0x48726C78;  // 'Hrlx'
    constexpr juce::uint32 pluginCode = 0x4F727669;        // 'Orvi'

    host::FactoryInfo readFactory()
    {
        host::FactoryInfo info;
        juce::String error;
        EXPECT_TRUE (host::readFactoryInfo (e2e::bundleFile(), info, error)) << error;
        return info;
    }
}

TEST (EngineIdentity, HostScanReportsNameVendorVersionAndSubCategories)
{
    juce::PluginDescription d;
    juce::String error;
    ASSERT_TRUE (host::describePlugin (e2e::bundleFile(), d, error)) << error;

    EXPECT_EQ (d.name, "Orvi");
    EXPECT_EQ (d.manufacturerName, "Harlix");
    EXPECT_EQ (d.version, ORVI_VERSION);
    EXPECT_EQ (d.category, "Fx|Fx|EQ");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST (EngineIdentity, FactoryReportsVendorFlagsAndAddresses)
{
    const auto info = readFactory();

    EXPECT_EQ (info.vendor, "Harlix");
    EXPECT_TRUE (info.url.startsWith ("https://")) << info.url;
    EXPECT_EQ (info.email, "");
    EXPECT_EQ (info.flags, 16);  // Unicode only
    EXPECT_TRUE (info.interfaces.contains ("IPluginFactory3"));
}

TEST (EngineIdentity, FactoryListsTheComponentAndItsController)
{
    const auto info = readFactory();
    ASSERT_EQ (info.classes.size(), 2u);

    struct Expected { const char* category; juce::uint32 secondWord; };
    const Expected expected[] = { { "Audio Module Class", 0x9182FAEB }, { "Component Controller Class", 0x1234ABCD } };

    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (expected[i].category);
        const auto& c = info.classes[i];
        EXPECT_EQ (c.name, "Orvi");
        EXPECT_EQ (c.category, expected[i].category);
        EXPECT_TRUE (c.hasExtendedInfo);
        EXPECT_EQ (c.vendor, "Harlix");
        EXPECT_EQ (c.version, ORVI_VERSION);
        EXPECT_EQ (c.cardinality, 0x7FFFFFFF);
        EXPECT_EQ (c.classFlags, 0u);
        // JUCE 7.0.5's bundled SDK is 3.7.2, and its client reports that SDK's version string.
        EXPECT_EQ (c.sdkVersion, "VST 3.7.2");

        const std::array<juce::uint32, 4> words { 0xABCDEF01, expected[i].secondWord, manufacturerCode, pluginCode };
        EXPECT_EQ (c.classIdWords, words) << host::formatClassId (c);
    }

    EXPECT_EQ (info.classes[0].subCategories, "Fx|Fx|EQ");
}

TEST (EngineIdentity, ClassIdBytesFollowThisPlatformsSdkLayout)
{
    // On Linux the SDK is not COM-compatible: each 32-bit word is stored with
    // its most significant byte first.
    const auto info = readFactory();
    ASSERT_FALSE (info.classes.empty());
    const std::array<juce::uint8, 16> bytes { 0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB,
                                              'H', 'r', 'l', 'x', 'O', 'r', 'v', 'i' };
    EXPECT_EQ (info.classes[0].classId, bytes);
}

TEST (EngineIdentity, ComponentHandsItsProcessorOverThePrivateInterface)
{
    auto plugin = e2e::loadOrvi();
    ASSERT_NE (plugin, nullptr);
    EXPECT_TRUE (host::componentAnswersTo (*plugin, { 0x0101ABAB, 0xABCDEF01, manufacturerCode, pluginCode }));
    EXPECT_FALSE (host::componentAnswersTo (*plugin, { 0x0101ABAB, 0xABCDEF02, manufacturerCode, pluginCode }));
}

TEST (EngineIdentity, InstanceReportsNoMidiNoTailAndAnEditor)
{
    auto plugin = e2e::loadOrvi();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Orvi");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (plugin->hasEditor());
}
