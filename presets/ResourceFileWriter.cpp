#include "presets/ResourceFile.h"
#include "platform/FileReplacement.h"
#include "platform/RegularFileInputStream.h"
#include <atomic>
#include <thread>
#include <zlib.h>

// The container writer: plain containers only (every entry gzip-compressed,
// none enciphered, no signature), or entries copied exactly as stored.

namespace
{
template <typename IntType>
void storeLittleEndian (uint8_t* bytes, IntType value)
{
    for (size_t i = 0; i < sizeof (IntType); ++i)
        bytes[i] = (uint8_t) ((uint64_t) value >> (8 * i));
}

template <typename IntType>
bool writeLittleEndian (juce::OutputStream& out, IntType value)
{
    uint8_t bytes[sizeof (IntType)];
    storeLittleEndian (bytes, value);
    return out.write (bytes, sizeof (IntType));
}

// Large blocks (the meta entry of a bank of many thousands of presets) are
// compressed in parts of this size on several threads at once, as pigz does:
// each part is deflated at level 9 primed with the 32 KB before it, ended on
// a byte boundary (the last one with the final block), so that the parts
// joined are one deflate stream, and a gzip member around them.
constexpr size_t gzipPartSize = 256 * 1024;

bool deflatePart (const uint8_t* whole, size_t start, size_t length, bool last, std::vector<uint8_t>& out)
{
    z_stream stream {};

    if (deflateInit2 (&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;

    const auto primer = juce::jmin (start, (size_t) 32768);
    auto ok = primer == 0 || deflateSetDictionary (&stream, whole + start - primer, (uInt) primer) == Z_OK;

    out.resize (deflateBound (&stream, (uLong) length) + 64);   // room for the flush's empty block
    stream.next_in = const_cast<Bytef*> (whole + start);
    stream.avail_in = (uInt) length;
    stream.next_out = out.data();
    stream.avail_out = (uInt) out.size();

    ok = ok && deflate (&stream, last ? Z_FINISH : Z_SYNC_FLUSH) == (last ? Z_STREAM_END : Z_OK)
            && stream.avail_in == 0 && stream.avail_out > 0;
    out.resize (ok ? (size_t) stream.total_out : 0);
    deflateEnd (&stream);
    return ok;
}

bool gzipInParts (const juce::MemoryBlock& content, juce::MemoryBlock& compressed)
{
    const auto* data = static_cast<const uint8_t*> (content.getData());
    const auto size = content.getSize();
    const auto numParts = (size + gzipPartSize - 1) / gzipPartSize;
    std::vector<std::vector<uint8_t>> parts (numParts);
    std::atomic<size_t> nextPart { 0 };
    std::atomic<bool> failed { false };

    const auto work = [&]
    {
        for (auto p = nextPart++; p < numParts; p = nextPart++)
        {
            const auto start = p * gzipPartSize;
            if (! deflatePart (data, start, juce::jmin (gzipPartSize, size - start), p == numParts - 1, parts[p]))
                failed = true;
        }
    };

    {
        std::vector<std::thread> helpers;
        const auto numHelpers = juce::jmin ((size_t) juce::jmax (1u, std::thread::hardware_concurrency()), numParts) - 1;

        try
        {
            for (size_t t = 0; t < numHelpers; ++t)
                helpers.emplace_back (work);
        }
        catch (const std::system_error&) {}   // fewer helpers: the parts are shared out all the same

        work();

        for (auto& helper : helpers)
            helper.join();
    }

    if (failed)
        return false;

    // The header zlib writes at level 9 (no name, no time, XFL 2, Unix), the
    // parts, the CRC-32 and the length modulo 2^32.
    juce::MemoryOutputStream out (compressed, false);
    const uint8_t header[] = { 0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 2, 3 };
    out.write (header, sizeof (header));
    for (const auto& part : parts)
        out.write (part.data(), part.size());

    auto crc = crc32 (0, nullptr, 0);
    for (size_t done = 0; done < size;)
    {
        const auto chunk = juce::jmin (size - done, (size_t) (1u << 30));
        crc = crc32 (crc, data + done, (uInt) chunk);
        done += chunk;
    }
    writeLittleEndian<uint32_t> (out, (uint32_t) crc);
    writeLittleEndian<uint32_t> (out, (uint32_t) size);
    return true;
}
} // namespace

bool gzipResourceData (const juce::MemoryBlock& content, juce::MemoryBlock& compressed)
{
    if (content.getSize() > 2 * gzipPartSize && gzipInParts (content, compressed))
        return ! compressed.isEmpty();

    juce::MemoryOutputStream result;
    {
        juce::GZIPCompressorOutputStream gzip (result, 9, juce::GZIPCompressorOutputStream::windowBitsGZIP);
        if (! content.isEmpty())   // an empty block has no data pointer to hand over
            gzip.write (content.getData(), content.getSize());
    }
    compressed = result.getMemoryBlock();
    return ! compressed.isEmpty();
}

namespace
{
// Copies the bytes of entries from other containers: runs of entries that
// lie one after the other in their file (a bank's save copies thousands of
// them) are read as one block, in large parts, through one open of the file.
class CopiedEntries
{
public:
    explicit CopiedEntries (juce::OutputStream& destination) : out (destination) {}

    // Queues the entry's bytes behind those queued before; false when the
    // output or a read failed.
    bool append (const ResourceInput& input)
    {
        const auto& entry = *input.copiedEntry;

        if (input.copiedFrom != source || entry.dataOffset != runEnd)
        {
            if (! flush())
                return false;

            if (input.copiedFrom != source)
            {
                source = input.copiedFrom;
                sources.push_back (source);
                in = std::make_unique<orv::platform::RegularFileInputStream> (source->getFile());
            }

            runStart = runEnd = entry.dataOffset;
        }

        runEnd += entry.storedSize;
        return true;
    }

    // Writes what is queued; false when the output or a read failed.
    bool flush()
    {
        if (runEnd == runStart)
            return true;

        auto remaining = runEnd - runStart;
        const auto readable = in->openedOk() && in->setPosition ((juce::int64) runStart);
        runStart = runEnd;

        while (readable && remaining > 0)
        {
            const auto wanted = (int) juce::jmin (remaining, (uint64_t) part.size());

            if (in->read (part.data(), wanted) != wanted)
                break;

            if (! out.write (part.data(), (size_t) wanted))
                return false;

            remaining -= (uint64_t) wanted;
        }

        if (remaining > 0)
            failedSource = source;

        return remaining == 0;
    }

    // Every file copied from, once: each must still be the file whose table
    // the entries came from.
    const ResourceFile* firstChangedSource() const
    {
        for (const auto* s : sources)
            if (! s->isCurrent())
                return s;
        return nullptr;
    }

    const ResourceFile* failedSource = nullptr;   // a file whose bytes could not be read

private:
    juce::OutputStream& out;
    const ResourceFile* source = nullptr;
    std::vector<const ResourceFile*> sources;
    std::unique_ptr<orv::platform::RegularFileInputStream> in;
    uint64_t runStart = 0, runEnd = 0;
    std::vector<char> part = std::vector<char> (1 << 16);
};
} // namespace

bool writeResourceFile (const juce::File& target, const juce::Array<ResourceInput>& inputs, juce::String& error,
                        const orv::platform::FileStamp& replacedVersion, orv::platform::FileStamp* writtenVersion)
{
    // What goes into the file for each input: the compressed block made here,
    // or the input's own bytes (data that does not compress), or an entry
    // copied from another container, with that entry's flags and sizes.
    struct Stored
    {
        juce::MemoryBlock compressed;
        const juce::MemoryBlock* data = nullptr;
        uint32_t flags = 0;
        uint64_t offset = 0, size = 0, uncompressedSize = 0;
    };

    std::vector<Stored> stored ((size_t) inputs.size());
    auto offset = (uint64_t) ResourceHeader::size + (uint64_t) inputs.size() * ResourceEntry::size;

    for (int i = 0; i < inputs.size(); ++i)
    {
        auto& s = stored[(size_t) i];
        const auto& input = inputs.getReference (i);

        if (input.copiedEntry != nullptr)
        {
            s.flags = input.copiedEntry->flags;
            s.size = input.copiedEntry->storedSize;
            s.uncompressedSize = input.copiedEntry->uncompressedSize;
        }
        else
        {
            if (gzipResourceData (input.data, s.compressed))
            {
                s.data = &s.compressed;
                s.flags = ResourceEntry::compressedFlag;
            }
            else
            {
                s.data = &input.data;
            }

            s.size = s.data->getSize();
            s.uncompressedSize = input.data.getSize();
        }

        s.offset = offset;
        offset += s.size;
    }

    // Leftovers of this file's writers killed while saving go first: each
    // holds up to a whole bank's size, and nothing else would ever remove
    // them. Those of other files stay: the folder may be anyone's.
    orv::platform::removeStaleReplacementsOf (target, ResourceHeader::magicBytes, sizeof (ResourceHeader::magicBytes));
    orv::platform::FileReplacement out (target, replacedVersion);

    bool ok = out.openedOk()
           && out.write (ResourceHeader::magicBytes, sizeof (ResourceHeader::magicBytes))
           && writeLittleEndian<uint16_t> (out, ResourceHeader::currentMajorVersion)
           && writeLittleEndian<uint16_t> (out, 0)
           && writeLittleEndian<uint32_t> (out, (uint32_t) inputs.size());

    // The records go out a thousand at a time: a large bank's table is
    // megabytes of them.
    std::vector<uint8_t> records;
    for (int first = 0; ok && first < inputs.size(); first += 1024)
    {
        const auto count = juce::jmin (1024, inputs.size() - first);
        records.assign ((size_t) count * ResourceEntry::size, 0);

        for (int r = 0; r < count; ++r)
        {
            const auto& input = inputs.getReference (first + r);
            const auto& s = stored[(size_t) (first + r)];
            auto* record = records.data() + (size_t) r * ResourceEntry::size;

            const auto* utf8 = input.name.toRawUTF8();
            std::memcpy (record, utf8, juce::jmin (ResourceEntry::nameSize - 1, std::strlen (utf8)));
            storeLittleEndian<uint32_t> (record + 64, (uint32_t) input.type);
            storeLittleEndian<uint32_t> (record + 68, s.flags);
            storeLittleEndian<uint64_t> (record + 72, s.offset);
            storeLittleEndian<uint64_t> (record + 80, s.size);
            storeLittleEndian<uint64_t> (record + 88, s.uncompressedSize);
        }

        ok = out.write (records.data(), records.size());
    }

    CopiedEntries copied (out);

    for (int i = 0; ok && i < inputs.size(); ++i)
    {
        const auto& input = inputs.getReference (i);
        const auto& s = stored[(size_t) i];
        ok = input.copiedEntry != nullptr ? copied.append (input)
                                          : copied.flush() && out.write (s.data->getData(), s.data->getSize());
    }

    ok = ok && copied.flush();

    // Bytes copied from a file that another program replaced or rewrote
    // meanwhile would belong to another table: such a write never lands.
    if (const auto* source = copied.firstChangedSource())
    {
        error = source->getFile().getFullPathName().quoted() + " was changed by another program while it was copied.";
        return false;
    }

    if (copied.failedSource != nullptr)
    {
        error = "Cannot read " + copied.failedSource->getFile().getFullPathName().quoted() + ".";
        return false;
    }

    // Fails, with the reason, for any write above that failed; the target is
    // replaced only by a file that holds every byte.
    if (! out.commit (error))
        return false;

    if (writtenVersion != nullptr)
        *writtenVersion = out.getWrittenVersion();

    return true;
}

void removeStaleResourceWrites (const juce::File& folder)
{
    orv::platform::removeStaleReplacements (folder, ResourceHeader::magicBytes, sizeof (ResourceHeader::magicBytes));
}
