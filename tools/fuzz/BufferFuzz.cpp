// Arbitrary bytes as buffer contents: loaded into every buffer kind, inflated as a zlib stream
// (its output capped), decoded as Base64, and read back item by item, by peeks and by block
// reads. Nothing may read or write outside a buffer, whatever the bytes say.
//
// The first byte picks the kind (mod 5), the second the alignment (2 to the power of it mod
// 11), the third the reads' item type order; the rest is the payload.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/Files/Buffer/IBuffer.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Platform/MemoryManager.h"

namespace {

void Discard(const char*, size_t) {}
void Ignore(const char*) {}

IBuffer* Make(int32_t kind, int32_t alignment, int32_t size) {
    if (kind == BUFFER_FAST) return new Buffer_Fast(size, kind, alignment);
    return new Buffer_Standard(size, kind, alignment);
}

// Every typed read until the buffer says no more, then peeks and block reads over it.
void ReadEverything(IBuffer* b, uint8_t order) {
    ScriptValue out;
    for (int32_t i = 0; i < 4096; ++i) {
        const int32_t type = 1 + (order + i) % 14;  // 14: an unknown type now and then
        const int32_t result = b->Read(type, &out);
        ScriptValue_Free(&out);
        if (result != 0 && type != 14) break;
    }
    for (int32_t offset = -2; offset < b->size + 10; offset += 1 + b->size / 64) {
        for (int32_t type = 0; type <= 14; ++type) {
            ScriptValue_SetUndefined(&out);
            b->Peek(offset, type, &out);
            ScriptValue_Free(&out);
        }
    }
    uint8_t chunk[64];
    b->Seek(BUFFER_SEEK_RELATIVE, -(order % 7));
    while (b->ReadBytes(chunk, 1, sizeof chunk) > 0 && b->kind != BUFFER_WRAP) {
    }
    uint8_t* copy = nullptr;
    int32_t n = 0;
    if (b->GetBytes(&copy, &n, order - 3, b->size + 5, (order & 1) != 0)) MemoryManager_Free(copy);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Console_SetStdoutSink(Discard);
    Error_SetReportHandler(Ignore);
    Buffer_SetDecompressLimit(1 << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > (1 << 20)) return 0;
    const int32_t kind = data[0] % 5;
    const int32_t alignment = 1 << (data[1] % 11);
    const uint8_t order = data[2];
    const uint8_t* payload = data + 3;
    const int32_t n = static_cast<int32_t>(size - 3);

    // As a file's bytes arrive in a buffer: into an empty one and into a short one at an offset.
    IBuffer* loaded = Make(kind, alignment, 0);
    loaded->CopyIn(payload, n, 0, -1, 0);
    ReadEverything(loaded, order);
    IBuffer* partial = Make(kind, alignment, 1 + order % 32);
    partial->CopyIn(payload, n, order % 5, n / 2, order % 9 - 2);
    ReadEverything(partial, order);

    // As a zlib stream: what inflates is read back in its own buffer.
    int32_t inflatedSize = 0;
    if (uint8_t* inflated = loaded->Decompress(&inflatedSize)) {
        IBuffer* unpacked = new Buffer_Standard(inflated, inflatedSize, BUFFER_FIXED, 1, true);
        ReadEverything(unpacked, order);
        delete unpacked;
    }

    // As Base64 text.
    char* text = static_cast<char*>(MemoryManager_Alloc(static_cast<size_t>(n) + 1, __FILE__, __LINE__, false));
    std::memcpy(text, payload, static_cast<size_t>(n));
    text[n] = 0;
    IBuffer* decoded = Make(kind, alignment, 0);
    decoded->Base64Decode(text, order % 4, -1);
    ReadEverything(decoded, order);
    MemoryManager_Free(text);

    delete decoded;
    delete partial;
    delete loaded;
    return 0;
}
