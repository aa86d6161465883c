#pragma once
#include <juce_core/juce_core.h>
#include <cstdlib>
#include <optional>
#include <string>

// Points the home folder (where deleted files go to the trash) somewhere else
// for the life of the object.
class ScopedHome
{
public:
    explicit ScopedHome (const juce::File& home)
    {
        if (const char* old = std::getenv ("HOME"))
            previous = old;
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedHome()
    {
        if (previous.has_value())
            setenv ("HOME", previous->c_str(), 1);
        else
            unsetenv ("HOME");
    }

private:
    std::optional<std::string> previous;
};
