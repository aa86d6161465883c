#pragma once
#include "presets/SharedBanks.h"
#include <juce_events/juce_events.h>
#include <functional>

// Calls onChange on the message thread after the bank collection changed,
// whichever thread changed it; changes in quick succession give one call. The
// collection only hears "changed" and posts a message: a window is never
// touched from the thread that made the change. Nothing is called once the
// watcher is gone.
class BankChangeWatcher : private orv::SharedBanks::Listener,
                          private juce::AsyncUpdater
{
public:
    BankChangeWatcher (orv::SharedBanks& collection, std::function<void()> changed)
        : banks (collection), onChange (std::move (changed))
    {
        banks.addListener (this);
    }

    ~BankChangeWatcher() override
    {
        banks.removeListener (this);
        cancelPendingUpdate();
    }

private:
    void bankCollectionChanged() override   { triggerAsyncUpdate(); }
    void handleAsyncUpdate() override       { onChange(); }

    orv::SharedBanks& banks;
    std::function<void()> onChange;

    JUCE_DECLARE_NON_COPYABLE (BankChangeWatcher)
};
