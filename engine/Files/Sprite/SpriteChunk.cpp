// One record of the SPRT chunk.
#include "engine/Files/Graphics/Image/TextureTable.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Runner/ChunkReader.h"
#include "engine/Files/Sprite/Sprite.h"
#include "engine/Platform/MemoryManager.h"

namespace {

constexpr const char* kClassTag = "Files/Sprite/Sprite_Class";
constexpr const char* kRecordOutside = "sprite record outside the file";

}  // namespace

// The record: name, width, height, bbox (left, right, bottom, top), transparent, smooth,
// preload, bbox mode, collision kind, origin x, y, frame count, and at 60 the frames. A frame
// count of -1 marks the extended record: at 60 a record version, the kind, with the layer
// runtime the playback speed and its type, and then the kind's payload.
bool CSprite::LoadFromChunk(const CChunkRecord& record) {
    Clear();
    width = record.I32(4);
    height = record.I32(8);
    bboxLeft = record.I32(12);
    bboxRight = record.I32(16);
    bboxBottom = record.I32(20);
    bboxTop = record.I32(24);
    transparent = record.Bool(28);
    smooth = record.Bool(32);
    preload = record.Bool(36);
    bboxMode = record.I32(40);
    const int32_t collision = record.I32(44);
    precise = collision == 1;
    rotatedBox = collision == 2;
    xOrigin = record.I32(48);
    yOrigin = record.I32(52);
    frameCount = record.I32(56);
    int64_t at = SPRITE_RECORD_SIZE;
    if (frameCount == -1) {
        const CChunkRecord head = record.Part(at, g_LayerRuntime ? 16 : 8, kRecordOutside);
        if (!head) return false;
        kind = head.I32(4);
        if (g_LayerRuntime) {
            playbackSpeed = head.F32(8);
            playbackSpeedType = head.I32(12);
        }
        at += head.Size();
        frameCount = 0;
    } else if (frameCount < 0) {
        return record.Damaged("negative frame count");
    } else {
        kind = SPRITE_BITMAP;
    }

    // count offsets of texture-page entries, read in place.
    auto readFrames = [&](int32_t count) -> bool {
        const CChunkRecord list = record.Part(at, count < 0 ? UINT64_MAX : 4ull * static_cast<uint32_t>(count),
                                              "frame list outside the file");
        if (!list) return false;
        frames = static_cast<const TexturePageEntry**>(MemoryManager_Alloc(
            sizeof(TexturePageEntry*) * (static_cast<size_t>(count) + 1), kClassTag, __LINE__, true));
        for (int32_t i = 0; i < count; ++i) {
            const CChunkRecord entry = list.Record(4 * static_cast<uint32_t>(i), sizeof(TexturePageEntry),
                                                   "frame entry outside the file");
            if (!entry) {
                if (list.U32(4 * static_cast<uint32_t>(i)) == 0) continue;
                return false;
            }
            // Entries are read in place as 16-bit fields.
            if (entry.Offset() % alignof(TexturePageEntry) != 0) return entry.Damaged("frame entry misaligned");
            frames[i] = reinterpret_cast<const TexturePageEntry*>(entry.Data());
        }
        at += list.Size();
        return true;
    };
    auto readCount = [&](const char* damage, int32_t* count) -> bool {
        const CChunkRecord word = record.Part(at, 4, damage);
        *count = word.I32(0);
        at += 4;
        return static_cast<bool>(word);
    };

    if (kind == SPRITE_BITMAP) {
        if (g_LayerRuntime && frameCount == 0 && !readCount("frame count outside the file", &frameCount)) return false;
        if (!readFrames(frameCount)) return false;
        int32_t masksInData = 0;
        if (!readCount("mask count outside the file", &masksInData)) return false;
        if (masksInData < 0) return record.Damaged("negative mask count");
        if (masksInData >= 1) {
            // Each packed mask is height rows of ceil(width / 8) bytes.
            const uint64_t rowBytes = width > 0 ? (static_cast<uint64_t>(width) + 7) / 8 : 0;
            const uint64_t maskBytes = rowBytes * static_cast<uint64_t>(height > 0 ? height : 0);
            const uint64_t allBytes = maskBytes > UINT64_MAX / static_cast<uint64_t>(masksInData)
                                          ? UINT64_MAX
                                          : maskBytes * static_cast<uint64_t>(masksInData);
            const CChunkRecord masks = record.Part(at, allBytes, "collision masks outside the file");
            if (!masks) return false;
            packedMasks = masks.Data();
            separateMasks = masksInData == frameCount;
        }
        dataMaskCount = masksInData;
        ComputeBoundingRadius();
    } else if (kind == SPRITE_VECTOR) {
        vectorFlag = true;
        int32_t version = 0;
        if (!readCount("vector payload outside the file", &version)) return false;
        int32_t count = 0;
        if (version >= 8 && (!readCount("vector payload outside the file", &count) || !readFrames(count))) return false;
    } else if (kind == SPRITE_SKELETAL) {
        frameCount = 2147483647;
    }
    return true;
}
