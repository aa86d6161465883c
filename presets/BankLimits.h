#pragma once
#include <juce_core/juce_core.h>
#include <cstddef>

// The bounds of one bank file, shared by the code that writes banks and the
// code that reads them: a bank that a save, New Bank, an import or an export
// writes is within them, and the reader takes everything within them, so
// whatever was saved is listed whole at the next start. A write that would
// pass one is refused with the text of describe(), and nothing is written.
struct BankLimits
{
    // The presets and folder names that one bank lists together. Ten times
    // the largest library a user keeps in one bank, and what the reader has
    // always taken: a bank file another version wrote stays readable.
    static constexpr size_t maxListedNames = 1000 * 1000;

    // What one entry may hold inflated: the meta entry (the bank's, its
    // presets' and its folders' names) or one preset. The reader treats an
    // entry stored or inflating beyond it as damaged (a gzip bomb, say) and
    // never holds more; the JSON text a save writes always takes less space
    // compressed than inflated.
    static constexpr size_t maxEntryBytes = (size_t) 64 * 1024 * 1024;

    // What all entries of one bank may hold together inflated: also the
    // import's guard, which stops reading a file from elsewhere once its
    // entries pass it. A genuine bank of 100,000 presets holding every
    // parameter takes about 33 MB (about 330 bytes of preset text each), and
    // long names (hundreds of bytes, held by the meta entry and the preset's
    // own) add tens of MB more: such a bank stays far inside this. An import
    // holds the bank it writes in memory, so this also bounds its memory (a
    // few hundred MB) and its time (seconds of compression), where a small
    // file of entries that each inflate to nearly the entry bound would
    // otherwise take gigabytes and minutes.
    static constexpr size_t maxBankBytes = (size_t) 256 * 1024 * 1024;

    // The values the reader parses in one entry's JSON: every name a bank may
    // list, plus room for the keys and values of a meta entry and of a preset
    // object (tens of them), so that anything the writer allows parses. Each
    // parsed value takes tens of bytes of memory where its text may take two;
    // a text holding more is not read.
    static constexpr size_t maxJsonValues = maxListedNames + 1000;

    // Which bound a bank file would pass.
    enum class Passed
    {
        none,
        listedNames,    // maxListedNames
        namesEntry,     // maxEntryBytes, by the meta entry
        presetEntry,    // maxEntryBytes, by a preset's entry
        bankBytes       // maxBankBytes
    };

    // The text naming the bound, for a message that says what was refused
    // ("a bank holds at most 1,000,000 presets and folders."); empty for none.
    static juce::String describe (Passed);
};
