#include <gtest/gtest.h>
#include "presets/SharedBanks.h"
#include "support/BankFiles.h"
#include <atomic>
#include <thread>

using namespace bankfiles;

// Host threads (program changes, state restores) and the message thread
// (the preset manager) use one collection at the same time. Also built with
// ThreadSanitizer (tests/sanitize), where a missing lock shows as a race.
TEST (BanksConcurrency, HostReadsWhileTheManagerWritesAndRescans)
{
    TempFolder dir;
    const auto user = dir.file ("user");
    for (int b = 0; b < 3; ++b)
        writeSimple (user.getChildFile ("bank" + juce::String (b) + ".orv"), "Bank " + juce::String (b), 20);

    auto banks = orv::SharedBanks::getShared();
    banks->initialise (dir.file ("factory"), user, orvsign::testkeys::firstPublic, "My Presets");

    std::atomic<bool> editing { true };
    std::atomic<int> loads { 0 }, wrongValues { 0 }, saveFailures { 0 };

    const auto host = [&] (int seed)
    {
        juce::Random random (seed);
        auto shared = orv::SharedBanks::getShared();

        while (editing.load())
        {
            const auto bank = random.nextInt (3), preset = random.nextInt (20);
            const auto [b, p] = shared->locatePreset ("Bank " + juce::String (bank),
                                                      "Bank " + juce::String (bank) + " " + juce::String (preset));
            if (b < 0)
                continue;   // mid-rescan, or pushed aside by a created bank

            const auto params = shared->getPresetParams (b, p);
            if (params.isObject())
            {
                ++loads;
                if (params["ls_gain"].toString() != juce::String (preset))
                    ++wrongValues;
            }
            shared->getPresetName (b, p);
            shared->makeUniquePresetName (b, "Bank 0 1");
        }
    };

    std::thread hostA (host, 1), hostB (host, 2);

    // Each round of edits waits (boundedly) until the hosts have read again,
    // so reads and writes overlap however the threads are scheduled.
    const auto waitForLoadsBeyond = [&] (int count)
    {
        for (int i = 0; i < 10000 && loads.load() <= count; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    };

    constexpr int rounds = 12;
    for (int round = 0; round < rounds; ++round)
    {
        waitForLoadsBeyond (loads.load());

        juce::String error;
        {
            const juce::ScopedLock sl (banks->lock);
            if (! banks->saveBank (*banks->banks[round % 3], error))
                ++saveFailures;
        }

        juce::StringPairArray values;
        values.set ("ls_gain", "99");
        if (! banks->addPreset (round % 3, "Added " + juce::String (round), values, error)
            || ! banks->renamePreset (round % 3, banks->getNumPresets (round % 3) - 1, "Renamed " + juce::String (round), error)
            || (round % 2 == 0 && ! banks->deletePreset (round % 3, banks->getNumPresets (round % 3) - 1, error)))
            ++saveFailures;

        if (round % 4 == 1)
            banks->createUserBank ("Extra " + juce::String (round), user, error);
        if (round % 4 == 3)
            banks->refresh();
    }

    editing = false;
    hostA.join();
    hostB.join();

    EXPECT_EQ (saveFailures.load(), 0);
    EXPECT_EQ (wrongValues.load(), 0);
    EXPECT_GE (loads.load(), rounds);
    EXPECT_EQ (banks->banks.size(), 6);
}
