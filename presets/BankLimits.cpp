/*
 * Turns the bound a bank write would pass into the sentence shown to the user, with numbers from
 * the BankLimits constants.
 */
#include "presets/BankLimits.h"

juce::String BankLimits::describe (Passed passed)
{
    // Whole megabytes by shifting out 20 bits: 67,108,864 bytes give "64 MB".
    const auto megabytes = [] (size_t bytes) { return juce::String ((juce::int64) (bytes >> 20)) + " MB"; };
    const auto withThousands = [] (size_t number)
    {
        auto digits = juce::String ((juce::int64) number);
        // Commas go in from the right: "1000000" becomes "1000,000" at 4, then "1,000,000" at 1.
        for (int i = digits.length() - 3; i > 0; i -= 3)
            digits = digits.substring (0, i) + "," + digits.substring (i);
        return digits;
    };

    switch (passed)
    {
        case Passed::listedNames: return "a bank holds at most " + withThousands (maxListedNames) + " presets and folders.";
        case Passed::namesEntry:  return "the names of a bank, its presets and its folders take at most "
                                         + megabytes (maxEntryBytes) + " together.";
        case Passed::presetEntry: return "a preset takes at most " + megabytes (maxEntryBytes) + ".";
        case Passed::bankBytes:   return "a bank holds at most " + megabytes (maxBankBytes) + " of presets and names.";
        // No bound passed gives the empty text.
        case Passed::none:        break;
    }

    return {};
}
