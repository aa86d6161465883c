#pragma once
#include <juce_core/juce_core.h>
#include <unistd.h>

// A fresh folder in the system's temporary directory, deleted with its
// contents when the test ends.
class TempFolder
{
public:
    TempFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      // The process id keeps tests that run in parallel apart.
                      .getNonexistentChildFile ("orvi_test_" + juce::String ((int) getpid()) + "_", "", false))
    {
        folder.createDirectory();
    }

    ~TempFolder()
    {
        // Read-only test files and folders must not outlive the test.
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
            f.setReadOnly (false);
        folder.setReadOnly (false);
        folder.deleteRecursively();
    }

    juce::File operator() () const { return folder; }
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

private:
    juce::File folder;
};
