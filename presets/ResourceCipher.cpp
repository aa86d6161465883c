#include "presets/ResourceCipher.h"
#include "presets/ResourceText.h"
#include <juce_cryptography/juce_cryptography.h>

namespace
{
constexpr size_t contentKeySize = 32;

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

bool isResourceSignatureOf (const juce::MemoryBlock& signatureEntry, const juce::MemoryBlock& signedContent,
                            const juce::String& key)
{
    const auto digest = juce::SHA256 (signedContent.getData(), signedContent.getSize()).getRawData();
    juce::BigInteger expected;
    expected.loadFromMemoryBlock (digest);

    const PublicKeyText publicKey (key);
    juce::BigInteger signature;

    return parseBoundedHex (resourceDataToString (signatureEntry).trim(), publicKey.maxHexDigits(), signature)
        && publicKey.apply (signature)
        && signature == expected;
}

juce::MemoryBlock decipherResourceData (const juce::MemoryBlock& stored, const juce::String& key)
{
    if (stored.getSize() <= 3 || key.isEmpty())
        return {};

    const auto* bytes = static_cast<const uint8_t*> (stored.getData());
    const auto wrappedSize = (size_t) juce::ByteOrder::littleEndianInt (bytes);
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
