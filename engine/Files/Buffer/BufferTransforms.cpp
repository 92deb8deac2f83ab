// The operations that move a buffer's bytes across its boundary: files, Base64, digests,
// zlib and surfaces.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/Files/Buffer/BufferFiles.h"
#include "engine/Files/Buffer/BufferSurfaces.h"
#include "engine/Files/Buffer/IBuffer.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Support/Md5.h"
#include "engine/Files/Support/Sha1.h"
#include "engine/Files/Support/Support.h"
#include "engine/Platform/MemoryManager.h"

namespace {

constexpr const char* kTag = "Files/Buffer/BufferTransforms";

// A digest's range over the whole block: wrap buffers continue at their start (the range may
// cover the block more than once), other kinds stop at the end. Calls take(bytes, n) per piece.
template <typename Take>
void ForEachPiece(const IBuffer* b, int32_t offset, int32_t count, Take take) {
    if (b->size <= 0) return;
    int64_t n = count < 0 ? b->size : count;
    int64_t at = offset;
    if (b->kind == BUFFER_WRAP) {
        at %= b->size;
        if (at < 0) at += b->size;
    } else {
        at = std::clamp<int64_t>(at, 0, b->size - 1);
        n = std::min<int64_t>(n, b->size - at);
    }
    while (n > 0) {
        const int64_t piece = std::min<int64_t>(n, b->size - at);
        take(b->data + at, static_cast<size_t>(piece));
        n -= piece;
        at = 0;
    }
}

void SetText(ScriptValue* out, const char* text) {
    ScriptValue_Free(out);
    ScriptValue_SetString(out, text);
}

}  // namespace

bool IBuffer::Save(const char* fileName, int32_t offset, int32_t count) {
    uint8_t* bytes = nullptr;
    int32_t n = 0;
    if (!GetBytes(&bytes, &n, offset, count, false)) return false;
    const bool written = BufferFile_WriteSave(fileName, bytes, n);
    MemoryManager_Free(bytes);
    return written;
}

bool IBuffer::Load(const char* fileName, int32_t sourceOffset, int32_t sourceCount, int32_t destinationOffset) {
    if (!fileName || std::strncmp(fileName, "http://", 7) == 0 || std::strncmp(fileName, "https://", 8) == 0)
        return false;
    int32_t n = 0;
    uint8_t* bytes = BufferFile_SaveExists(fileName) ? BufferFile_ReadSave(fileName, &n)
                     : BufferFile_BundleExists(fileName) ? BufferFile_ReadBundle(fileName, &n)
                                                         : nullptr;
    if (!bytes) return false;
    CopyIn(bytes, n, sourceOffset, sourceCount, destinationOffset);
    MemoryManager_Free(bytes);
    return true;
}

void IBuffer::Base64Encode(ScriptValue* out, int32_t offset, int32_t count) {
    if (!out) return;
    uint8_t* bytes = nullptr;
    int32_t n = 0;
    if (!GetBytes(&bytes, &n, offset, count, false)) return;
    const size_t textSize = 4 * ((static_cast<size_t>(n) + 2) / 3) + 1;
    char* text = static_cast<char*>(MemoryManager_Alloc(textSize, kTag, __LINE__, false));
    if (text) {
        Base64_Encode(bytes, static_cast<size_t>(n), text);
        ScriptValue_Free(out);
        ScriptValue_SetString(out, text);
        MemoryManager_Free(text);
    }
    MemoryManager_Free(bytes);
}

bool IBuffer::Base64Decode(const char* text, int32_t destinationOffset, int32_t count) {
    if (!text) return false;
    // Sized by the decoder itself, so a single group gives its bytes too.
    const size_t capacity = std::strlen(text) / 4 * 3 + 3;
    if (capacity > static_cast<size_t>(kBufferMaxSize)) return false;
    auto* bytes = static_cast<uint8_t*>(MemoryManager_Alloc(capacity + 1, kTag, __LINE__, false));
    if (!bytes) return false;
    const size_t n = Base64_Decode(text, bytes, capacity);
    if (n > 0) CopyIn(bytes, static_cast<int32_t>(n), 0, count, destinationOffset);
    MemoryManager_Free(bytes);
    return n > 0;
}

void IBuffer::MD5(ScriptValue* out, int32_t offset, int32_t count) {
    if (!out || size <= 0) return;
    Md5Context context;
    MD5_Init(&context);
    ForEachPiece(this, offset, count, [&](const uint8_t* p, size_t n) { MD5_Update(&context, p, n); });
    uint8_t digest[16];
    MD5_Final(digest, &context);
    char text[33];
    MD5_DigestText(digest, text);
    SetText(out, text);
}

