// MD5 (RFC 1321). The digest is the 16 bytes MD5_Final gives; as text each is "%02x".
#pragma once

#include <cstddef>
#include <cstdint>

struct Md5Context {
    uint32_t state[4];
    uint64_t length;  // message bytes so far
    uint8_t block[64];
};

void MD5_Init(Md5Context* context);
void MD5_Update(Md5Context* context, const void* bytes, size_t length);
void MD5_Final(uint8_t digest[16], Md5Context* context);
// The digest as 32 lower-case hexadecimal digits and a terminator.
void MD5_DigestText(const uint8_t digest[16], char text[33]);
