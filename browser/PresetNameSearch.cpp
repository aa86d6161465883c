/*
 * Finds which names in each bank contain the search text, after case folding. start folds the
 * filter, forgets banks the last search did not visit and moves to a new search number.
 * findPresets and findFolders then fetch the bank's kept lists through namesOf, which marks the
 * bank as visited. They fold the list again only if the bank's strings changed, then run one byte
 * search over the joined text. start must come before the finds of each search.
 */
#include "browser/PresetNameSearch.h"
#include "browser/CaseFolding.h"
#include <algorithm>
#include <string_view>

void PresetNameSearch::start (const juce::String& filter)
{
    needle = orv::foldedUtf8 (filter);

    // A bank is kept only if namesOf stamped it with the number of the search now ending; the
    // increment that follows leaves every kept bank unvisited for the new search.
    for (auto i = banks.begin(); i != banks.end();)
        i = i->second.visited == searchNumber ? std::next (i) : banks.erase (i);
    ++searchNumber;
}

bool PresetNameSearch::matches (const juce::String& text) const
{
    return orv::foldedUtf8 (text).find (needle) != std::string::npos;
}

void PresetNameSearch::findPresets (const PresetBank& bank, std::vector<int>& result)
{
    auto& names = namesOf (bank);
    names.presets.update (bank.presets.size(), [&] (int i) -> const juce::String& { return bank.presets.getReference (i).name; });
    names.presets.find (needle, result);
}

void PresetNameSearch::findFolders (const PresetBank& bank, std::vector<int>& result)
{
    auto& names = namesOf (bank);
    names.folders.update (bank.folderNames.size(), [&] (int i) -> const juce::String& { return bank.folderNames.getReference (i); });
    names.folders.find (needle, result);
}

PresetNameSearch::BankNames& PresetNameSearch::namesOf (const PresetBank& bank)
{
    auto& names = banks[&bank];
    names.visited = searchNumber;
    return names;
}

template <typename GetName>
void PresetNameSearch::FoldedList::update (int count, const GetName& getName)
{
    // Names are compared by text pointer, not by content. A different count, or any one pointer
    // that differs, folds the whole list again.
    bool same = sources.size() == (size_t) count;
    for (int i = 0; same && i < count; ++i)
        same = sources[(size_t) i].getCharPointer() == getName (i).getCharPointer();
    if (same)
        return;

    sources.clear();
    text.clear();
    starts.clear();
    for (int i = 0; i < count; ++i)
    {
        const auto& name = getName (i);
        sources.push_back (name);
        starts.push_back (text.size());
        orv::appendFolded (name, text);
        text += '\0';
    }
}

void PresetNameSearch::FoldedList::find (const std::string& wanted, std::vector<int>& result) const
{
    result.clear();
    const std::string_view all (text);

    // A hit never spans two names, because each name ends in a zero byte. upper_bound finds the
    // first name that starts after the hit, and the one before it holds the hit: with starts {0,
    // 4, 9} and a hit at 6, next points at 9, giving index 1. The search then resumes at 9, so
    // each name is reported once and in ascending order.
    for (auto at = all.find (wanted); at != std::string_view::npos;)
    {
        const auto next = std::upper_bound (starts.begin(), starts.end(), at);
        result.push_back ((int) (next - starts.begin()) - 1);
        // The hit lay in the last name, so nothing follows it.
        if (next == starts.end())
            break;
        at = all.find (wanted, *next);
    }
}
