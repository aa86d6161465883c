#pragma once
#include "platform/Platform.h"
#include "support/TempFolder.h"
#include <cstdlib>
#include <optional>
#include <string>

// Sets an environment variable for the life of the object, and puts back what
// was there before (or removes it) however the test ends.
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (const char* variableName, const juce::String& value) : name (variableName)
    {
        if (const char* old = std::getenv (name.c_str()))
            previous = old;
        ::setenv (name.c_str(), value.toRawUTF8(), 1);
    }

    ~ScopedEnvironmentVariable()
    {
        if (previous.has_value())
            ::setenv (name.c_str(), previous->c_str(), 1);
        else
            ::unsetenv (name.c_str());
    }

    ScopedEnvironmentVariable (const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator= (const ScopedEnvironmentVariable&) = delete;

private:
    std::string name;
    std::optional<std::string> previous;
};

// The home folder: where deleted files go to the trash.
struct ScopedHome : ScopedEnvironmentVariable
{
    explicit ScopedHome (const juce::File& home) : ScopedEnvironmentVariable ("HOME", home.getFullPathName()) {}
};

// The application-data folder, under which the plug-in keeps its user banks.
struct ScopedDataHome : ScopedEnvironmentVariable
{
    explicit ScopedDataHome (const juce::File& dataHome) : ScopedEnvironmentVariable ("XDG_DATA_HOME", dataHome.getFullPathName()) {}
};

// Makes the platform layer take `module` as the loaded module's file (so the
// bundle's folders are found beside it) for the life of the object, and
// restores the real one after, however the test ends.
class ScopedModuleFile
{
public:
    explicit ScopedModuleFile (const juce::File& module) { orv::platform::setModuleFileOverride (module); }
    ~ScopedModuleFile() { orv::platform::setModuleFileOverride ({}); }

    ScopedModuleFile (const ScopedModuleFile&) = delete;
    ScopedModuleFile& operator= (const ScopedModuleFile&) = delete;
};

// A home and an application-data folder of the test process's own, empty at
// the start and removed at the end: whatever a test does without choosing
// its own folders never reaches the user's banks or trash.
struct PrivateUserFolders
{
    PrivateUserFolders()
    {
        folder.file ("home").createDirectory();
        folder.file ("data").createDirectory();
    }

    TempFolder folder;
    ScopedHome home { folder.file ("home") };
    ScopedDataHome dataHome { folder.file ("data") };
};
