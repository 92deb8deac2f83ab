// Arbitrary bytes as the byte stream's compressed record (a 32-bit length and a zlib stream):
// decompressing never reads past the bytes present nor inflates past the cap, and a record made
// from the input's own bytes gives them back.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/Files/Support/DebugOutput.h"
#include "engine/Files/Support/SupportStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Platform_SetDebugOutputSink([](const char*) {});
    SupportStream source;
    source.Write(data, static_cast<int64_t>(size));
    source.SetPosition(0);
    if (SupportStream* out = SupportStream_ZDecompress(&source)) {
        if (out->GetSize() > kSupportStreamMaxInflate) std::abort();
        delete out;
    }
    if (source.GetPosition() > source.GetSize()) std::abort();

    uLongf packedSize = compressBound(size);
    std::vector<uint8_t> packed(packedSize + 4);
    if (compress(packed.data() + 4, &packedSize, data, size) != Z_OK) std::abort();
    for (int i = 0; i < 4; ++i) packed[i] = static_cast<uint8_t>(packedSize >> (8 * i));
    SupportStream record;
    record.Write(packed.data(), static_cast<int64_t>(packedSize + 4));
    record.SetPosition(0);
    SupportStream* back = SupportStream_ZDecompress(&record);
    if (!back || static_cast<size_t>(back->GetSize()) != size || (size && std::memcmp(back->GetData(), data, size) != 0)) {
        std::abort();
    }
    delete back;
    return 0;
}
