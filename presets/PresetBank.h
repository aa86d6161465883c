#pragma once
#include "presets/BankLimits.h"
#include "presets/ResourceFile.h"
#include <atomic>

// A number no other preset of this process has had (see PresetItem::id).
inline juce::uint64 makePresetId() noexcept
{
    static std::atomic<juce::uint64> last { 0 };
    return ++last;
}

// One preset of a bank: its full name ("/" between folder levels) and the
// container entry that held it at the last read or write (empty for a preset
// added since).
struct PresetItem
{
    juce::String name;
    juce::String entryName;
    // Tells this preset from every other one, also from one of the same name,
    // while it stays in its bank's list: renaming or moving it inside the bank
    // keeps it; reading the bank again gives new ones. Never stored.
    juce::uint64 id = makePresetId();
    // True while the bank's file holds this very preset, name and values, in
    // the entry named entryName: a save copies that entry as it is stored
    // instead of reading, encoding and compressing the preset again. Set for
    // the presets read from a file and for all of them once a file was
    // written; any change of the name or the values clears it.
    bool storedUnchanged = false;
};

// One bank: one container file holding the meta entry "__PRESET_META__"
// (type 2: display name, preset names, folder names) and one JSON entry per
// preset (type 5), named by position. Owned by the bank collection; the
// collection's lock guards it.
class PresetBank
{
public:
    static constexpr int metaEntryType = 2;
    static constexpr int presetEntryType = 5;
    static const juce::String metaEntryName;   // "__PRESET_META__"

    juce::String displayName;
    juce::File file;
    ResourceFile resourceFile;                 // reopened after every successful write
    bool writable = false;
    juce::Array<PresetItem> presets;
    juce::StringArray folderNames;             // stored order, no two exactly equal
    juce::Array<juce::var> presetCache;        // one slot per preset: void until read

    // Opening a bank file, the one way every bank is read from disk. Opens
    // the reader on the file and reads the meta entry's bytes with the key,
    // checking the signature first when asked. A file that another process
    // replaced meanwhile is read again, so that a bank saved elsewhere at that
    // moment is not taken for a damaged one. Empty when the file is not a
    // container, fails the check or has no meta entry; `error` gets the
    // reader's reason when it could not be opened (resourceFile then stays
    // unloaded).
    juce::MemoryBlock openFile (const juce::File& bankFile, const juce::String& key, bool verifySignature,
                                juce::String& error);

    // Takes the file, the display name (the file's name when the meta gives
    // none), the presets and the folders from a parsed meta entry. False, and
    // the bank left as it was, when the meta is not a JSON object.
    bool takeMeta (const juce::var& meta, const juce::File& bankFile);

    // Both: true when the file reads as a bank.
    bool read (const juce::File& bankFile, const juce::String& key, bool verifySignature);

    // Fills the preset list, cache slots and folder list from a parsed meta.
    static void readMeta (const juce::var& meta, PresetBank& bank);

    // The entries of a bank file: the meta entry of the bank as it is, and
    // the entry of a preset at its position.
    static ResourceInput makeMetaInput (const PresetBank& bank);
    static ResourceInput makePresetInput (int presetIndex, const juce::var& preset);

    // The bound of BankLimits that this bank's file would pass if it were
    // written as these entries (its meta entry first, then its presets').
    // An entry copied as stored counts with the size its record gives before
    // compression, which every file this product writes gives exactly.
    BankLimits::Passed findPassedLimit (const juce::Array<ResourceInput>& entries) const;
};

// "preset_" + index, zero-padded to at least three digits.
juce::String makePresetEntryName (int index);
// The same, shared with `current` when that already is the name (no new text
// for each of the many presets that keep their place in a save).
juce::String makePresetEntryName (int index, const juce::String& current);

// The bank files' JSON: one line, ", " and ": " separators, non-ASCII
// characters as raw UTF-8, at most 15 decimal places.
juce::String toBankJson (const juce::var& value);

// Parses an entry's bytes as UTF-8 JSON; void when they do not parse, or
// nest deeper or hold more values than any bank file does. The caller
// applies the object test.
juce::var parseBankJson (const juce::MemoryBlock& data);
