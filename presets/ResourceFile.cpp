#include "presets/ResourceFile.h"
#include "presets/ResourceCipher.h"
#include "platform/FileReplacement.h"
#include "platform/RegularFileInputStream.h"
#include <string_view>

// The container reader: the header and entry table, the entries' bytes
// (inflated and deciphered as flagged) and the signature over them. The
// writer is ResourceFileWriter.cpp, the cryptography ResourceCipher.cpp, the
// text handling ResourceText.cpp, and the file identity and atomic
// replacement platform/FileReplacement.cpp.

namespace
{
const char* const signatureEntryName = "__SIG__";
constexpr int inflateStepSize = 65536;
constexpr uint32_t tableReadRecords = 1024;   // entry records read and checked at a time

// Little-endian field readers over a byte range; a field that the range
// ends before reads as 0.
template <typename IntType>
IntType readLittleEndian (const uint8_t* data, size_t available, size_t offset)
{
    if (offset > available || available - offset < sizeof (IntType))
        return 0;

    uint64_t value = 0;
    for (size_t i = 0; i < sizeof (IntType); ++i)
        value |= (uint64_t) data[offset + i] << (8 * i);
    return (IntType) value;
}

template <typename IntType>
IntType readLittleEndian (juce::InputStream& in)
{
    uint8_t bytes[sizeof (IntType)] {};
    const auto got = in.read (bytes, (int) sizeof (IntType));
    return readLittleEndian<IntType> (bytes, got > 0 ? (size_t) got : 0, 0);
}

// InputStream::read takes an int count: larger blocks are read in parts.
size_t readFully (juce::InputStream& in, void* dest, size_t size)
{
    size_t done = 0;

    while (done < size)
    {
        const auto part = (int) juce::jmin (size - done, (size_t) (1 << 30));
        const auto got = in.read (static_cast<char*> (dest) + done, part);

        if (got <= 0)
            break;

        done += (size_t) got;
    }

    return done;
}

bool isBlankRecord (const uint8_t* record)
{
    static constexpr uint8_t zeros[ResourceEntry::size] {};
    return std::memcmp (record, zeros, ResourceEntry::size) == 0;
}

// Inflates in bounded steps: a stream that would inflate past the entry
// limit is refused as soon as it gets there, never held whole.
juce::MemoryBlock gunzip (const juce::MemoryBlock& stored)
{
    juce::MemoryInputStream source (stored, false);
    juce::GZIPDecompressorInputStream gzip (&source, false, juce::GZIPDecompressorInputStream::gzipFormat);
    juce::MemoryBlock content;
    {
        juce::MemoryOutputStream out (content, false);   // trims the block to what was written
        juce::HeapBlock<char> step (inflateStepSize);

        for (;;)
        {
            const auto got = gzip.read (step.get(), inflateStepSize);

            if (got <= 0)
                break;

            if (out.getDataSize() + (size_t) got > BankLimits::maxEntryBytes)
                return {};

            out.write (step.get(), (size_t) got);
        }
    }
    return content;
}
} // namespace

//==============================================================================
size_t ResourceEntry::getNameLength() const noexcept
{
    const auto* end = static_cast<const char*> (std::memchr (name, 0, nameSize));
    return end != nullptr ? (size_t) (end - name) : nameSize;
}

bool ResourceEntry::hasName (const char* wanted, size_t length) const noexcept
{
    return length == getNameLength() && std::memcmp (name, wanted, length) == 0;
}

bool ResourceEntry::hasName (const juce::String& wanted) const
{
    const auto* bytes = wanted.toRawUTF8();
    return hasName (bytes, std::strlen (bytes));
}

