#pragma once
#include <juce_core/juce_core.h>

// Reading files that arrive from anywhere (a bank folder, an import dialog):
// only regular files are read as data. Opening a FIFO blocks until a writer
// comes, which may be never, and opening a device may act on it; neither must
// happen to a host that is only looking for presets.
namespace orv::platform
{
    // A regular file, once every symbolic link to it is followed.
    bool isRegularFile (const juce::File& file);

    // Reads a regular file; opening it never blocks. A path that reaches
    // anything else, also one put in its place after a look at it, does not
    // open (openedOk() is false) and is read as empty.
    class RegularFileInputStream : public juce::InputStream
    {
    public:
        explicit RegularFileInputStream (const juce::File& file);
        ~RegularFileInputStream() override;

        bool openedOk() const noexcept   { return handle >= 0; }

        juce::int64 getTotalLength() override;
        // The bytes the file takes up on its disk: far fewer than its length
        // for a sparse file, whose holes hold nothing.
        juce::int64 getStoredLength();
        bool isExhausted() override;
        int read (void* destBuffer, int maxBytesToRead) override;
        juce::int64 getPosition() override   { return position; }
        bool setPosition (juce::int64 newPosition) override;

    private:
        int handle = -1;
        juce::int64 position = 0;
        JUCE_DECLARE_NON_COPYABLE (RegularFileInputStream)
    };
}
