/*
 * Moves a plug-in's opaque host state between the instance and a file. Saving asks the plug-in for
 * its state block and writes it whole. Restoring reads the file, checks that it parses as JUCE's
 * binary-wrapped XML, and only then hands it to the plug-in. Both return false with a one-line
 * reason in error.
 */
#include "StateFile.h"

namespace orv::host
{
    bool saveStateFile (juce::AudioPluginInstance& plugin, const juce::File& file, juce::String& error)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);

        // An empty block is refused, so a zero-length state file is never written.
        if (state.isEmpty())
        {
            error = "The plug-in gave an empty state";
            return false;
        }

        // replaceWithData overwrites any existing file at this path.
        if (! file.replaceWithData (state.getData(), state.getSize()))
        {
            error = "Cannot write the state file " + file.getFullPathName();
            return false;
        }

        return true;
    }

    bool restoreStateFile (juce::AudioPluginInstance& plugin, const juce::File& file, juce::String& error)
    {
        juce::MemoryBlock state;

        if (! file.existsAsFile() || ! file.loadFileAsData (state))
        {
            error = "Cannot read the state file " + file.getFullPathName();
            return false;
        }

        // The host's state is an XML block holding the component's and the
        // controller's streams; anything else was not written by a host.
        if (juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()) == nullptr)
        {
            error = file.getFullPathName() + " is not a saved plug-in state";
            return false;
        }

        // setStateInformation returns nothing, so success here only means the block passed the XML
        // check above.
        plugin.setStateInformation (state.getData(), (int) state.getSize());
        return true;
    }
}
