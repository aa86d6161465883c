#pragma once
#include <juce_core/juce_core.h>

// The few operating-system services the product needs, in one place.
namespace orv::platform
{
    // The file of the loaded plug-in module (the .so inside the bundle); the
    // skin and the factory banks are found relative to it.
    juce::File getModuleFile();

    // The bundle's resource folder: "Resources" beside the folder that holds
    // the module (Orvi.vst3/Contents/Resources).
    juce::File getBundleResourcesFolder();

    // Per-user application data: $XDG_DATA_HOME, else ~/.local/share.
    juce::File getLocalAppDataFolder();

    // Where import and export dialogs start.
    juce::File getDocumentsFolder();

    // Whether a desktop file dialog program (zenity or kdialog) can be run
    // from the PATH now: the framework's native file chooser runs one.
    bool hasDesktopFileDialog();

    // Moves a file or folder to the desktop's trash; deletes it when there is
    // no trash to move it to. True when it is gone from its place.
    bool moveToTrash (const juce::File& file);

    // A file name as a path relative to the folder it is joined to: the
    // framework reads a name starting with "~" as a path from a home folder,
    // so names made from user input go through this before
    // File::getChildFile or File::getNonexistentChildFile.
    juce::String asFolderRelative (const juce::String& fileName);

    // A child of the folder that nothing is at yet, named as
    // File::getNonexistentChildFile names it (numbers not in brackets), but
    // counting a link that leads nowhere as taken: the framework sees
    // through links and takes such a name for free, and a file written there
    // would either go where the link leads or replace the link.
    juce::File getUnusedChildFile (const juce::File& folder, const juce::String& prefix, const juce::String& suffix);

    // This process's id: names that must differ between processes use it.
    int getProcessId();

    // Tests point the module file somewhere else; an empty File restores the
    // real one.
    void setModuleFileOverride (const juce::File& file);
}
