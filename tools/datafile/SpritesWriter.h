// Sprite definitions and the SPRT chunk. Frames refer to texture-page entries by index into
// the caller's list of entry labels (the labels the texture-page writer binds).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datafile/DataFileWriter.h"

namespace datafile {

enum class SpriteKind : int32_t { Bitmap = 0, Vector = 1, Skeletal = 2 };

struct SkeletonPageDef {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> image;  // encoded image bytes
};

struct SpriteDef {
    bool absent = false;  // a slot without a sprite (record offset 0)
    std::string name;     // empty: no name (offset 0)
    int32_t width = 1;
    int32_t height = 1;
    int32_t bboxLeft = 0, bboxRight = 0, bboxBottom = 0, bboxTop = 0;
    bool transparent = true;
    bool smooth = false;
    bool preload = true;
    int32_t bboxMode = 0;       // 0 automatic, 1 full image, 2 manual
    int32_t collisionKind = 0;  // 1 precise, 2 rotated box, others rectangle
    int32_t xOrigin = 0, yOrigin = 0;

    // The extended record (frame count word -1) carries a kind and, in the layer runtime,
    // the playback speed. Vector and skeletal sprites always use it.
    bool extended = false;
    int32_t recordVersion = 1;
    SpriteKind kind = SpriteKind::Bitmap;
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;  // 0 frames per second, 1 frames per game frame

    // Bitmap: index of each frame's entry in the label list, -1 for none (offset 0).
    std::vector<int32_t> frames;
    // Collision masks, width * height bytes each (non-zero solid), stored packed.
    std::vector<std::vector<uint8_t>> masks;

    // Vector: the payload's format version, its bitmap entries (from version 8 on, indexes
    // into the label list) and the shape data that follows, as stored.
    int32_t vectorVersion = 8;
    std::vector<int32_t> vectorEntries;
    std::vector<uint8_t> vectorData;

    // Skeletal: version 0 or 1 stores one page, 2 a page table; the texts are stored as
    // given (already scrambled).
    int32_t skeletonVersion = 2;
    std::vector<uint8_t> skeletonText;
    std::vector<uint8_t> atlasText;
    std::vector<SkeletonPageDef> pages;
};

// Writes the SPRT chunk. `layerRuntime` is the header's version-2 setting (its flag >= 2).
// Throws std::invalid_argument for a definition the layout cannot hold (a frame index
// outside `pageEntries`, a mask of the wrong size, frames of an extended bitmap record
// outside the layer runtime, a version 0 or 1 skeleton without exactly one page).
void WriteSprites(DataFileWriter& out, const std::vector<SpriteDef>& sprites,
                  const std::vector<Label>& pageEntries, bool layerRuntime);

}  // namespace datafile
