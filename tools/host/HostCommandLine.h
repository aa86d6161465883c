#pragma once
#include <juce_core/juce_core.h>

namespace orv::host
{
    // What one run of orvi-host is asked to do.
    struct HostOptions
    {
        juce::File bundle;
        bool showInfo = false;
        juce::StringArray plainSettings, normalisedSettings;  // "id=value"
        juce::File inputFile, outputFile;
        double sampleRate = 0.0;  // 0: the input file's rate, or 48 kHz for the demo signal
        int blockSize = 512;
        double demoSeconds = 3.0;
        int bitsPerSample = 24;
        juce::File saveStateTo, loadStateFrom, screenshotFile;
        int settleMilliseconds = 1500;
    };

    juce::String getHostUsage();

    // Reads the command line (without the program name). False, with one line in
    // error, for an unknown option or a missing or malformed value.
    bool parseHostArguments (const juce::StringArray& args, HostOptions& options, juce::String& error);
}
