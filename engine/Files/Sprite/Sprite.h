// Sprites: the table of image resources by index and name (read from the SPRT chunk or made at
// run time), their frames on texture pages or run-time textures, and every way of drawing one.
// What instances need for motion and collision (SpriteCollisionInfo) is answered through a
// replaceable look-up that the table backs by default.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/Files/Code/CodeHooks.h"

struct TexturePageEntry;
class CBitmap32;
class CChunkReader;
class CChunkRecord;
class CInstance;

// Fills *out and returns true when the index names a sprite.
using SpriteCollisionLookup = bool (*)(int32_t spriteIndex, SpriteCollisionInfo* out);

bool Sprite_GetCollisionInfo(int32_t spriteIndex, SpriteCollisionInfo* out);
// Null restores the default: the sprite table.
void Sprite_SetCollisionLookup(SpriteCollisionLookup lookup);

enum SpriteKind : int32_t { SPRITE_BITMAP = 0, SPRITE_VECTOR = 1, SPRITE_SKELETAL = 2 };

class CSprite {
public:
    CSprite();
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    void Clear();
    // One SPRT record (its first SPRITE_RECORD_SIZE bytes checked); false when it leads
    // outside the file.
    bool LoadFromChunk(const CChunkRecord& record);
    // Makes this sprite a copy of a bitmap sprite (vector and skeletal sources are ignored).
    void Assign(const CSprite* source);
    // Appends the source's frames, resized to this sprite's size; both need run-time frames.
    void Merge(const CSprite* source);
    // Each frame's alpha from the brightness of the source's matching frame.
    void SetAlphaFromSprite(const CSprite* source);
    void CreateTextures();
    void CreateTexturePageEntries();
    void FreeTextures();
    // The frame's entry (as an address) or, without entries, its texture index; -1 for a
    // vector sprite or one without frames.
    intptr_t GetTexture(int32_t frame) const;
    // The visible part of a frame {left, top, right, bottom}; all zero outside the frames.
    void GetFrameBounds(int32_t frame, int32_t out[4]) const;

    void Draw(float image, float x, float y, float xScale, float yScale, float angle, uint32_t colour, float alpha);
    void DrawInstance(CInstance* instance);
    void DrawSimple(int32_t frame, float x, float y);
    void DrawSimpleInstance(CInstance* instance);
    void DrawPart(int32_t frame, float left, float top, float width, float height, float x, float y, float xScale,
                  float yScale, uint32_t colour, float alpha);
    void DrawGeneral(int32_t frame, float left, float top, float width, float height, float x, float y,
                     float xScale, float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                     float alpha);
    void DrawStretched(int32_t frame, float x, float y, float width, float height, uint32_t colour, float alpha);
    void DrawTiled(int32_t frame, float x, float y, float xScale, float yScale, bool tileH, bool tileV,
                   float regionLeft, float regionTop, float regionWidth, float regionHeight, uint32_t colour,
                   float alpha);
    void DrawPos(int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                 uint32_t colour, float alpha);

    // Masks (unpacked), bitmaps and run-time textures.
    int32_t maskCount = 0;
    uint8_t** masks = nullptr;
    int32_t bitmapCount = 0;
    CBitmap32** bitmaps = nullptr;
    int32_t textureCount = 0;
    int32_t* textures = nullptr;
    const TexturePageEntry** frames = nullptr;
    void* skeleton = nullptr;
    const uint8_t* packedMasks = nullptr;
    const char* name = nullptr;
    int32_t bboxMode = 0;
    int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
    int32_t frameCount = 0;
    int32_t width = 1, height = 1;
    int32_t xOrigin = 0, yOrigin = 0;
    int32_t boundingRadius = 0;
    int32_t ownedEntryCount = 0;
    int32_t index = 0;
    int32_t dataMaskCount = 0;
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;
    int32_t kind = SPRITE_BITMAP;
    bool vectorFlag = false;
    bool precise = true;
    bool rotatedBox = false;
    bool masksReady = false;
    bool transparent = true;
    bool smooth = false;
    bool preload = true;
    bool separateMasks = true;
    bool ownedEntries = false;

private:
    void ComputeBoundingRadius();
    bool Outside(float radius, float cx, float cy) const;
    bool CanCull() const;
    void DrawFrame(int32_t frame, float x, float y, float xScale, float yScale, float angleDegrees, uint32_t colour,
                   float alpha, float originX, float originY);
    void Failed() const;
};

// Wraps an index into 0..count-1 (negative indexes from the end).
int32_t Sprite_WrapFrame(int64_t frame, int32_t count);

// The fixed part of a SPRT record, before its frames or its extended head.
constexpr uint32_t SPRITE_RECORD_SIZE = 60;

// The SPRT chunk into a fresh table; false when a record, name or frame entry leads outside
// the file.
bool Sprite_LoadChunk(CChunkReader& reader);
void Sprite_Init();
CSprite* Sprite_Get(int32_t index);
bool Sprite_Exists(int32_t index);
int32_t Sprite_Find(const char* name);
const char* Sprite_GetName(int32_t index);
int32_t Sprite_GetCount();
int32_t Sprite_CountExisting();
int32_t Sprite_CreateNew();
int32_t Sprite_Duplicate(int32_t index);
bool Sprite_Assign(int32_t destination, int32_t source);
bool Sprite_Delete(int32_t index);
void Sprite_RecreateTextures();
void Sprite_Shutdown();
// "sprite <name>" for the first sprite with a frame on entry (the texture table's report of
// a damaged page); false when no sprite has one.
bool Sprite_NameEntryOwner(const TexturePageEntry* entry, char* out, size_t size);
