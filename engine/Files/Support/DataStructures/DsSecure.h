// Secure map files: an 80-character signature bound to this machine, then the map's JSON
// text (with its terminating zero byte) in Base64. Turning maps into JSON and back, and the
// file or buffer around the text, belong to the callers.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t DS_SECURE_SIGNATURE_LENGTH = 80;

// The machine identity: /etc/machine-id without its line end, or "NOT SUPPORTED" when it
// cannot be read. A new text from the memory manager.
char* DsSecure_MachineIdentity();
// The signature of an identity, and of this machine: new 81-byte texts, lower-case hex.
char* DsSecure_SignatureFor(const char* identity);
char* DsSecure_MachineSignature();
// Whether the first 80 characters are this machine's signature.
bool DsSecure_CheckSignature(const char* text);
// The whole file's text for a JSON text (null: "{ }"): a new text.
char* DsSecure_Encode(const char* json);
// The JSON text of a file's bytes, a new zero-terminated text; null when the file is shorter
// than the signature or signed by another machine.
char* DsSecure_Decode(const uint8_t* bytes, size_t size);
