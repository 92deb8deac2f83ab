#include "engine/Files/Support/Sha1.h"

#include <cstdio>

namespace {

uint32_t Rotl(uint32_t v, int bits) { return (v << bits) | (v >> (32 - bits)); }

void ProcessBlock(Sha1Context* c) {
    uint32_t w[80];
    for (int t = 0; t < 16; ++t) {
        w[t] = static_cast<uint32_t>(c->block[4 * t]) << 24 | static_cast<uint32_t>(c->block[4 * t + 1]) << 16 |
               static_cast<uint32_t>(c->block[4 * t + 2]) << 8 | c->block[4 * t + 3];
    }
    for (int t = 16; t < 80; ++t) w[t] = Rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    uint32_t a = c->state[0], b = c->state[1], cw = c->state[2], d = c->state[3], e = c->state[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f, k;
        if (t < 20) {
            f = (b & cw) | (~b & d);
            k = 0x5A827999u;
        } else if (t < 40) {
            f = b ^ cw ^ d;
            k = 0x6ED9EBA1u;
        } else if (t < 60) {
            f = (b & cw) | (b & d) | (cw & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ cw ^ d;
            k = 0xCA62C1D6u;
        }
        const uint32_t temp = Rotl(a, 5) + f + e + w[t] + k;
        e = d;
        d = cw;
        cw = Rotl(b, 30);
        b = a;
        a = temp;
    }
    c->state[0] += a;
    c->state[1] += b;
    c->state[2] += cw;
    c->state[3] += d;
    c->state[4] += e;
    c->blockIndex = 0;
}

}  // namespace

void SHA1_Init(Sha1Context* c) {
    c->state[0] = 0x67452301u;
    c->state[1] = 0xEFCDAB89u;
    c->state[2] = 0x98BADCFEu;
    c->state[3] = 0x10325476u;
    c->state[4] = 0xC3D2E1F0u;
    c->lengthLow = c->lengthHigh = 0;
    c->blockIndex = 0;
    c->computed = c->corrupted = false;
}

void SHA1_Update(Sha1Context* c, const void* bytes, size_t length) {
    if (length == 0) return;
    if (c->computed || c->corrupted) {
        c->corrupted = true;
        return;
    }
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < length; ++i) {
        c->block[c->blockIndex++] = p[i];
        c->lengthLow += 8;
        if (c->lengthLow == 0 && ++c->lengthHigh == 0) {
            c->corrupted = true;
            return;
        }
        if (c->blockIndex == 64) ProcessBlock(c);
    }
}

bool SHA1_Final(Sha1Context* c) {
    if (c->corrupted) return false;
    if (c->computed) return true;
    c->block[c->blockIndex++] = 0x80;
    if (c->blockIndex > 56) {
        while (c->blockIndex < 64) c->block[c->blockIndex++] = 0;
        ProcessBlock(c);
    }
    while (c->blockIndex < 56) c->block[c->blockIndex++] = 0;
    for (int i = 0; i < 4; ++i) {
        c->block[56 + i] = static_cast<uint8_t>(c->lengthHigh >> (24 - 8 * i));
        c->block[60 + i] = static_cast<uint8_t>(c->lengthLow >> (24 - 8 * i));
    }
    ProcessBlock(c);
    c->computed = true;
    return true;
}

void SHA1_DigestText(const Sha1Context* context, char text[41]) {
    for (int i = 0; i < 5; ++i) std::snprintf(text + 8 * i, 9, "%08x", context->state[i]);
}