void IBuffer::SHA1(ScriptValue* out, int32_t offset, int32_t count) {
    if (!out) return;
    Sha1Context context;
    SHA1_Init(&context);
    ForEachPiece(this, offset, count, [&](const uint8_t* p, size_t n) { SHA1_Update(&context, p, n); });
    if (!SHA1_Final(&context)) return;
    char text[41];
    SHA1_DigestText(&context, text);
    SetText(out, text);
}

uint8_t* IBuffer::Compress(int32_t offset, int32_t count, int32_t* outSize) {
    uint8_t* bytes = nullptr;
    int32_t n = 0;
    if (!outSize || !GetBytes(&bytes, &n, offset, count, false)) return nullptr;
    uint8_t* packed = nullptr;
    if (n > 0) {
        uLongf packedSize = compressBound(static_cast<uLong>(n));
        packed = static_cast<uint8_t*>(MemoryManager_Alloc(packedSize, kTag, __LINE__, false));
        if (packed && compress(packed, &packedSize, bytes, static_cast<uLong>(n)) == Z_OK &&
            packedSize <= static_cast<uLongf>(kBufferMaxSize)) {
            *outSize = static_cast<int32_t>(packedSize);
        } else {
            MemoryManager_Free(packed);
            packed = nullptr;
        }
    }
    MemoryManager_Free(bytes);
    return packed;
}

uint8_t* IBuffer::Decompress(int32_t* outSize) {
    if (!outSize) return nullptr;
    *outSize = 0;
    if (usedSize <= 0 || !data) return nullptr;
    z_stream stream{};
    stream.next_in = data;
    stream.avail_in = static_cast<uInt>(usedSize);
    const int init = inflateInit(&stream);
    if (init != Z_OK) {
        g_DebugConsole->Output("inflateInit failed with error:%d\n", init);
        return nullptr;
    }
    // The output doubles as it fills, up to the limit: a small stream that claims gigabytes
    // is refused rather than allowed to exhaust memory.
    const int64_t limit = Buffer_DecompressLimit();
    int64_t capacity = std::min<int64_t>(std::max<int64_t>(8192, 2LL * usedSize), limit);
    auto* out = static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(std::max<int64_t>(capacity, 1)), kTag, __LINE__, false));
    int result = Z_OK;
    bool overLimit = false;
    while (out) {
        stream.next_out = out + stream.total_out;
        stream.avail_out = static_cast<uInt>(capacity - static_cast<int64_t>(stream.total_out));
        result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END) break;
        if (result != Z_OK && !(result == Z_BUF_ERROR && stream.avail_out == 0)) {
            g_DebugConsole->Output("inflate failed with error:%d %s\n", result, stream.msg ? stream.msg : "");
            break;
        }
        if (stream.avail_out != 0) continue;  // more input to take
        if (capacity >= limit) {
            g_DebugConsole->Output("inflate stopped: the output passes %d bytes\n", static_cast<int32_t>(limit));
            overLimit = true;
            break;
        }
        capacity = std::min<int64_t>(capacity * 2, limit);
        out = static_cast<uint8_t*>(MemoryManager_Realloc(out, static_cast<size_t>(capacity), kTag, __LINE__));
    }
    inflateEnd(&stream);
    if (!out || result != Z_STREAM_END || overLimit) {
        MemoryManager_Free(out);
        return nullptr;
    }
    *outSize = static_cast<int32_t>(stream.total_out);
    return out;
}

void IBuffer::GetSurface(int32_t surface, int32_t /*mode*/, int32_t offset, int32_t rowGap) {
    int32_t w = 0, h = 0;
    if (!Buffer_SurfaceSize(surface, &w, &h) || w <= 0 || h <= 0 || offset < 0 || rowGap < 0) return;
    const int64_t row = 4LL * w;
    if (offset + h * row + (h - 1) * static_cast<int64_t>(rowGap) > size) return;
    uint8_t* pixels = Buffer_SurfaceReadPixels(surface);
    if (!pixels) return;
    for (int64_t r = 0; r < h; ++r) std::memcpy(data + offset + r * (row + rowGap), pixels + r * row, static_cast<size_t>(row));
    MemoryManager_Free(pixels);
    NoteUsed(offset + h * row + (h - 1) * static_cast<int64_t>(rowGap));
}

void IBuffer::SetSurface(int32_t surface, int32_t offset, int32_t /*rowGap*/) {
    int32_t w = 0, h = 0;
    if (!Buffer_SurfaceSize(surface, &w, &h) || w <= 0 || h <= 0 || offset < 0) return;
    if (offset + 4LL * w * h > size) return;
    Buffer_SurfaceWritePixels(surface, data + offset);
}
