#pragma once
#include "presets/ResourceFile.h"
#include <juce_events/juce_events.h>
#include <utility>
#include <vector>

// Helpers shared by the fuzz targets.
namespace fuzz
{
// A file that lives only in memory (memfd): the container reader opens files
// by path, and each input is handed to it through this file without touching
// a disk or scanning a folder.
class MemoryFile
{
public:
    MemoryFile();
    ~MemoryFile();

    void write (const void* data, size_t size);
    const juce::File& getFile() const noexcept { return file; }

private:
    int fd = -1;
    juce::File file;

    JUCE_DECLARE_NON_COPYABLE (MemoryFile)
};

// Container bytes with each entry stored as it is (neither compressed nor
// enciphered), so that inputs reach the entry's own decoder directly.
juce::MemoryBlock makeStoredContainer (const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries);

// Starts the framework's message thread and GUI runtime once for the whole
// run; it shuts down when libFuzzer ends the process.
void startJuce();

// Points the application-data and home folders at fresh temporary folders
// for the whole run, so that plug-in instances never touch the user's banks
// or trash.
void usePrivateUserFolders();
} // namespace fuzz
