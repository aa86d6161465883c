#pragma once
#include "presets/PresetBank.h"
#include <string>
#include <unordered_map>
#include <vector>

// The manager's search over the collection's names (bank names, full preset
// names, folder paths), compared case-folded (CaseFolding.h). The folded
// names of each bank are kept from one search to the next and folded again
// only when the bank holds other strings: juce::String shares one text
// between its copies and copies it before any change, so a kept name that
// points at the same text as the bank's name is that very name.
class PresetNameSearch
{
public:
    // Starts a search for a filter that is not empty. Banks the search does
    // not visit before the next start are forgotten then.
    void start (const juce::String& filter);

    bool matches (const juce::String& text) const;

    // Indices of the bank's presets / folder-list entries whose name contains
    // the filter, ascending.
    void findPresets (const PresetBank& bank, std::vector<int>& result);
    void findFolders (const PresetBank& bank, std::vector<int>& result);

private:
    // One list of names folded into one text, each name followed by a zero
    // byte (which no filter holds), so one byte search runs over all of them.
    struct FoldedList
    {
        std::vector<juce::String> sources;
        std::string text;
        std::vector<size_t> starts;

        template <typename GetName>
        void update (int count, const GetName& getName);
        void find (const std::string& needle, std::vector<int>& found) const;
    };

    struct BankNames
    {
        FoldedList presets, folders;
        unsigned visited = 0;
    };

    BankNames& namesOf (const PresetBank& bank);

    std::string needle;
    unsigned searchNumber = 0;
    std::unordered_map<const PresetBank*, BankNames> banks;
};