//==============================================================================
bool ResourceFile::open (const juce::File& fileToOpen, juce::String& error)
{
    loaded = false;
    file = fileToOpen;
    entries.clearQuick();
    nameSlots.clear();
    stamp = {};

    const auto path = file.getFullPathName();

    if (path.isEmpty() || ! file.existsAsFile())
    {
        error = "Resource file not found:\n" + path;
        return false;
    }

    // Taken before the read and compared after it: a table read while the
    // file was being replaced belongs to no stamp and is never current.
    const auto before = orv::platform::getFileStamp (file);
    orv::platform::RegularFileInputStream in (file);

    if (! in.openedOk())
    {
        error = "Could not open resource file:\n" + path;
        return false;
    }

    ResourceHeader header;

    if (in.read (header.magic, sizeof (header.magic)) != (int) sizeof (header.magic)
        || std::memcmp (header.magic, ResourceHeader::magicBytes, sizeof (ResourceHeader::magicBytes)) != 0)
    {
        error = "Not a valid .orv resource file:\n" + path;
        return false;
    }

    header.majorVersion = readLittleEndian<uint16_t> (in);
    header.minorVersion = readLittleEndian<uint16_t> (in);

    if (header.majorVersion != ResourceHeader::currentMajorVersion)
    {
        error = "Unsupported resource file version " + juce::String (header.majorVersion) + "."
                + juce::String (header.minorVersion) + " (expected " + "1" + ".x):\n" + path;
        return false;
    }

    header.entryCount = readLittleEndian<uint32_t> (in);

    // Every record must at least start inside the file (a record cut short
    // reads its missing fields as 0); a count the file cannot hold is refused
    // before anything is allocated for it.
    const auto fileLength = (uint64_t) juce::jmax ((juce::int64) 0, in.getTotalLength());
    const auto tableEnd = (uint64_t) ResourceHeader::size + (uint64_t) header.entryCount * ResourceEntry::size;

    if (header.entryCount > 0
        && (uint64_t) ResourceHeader::size + (uint64_t) (header.entryCount - 1) * ResourceEntry::size >= fileLength)
    {
        error = "Damaged .orv resource file (entry table runs past its end):\n" + path;
        return false;
    }

    // The table is read and checked a part at a time, and the list grows
    // with the records read, never ahead of them: a table as long as its
    // count claims but made of nothing (a sparse file of zeros) is refused at
    // its first record, after one part.
    const auto partRecords = juce::jmin (header.entryCount, tableReadRecords);
    juce::HeapBlock<uint8_t> part ((size_t) partRecords * ResourceEntry::size);

    // Room, at once, for as many records as the file can really hold: all of
    // them in a file written out, few in a sparse one.
    const auto stored = (uint64_t) juce::jmax ((juce::int64) 0, in.getStoredLength());
    entries.ensureStorageAllocated ((int) juce::jmin ((uint64_t) header.entryCount, stored / ResourceEntry::size + 1));

    for (uint32_t first = 0; first < header.entryCount; first += partRecords)
    {
        const auto records = (size_t) juce::jmin (partRecords, header.entryCount - first);
        const auto available = readFully (in, part.get(), records * ResourceEntry::size);

        // Room for this part, and for as many records again as were read
        // before it: few moves of a large table as it grows.
        entries.ensureStorageAllocated (juce::jmax (entries.size() * 2, entries.size() + (int) records));

        for (size_t r = 0; r < records; ++r)
        {
            const auto base = r * ResourceEntry::size;
            ResourceEntry entry;

            if (base < available)
                std::memcpy (entry.name, part.get() + base, juce::jmin (ResourceEntry::nameSize, available - base));

            entry.type             = readLittleEndian<uint32_t> (part.get(), available, base + 64);
            entry.flags            = readLittleEndian<uint32_t> (part.get(), available, base + 68);
            entry.dataOffset       = readLittleEndian<uint64_t> (part.get(), available, base + 72);
            entry.storedSize       = readLittleEndian<uint64_t> (part.get(), available, base + 80);
            entry.uncompressedSize = readLittleEndian<uint64_t> (part.get(), available, base + 88);

            // Data lies after the table: a whole record that puts data in the
            // header or the table cannot have been written. An empty entry's
            // block lies nowhere, so its offset means nothing (other writers
            // give 0). A whole record of nothing but zeros, no name and no
            // data, is no entry: it is what a table never written out reads
            // as (a hole in a sparse file). A record cut short by the end of
            // the file reads its missing fields as 0.
            if (available - juce::jmin (available, base) >= ResourceEntry::size)
            {
                const auto* damage = entry.storedSize > 0 && entry.dataOffset < tableEnd
                                         ? "an entry's data lies inside its header or entry table"
                                     : isBlankRecord (part.get() + base) ? "an entry record is blank"
                                                                         : nullptr;
                if (damage != nullptr)
                {
                    entries.clear();
                    error = "Damaged .orv resource file (" + juce::String (damage) + "):\n" + path;
                    return false;
                }
            }

            entries.add (entry);
        }
    }

    entries.minimiseStorageOverheads();
    indexNames();

    if (orv::platform::getFileStamp (file) == before)
        stamp = before;

    loaded = true;
    return true;
}

bool ResourceFile::isCurrent() const
{
    return loaded && stamp.exists() && orv::platform::getFileStamp (file) == stamp;
}

namespace
{
size_t hashOfName (const char* name, size_t length) noexcept
{
    return std::hash<std::string_view>() ({ name, length });
}
} // namespace

void ResourceFile::indexNames()
{
    size_t slots = 16;
    while (slots < (size_t) entries.size() * 2)
        slots *= 2;

    nameSlots.assign (slots, 0);
    namesUnique = true;
    lastFound = -1;
    const auto mask = slots - 1;

    for (int i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries.getReference (i);
        const auto length = entry.getNameLength();

        for (auto slot = hashOfName (entry.name, length) & mask;; slot = (slot + 1) & mask)
        {
            if (nameSlots[slot] == 0)
            {
                nameSlots[slot] = (uint32_t) i + 1;
                break;
            }

            if (entries.getReference ((int) nameSlots[slot] - 1).hasName (entry.name, length))
            {
                namesUnique = false;
                break;   // a repeated name: its first entry stays the one found
            }
        }
    }
}

