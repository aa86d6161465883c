#pragma once
#include "platform/FileReplacement.h"

// Watches the steps of every file replacement while the object lives (see
// orv::platform::setReplacementStepWatcher).
class ScopedReplacementStepWatcher
{
public:
    explicit ScopedReplacementStepWatcher (orv::platform::ReplacementStepWatcher watcher)
    {
        orv::platform::setReplacementStepWatcher (std::move (watcher));
    }

    ~ScopedReplacementStepWatcher() { orv::platform::setReplacementStepWatcher ({}); }

    ScopedReplacementStepWatcher (const ScopedReplacementStepWatcher&) = delete;
    ScopedReplacementStepWatcher& operator= (const ScopedReplacementStepWatcher&) = delete;
};
