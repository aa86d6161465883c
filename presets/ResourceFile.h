#pragma once
#include "platform/FileReplacement.h"
#include "presets/BankLimits.h"
#include "presets/ResourceText.h"
#include <juce_core/juce_core.h>
#include <atomic>
#include <vector>

namespace juce { class Image; }

// The ".orv" resource container: a 16-byte header, a table of 96-byte entry
// records and the entries' data, each entry normally gzip-compressed and
// optionally enciphered; "__SIG__" may sign all other entries. All integers
// are little-endian. Banks and the editor's skin are containers.

// Public RSA key of the product ("exponent,modulus" in lower-case hex), used
// to verify signed factory containers and to decipher enciphered entries.
extern const juce::String resourcePublicKey;

struct ResourceHeader
{
    static constexpr size_t size = 16;
    static constexpr uint16_t currentMajorVersion = 1;

    static constexpr char magicBytes[8] = { 'O', 'R', 'V', 'R', 'E', 'S', 0, 0 };

    char magic[8] {};              // magicBytes in a genuine file
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
    uint32_t entryCount = 0;
};

struct ResourceEntry
{
    static constexpr size_t size = 96;
    static constexpr size_t nameSize = 64;
    static constexpr uint32_t compressedFlag = 1;
    static constexpr uint32_t encipheredFlag = 2;

    char name[nameSize] {};        // UTF-8, zero-filled; not terminated when all 64 bytes are used
    uint32_t type = 0;             // set by the writer's caller, never interpreted here
    uint32_t flags = 0;
    uint64_t dataOffset = 0;
    uint64_t storedSize = 0;
    uint64_t uncompressedSize = 0;

    // Names compare as bytes up to the first zero byte, at most 64 of them.
    size_t getNameLength() const noexcept;
    bool hasName (const char* wanted, size_t length) const noexcept;
    bool hasName (const juce::String& wanted) const;
};

class ResourceFile;

// One entry to be written: its content before compression, or an entry of
// another container (copiedFrom, its entry copiedEntry) written exactly as
// that one stores it: its bytes as they lie in that file, its flags and its
// size before compression. Copied bytes are read from the other file while
// the new one is written, never held in memory.
struct ResourceInput
{
    juce::String name;
    int type = 0;
    juce::MemoryBlock data;
    const ResourceFile* copiedFrom = nullptr;
    const ResourceEntry* copiedEntry = nullptr;
};

// Reader. Keeps only the entry table in memory; every read opens the file
// again, so no handle stays open between calls.
class ResourceFile
{
public:
    // Reads and checks the header and the whole entry table. On failure the
    // reader is left unloaded with an empty table and error says why.
    bool open (const juce::File& file, juce::String& error);

    // The entry's content: deciphered when flagged and key is not empty, then
    // decompressed when flagged. Empty when unloaded, missing or unreadable,
    // and when the file is no longer the one whose table was read (its
    // offsets would point into another file's data). An entry stored or
    // inflating beyond BankLimits::maxEntryBytes is damaged (or made to
    // exhaust memory) and reads as empty, without more ever being held.
    juce::MemoryBlock readEntry (const juce::String& entryName, const juce::String& key) const;

    // The entry as an input to writeResourceFile that copies it exactly as
    // stored (its bytes neither deciphered nor decompressed, its type and
    // flags) under another name; false when there is no such entry or its
    // bytes do not lie within the file as its table was read. The writer
    // fails when the file is no longer that one by the time it has copied.
    bool copyEntry (const juce::String& entryName, const juce::String& newName, ResourceInput& input) const;
    bool hasEntry (const juce::String& entryName) const       { return loaded && findEntry (entryName) != nullptr; }

    // The entry, read without a key, decoded as PNG; null when that fails.
    juce::Image loadImage (const juce::String& entryName) const;

    // True when "__SIG__" holds a valid signature over all other entries, or
    // when there is none and requireSigned is false (error then untouched).
    bool verifySignature (const juce::String& key, juce::String& error, bool requireSigned) const;

    // True while the file at the path is still the very file and version
    // whose entry table open() read.
    bool isCurrent() const;

    // The file as open() found it when it read the entry table: no version
    // (a stamp that does not exist) when the file changed during the read.
    const orv::platform::FileStamp& getReadVersion() const noexcept   { return stamp; }

    bool isLoaded() const noexcept                            { return loaded; }
    const juce::File& getFile() const noexcept                { return file; }
    const juce::Array<ResourceEntry>& getEntries() const noexcept { return entries; }

private:
    const ResourceEntry* findEntry (const char* name, size_t length) const;
    const ResourceEntry* findEntry (const juce::String& entryName) const;
    juce::MemoryBlock readStoredData (const ResourceEntry&) const;
    juce::MemoryBlock readContent (const ResourceEntry&, const juce::String& key) const;

    bool loaded = false;
    juce::File file;
    juce::Array<ResourceEntry> entries;
    // Each name's first entry: a bank looks up every one of its presets'
    // entries when it is saved, which must not cost a walk over the whole
    // table each. An open-addressed table of entry index + 1 (0: free slot),
    // a power of two long, hashed on the names the entries themselves hold:
    // made with one allocation however many entries there are.
    std::vector<uint32_t> nameSlots;
    void indexNames();
    // With every name once in the table (as in every file this product
    // writes), an entry found is the first of its name, and the entries asked
    // for one after the other (a bank's save) mostly follow each other: the
    // one after the last found is tried first.
    bool namesUnique = false;
    mutable std::atomic<int> lastFound { -1 };
    orv::platform::FileStamp stamp;   // the file as the table was read
};

// Gzip (RFC 1952) at level 9. True when the compressed block is non-empty.
bool gzipResourceData (const juce::MemoryBlock& content, juce::MemoryBlock& compressed);

// Writes a plain container (all entries compressed, none enciphered, no
// signature; entries copied from another container go in as it stores them)
// over target in one step, through orv::platform::FileReplacement (a hidden
// temporary file .My_Presets.orv.orvi-<pid>.tmp beside it, moved over it
// once every byte is on disk); what writers of target killed while saving
// left goes first. A failure leaves target as it was; so does a container
// copied from that changed meanwhile. Given the version of target that the
// entries were made from (see ResourceFile::getReadVersion), target is
// replaced only while it is still that version. writtenVersion, when given,
// receives the version of the file written.
bool writeResourceFile (const juce::File& target, const juce::Array<ResourceInput>& inputs, juce::String& error,
                        const orv::platform::FileStamp& replacedVersion = {},
                        orv::platform::FileStamp* writtenVersion = nullptr);

// Removes the temporary files that container writes in the folder left when
// their process was killed, whichever file they were writing: for a folder
// of this product's own (see orv::platform::removeStaleReplacements).
void removeStaleResourceWrites (const juce::File& folder);
