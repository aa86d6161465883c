/*
 * Holds orvi-host's help text and turns its arguments into a HostOptions. parseHostArguments walks
 * the arguments once, left to right, filling fields as each option appears. A repeated
 * single-valued option overwrites the earlier value, while --set and --set-normalised accumulate.
 * Parsing stops at the first bad argument with a one-line error.
 */
#include "HostCommandLine.h"

namespace orv::host
{
    juce::String getHostUsage()
    {
        // The defaults named here are the initial values in HostOptions, so a change to either
        // needs the other.
        return "Usage: orvi-host BUNDLE.vst3 [options]\n"
               "Loads a VST3 plug-in bundle through JUCE's VST3 hosting, as a DAW does.\n"
               "\n"
               "  --info                  print identity, parameters, latency and programs\n"
               "                          (the default when nothing else is asked)\n"
               "  --set ID=VALUE          set a parameter to a plain value in its own units, read by\n"
               "                          the plug-in's text parser: ls_gain=6, b1_freq=2500, bypass=on\n"
               "  --set-normalised ID=X   set a parameter to a normalised value from 0 to 1\n"
               "                          (ID: the string ID, a four-character code such as byps,\n"
               "                          or the numeric VST3 ID; both options may repeat)\n"
               "  --in FILE.wav           audio to process (default: a generated stereo sine sweep)\n"
               "  --out FILE.wav          process the audio and write the result\n"
               "  --rate HZ               sample rate (default: the input's rate, or 48000)\n"
               "  --block N               block size in samples (default 512)\n"
               "  --seconds S             length of the generated signal (default 3)\n"
               "  --bits 16|24|32         output sample format (32 is float; default 24)\n"
               "  --load-state FILE       restore a saved state before the settings are applied\n"
               "  --save-state FILE       save the state after everything else\n"
               "  --screenshot FILE.png   open the editor in a window and save a picture of it\n"
               "                          (needs an X display; Xvfb serves)\n"
               "  --settle MS             how long the editor may paint before the picture (default 1500)\n";
    }

    bool parseHostArguments (const juce::StringArray& args, HostOptions& options, juce::String& error)
    {
        // Takes the next argument as the value and advances i past it, so the main loop does not
        // read it as an option; the value is taken even when it starts with a dash, e.g. "--settle
        // -5" fails on range, not as an unknown option.
        auto needsValue = [&] (int& i, juce::String& value)
        {
            if (i + 1 >= args.size())
            {
                error = "Option " + args[i] + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };

        // Accepts only digits, a point, exponent letters and signs, then checks the value against
        // an inclusive range; e.g. "--block 0" fails against 1 to 65536, while "--block 512.9"
        // passes and becomes 512 when the caller truncates it.
        auto toNumber = [&] (const juce::String& option, const juce::String& text, double low, double high, double& out)
        {
            const auto t = text.trim();
            if (t.isEmpty() || ! t.containsOnly ("0123456789.eE+-") || t.getDoubleValue() < low || t.getDoubleValue() > high)
            {
                error = "Option " + option + " needs a number from " + juce::String (low) + " to " + juce::String (high)
                        + ", not \"" + text + "\"";
                return false;
            }
            out = t.getDoubleValue();
            return true;
        };

        // Set only by options that produce output (--out, --save-state, --screenshot); when none
        // of them is given, the run falls back to showing info.
        bool anyAction = false;

        for (int i = 0; i < args.size(); ++i)
        {
            const auto& arg = args[i];
            juce::String value;
            double number = 0.0;

            if (arg == "--info")                    { options.showInfo = true; }
            else if (arg == "--set")                { if (! needsValue (i, value)) return false; options.plainSettings.add (value); }
            else if (arg == "--set-normalised")     { if (! needsValue (i, value)) return false; options.normalisedSettings.add (value); }
            else if (arg == "--in")                 { if (! needsValue (i, value)) return false; options.inputFile = juce::File::getCurrentWorkingDirectory().getChildFile (value); }
            else if (arg == "--out")                { if (! needsValue (i, value)) return false; options.outputFile = juce::File::getCurrentWorkingDirectory().getChildFile (value); anyAction = true; }
            else if (arg == "--load-state")         { if (! needsValue (i, value)) return false; options.loadStateFrom = juce::File::getCurrentWorkingDirectory().getChildFile (value); }
            else if (arg == "--save-state")         { if (! needsValue (i, value)) return false; options.saveStateTo = juce::File::getCurrentWorkingDirectory().getChildFile (value); anyAction = true; }
            else if (arg == "--screenshot")         { if (! needsValue (i, value)) return false; options.screenshotFile = juce::File::getCurrentWorkingDirectory().getChildFile (value); anyAction = true; }
            else if (arg == "--rate")               { if (! needsValue (i, value) || ! toNumber (arg, value, 8000, 384000, number)) return false; options.sampleRate = number; }
            else if (arg == "--block")              { if (! needsValue (i, value) || ! toNumber (arg, value, 1, 65536, number)) return false; options.blockSize = (int) number; }
            else if (arg == "--seconds")            { if (! needsValue (i, value) || ! toNumber (arg, value, 0.01, 600, number)) return false; options.demoSeconds = number; }
            else if (arg == "--settle")             { if (! needsValue (i, value) || ! toNumber (arg, value, 0, 60000, number)) return false; options.settleMilliseconds = (int) number; }
            else if (arg == "--bits")
            {
                if (! needsValue (i, value)) return false;
                // Compared as text, so only these exact spellings pass; "024" or "32.0" are
                // refused.
                if (value != "16" && value != "24" && value != "32")
                {
                    error = "Option --bits needs 16, 24 or 32, not \"" + value + "\"";
                    return false;
                }
                options.bitsPerSample = value.getIntValue();
            }
            else if (arg.startsWith ("-"))
            {
                // Reached only after every known option has been tried, so any other argument that
                // starts with a dash is refused and cannot be taken as a bundle path.
                error = "Unknown option " + arg;
                return false;
            }
            else if (options.bundle == juce::File())
            {
                // The first bare argument is the bundle; an empty File means none has been seen
                // yet.
                options.bundle = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
            }
            else
            {
                error = "Unexpected argument \"" + arg + "\" (only one bundle can be given)";
                return false;
            }
        }

        if (options.bundle == juce::File())
        {
            error = "No plug-in bundle given";
            return false;
        }

        // With only --set, --in or --load-state given, info is still printed, since those options
        // produce nothing on their own.
        if (! anyAction)
            options.showInfo = true;

        return true;
    }
}
