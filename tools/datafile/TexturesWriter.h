// Texture pages of the data file: RGBA images, the page packer, PNG pages (TXTR), the
// texture-page entries (TPAG), texture groups (TGIN) and embedded images (EMBI).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datafile/DataFileWriter.h"

namespace datafile {

// Pixels row by row, 4 bytes each in the order red, green, blue, alpha.
struct RgbaImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes

    RgbaImage() = default;
    RgbaImage(int32_t w, int32_t h);  // fully transparent
    uint8_t* At(int32_t x, int32_t y);
    const uint8_t* At(int32_t x, int32_t y) const;
};

// One TPAG record: where an image lies on its page and how it is drawn.
struct TexturePageEntryDef {
    int16_t sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
    int16_t targetX = 0, targetY = 0, targetWidth = 0, targetHeight = 0;
    int16_t boundingWidth = 0, boundingHeight = 0;
    int16_t texturePage = 0;  // position of the page in the TXTR chunk
};

// Images packed onto pages: entries[i] describes images[i] of the packer's input.
struct PackedPages {
    std::vector<RgbaImage> pages;
    std::vector<TexturePageEntryDef> entries;
};

// Shelf packing, tallest images first, with one transparent pixel between neighbours.
// maxPageSize must be a power of two; every page is a power of two on each side. An
// image larger than a page throws std::invalid_argument.
PackedPages PackTexturePages(const std::vector<RgbaImage>& images, int32_t maxPageSize);

// A PNG file of the image (8-bit RGBA). Throws std::runtime_error when encoding fails.
std::vector<uint8_t> EncodePng(const RgbaImage& image);

// TPAG: the entries in order; returns their labels for the records that point at them
// (sprite frames, fonts, backgrounds, embedded images).
std::vector<Label> WriteTexturePageEntries(DataFileWriter& w,
                                           const std::vector<TexturePageEntryDef>& entries);

struct TextureDef {
    uint32_t flags = 0;      // bit 0 reaches texture creation
    uint32_t extraWord = 0;  // written only with the header's version-2 flag
    std::vector<uint8_t> image;  // PNG (or RAW) file bytes
};

// TXTR: the entries, then the images back to back in entry order, so each image ends
// where the next begins (the last at the end of the chunk).
void WriteTextures(DataFileWriter& w, const std::vector<TextureDef>& textures, bool version2Flag);

struct TextureGroupDef {
    std::string name;
    std::vector<uint32_t> texturePages;  // TXTR positions
    std::vector<uint32_t> sprites;
    std::vector<uint32_t> skeletalSprites;
    std::vector<uint32_t> fonts;
    std::vector<uint32_t> tileSets;
};

// TGIN: version word 1, then the groups, each record followed by its five lists.
void WriteTextureGroups(DataFileWriter& w, const std::vector<TextureGroupDef>& groups);

struct EmbeddedImageDef {
    std::string name;
    int32_t entry = -1;  // index into the TPAG labels, -1 for none (offset 0)
};

// EMBI: version word 1, count, then {name, entry} pairs.
void WriteEmbeddedImages(DataFileWriter& w, const std::vector<EmbeddedImageDef>& images,
                         const std::vector<Label>& pageEntries);

// The offset of pageEntries[index], or 0 for index -1. Any other index outside the list
// throws std::invalid_argument.
void PageEntryRef(DataFileWriter& w, const std::vector<Label>& pageEntries, int32_t index);

}  // namespace datafile
