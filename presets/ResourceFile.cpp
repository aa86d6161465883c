#include "presets/ResourceFile.h"
#include "platform/FileReplacement.h"
#include <juce_cryptography/juce_cryptography.h>

namespace
{
const char magicBytes[8] = { 'O', 'R', 'V', 'R', 'E', 'S', 0, 0 };
const char* const signatureEntryName = "__SIG__";
constexpr size_t contentKeySize = 32;
constexpr int inflateStepSize = 65536;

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

template <typename IntType>
bool writeLittleEndian (juce::OutputStream& out, IntType value)
{
    uint8_t bytes[sizeof (IntType)];
    for (size_t i = 0; i < sizeof (IntType); ++i)
        bytes[i] = (uint8_t) ((uint64_t) value >> (8 * i));
    return out.write (bytes, sizeof (IntType));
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

            if (out.getDataSize() + (size_t) got > ResourceFile::maxEntrySize)
                return {};

            out.write (step.get(), (size_t) got);
        }
    }
    return content;
}

// A public-key text: "exponent,modulus" in hexadecimal.
struct PublicKeyText
{
    explicit PublicKeyText (const juce::String& text)
    {
        if (! text.containsChar (','))
            return;

        juce::BigInteger exponent, modulus;
        exponent.parseString (text.upToFirstOccurrenceOf (",", false, false), 16);
        modulus.parseString (text.fromFirstOccurrenceOf (",", false, false), 16);

        if (! exponent.isZero() && ! modulus.isZero() && ! exponent.isNegative() && ! modulus.isNegative())
        {
            key = juce::RSAKey (text);
            modulusBits = modulus.getHighestBit() + 1;
        }
    }

    bool isUsable() const noexcept { return modulusBits > 0; }

    // v^exponent mod modulus. Numbers wider than the modulus are refused: no
    // genuine wrapped key or signature is, and the framework would otherwise
    // grind through them digit by digit. Zero and negative values give 0, as
    // the framework's key does, without its assertion.
    bool apply (juce::BigInteger& value) const
    {
        if (! isUsable() || value.getHighestBit() >= modulusBits)
            return false;

        if (value.isZero() || value.isNegative())
        {
            value.clear();
            return true;
        }

        return key.applyToValue (value);
    }

    // Widest number, in bytes and in hexadecimal digits, that apply() takes.
    size_t maxBytes() const noexcept   { return (size_t) (modulusBits + 7) / 8; }
    int maxHexDigits() const noexcept  { return (modulusBits + 3) / 4; }

    juce::RSAKey key;
    int modulusBits = 0;
};

// Parses hexadecimal text as the framework does (other characters are
// skipped, a leading '-' makes it negative), refusing texts with more
// significant digits than maxDigits before any big-number work is done.
bool parseBoundedHex (const juce::String& text, int maxDigits, juce::BigInteger& result)
{
    int significantDigits = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto digit = juce::CharacterFunctions::getHexDigitValue (p.getAndAdvance());
        if (digit > 0 || (digit == 0 && significantDigits > 0))
            if (++significantDigits > maxDigits)
                return false;
    }

    result.parseString (text, 16);
    return true;
}

} // namespace

