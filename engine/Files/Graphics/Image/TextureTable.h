// The texture table: textures by small integer index (data-file pages, run-time sprites,
// surfaces, glyph pages), the texture groups and embedded images of the data file, and the
// textured quads every sprite, background and surface draw goes through.
#pragma once

#include <cstddef>
#include <cstdint>

struct GRTexture;
class CBitmap32;
class CChunkReader;

// Where an image lies on its page and where it sits in its untrimmed frame. Data-file entries
// (TPAG) are read in place; run-time images own records of the same layout.
struct TexturePageEntry {
    int16_t sourceX, sourceY, sourceWidth, sourceHeight;
    int16_t xOffset, yOffset;       // the trimmed image inside the untrimmed one
    int16_t cropWidth, cropHeight;  // its drawn size
    int16_t untrimmedWidth, untrimmedHeight;
    int16_t texturePage;  // texture-table index
};
static_assert(sizeof(TexturePageEntry) == 22);

struct TexturePage {
    GRTexture* texture;
    int16_t width, height;  // image size (the texture may be larger)
    float uScale, vScale;   // 1 / texture size
    bool loaded;
    bool imagePending;  // the texture's image data is still to be decoded or checked
};

// Corner ids for shaders (shader_enable_corner_id).
extern bool g_CornerIdsEnabled;

int32_t GR_Texture_AllocSlot();
int32_t GR_Texture_AddExisting(GRTexture* texture, int32_t width, int32_t height);
int32_t GR_Texture_AddFromImage(const uint8_t* image, int32_t size, int32_t ignored, bool allowScaling);
int32_t GR_Texture_AddFromImageNoScale(const uint8_t* image, int32_t size);
int32_t GR_Texture_AddFromPixels(int32_t width, int32_t height, const uint8_t* data, int32_t size);
int32_t GR_Texture_AddBitmap(const CBitmap32* bitmap);
int32_t GR_Texture_AddAlphaMap(int32_t width, int32_t height, const uint8_t* map);
void GR_Texture_Delete(int32_t index);
// Frees the entries and the table, leaving the textures to their owner (start-up, tests).
void GR_Texture_ClearTable();

bool GR_Texture_Exists(int32_t index);
TexturePage* GR_Texture_GetEntry(int32_t index);
GRTexture* GR_Texture_GetTexture(int32_t index);
float GR_Texture_GetUVWidth(int32_t index);
float GR_Texture_GetUVHeight(int32_t index);
int32_t GR_Texture_TableCount();
// Makes the texture ready for drawing; nothing for an invalid index.
void TextureTable_Prefetch(int32_t index);
// Names what a texture-page entry belongs to ("sprite sprTree") into out, for the one line
// that reports a damaged page; false when it knows none. Installed at start-up by the areas
// that own entries; null names nothing.
using TextureEntryOwner = bool (*)(const TexturePageEntry* entry, char* out, size_t size);
void TextureTable_SetEntryOwner(TextureEntryOwner owner);

// TXTR: one texture per entry, then every TPAG entry's page position becomes its texture
// index, then the texture groups are remapped. False for a damaged chunk.
bool Texture_LoadChunk(CChunkReader& reader);
// The texture indexes the last TXTR chunk made, by position.
int32_t Texture_ChunkCount();
int32_t Texture_ChunkTexture(int32_t position);

struct TextureGroup {
    const char* name;
    int32_t textureCount, spriteCount, skeletonCount, fontCount, tilesetCount;
    int32_t* textures;  // owned
    const uint8_t* sprites;
    const uint8_t* skeletons;
    const uint8_t* fonts;
    const uint8_t* tilesets;
};

// TGIN. A version above 1 is refused (no groups, true); false for a damaged chunk.
bool TextureGroup_LoadChunk(CChunkReader& reader);
void TextureGroup_RemapTextures();
TextureGroup* TextureGroup_Find(const char* name);
TextureGroup* TextureGroup_FindForTexture(int32_t index);
int32_t TextureGroup_Count();
// EMBI. A version other than 1 is refused (no images, true); false for a damaged chunk.
bool EmbeddedImage_LoadChunk(CChunkReader& reader);
const TexturePageEntry* EmbeddedImage_Find(const char* name, bool bySubstring);
// The data file's textures, groups and embedded images go (the file is being released).
void TextureTable_ResetChunks();

// The program's own image table: a count, then {size, offset from the table's start} pairs,
// then PNG or RAW images.
void BuiltinImages_Register(const uint8_t* table);
// A texture of image i (scaling allowed); null outside the table.
GRTexture* GR_Texture_CreateBuiltin(int32_t i);
bool BuiltinImages_Contains(const void* pointer);

// Four corner colours 0xAABBGGRR from colour 0x00BBGGRR and alpha 0..1 (top-left,
// top-right, bottom-right, bottom-left), with corner ids when enabled.
void GR_Draw_CornerColours(uint32_t colour, float alpha, uint32_t out[4]);
uint32_t GR_Colour_WithAlpha(uint32_t colour, float alpha);

// Textured quads into the batch (24-byte vertices). False draws nothing: the index is not
// loaded, or the entry is null or names a page that is not. Angles are radians. A page's
// image is decoded at its first draw; a damaged one is reported then, naming the entry's
// owner, and draws white.
bool GR_Texture_Draw(int32_t index, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                     float angle, uint32_t colour, float alpha);
bool GR_Texture_DrawEntry(const TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y,
                          float xScale, float yScale, float angle, uint32_t colour, float alpha);
bool GR_Texture_DrawPart(int32_t index, float left, float top, float width, float height, float x, float y,
                         float xScale, float yScale, float angle, uint32_t colour, float alpha);
bool GR_Texture_DrawEntryPart(const TexturePageEntry* entry, float left, float top, float width, float height,
                              float x, float y, float xScale, float yScale, float angle, uint32_t colour,
                              float alpha);
bool GR_Texture_DrawGeneral(int32_t index, float left, float top, float width, float height, float x, float y,
                            float xScale, float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                            uint32_t c4, float alpha);
bool GR_Texture_DrawEntryGeneral(const TexturePageEntry* entry, float left, float top, float width, float height,
                                 float x, float y, float xScale, float yScale, float angle, uint32_t c1, uint32_t c2,
                                 uint32_t c3, uint32_t c4, float alpha);
bool GR_Texture_DrawEntryCorners(const TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3,
                                 float y3, float x4, float y4, uint32_t colour, float alpha);
bool GR_Texture_DrawSimple(int32_t index, float x, float y);
bool GR_Texture_DrawEntrySimple(const TexturePageEntry* entry, float x, float y);
bool GR_Texture_DrawTiled(int32_t index, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                          bool tileH, bool tileV, float viewX, float viewY, float viewW, float viewH,
                          uint32_t colour, float alpha);
bool GR_Texture_DrawEntryTiled(const TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y,
                               float xScale, float yScale, bool tileH, bool tileV, uint32_t colour, float alpha);
bool GR_Texture_DrawQuad(GRTexture* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                         float y4, float u0, float v0, float u1, float v1, uint32_t c1, uint32_t c2, uint32_t c3,
                         uint32_t c4);
