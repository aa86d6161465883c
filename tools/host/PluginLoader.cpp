/*
 * Turns a bundle path into a JUCE plug-in description and then into an instance, making a fresh
 * VST3PluginFormat for each step. loadPlugin calls describePlugin first, so a missing bundle or
 * one with no VST3 class fails before any instance is attempted. Both functions report failure
 * through the caller's error string and do not touch it on success.
 */
#include "PluginLoader.h"

namespace orv::host
{
    bool describePlugin (const juce::File& bundle, juce::PluginDescription& description, juce::String& error)
    {
        const auto path = bundle.getFullPathName();

        if (! bundle.exists())
        {
            error = "No plug-in bundle at " + path;
            return false;
        }

        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;

        // findAllTypesForFile is tried only when the format thinks the path could hold a VST3;
        // otherwise types stays empty and the next check reports it.
        if (format.fileMightContainThisPluginType (path))
            format.findAllTypesForFile (types, path);

        if (types.isEmpty())
        {
            error = path + " is not a VST3 plug-in";
            return false;
        }

        // Only the first class found is used; any further classes in the bundle are ignored.
        description = *types.getFirst();
        return true;
    }

    LoadedPlugin loadPlugin (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error)
    {
        LoadedPlugin loaded;

        if (! describePlugin (bundle, loaded.description, error))
            return loaded;

        juce::VST3PluginFormat format;
        juce::String message;
        loaded.instance = format.createInstanceFromDescription (loaded.description, sampleRate, blockSize, message);

        // On this failure the returned LoadedPlugin still carries the description filled in above.
        if (loaded.instance == nullptr)
            error = "Cannot create an instance of " + bundle.getFullPathName()
                    + (message.isNotEmpty() ? ": " + message : juce::String());

        return loaded;
    }
}
