#include "presets/ResourceFile.h"
#include "platform/FileReplacement.h"

// The container writer: plain containers only (every entry gzip-compressed,
// none enciphered, no signature), or entries copied exactly as stored.

namespace
{
template <typename IntType>
bool writeLittleEndian (juce::OutputStream& out, IntType value)
{
    uint8_t bytes[sizeof (IntType)];
    for (size_t i = 0; i < sizeof (IntType); ++i)
        bytes[i] = (uint8_t) ((uint64_t) value >> (8 * i));
    return out.write (bytes, sizeof (IntType));
}
} // namespace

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
        const auto& input = inputs.getReference (i);

        if (input.asStored)
        {
            s.data = input.data;
            s.flags = input.storedFlags;
        }
        else if (gzipResourceData (input.data, s.data))
            s.flags = ResourceEntry::compressedFlag;
        else
            s.data = input.data;

        s.offset = offset;
        offset += s.data.getSize();
    }

    // Leftovers of writers killed while saving go first: each holds up to a
    // whole bank's size, and nothing else would ever remove them. They lie
    // where the temporary files are made: beside the file a link leads to.
    removeStaleResourceWrites (orv::platform::getReplacedFile (target).getParentDirectory());
    orv::platform::FileReplacement out (target);

    bool ok = out.openedOk()
           && out.write (ResourceHeader::magicBytes, sizeof (ResourceHeader::magicBytes))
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
          && writeLittleEndian<uint64_t> (out, input.asStored ? input.uncompressedSize : (uint64_t) input.data.getSize());
    }

    for (size_t i = 0; ok && i < stored.size(); ++i)
        ok = out.write (stored[i].data.getData(), stored[i].data.getSize());

    // Fails, with the reason, for any write above that failed; the target is
    // replaced only by a file that holds every byte.
    return out.commit (error);
}

void removeStaleResourceWrites (const juce::File& folder)
{
    orv::platform::removeStaleReplacements (folder, ResourceHeader::magicBytes, sizeof (ResourceHeader::magicBytes));
}
