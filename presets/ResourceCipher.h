#pragma once
#include <juce_core/juce_core.h>

// The cryptography of the containers, with the product's public RSA key
// ("exponent,modulus" in hexadecimal): the signature over a container's
// entries and the deciphering of enciphered entries. Both only read: the
// product never signs or enciphers.

// True when the "__SIG__" entry's text (an RSA signature in hexadecimal)
// is, under the key, the SHA-256 digest of signedContent: the content of
// every other entry in table order.
bool isResourceSignatureOf (const juce::MemoryBlock& signatureEntry, const juce::MemoryBlock& signedContent,
                            const juce::String& key);

// Enciphered layout: 4-byte length n, n bytes of wrapped content key, then
// the payload. Returns the deciphered payload, or an empty block.
juce::MemoryBlock decipherResourceData (const juce::MemoryBlock& stored, const juce::String& key);

// XORs the payload with the SHA-256 key stream of a 32-byte content key
// (block i: SHA-256 of key + i as int32 LE). Enciphers and deciphers.
juce::MemoryBlock applyResourceKeystream (const juce::MemoryBlock& payload, const juce::MemoryBlock& contentKey);
