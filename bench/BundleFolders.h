#pragma once
#include "support/ScopedEnvironment.h"
#include <juce_events/juce_events.h>

// Points the plug-in at the built bundle (its factory bank) and at an empty
// user folder for as long as a benchmark runs.
struct BundleFolders
{
    BundleFolders() { juce::MessageManager::getInstance(); }

    TempFolder dataHomeFolder;
    juce::File dataHome = dataHomeFolder();
    ScopedDataHome scopedDataHome { dataHome };
    ScopedModuleFile moduleFile { juce::File (ORVI_BENCH_BUNDLE_DIR).getChildFile ("Contents/x86_64-linux/Orvi.so") };
};
