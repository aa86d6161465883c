#pragma once
#include "presets/ResourceCipher.h"
#include "presets/ResourceFile.h"
#include <juce_cryptography/juce_cryptography.h>

// Developer-side maker of signed and enciphered containers (factory data,
// test fixtures, fuzzing seeds). The product only reads such containers; its
// own writer makes plain ones.
namespace orvsign
{
struct Entry
{
    juce::String name;
    uint32_t type = 0;
    juce::MemoryBlock content;
    bool compress = true;
    bool encipher = false;
};

inline void appendLittleEndian (juce::MemoryOutputStream& out, uint64_t value, int numBytes)
{
    for (int i = 0; i < numBytes; ++i)
        out.writeByte ((char) (value >> (8 * i)));
}

// The private-key operation on a 32-byte content key, stored as the
// enciphered layout: 4-byte length, wrapped key, key-stream payload.
inline juce::MemoryBlock encipher (const juce::MemoryBlock& payload, const juce::String& privateKey, juce::Random& random)
{
    juce::MemoryBlock contentKey (32);
    random.fillBitsRandomly (contentKey.getData(), contentKey.getSize());

    juce::BigInteger wrapped;
    wrapped.loadFromMemoryBlock (contentKey);
    juce::RSAKey (privateKey).applyToValue (wrapped);
    const auto wrappedBytes = wrapped.toMemoryBlock();

    juce::MemoryOutputStream out;
    appendLittleEndian (out, wrappedBytes.getSize(), 4);
    out << wrappedBytes << applyResourceKeystream (payload, contentKey);
    return out.getMemoryBlock();
}

// Hexadecimal signature of data: SHA-256 (read little-endian) raised to the
// private exponent.
inline juce::String sign (const juce::MemoryBlock& data, const juce::String& privateKey)
{
    juce::BigInteger value;
    value.loadFromMemoryBlock (juce::SHA256 (data.getData(), data.getSize()).getRawData());
    juce::RSAKey (privateKey).applyToValue (value);
    return value.toString (16);
}

// The whole container: header, records, data in record order. With sign
// set, a compressed "__SIG__" entry over the other entries' contents (the
// first entry of each name, as the reader resolves names) is appended.
inline juce::MemoryBlock buildContainer (juce::Array<Entry> entries, const juce::String& privateKey,
                                         bool addSignature, juce::Random& random)
{
    if (addSignature)
    {
        juce::MemoryOutputStream signedData;
        for (const auto& e : entries)
            for (const auto& first : entries)
                if (first.name == e.name) { signedData << first.content; break; }

        const auto signature = sign (signedData.getMemoryBlock(), privateKey);
        Entry sig;
        sig.name = "__SIG__";
        sig.content.append (signature.toRawUTF8(), signature.getNumBytesAsUTF8());
        entries.add (sig);
    }

    juce::Array<juce::MemoryBlock> stored;
    for (const auto& e : entries)
    {
        juce::MemoryBlock data (e.content);
        if (e.compress)
            gzipResourceData (e.content, data);
        if (e.encipher)
            data = encipher (data, privateKey, random);
        stored.add (data);
    }

    juce::MemoryOutputStream out;
    out.write ("ORVRES\0\0", 8);
    appendLittleEndian (out, 1, 2);
    appendLittleEndian (out, 0, 2);
    appendLittleEndian (out, (uint64_t) entries.size(), 4);

    auto offset = (uint64_t) (16 + 96 * entries.size());
    for (int i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries.getReference (i);
        char name[64] {};
        std::memcpy (name, e.name.toRawUTF8(), juce::jmin ((size_t) 63, e.name.getNumBytesAsUTF8()));
        out.write (name, sizeof (name));
        appendLittleEndian (out, e.type, 4);
        appendLittleEndian (out, (e.compress ? 1u : 0u) | (e.encipher ? 2u : 0u), 4);
        appendLittleEndian (out, offset, 8);
        appendLittleEndian (out, stored.getReference (i).getSize(), 8);
        appendLittleEndian (out, e.content.getSize(), 8);
        offset += stored.getReference (i).getSize();
    }

    for (const auto& data : stored)
        out << data;

    return out.getMemoryBlock();
}
} // namespace orvsign
