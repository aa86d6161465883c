// orvi-host: loads a VST3 bundle through JUCE's own VST3 hosting and shows,
// sets, processes, saves and pictures it. Every failure ends the run with a
// non-zero exit code and one line on stderr saying what is wrong.
#include "AudioRender.h"
#include "EditorCapture.h"
#include "FactoryInfo.h"
#include "HostCommandLine.h"
#include "ParameterAccess.h"
#include "PluginLoader.h"
#include "StateFile.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <iostream>

namespace
{
    using namespace orv::host;

    // Formats value as 0x followed by upper-case hex padded to digits places; for example, 255
    // with 8 digits gives 0x000000FF. A longer value is not cut.
    juce::String hex (juce::int64 value, int digits)
    {
        return "0x" + juce::String::toHexString (value).paddedLeft ('0', digits).toUpperCase();
    }

    // Converts a linear peak to dBFS with two decimals; for example, 0.5 gives about -6.02 dBFS.
    // Zero or negative gains print as silent instead of going through the conversion.
    juce::String decibels (float gain)
    {
        return gain > 0.0f ? juce::String (juce::Decibels::gainToDecibels (gain), 2) + " dBFS" : juce::String ("silent");
    }

    // Prints the host scan's description first, then the factory's own data and each class it
    // lists, so the two views can be compared.
    void printIdentity (const juce::PluginDescription& d, const FactoryInfo& factory)
    {
        std::cout << "Plug-in\n"
                  << "  name:            " << d.name << "\n"
                  << "  vendor:          " << d.manufacturerName << "\n"
                  << "  version:         " << d.version << "\n"
                  << "  category:        " << d.category << "\n"
                  << "  format:          " << d.pluginFormatName << (d.isInstrument ? " instrument" : " effect") << "\n"
                  << "  channels:        " << d.numInputChannels << " in, " << d.numOutputChannels << " out\n"
                  << "  uniqueId:        " << hex ((juce::uint32) d.uniqueId, 8) << "\n"
                  << "  deprecatedUid:   " << hex ((juce::uint32) d.deprecatedUid, 8) << "\n"
                  << "Factory (" << factory.interfaces.joinIntoString (", ") << ")\n"
                  << "  vendor:          " << factory.vendor << "\n"
                  << "  url:             " << factory.url << "\n"
                  << "  email:           " << factory.email << "\n"
                  << "  flags:           " << factory.flags << "\n";

        for (size_t i = 0; i < factory.classes.size(); ++i)
        {
            const auto& c = factory.classes[i];
            juce::StringArray codes;
            // Words 2 and 3 of the class ID are also shown as four-character codes.
            for (auto w : { c.classIdWords[2], c.classIdWords[3] })
                codes.add (fourCharCode (w));

            std::cout << "  class " << i << ":         " << c.name << " (" << c.category << ")\n"
                      << "    class ID:      " << formatClassId (c) << " (" << codes.joinIntoString (", ") << ")\n";
            // The extended fields are printed only for classes whose hasExtendedInfo is set.
            if (c.hasExtendedInfo)
                std::cout << "    sub-categories: " << c.subCategories << "\n"
                          << "    vendor:        " << c.vendor << "\n"
                          << "    version:       " << c.version << "\n"
                          << "    SDK version:   " << c.sdkVersion << "\n";
            std::cout << "    cardinality:   " << hex (c.cardinality, 8) << "\n"
                      << "    class flags:   " << c.classFlags << "\n";
        }
    }

