// SHA-1 (FIPS 180-1). The digest is the five state words after SHA1_Final; written as text
// they are each "%08x", most significant byte first.
#pragma once

#include <cstddef>
#include <cstdint>

struct Sha1Context {
    uint32_t state[5];
    uint32_t lengthLow;   // message length in bits
    uint32_t lengthHigh;
    int32_t blockIndex;
    uint8_t block[64];
    bool computed;
    bool corrupted;  // the length overflowed, or data came after SHA1_Final
};

void SHA1_Init(Sha1Context* context);
void SHA1_Update(Sha1Context* context, const void* bytes, size_t length);
// Pads the message once; false for a corrupted context.
bool SHA1_Final(Sha1Context* context);
// The state words of a finished context as 40 lower-case hexadecimal digits and a terminator.
void SHA1_DigestText(const Sha1Context* context, char text[41]);
