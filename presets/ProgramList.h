#pragma once
#include "presets/SharedBanks.h"
#include <utility>
#include <vector>

namespace orv
{
// The programs one instance offers the plug-in host: every preset of every
// bank as (bank name, preset name), taken once when the instance starts, so
// the host's list stays stable while banks are edited later.
class ProgramList
{
public:
    void rebuild (const SharedBanks& banks);

    // The program of the preset at these indices (matched by its names), or -1.
    int indexOf (const SharedBanks& banks, int bankIndex, int presetIndex) const;

    int size() const noexcept                          { return (int) entries.size(); }
    const std::pair<juce::String, juce::String>* getEntry (int index) const noexcept
    {
        return juce::isPositiveAndBelow (index, size()) ? &entries[(size_t) index] : nullptr;
    }

    // The program index last reported to the host.
    int getLastIndex() const noexcept                  { return lastIndex; }
    void setLastIndex (int index) noexcept             { lastIndex = index; }

private:
    std::vector<std::pair<juce::String, juce::String>> entries;
    int lastIndex = 0;
};
}
