/*
 * Builds a fresh flat list of every (bank, preset) index pair under the collection's lock, finds
 * the current pair in it and loads the neighbour at `delta` steps, wrapping at both ends.
 */
#include "presets/PresetHost.h"
#include <algorithm>
#include <vector>

namespace orv
{
bool PresetHost::stepPreset (int delta)
{
    // Taken afresh at every step, so stepping follows bank edits at once.
    std::vector<std::pair<int, int>> all;
    {
        auto& banks = getBanks();
        const juce::ScopedLock sl (banks.lock);

        for (int b = 0; b < banks.banks.size(); ++b)
            for (int p = 0; p < banks.banks[b]->presets.size(); ++p)
                all.emplace_back (b, p);
    }

    if (all.empty())
        return false;

    const auto n = (int) all.size();
    const auto currentPair = std::make_pair (getCurrentBankIndex(), getCurrentPresetIndex());
    const auto found = std::find (all.begin(), all.end(), currentPair);

    int target;
    // Adding n before the second modulo keeps a backward step in range: with n = 5, position 0 and
    // delta -1, (-1 % 5 + 5) % 5 gives 4, the last preset.
    if (found != all.end())
        target = (((int) (found - all.begin()) + delta) % n + n) % n;
    else
        target = delta > 0 ? 0 : n - 1;

    return loadPreset (all[(size_t) target].first, all[(size_t) target].second);
}
}