    void printProcessorInfo (juce::AudioPluginInstance& plugin)
    {
        std::cout << "Processor\n"
                  << "  latency:         " << plugin.getLatencySamples() << " samples\n"
                  << "  tail:            " << plugin.getTailLengthSeconds() << " s\n"
                  << "  MIDI:            " << (plugin.acceptsMidi() ? "in" : "no input") << ", "
                  << (plugin.producesMidi() ? "out" : "no output") << "\n"
                  << "  editor:          " << (plugin.hasEditor() ? "yes" : "no") << "\n"
                  << "  programs:        " << plugin.getNumPrograms() << " (current " << plugin.getCurrentProgram() << ")\n";

        // Program names are listed for at most the first 200 programs, although the count printed
        // above is the full number.
        for (int i = 0; i < juce::jmin (plugin.getNumPrograms(), 200); ++i)
            std::cout << "    " << i << ": \"" << plugin.getProgramName (i) << "\"\n";

        // describeParameters supplies the text each parameter shows at its minimum, default and
        // maximum, as well as its value now.
        const auto parameters = describeParameters (plugin);
        std::cout << "Parameters (" << parameters.size() << "; values as the plug-in shows them at min / default / max)\n";

        for (const auto& p : parameters)
        {
            std::cout << "  " << juce::String (p.index).paddedLeft (' ', 2) << "  id " << p.displayId.paddedRight (' ', 10)
                      << " \"" << p.name << "\"" << (p.label.isNotEmpty() ? " [" + p.label + "]" : juce::String()) << "\n"
                      << "      range " << p.textAtMinimum << " .. " << p.textAtMaximum
                      << ", default " << p.textAtDefault << " (" << p.defaultValue << ")"
                      << ", now " << p.textNow
                      << (p.discrete ? ", " + juce::String (p.numSteps) + " steps" : juce::String (", continuous"))
                      << (p.automatable ? "" : ", not automatable")
                      << (p.isHostBypass ? ", host bypass" : "") << "\n";
        }
    }

    // Returns 1 after printing, so callers can write return fail (...) and pass it on as run's
    // exit code.
    int fail (const juce::String& message)
    {
        // One write: the framework's debug messages come from other threads too.
        std::cerr << ("orvi-host: " + message + "\n") << std::flush;
        return 1;
    }

