/*
 * Folds characters for case-insensitive comparison and writes folded text as UTF-8. ASCII letters
 * are folded directly. Other code points are looked up in a table of ranges, each of which maps
 * every stride-th code point from first to last by adding delta.
 */
#include "browser/CaseFolding.h"
#include "browser/CaseFoldingTable.h"
#include <algorithm>
#include <iterator>

namespace orv
{
juce::juce_wchar foldCase (juce::juce_wchar c) noexcept
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;

    using casefolding::ranges;
    const auto code = (uint32_t) c;
    // The ranges must be sorted by first. upper_bound finds the first range that starts above
    // code, and only the range before it can hold code.
    const auto* range = std::upper_bound (std::begin (ranges), std::end (ranges), code,
                                          [] (uint32_t value, const casefolding::Range& r) { return value < r.first; });
    if (range == std::begin (ranges))
        return c;

    --range;
    if (code > range->last || (code - range->first) % range->stride != 0)
        return c;
    return (juce::juce_wchar) ((int32_t) code + range->delta);
}

void appendFolded (const juce::String& text, std::string& out)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (uint32_t) foldCase (p.getAndAdvance());

        // Plain UTF-8 encoding in one to four bytes; for example, 0xE9 becomes 0xC3 0xA9.
        if (c < 0x80)
        {
            out += (char) c;
        }
        else if (c < 0x800)
        {
            out += (char) (0xc0 | (c >> 6));
            out += (char) (0x80 | (c & 0x3f));
        }
        else if (c < 0x10000)
        {
            out += (char) (0xe0 | (c >> 12));
            out += (char) (0x80 | ((c >> 6) & 0x3f));
            out += (char) (0x80 | (c & 0x3f));
        }
        else
        {
            out += (char) (0xf0 | (c >> 18));
            out += (char) (0x80 | ((c >> 12) & 0x3f));
            out += (char) (0x80 | ((c >> 6) & 0x3f));
            out += (char) (0x80 | (c & 0x3f));
        }
    }
}

std::string foldedUtf8 (const juce::String& text)
{
    std::string out;
    // Folding can change the encoded length, so this reservation is only a hint.
    out.reserve (text.getNumBytesAsUTF8());
    appendFolded (text, out);
    return out;
}
} // namespace orv
