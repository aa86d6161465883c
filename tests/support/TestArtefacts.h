#pragma once
#include <juce_core/juce_core.h>

// Where tests leave pictures and files for people to look at: the build's
// test-artefacts folder under ctest, a temporary folder otherwise.
inline juce::File testArtefactFolder()
{
    const auto env = juce::SystemStats::getEnvironmentVariable ("ORVI_TEST_ARTEFACTS", {});
    auto dir = env.isNotEmpty() ? juce::File (env)
                                : juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvi-test-artefacts");
    dir.createDirectory();
    return dir;
}