const ResourceEntry* ResourceFile::findEntry (const char* name, size_t length) const
{
    if (nameSlots.empty())
        return nullptr;

    if (const auto next = lastFound.load (std::memory_order_relaxed) + 1; namesUnique && next < entries.size()
                                                                          && entries.getReference (next).hasName (name, length))
    {
        lastFound.store (next, std::memory_order_relaxed);
        return &entries.getReference (next);
    }

    const auto mask = nameSlots.size() - 1;

    for (auto slot = hashOfName (name, length) & mask; nameSlots[slot] != 0; slot = (slot + 1) & mask)
    {
        if (const auto index = (int) nameSlots[slot] - 1; entries.getReference (index).hasName (name, length))
        {
            lastFound.store (index, std::memory_order_relaxed);
            return &entries.getReference (index);
        }
    }

    return nullptr;
}

const ResourceEntry* ResourceFile::findEntry (const juce::String& entryName) const
{
    const auto* bytes = entryName.toRawUTF8();
    return findEntry (bytes, std::strlen (bytes));
}

juce::MemoryBlock ResourceFile::readStoredData (const ResourceEntry& entry) const
{
    orv::platform::RegularFileInputStream in (file);

    if (! in.openedOk())
        return {};

    // Data that would run past the end of the file is unreadable: nothing is
    // allocated for bytes the file does not hold.
    const auto fileLength = (uint64_t) juce::jmax ((juce::int64) 0, in.getTotalLength());

    if (entry.dataOffset > fileLength || entry.storedSize > fileLength - entry.dataOffset
        || entry.storedSize > BankLimits::maxEntryBytes)
        return {};

    if (entry.storedSize == 0 || ! in.setPosition ((juce::int64) entry.dataOffset))
        return {};

    juce::MemoryBlock stored ((size_t) entry.storedSize);

    if (readFully (in, stored.getData(), stored.getSize()) != stored.getSize())
        return {};

    // Checked after the read: data read from a replaced or rewritten file
    // would belong to another table's offsets.
    if (! isCurrent())
        return {};

    return stored;
}

bool ResourceFile::copyEntry (const juce::String& entryName, const juce::String& newName, ResourceInput& input) const
{
    const auto* entry = loaded ? findEntry (entryName) : nullptr;
    const auto length = (uint64_t) stamp.size;

    if (entry == nullptr || ! stamp.exists() || entry->dataOffset > length || entry->storedSize > length - entry->dataOffset)
        return false;

    input = { newName, (int) entry->type, {}, this, entry };
    return true;
}

juce::MemoryBlock ResourceFile::readEntry (const juce::String& entryName, const juce::String& key) const
{
    if (! loaded)
        return {};

    const auto* entry = findEntry (entryName);
    return entry != nullptr ? readContent (*entry, key) : juce::MemoryBlock();
}

juce::MemoryBlock ResourceFile::readContent (const ResourceEntry& entry, const juce::String& key) const
{
    auto data = readStoredData (entry);

    if ((entry.flags & ResourceEntry::encipheredFlag) != 0 && key.isNotEmpty())
        data = decipherResourceData (data, key);

    if ((entry.flags & ResourceEntry::compressedFlag) != 0)
        return gunzip (data);

    return data;
}

bool ResourceFile::verifySignature (const juce::String& key, juce::String& error, bool requireSigned) const
{
    if (! loaded)
    {
        error = "Resource file is not loaded";
        return false;
    }

    const auto path = file.getFullPathName();

    if (findEntry (signatureEntryName) == nullptr)
    {
        if (! requireSigned)
            return true;

        error = "Resource file is not signed: " + path;
        return false;
    }

    if (key.isEmpty())
    {
        error = "Resource file is signed but no public key was supplied for verification: " + path;
        return false;
    }

    juce::MemoryOutputStream signedData;

    for (const auto& entry : entries)
    {
        if (entry.hasName (signatureEntryName))
            continue;

        // Read by name: a repeated name contributes its first record's content.
        signedData << readContent (*findEntry (entry.name, entry.getNameLength()), key);
    }

    const auto signatureData = readEntry (signatureEntryName, {});

    if (signatureData.isEmpty())
    {
        error = "Signature entry (__SIG__) is empty in: " + path;
        return false;
    }

    if (isResourceSignatureOf (signatureData, signedData.getMemoryBlock(), key))
        return true;

    error = "RSA signature verification FAILED for: " + path;
    return false;
}