//==============================================================================
size_t ResourceEntry::getNameLength() const noexcept
{
    return (size_t) (std::find (name, name + nameSize, 0) - name);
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

size_t validUtf8Length (const unsigned char* p, const unsigned char* end)
{
    size_t length = 0;
    uint32_t value = 0, smallest = 0;

    if (*p < 0x80)                { return 1; }
    else if ((*p & 0xe0) == 0xc0) { length = 2; value = *p & 0x1fu; smallest = 0x80; }
    else if ((*p & 0xf0) == 0xe0) { length = 3; value = *p & 0x0fu; smallest = 0x800; }
    else if ((*p & 0xf8) == 0xf0) { length = 4; value = *p & 0x07u; smallest = 0x10000; }
    else                          { return 0; }

    if ((size_t) (end - p) < length)
        return 0;

    for (size_t i = 1; i < length; ++i)
    {
        if ((p[i] & 0xc0) != 0x80)
            return 0;

        value = (value << 6) | (p[i] & 0x3fu);
    }

    if (value < smallest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        return 0;

    return length;
}

juce::String resourceDataToString (const juce::MemoryBlock& data)
{
    // The framework's decoder trusts its input: a malformed sequence can make
    // it measure and copy past the text. Each one becomes U+FFFD first.
    const auto* p = static_cast<const unsigned char*> (data.getData());
    const auto* const end = p + data.getSize();
    juce::MemoryOutputStream text (data.getSize() + 1);

    while (p < end)
    {
        if (const auto length = validUtf8Length (p, end); length > 0)
        {
            text.write (p, length);
            p += length;
        }
        else
        {
            text.write ("\xef\xbf\xbd", 3);
            ++p;
        }
    }

    text.writeByte (0);
    return juce::String (juce::CharPointer_UTF8 (static_cast<const char*> (text.getData())));
}

//==============================================================================
bool ResourceFile::open (const juce::File& fileToOpen, juce::String& error)
{
    loaded = false;
    file = fileToOpen;
    entries.clearQuick();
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
    juce::FileInputStream in (file);

    if (! in.openedOk())
    {
        error = "Could not open resource file:\n" + path;
        return false;
    }

    ResourceHeader header;

    if (in.read (header.magic, sizeof (header.magic)) != (int) sizeof (header.magic)
        || std::memcmp (header.magic, magicBytes, sizeof (magicBytes)) != 0)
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

    if (header.entryCount > 0
        && (uint64_t) ResourceHeader::size + (uint64_t) (header.entryCount - 1) * ResourceEntry::size >= fileLength)
    {
        error = "Damaged .orv resource file (entry table runs past its end):\n" + path;
        return false;
    }

    const auto tableSize = (size_t) juce::jmin ((uint64_t) header.entryCount * ResourceEntry::size,
                                                fileLength - ResourceHeader::size);
    juce::HeapBlock<uint8_t> table (tableSize, true);
    const auto available = readFully (in, table.get(), tableSize);

    entries.ensureStorageAllocated ((int) header.entryCount);

    for (uint32_t i = 0; i < header.entryCount; ++i)
    {
        const auto base = (size_t) i * ResourceEntry::size;
        ResourceEntry entry;

        if (base < available)
            std::memcpy (entry.name, table.get() + base, juce::jmin (ResourceEntry::nameSize, available - base));

        entry.type             = readLittleEndian<uint32_t> (table.get(), available, base + 64);
        entry.flags            = readLittleEndian<uint32_t> (table.get(), available, base + 68);
        entry.dataOffset       = readLittleEndian<uint64_t> (table.get(), available, base + 72);
        entry.storedSize       = readLittleEndian<uint64_t> (table.get(), available, base + 80);
        entry.uncompressedSize = readLittleEndian<uint64_t> (table.get(), available, base + 88);
        entries.add (entry);
    }

    if (orv::platform::getFileStamp (file) == before)
        stamp = before;

    loaded = true;
    return true;
}

bool ResourceFile::isCurrent() const
{
    return loaded && stamp.exists() && orv::platform::getFileStamp (file) == stamp;
}

const ResourceEntry* ResourceFile::findEntry (const char* name, size_t length) const
{
    for (const auto& entry : entries)
        if (entry.hasName (name, length))
            return &entry;

    return nullptr;
}

const ResourceEntry* ResourceFile::findEntry (const juce::String& entryName) const
{
    const auto* bytes = entryName.toRawUTF8();
    return findEntry (bytes, std::strlen (bytes));
}

juce::MemoryBlock ResourceFile::readStoredData (const ResourceEntry& entry) const
{
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return {};

    // Data that would run past the end of the file is unreadable: nothing is
    // allocated for bytes the file does not hold.
    const auto fileLength = (uint64_t) juce::jmax ((juce::int64) 0, in.getTotalLength());

    if (entry.dataOffset > fileLength || entry.storedSize > fileLength - entry.dataOffset
        || entry.storedSize > ResourceFile::maxEntrySize)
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

    const auto digest = juce::SHA256 (signedData.getData(), signedData.getDataSize()).getRawData();
    juce::BigInteger expected;
    expected.loadFromMemoryBlock (digest);

    const auto signatureData = readEntry (signatureEntryName, {});

    if (signatureData.isEmpty())
    {
        error = "Signature entry (__SIG__) is empty in: " + path;
        return false;
    }

    const PublicKeyText publicKey (key);
    juce::BigInteger signature;

    if (parseBoundedHex (resourceDataToString (signatureData).trim(), publicKey.maxHexDigits(), signature)
        && publicKey.apply (signature)
        && signature == expected)
        return true;

    error = "RSA signature verification FAILED for: " + path;
    return false;
}

//==============================================================================
juce::MemoryBlock decipherResourceData (const juce::MemoryBlock& stored, const juce::String& key)
{
    if (stored.getSize() <= 3 || key.isEmpty())
        return {};

    const auto* bytes = static_cast<const uint8_t*> (stored.getData());
    const auto wrappedSize = (size_t) readLittleEndian<uint32_t> (bytes, stored.getSize(), 0);
    const auto afterLength = stored.getSize() - 4;

    if (afterLength < wrappedSize)
        return {};

    const PublicKeyText publicKey (key);

    // Only the significant bytes count: a wrapped key wider than the modulus
    // is refused before it becomes a number.
    auto significant = wrappedSize;
    while (significant > 0 && bytes[4 + significant - 1] == 0)
        --significant;

    if (significant > publicKey.maxBytes())
        return {};

    juce::BigInteger wrapped;
    wrapped.loadFromMemoryBlock (juce::MemoryBlock (bytes + 4, significant));

    if (! publicKey.apply (wrapped))
        return {};

    auto contentKey = wrapped.toMemoryBlock();
    contentKey.setSize (contentKeySize, true);

    return applyResourceKeystream (juce::MemoryBlock (bytes + 4 + wrappedSize, afterLength - wrappedSize), contentKey);
}

juce::MemoryBlock applyResourceKeystream (const juce::MemoryBlock& payload, const juce::MemoryBlock& contentKey)
{
    juce::MemoryBlock result (payload);
    auto* out = static_cast<uint8_t*> (result.getData());

    uint8_t blockInput[contentKeySize + 4] {};
    std::memcpy (blockInput, contentKey.getData(), juce::jmin (contentKeySize, contentKey.getSize()));

    for (size_t start = 0, block = 0; start < result.getSize(); start += contentKeySize, ++block)
    {
        const auto counter = (uint32_t) block;   // the block number as int32, little-endian
        for (int i = 0; i < 4; ++i)
            blockInput[contentKeySize + (size_t) i] = (uint8_t) (counter >> (8 * i));

        const auto blockKey = juce::SHA256 (blockInput, sizeof (blockInput)).getRawData();
        const auto* keyBytes = static_cast<const uint8_t*> (blockKey.getData());
        const auto count = juce::jmin (contentKeySize, result.getSize() - start);

        for (size_t i = 0; i < count; ++i)
            out[start + i] ^= keyBytes[i];
    }

    return result;
}

bool gzipResourceData (const juce::MemoryBlock& content, juce::MemoryBlock& compressed)
{
    juce::MemoryOutputStream result;
    {
        juce::GZIPCompressorOutputStream gzip (result, 9, juce::GZIPCompressorOutputStream::windowBitsGZIP);
        if (! content.isEmpty())   // an empty block has no data pointer to hand over
            gzip.write (content.getData(), content.getSize());
    }
    compressed = result.getMemoryBlock();
    return ! compressed.isEmpty();
}

//==============================================================================
bool writeResourceFile (const juce::File& target, const juce::Array<ResourceInput>& inputs, juce::String& error)
{
    struct Stored
    {
        juce::MemoryBlock data;
        uint32_t flags = 0;
        uint64_t offset = 0;
    };

    std::vector<Stored> stored ((size_t) inputs.size());
    auto offset = (uint64_t) ResourceHeader::size + (uint64_t) inputs.size() * ResourceEntry::size;

    for (int i = 0; i < inputs.size(); ++i)
    {
        auto& s = stored[(size_t) i];

        if (gzipResourceData (inputs.getReference (i).data, s.data))
            s.flags = ResourceEntry::compressedFlag;
        else
            s.data = inputs.getReference (i).data;

        s.offset = offset;
        offset += s.data.getSize();
    }

    // Leftovers of writers killed while saving go first: each holds up to a
    // whole bank's size, and nothing else would ever remove them.
    removeStaleResourceWrites (target.getParentDirectory());
    orv::platform::FileReplacement out (target);

    bool ok = out.openedOk()
           && out.write (magicBytes, sizeof (magicBytes))
           && writeLittleEndian<uint16_t> (out, ResourceHeader::currentMajorVersion)
           && writeLittleEndian<uint16_t> (out, 0)
           && writeLittleEndian<uint32_t> (out, (uint32_t) inputs.size());

    for (int i = 0; ok && i < inputs.size(); ++i)
    {
        const auto& input = inputs.getReference (i);
        const auto& s = stored[(size_t) i];

        char name[ResourceEntry::nameSize] {};
        const auto* utf8 = input.name.toRawUTF8();
        std::memcpy (name, utf8, juce::jmin (ResourceEntry::nameSize - 1, std::strlen (utf8)));

        ok = out.write (name, sizeof (name))
          && writeLittleEndian<uint32_t> (out, (uint32_t) input.type)
          && writeLittleEndian<uint32_t> (out, s.flags)
          && writeLittleEndian<uint64_t> (out, s.offset)
          && writeLittleEndian<uint64_t> (out, (uint64_t) s.data.getSize())
          && writeLittleEndian<uint64_t> (out, (uint64_t) input.data.getSize());
    }

    for (size_t i = 0; ok && i < stored.size(); ++i)
        ok = out.write (stored[i].data.getData(), stored[i].data.getSize());

    // Fails, with the reason, for any write above that failed; the target is
    // replaced only by a file that holds every byte.
    return out.commit (error);
}

void removeStaleResourceWrites (const juce::File& folder)
{
    orv::platform::removeStaleReplacements (folder, magicBytes, sizeof (magicBytes));
}
