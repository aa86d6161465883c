#pragma once
#include "platform/Platform.h"
#include <juce_events/juce_events.h>
#include <cstdlib>

// Points the plug-in at the built bundle (its factory bank) and at an empty
// user folder for as long as a benchmark runs.
struct BundleFolders
{
    BundleFolders()
    {
        juce::MessageManager::getInstance();
        orv::platform::setModuleFileOverride (juce::File (ORVI_BENCH_BUNDLE_DIR).getChildFile ("Contents/x86_64-linux/Orvi.so"));
        ::setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);
    }

    ~BundleFolders()
    {
        orv::platform::setModuleFileOverride ({});
        dataHome.deleteRecursively();
    }

    juce::File dataHome = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getNonexistentChildFile ("orvi-bench-presets", {}, false);
};
