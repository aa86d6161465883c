#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

namespace orv::host
{
    // Opens a connection to the X display for the editor window and creates the
    // window-manager atoms that JUCE's windows expect, so that a bare X server
    // (Xvfb without a window manager) serves too. Call before any window exists;
    // the connection stays open for the life of the process.
    bool prepareDisplay (juce::String& error);

    // Opens the plug-in's editor in a top-level window, lets it paint for
    // settleMilliseconds, grabs the window's pixels from the X server (the
    // editor is drawn by the plug-in's own code into an embedded window, so only
    // the server has the whole picture) and writes them as a PNG file.
    bool captureEditor (juce::AudioPluginInstance& plugin, const juce::File& pngFile, int settleMilliseconds,
                        juce::Image& picture, juce::String& error);

    // The pixels of an editor's window on the desktop as the X server holds
    // them now; a null image when the window is not on the desktop or cannot
    // be read.
    juce::Image grabEditorWindow (juce::AudioProcessorEditor& editor);

    // The pixels of a rectangle of the screen as the X server shows them, the
    // windows of pop-up menus and message boxes included; null when they
    // cannot be read.
    juce::Image grabScreenArea (juce::Rectangle<int> area);

    bool writePng (const juce::Image& image, const juce::File& pngFile, juce::String& error);

    // How many different colours a picture holds: a window that was never
    // painted comes out as one or two.
    int countColours (const juce::Image& picture);
}