    // Runs the requested steps in a fixed order: display setup, input reading, loading, preparing,
    // state restore, parameter settings, info, processing, state save and editor picture. The
    // first failure returns 1 through fail. Because the state is saved after processing, it
    // reflects any settings applied before it.
    int run (const HostOptions& options)
    {
        // Whenever a screenshot is asked for, the display is prepared before anything else is read
        // or loaded.
        if (options.screenshotFile != juce::File())
        {
            juce::String error;
            if (! prepareDisplay (error))
                return fail (error);
        }

        // Read the input first so that a bad file is reported before any loading.
        juce::AudioBuffer<float> audio;
        double inputRate = 0.0;
        // Processing happens only when an output file is given; an input file alone is read and
        // sets the channel count, but it is not processed.
        const bool processing = options.outputFile != juce::File();
        juce::String error;

        if (options.inputFile != juce::File() && ! readAudioFile (options.inputFile, audio, inputRate, error))
            return fail (error);

        // An explicit sample rate wins, then the input file's rate, then 48000 Hz. For example, a
        // 44100 Hz file with no rate option runs at 44100.
        const double sampleRate = options.sampleRate > 0.0 ? options.sampleRate : (inputRate > 0.0 ? inputRate : 48000.0);

        // With no input file, a demo signal of demoSeconds is made at the chosen rate. An input at
        // another rate is resampled, for example from 44100 to 96000 when the option asks for
        // 96000.
        if (processing && options.inputFile == juce::File())
            audio = makeDemoSignal (sampleRate, options.demoSeconds);
        else if (inputRate > 0.0 && inputRate != sampleRate)
            audio = resample (audio, inputRate, sampleRate);

        auto loaded = loadPlugin (options.bundle, sampleRate, options.blockSize, error);
        if (loaded.instance == nullptr)
            return fail (error);

        auto& plugin = *loaded.instance;
        // An empty buffer leads to the plug-in being prepared for two channels.
        const int channels = audio.getNumChannels() > 0 ? audio.getNumChannels() : 2;

        if (! preparePlugin (plugin, channels, sampleRate, options.blockSize, error))
            return fail (error);

        // The state is restored before the parameter settings are applied, so settings from the
        // command line override values from the saved state.
        if (options.loadStateFrom != juce::File())
        {
            if (! restoreStateFile (plugin, options.loadStateFrom, error))
                return fail (error);
            std::cout << "Restored the state from " << options.loadStateFrom.getFullPathName() << "\n";
        }

        // Plain settings are applied before normalised ones. Each assignment's text before = is
        // echoed with the value the plug-in reports as applied.
        for (auto [settings, normalised] : { std::pair { &options.plainSettings, false }, std::pair { &options.normalisedSettings, true } })
        {
            for (const auto& assignment : *settings)
            {
                juce::String applied;
                if (! setParameter (plugin, assignment, normalised, applied, error))
                    return fail (error);
                std::cout << "Set " << assignment.upToFirstOccurrenceOf ("=", false, false).trim() << " to " << applied << "\n";
            }
        }

        if (options.showInfo)
        {
            FactoryInfo factory;
            if (! readFactoryInfo (options.bundle, factory, error))
                return fail (error);
            printIdentity (loaded.description, factory);
            printProcessorInfo (plugin);
        }

        if (processing)
        {
            // Peaks are taken before and after processing so the report can compare levels per
            // channel; processInBlocks works in place on audio.
            const auto inPeaks = channelPeaks (audio);
            processInBlocks (plugin, audio, options.blockSize);
            const auto outPeaks = channelPeaks (audio);

            // A NaN or infinite sample stops the run before any output file is written.
            if (const auto bad = findNonFiniteSample (audio); bad.isNotEmpty())
                return fail ("The plug-in's output holds NaN or infinite samples (first at " + bad + ")");

            if (! writeWavFile (options.outputFile, audio, sampleRate, options.bitsPerSample, error))
                return fail (error);

            std::cout << "Processed " << (options.inputFile != juce::File() ? options.inputFile.getFullPathName()
                                                                            : juce::String ("the generated sine sweep"))
                      << ": " << audio.getNumSamples() << " samples, " << channels << " channel(s) at " << sampleRate
                      << " Hz in blocks of " << options.blockSize << " (latency " << plugin.getLatencySamples() << " samples)\n";

            // One line per channel compares the input peak with the output peak.
            for (int ch = 0; ch < channels; ++ch)
                std::cout << "  channel " << ch << " peak: in " << decibels (inPeaks[ch]) << ", out " << decibels (outPeaks[ch]) << "\n";

            std::cout << "Wrote " << options.outputFile.getFullPathName() << " (" << options.bitsPerSample << "-bit WAV)\n";
        }

        if (options.saveStateTo != juce::File())
        {
            if (! saveStateFile (plugin, options.saveStateTo, error))
                return fail (error);
            std::cout << "Saved the state to " << options.saveStateTo.getFullPathName() << "\n";
        }

        // The editor picture is taken last, after processing and state saving are done with the
        // plug-in.
        if (options.screenshotFile != juce::File())
        {
            juce::Image picture;
            if (! captureEditor (plugin, options.screenshotFile, options.settleMilliseconds, picture, error))
                return fail (error);
            std::cout << "Wrote a picture of the editor (" << picture.getWidth() << " x " << picture.getHeight() << ", "
                      << countColours (picture) << " colours) to " << options.screenshotFile.getFullPathName() << "\n";
        }

        // Resources are released only on the success path; every earlier failing return skips
        // this.
        plugin.releaseResources();
        return 0;
    }
}

// Arguments are parsed before JUCE is initialised, so help and usage errors need no GUI setup. A
// bad argument exits with 2, which is distinct from run's 1.
int main (int argc, char* argv[])
{
    juce::StringArray args;
    // Each argument is read as UTF-8.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String (juce::CharPointer_UTF8 (argv[i])));

    // --help or -h anywhere among the arguments prints the usage and exits 0 without parsing the
    // rest.
    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << getHostUsage();
        return 0;
    }

    HostOptions options;
    juce::String error;

    if (! parseHostArguments (args, options, error))
    {
        std::cerr << "orvi-host: " << error << " (see orvi-host --help)" << std::endl;
        return 2;
    }

    // The GUI initialiser lives until main returns, so it covers the whole of run.
    juce::ScopedJuceInitialiser_GUI juce;
    return run (options);
}
