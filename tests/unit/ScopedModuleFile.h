#pragma once
#include "platform/Platform.h"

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
