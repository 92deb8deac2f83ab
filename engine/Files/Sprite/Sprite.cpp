#include "engine/Files/Sprite/Sprite.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Debug/Profiler.h"
#include "engine/Files/Graphics/Room/Camera.h"
#include "engine/Files/Graphics/Image/Image.h"
#include "engine/Files/Graphics/Image/TextureTable.h"
#include "engine/Files/Graphics/Room/View.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Platform/MemoryManager.h"
#include "engine/Platform/NumberConvert.h"

namespace {

constexpr const char* kMainTag = "Files/Sprite/Sprite_Main";
constexpr const char* kClassTag = "Files/Sprite/Sprite_Class";

// ---- the name map: names to slots, open addressing with Robin Hood placement ----

struct NameEntry {
    uint32_t hash;  // 0: empty
    const char* key;
    int32_t value;
};

struct NameMap {
    NameEntry* entries = nullptr;
    uint32_t capacity = 0;
    uint32_t count = 0;
};

NameMap g_names;

uint32_t NameHash(const char* name) {
    const uint32_t h = Hash_String(name);
    return h ? h : 1;
}

uint32_t Distance(const NameMap& m, uint32_t slot, uint32_t hash) {
    return (m.capacity + slot - (hash & (m.capacity - 1))) & (m.capacity - 1);
}

void NameMap_Free(NameMap& m) {
    MemoryManager_Free(m.entries);
    m = NameMap{};
}

void NameMap_Place(NameMap& m, NameEntry e) {
    uint32_t slot = e.hash & (m.capacity - 1);
    uint32_t dist = 0;
    for (;;) {
        NameEntry& here = m.entries[slot];
        if (here.hash == 0) {
            here = e;
            ++m.count;
            return;
        }
        const uint32_t hereDist = Distance(m, slot, here.hash);
        if (hereDist < dist) {
            const NameEntry t = here;
            here = e;
            e = t;
            dist = hereDist;
        }
        slot = (slot + 1) & (m.capacity - 1);
        ++dist;
    }
}

int32_t NameMap_FindSlot(const NameMap& m, const char* key) {
    if (!m.capacity || !key) return -1;
    const uint32_t hash = NameHash(key);
    uint32_t slot = hash & (m.capacity - 1);
    for (uint32_t dist = 0; dist < m.capacity; ++dist) {
        const NameEntry& e = m.entries[slot];
        if (e.hash == 0 || Distance(m, slot, e.hash) < dist) return -1;
        if (e.hash == hash && std::strcmp(e.key, key) == 0) return static_cast<int32_t>(slot);
        slot = (slot + 1) & (m.capacity - 1);
    }
    return -1;
}

void NameMap_Insert(NameMap& m, const char* key, int32_t value) {
    if (!key) return;
    const int32_t found = NameMap_FindSlot(m, key);
    if (found >= 0) {
        m.entries[found].key = key;
        m.entries[found].value = value;
        return;
    }
    if ((m.count + 1) * 4 > m.capacity * 3) {
        const NameMap old = m;
        m.capacity = old.capacity ? old.capacity * 2 : 64;
        m.count = 0;
        m.entries = static_cast<NameEntry*>(
            MemoryManager_Alloc(sizeof(NameEntry) * m.capacity, kMainTag, __LINE__, true));
        for (uint32_t i = 0; i < old.capacity; ++i) {
            if (old.entries[i].hash) NameMap_Place(m, old.entries[i]);
        }
        MemoryManager_Free(old.entries);
    }
    NameMap_Place(m, NameEntry{NameHash(key), key, value});
}

// Backward-shift deletion.
void NameMap_RemoveAt(NameMap& m, uint32_t slot) {
    uint32_t last = slot;
    for (;;) {
        const uint32_t next = (last + 1) & (m.capacity - 1);
        const NameEntry& e = m.entries[next];
        if (e.hash == 0 || Distance(m, next, e.hash) == 0) break;
        m.entries[last] = e;
        last = next;
    }
    m.entries[last] = NameEntry{};
    --m.count;
}

// ---- the table ----

int32_t g_count = 0;
CSprite** g_sprites = nullptr;
char** g_spriteNames = nullptr;

uint32_t U32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }
bool Has(size_t size, uint64_t offset, uint64_t bytes) { return offset <= size && bytes <= size - offset; }

char* CopyName(const char* text) {
    if (!text) return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(MemoryManager_Alloc(n, kMainTag, __LINE__, false));
    std::memcpy(copy, text, n);
    return copy;
}

void Grow(int32_t count) {
    g_sprites = static_cast<CSprite**>(
        MemoryManager_Realloc(g_sprites, sizeof(CSprite*) * static_cast<size_t>(count), kMainTag, __LINE__));
    g_spriteNames = static_cast<char**>(
        MemoryManager_Realloc(g_spriteNames, sizeof(char*) * static_cast<size_t>(count), kMainTag, __LINE__));
    for (int32_t i = g_count; i < count; ++i) {
        g_sprites[i] = nullptr;
        g_spriteNames[i] = nullptr;
    }
    g_count = count;
}

void RemoveName(int32_t index) {
    char* name = g_spriteNames[index];
    if (!name) return;
    const int32_t slot = NameMap_FindSlot(g_names, name);
    if (slot >= 0 && g_names.entries[slot].key == name) NameMap_RemoveAt(g_names, static_cast<uint32_t>(slot));
    MemoryManager_Free(name);
    g_spriteNames[index] = nullptr;
}

void SetName(int32_t index, char* name) {
    RemoveName(index);
    g_spriteNames[index] = name;
    NameMap_Insert(g_names, name, index);
    if (g_sprites[index]) g_sprites[index]->name = name;
}

// A new slot at the end with a fresh empty sprite named "__newsprite<index>".
int32_t Append() {
    const int32_t index = g_count;
    Grow(g_count + 1);
    char name[32];
    std::snprintf(name, sizeof name, "__newsprite%d", index);
    g_sprites[index] = new CSprite();
    g_sprites[index]->index = index;
    SetName(index, CopyName(name));
    return index;
}

bool TableLookup(int32_t spriteIndex, SpriteCollisionInfo* out) {
    const CSprite* s = Sprite_Get(spriteIndex);
    if (!s) return false;
    out->frameCount = s->frameCount;
    out->collisionKind = s->precise ? SPRITE_COLLISION_PRECISE
                                    : (s->rotatedBox ? SPRITE_COLLISION_ROTATED_BOX : SPRITE_COLLISION_RECTANGLE);
    out->skeletal = s->kind == SPRITE_SKELETAL;
    out->bboxLeft = s->bboxLeft;
    out->bboxTop = s->bboxTop;
    out->bboxRight = s->bboxRight;
    out->bboxBottom = s->bboxBottom;
    out->originX = s->xOrigin;
    out->originY = s->yOrigin;
    out->width = s->width;
    out->height = s->height;
    return true;
}

SpriteCollisionLookup g_lookup = TableLookup;

constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;

}  // namespace

bool Sprite_GetCollisionInfo(int32_t spriteIndex, SpriteCollisionInfo* out) {
    if (spriteIndex < 0 || !out) return false;
    return g_lookup(spriteIndex, out);
}

void Sprite_SetCollisionLookup(SpriteCollisionLookup lookup) { g_lookup = lookup ? lookup : TableLookup; }

int32_t Sprite_WrapFrame(int64_t frame, int32_t count) {
    if (count <= 0) return 0;
    int64_t f = frame % count;
    if (f < 0) f += count;
    return static_cast<int32_t>(f);
}

// ---- CSprite: record and resources ----

CSprite::CSprite() { Clear(); }

CSprite::~CSprite() { Clear(); }

void CSprite::Clear() {
    if (ownedEntries && frames) {
        for (int32_t i = 0; i < ownedEntryCount; ++i) MemoryManager_Free(const_cast<TexturePageEntry*>(frames[i]));
    }
    MemoryManager_Free(frames);
    frames = nullptr;
    ownedEntries = false;
    ownedEntryCount = 0;
    for (int32_t i = 0; i < bitmapCount; ++i) delete bitmaps[i];
    MemoryManager_Free(bitmaps);
    bitmaps = nullptr;
    bitmapCount = 0;
    for (int32_t i = 0; i < textureCount; ++i) {
        if (textures[i] != -1) GR_Texture_Delete(textures[i]);
    }
    MemoryManager_Free(textures);
    textures = nullptr;
    textureCount = 0;
    for (int32_t i = 0; i < maskCount; ++i) MemoryManager_Free(masks[i]);
    MemoryManager_Free(masks);
    masks = nullptr;
    maskCount = 0;
    masksReady = false;
    skeleton = nullptr;
    packedMasks = nullptr;
    dataMaskCount = 0;
    name = nullptr;
    bboxLeft = bboxTop = bboxRight = bboxBottom = 0;
    frameCount = 0;
    width = height = 1;
    transparent = true;
    smooth = false;
    preload = true;
    bboxMode = 0;
    precise = true;
    xOrigin = yOrigin = 0;
    index = 0;
    kind = SPRITE_BITMAP;
}

void CSprite::ComputeBoundingRadius() {
    const float ox = static_cast<float>(xOrigin), oy = static_cast<float>(yOrigin);
    const float rx = static_cast<float>(width) - ox, by = static_cast<float>(height) - oy;
    const float sums[4] = {ox * ox + oy * oy, rx * rx + oy * oy, ox * ox + by * by, rx * rx + by * by};
    int32_t r = 0;
    for (float s : sums) {
        const int32_t v = Number_SaturateToInt32(std::ceil(std::sqrt(static_cast<double>(s))));
        if (v > r) r = v;
    }
    boundingRadius = r;
}

bool CSprite::LoadFromChunk(const uint8_t* image, size_t size, uint32_t record, const char** why) {
    Clear();
    if (!Has(size, record, 60)) return *why = "sprite record outside the file", false;
    const uint8_t* r = image + record;
    width = I32(r + 4);
    height = I32(r + 8);
    bboxLeft = I32(r + 12);
    bboxRight = I32(r + 16);
    bboxBottom = I32(r + 20);
    bboxTop = I32(r + 24);
    transparent = U32(r + 28) != 0;
    smooth = U32(r + 32) != 0;
    preload = U32(r + 36) != 0;
    bboxMode = I32(r + 40);
    const int32_t collision = I32(r + 44);
    precise = collision == 1;
    rotatedBox = collision == 2;
    xOrigin = I32(r + 48);
    yOrigin = I32(r + 52);
    frameCount = I32(r + 56);
    uint64_t at = static_cast<uint64_t>(record) + 60;
    if (frameCount == -1) {
        const uint64_t head = g_LayerRuntime ? 16 : 8;
        if (!Has(size, at, head)) return *why = "sprite record outside the file", false;
        kind = I32(image + at + 4);
        if (g_LayerRuntime) {
            std::memcpy(&playbackSpeed, image + at + 8, 4);
            playbackSpeedType = I32(image + at + 12);
        }
        at += head;
        frameCount = 0;
    } else if (frameCount < 0) {
        return *why = "negative frame count", false;
    } else {
        kind = SPRITE_BITMAP;
    }

    auto readEntries = [&](int32_t count) -> bool {
        if (count < 0 || !Has(size, at, static_cast<uint64_t>(count) * 4)) {
            return *why = "frame list outside the file", false;
        }
        frames = static_cast<const TexturePageEntry**>(MemoryManager_Alloc(
            sizeof(TexturePageEntry*) * (static_cast<size_t>(count) + 1), kClassTag, __LINE__, true));
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t entry = U32(image + at + 4 * static_cast<uint64_t>(i));
            if (entry == 0) continue;
            if (!Has(size, entry, sizeof(TexturePageEntry))) return *why = "frame entry outside the file", false;
            // Entries are read in place as 16-bit fields.
            if (entry % alignof(TexturePageEntry) != 0) return *why = "frame entry misaligned", false;
            frames[i] = reinterpret_cast<const TexturePageEntry*>(image + entry);
        }
        at += static_cast<uint64_t>(count) * 4;
        return true;
    };

    if (kind == SPRITE_BITMAP) {
        if (g_LayerRuntime && frameCount == 0) {
            if (!Has(size, at, 4)) return *why = "frame count outside the file", false;
            frameCount = I32(image + at);
            at += 4;
        }
        if (!readEntries(frameCount)) return false;
        if (!Has(size, at, 4)) return *why = "mask count outside the file", false;
        const int32_t masksInData = I32(image + at);
        at += 4;
        if (masksInData < 0) return *why = "negative mask count", false;
        if (masksInData >= 1) {
            // Each packed mask is height rows of ceil(width / 8) bytes.
            const uint64_t rowBytes = width > 0 ? (static_cast<uint64_t>(width) + 7) / 8 : 0;
            const uint64_t maskBytes = rowBytes * static_cast<uint64_t>(height > 0 ? height : 0);
            if (!Has(size, at, maskBytes * static_cast<uint64_t>(masksInData))) {
                return *why = "collision masks outside the file", false;
            }
            packedMasks = image + at;
            separateMasks = masksInData == frameCount;
        }
        dataMaskCount = masksInData;
        ComputeBoundingRadius();
    } else if (kind == SPRITE_VECTOR) {
        vectorFlag = true;
        if (!Has(size, at, 4)) return *why = "vector payload outside the file", false;
        const int32_t version = I32(image + at);
        at += 4;
        if (version >= 8) {
            if (!Has(size, at, 4)) return *why = "vector payload outside the file", false;
            const int32_t count = I32(image + at);
            at += 4;
            if (!readEntries(count)) return false;
        }
    } else if (kind == SPRITE_SKELETAL) {
        frameCount = 2147483647;
    }
    return true;
}

void CSprite::FreeTextures() {
    for (int32_t i = 0; i < textureCount; ++i) {
        if (textures[i] != -1) GR_Texture_Delete(textures[i]);
        textures[i] = -1;
    }
}

// Only run-time frames have textures of their own: data-file frames keep their pages.
void CSprite::CreateTextures() {
    FreeTextures();
    if (frames && !ownedEntries) return;
    MemoryManager_Free(textures);
    textures = nullptr;
    textureCount = bitmapCount;
    if (textureCount == 0) return;
    textures = static_cast<int32_t*>(
        MemoryManager_Alloc(sizeof(int32_t) * static_cast<size_t>(textureCount), kClassTag, __LINE__, false));
    for (int32_t i = 0; i < textureCount; ++i) {
        textures[i] = GR_Texture_AddBitmap(bitmaps[i]);
        if (preload) TextureTable_Prefetch(textures[i]);
    }
}

void CSprite::CreateTexturePageEntries() {
    if (frames && !ownedEntries) return;
    if (frames) {
        for (int32_t i = 0; i < ownedEntryCount; ++i) MemoryManager_Free(const_cast<TexturePageEntry*>(frames[i]));
        MemoryManager_Free(frames);
    }
    // Every frame has a slot, even one without a bitmap (it then draws nothing).
    const int32_t slots = bitmapCount > frameCount ? bitmapCount : frameCount;
    frames = static_cast<const TexturePageEntry**>(MemoryManager_Alloc(
        sizeof(TexturePageEntry*) * (static_cast<size_t>(slots) + 1), kClassTag, __LINE__, true));
    for (int32_t i = 0; i < bitmapCount; ++i) {
        TexturePageEntry* e =
            static_cast<TexturePageEntry*>(MemoryManager_Alloc(sizeof(TexturePageEntry), kClassTag, __LINE__, true));
        const int16_t w = static_cast<int16_t>(bitmaps[i] ? bitmaps[i]->GetWidth() : 0);
        const int16_t h = static_cast<int16_t>(bitmaps[i] ? bitmaps[i]->GetHeight() : 0);
        e->sourceWidth = e->cropWidth = e->untrimmedWidth = w;
        e->sourceHeight = e->cropHeight = e->untrimmedHeight = h;
        e->texturePage = static_cast<int16_t>(i < textureCount ? textures[i] : -1);
        frames[i] = e;
    }
    ownedEntries = true;
    ownedEntryCount = bitmapCount;
}

void CSprite::Assign(const CSprite* source) {
    if (!source || source == this || source->kind != SPRITE_BITMAP) return;
    const int32_t keepIndex = index;
    const char* keepName = name;
    Clear();
    index = keepIndex;
    name = keepName;
    width = source->width;
    height = source->height;
    bboxLeft = source->bboxLeft;
    bboxTop = source->bboxTop;
    bboxRight = source->bboxRight;
    bboxBottom = source->bboxBottom;
    transparent = source->transparent;
    smooth = source->smooth;
    preload = source->preload;
    bboxMode = source->bboxMode;
    precise = source->precise;
    xOrigin = source->xOrigin;
    yOrigin = source->yOrigin;
    frameCount = source->frameCount;
    boundingRadius = source->boundingRadius;
    if (source->frames && !source->ownedEntries) {
        // A copy of the pointer list (the entries stay the data file's), so neither sprite's
        // deletion leaves the other with a freed list.
        frames = static_cast<const TexturePageEntry**>(MemoryManager_Alloc(
            sizeof(TexturePageEntry*) * (static_cast<size_t>(source->frameCount) + 1), kClassTag, __LINE__, true));
        std::memcpy(frames, source->frames, sizeof(TexturePageEntry*) * static_cast<size_t>(source->frameCount));
    }
    bitmapCount = source->bitmapCount;
    if (bitmapCount > 0) {
        bitmaps = static_cast<CBitmap32**>(
            MemoryManager_Alloc(sizeof(CBitmap32*) * static_cast<size_t>(bitmapCount), kClassTag, __LINE__, true));
        for (int32_t i = 0; i < bitmapCount; ++i) {
            bitmaps[i] = source->bitmaps[i] ? new CBitmap32(*source->bitmaps[i]) : nullptr;
        }
    }
    CreateTextures();
    if (!source->frames || source->ownedEntries) CreateTexturePageEntries();
}

void CSprite::Merge(const CSprite* source) {
    if (!source) return;
    if (frameCount == 0) {
        width = source->width;
        height = source->height;
    }
    if (bitmapCount == 0) {
        Error_Report("sprite_merge() requires the destination sprite to have been duplicated", false);
        return;
    }
    if (source->bitmapCount == 0) {
        Error_Report("sprite_merge() requires the source sprite to have been duplicated", false);
        return;
    }
    const int32_t added = source->bitmapCount;
    bitmaps = static_cast<CBitmap32**>(MemoryManager_Realloc(
        bitmaps, sizeof(CBitmap32*) * static_cast<size_t>(bitmapCount + added), kClassTag, __LINE__));
    for (int32_t i = 0; i < added; ++i) {
        CBitmap32* copy = source->bitmaps[i] ? new CBitmap32(*source->bitmaps[i]) : new CBitmap32();
        copy->Stretch(width, height);
        bitmaps[bitmapCount + i] = copy;
    }
    bitmapCount += added;
    frameCount += added;  // one frame per bitmap, so no frame lacks its entry
    CreateTextures();
    CreateTexturePageEntries();
}

void CSprite::SetAlphaFromSprite(const CSprite* source) {
    if (!source || source->frameCount <= 0) return;
    if (frames && !ownedEntries) {
        Error_Report("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated", false);
        return;
    }
    if (source->frames && !source->ownedEntries) {
        Error_Report("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated", false);
        return;
    }
    for (int32_t i = 0; i < bitmapCount && i < frameCount; ++i) {
        const int32_t from = i % source->frameCount;
        if (bitmaps[i] && from < source->bitmapCount && source->bitmaps[from]) {
            bitmaps[i]->SetAlphaFrom(*source->bitmaps[from]);
        }
    }
    CreateTextures();
    CreateTexturePageEntries();
}

intptr_t CSprite::GetTexture(int32_t frame) const {
    if (kind == SPRITE_VECTOR || frameCount <= 0) return -1;
    const int32_t f = Sprite_WrapFrame(frame, frameCount);
    if (frames) return reinterpret_cast<intptr_t>(frames[f]);
    return f < textureCount ? textures[f] : -1;
}

void CSprite::GetFrameBounds(int32_t frame, int32_t out[4]) const {
    out[0] = out[1] = out[2] = out[3] = 0;
    if (frame < 0 || frame >= frameCount || kind != SPRITE_BITMAP) return;
    if (!frames) {
        if (frame < bitmapCount && bitmaps[frame]) {
            const BitmapBounds b = bitmaps[frame]->GetBounds();
            out[0] = b.left;
            out[1] = b.top;
            out[2] = b.right;
            out[3] = b.bottom;
        }
        return;
    }
    const TexturePageEntry* e = frames[frame];
    if (!e) return;
    out[0] = e->xOffset;
    out[1] = e->yOffset;
    out[2] = e->xOffset + e->sourceWidth;
    out[3] = e->yOffset + e->sourceHeight;
}

// ---- CSprite: drawing ----

void CSprite::Failed() const { g_DebugConsole->Output("Error attempting to draw sprite %s\n", name ? name : ""); }

bool CSprite::Outside(float radius, float cx, float cy) const {
    GR_View_UpdateLocalBounds();
    const bool outside = radius < static_cast<float>(g_View.localTop) - cy ||
                         radius < cy - static_cast<float>(g_View.localBottom) ||
                         radius < static_cast<float>(g_View.localLeft) - cx ||
                         radius < cx - static_cast<float>(g_View.localRight);
    if (!outside) return false;
    // Under a rotated or perspective camera the rectangle does not bound what is seen.
    const CCamera* camera = g_CameraManager.GetActiveCamera();
    return !(g_LayerRuntime && camera && !camera->IsFlat());
}

bool CSprite::CanCull() const { return !g_View.mode3D && !g_View.orthographicFlag && kind != SPRITE_SKELETAL; }

void CSprite::DrawFrame(int32_t frame, float x, float y, float xScale, float yScale, float angleDegrees,
                        uint32_t colour, float alpha, float originX, float originY) {
    // Vector and skeletal frames have renderers of their own; none is built in.
    if (kind != SPRITE_BITMAP) return;
    const float angle = angleDegrees * kDegreesToRadians;
    bool ok;
    if (frames) {
        ok = GR_Texture_DrawEntry(frames[frame], originX, originY, x, y, xScale, yScale, angle, colour, alpha);
    } else {
        ok = frame < textureCount &&
             GR_Texture_Draw(textures[frame], originX, originY, x, y, xScale, yScale, angle, colour, alpha);
    }
    if (!ok) Failed();
}

void CSprite::Draw(float image, float x, float y, float xScale, float yScale, float angle, uint32_t colour,
                   float alpha) {
    if (frameCount <= 0) return;
    if (g_ProfilerOn) Profiler::Begin(PROFILER_ENGINE, SECTION_SPRITE_DRAW);
    const int32_t frame = Sprite_WrapFrame(Number_SaturateToInt64(std::floor(image)), frameCount);
    const float r = static_cast<float>(boundingRadius);
    const float radius = std::fmax(std::fabs(r * xScale), std::fabs(r * yScale));
    if (!(CanCull() && Outside(radius, x, y))) {
        DrawFrame(frame, x, y, xScale, yScale, angle, colour, alpha, static_cast<float>(xOrigin),
                  static_cast<float>(yOrigin));
    }
    if (g_ProfilerOn) Profiler::End();
}

void CSprite::DrawInstance(CInstance* instance) {
    if (!instance) return;
    if (g_ProfilerOn) Profiler::Begin(PROFILER_ENGINE, SECTION_SPRITE_DRAW);
    const float r = static_cast<float>(boundingRadius);
    const float radius = std::fmax(std::fabs(r * instance->image_xscale), std::fabs(r * instance->image_yscale));
    if (!(CanCull() && Outside(radius, instance->x, instance->y)) && frameCount > 0) {
        const int32_t frame = Sprite_WrapFrame(Number_SaturateToInt64(instance->GetImageIndex()), frameCount);
        DrawFrame(frame, instance->x, instance->y, instance->image_xscale, instance->image_yscale,
                  instance->image_angle, instance->image_blend, instance->image_alpha, static_cast<float>(xOrigin),
                  static_cast<float>(yOrigin));
    }
    if (g_ProfilerOn) Profiler::End();
}

void CSprite::DrawSimple(int32_t frame, float x, float y) {
    if (frameCount <= 0) return;
    if (g_ProfilerOn) Profiler::Begin(PROFILER_ENGINE, SECTION_SPRITE_DRAW_SIMPLE);
    const int32_t f = Sprite_WrapFrame(frame, frameCount);
    const bool cull = !g_View.orthographicFlag && kind != SPRITE_SKELETAL;
    if (kind == SPRITE_BITMAP && !(cull && Outside(static_cast<float>(boundingRadius), x, y))) {
        bool ok;
        if (frames) {
            ok = GR_Texture_DrawEntrySimple(frames[f], x - static_cast<float>(xOrigin),
                                            y - static_cast<float>(yOrigin));
        } else {
            ok = f < textureCount &&
                 GR_Texture_DrawSimple(textures[f], x - static_cast<float>(xOrigin), y - static_cast<float>(yOrigin));
        }
        if (!ok) Failed();
    }
    if (g_ProfilerOn) Profiler::End();
}

void CSprite::DrawSimpleInstance(CInstance* instance) {
    if (!instance) return;
    const bool cull = !g_View.orthographicFlag && kind != SPRITE_SKELETAL;
    if (cull && Outside(static_cast<float>(boundingRadius), instance->x, instance->y)) return;
    if (frameCount <= 0) return;
    DrawSimple(static_cast<int32_t>(Number_SaturateToInt64(instance->GetImageIndex()) % frameCount), instance->x,
               instance->y);
}

void CSprite::DrawPart(int32_t frame, float left, float top, float width_, float height_, float x, float y,
                       float xScale, float yScale, uint32_t colour, float alpha) {
    if (frameCount <= 0 || kind != SPRITE_BITMAP) return;
    const int32_t f = Sprite_WrapFrame(frame, frameCount);
    bool ok;
    if (frames) {
        ok = GR_Texture_DrawEntryPart(frames[f], left, top, width_, height_, x, y, xScale, yScale, 0, colour, alpha);
    } else {
        ok = f < textureCount &&
             GR_Texture_DrawPart(textures[f], left, top, width_, height_, x, y, xScale, yScale, 0, colour, alpha);
    }
    if (!ok) Failed();
}

void CSprite::DrawGeneral(int32_t frame, float left, float top, float width_, float height_, float x, float y,
                          float xScale, float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                          float alpha) {
    if (frameCount <= 0 || kind != SPRITE_BITMAP) return;
    const float a = angle * kDegreesToRadians;
    if (!g_View.orthographicFlag) {
        const float m = std::fmax(std::fabs(xScale), std::fabs(yScale));
        const float radius = std::sqrt(width_ * width_ + height_ * height_) * m * 0.5f;
        const float c = std::cos(a), s = std::sin(a);
        const float cx = x + (c * width_ / 2 + s * height_ / 2) * m;
        const float cy = y - (s * width_ / 2 - c * height_ / 2) * m;
        if (Outside(radius, cx, cy)) return;
    }
    const int32_t f = Sprite_WrapFrame(frame, frameCount);
    bool ok;
    if (frames) {
        ok = GR_Texture_DrawEntryGeneral(frames[f], left, top, width_, height_, x, y, xScale, yScale, a, c1, c2, c3,
                                         c4, alpha);
    } else {
        ok = f < textureCount && GR_Texture_DrawGeneral(textures[f], left, top, width_, height_, x, y, xScale, yScale,
                                                        a, c1, c2, c3, c4, alpha);
    }
    if (!ok) Failed();
}

void CSprite::DrawStretched(int32_t frame, float x, float y, float w, float h, uint32_t colour, float alpha) {
    if (frameCount <= 0 || !(w > 0) || !(h > 0) || width <= 0 || height <= 0) return;
    if (kind != SPRITE_BITMAP) return;
    const int32_t f = Sprite_WrapFrame(frame, frameCount);
    DrawFrame(f, x, y, w / static_cast<float>(width), h / static_cast<float>(height), 0, colour, alpha, 0, 0);
}

void CSprite::DrawTiled(int32_t frame, float x, float y, float xScale, float yScale, bool tileH, bool tileV,
                        float regionLeft, float regionTop, float regionWidth, float regionHeight, uint32_t colour,
                        float alpha) {
    if (frameCount <= 0 || kind != SPRITE_BITMAP) return;
    const int32_t f = Sprite_WrapFrame(frame, frameCount);
    bool ok;
    if (frames) {
        ok = GR_Texture_DrawEntryTiled(frames[f], static_cast<float>(xOrigin), static_cast<float>(yOrigin), x, y,
                                       xScale, yScale, tileH, tileV, colour, alpha);
    } else {
        ok = f < textureCount && GR_Texture_DrawTiled(textures[f], static_cast<float>(xOrigin),
                                                      static_cast<float>(yOrigin), x, y, xScale, yScale, tileH, tileV,
                                                      regionLeft, regionTop, regionWidth, regionHeight, colour, alpha);
    }
    if (!ok) Failed();
}

void CSprite::DrawPos(int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      uint32_t colour, float alpha) {
    // Run-time frames are not drawn this way.
    if (frameCount <= 0 || !frames || ownedEntries || kind != SPRITE_BITMAP) return;
    const int32_t f = Sprite_WrapFrame(frame, frameCount);
    if (!GR_Texture_DrawEntryCorners(frames[f], x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha)) Failed();
}

// ---- the table's operations ----

void Sprite_Init() {
    for (int32_t i = 0; i < g_count; ++i) {
        delete g_sprites[i];
        MemoryManager_Free(g_spriteNames[i]);
    }
    MemoryManager_Free(g_sprites);
    MemoryManager_Free(g_spriteNames);
    g_sprites = nullptr;
    g_spriteNames = nullptr;
    g_count = 0;
    NameMap_Free(g_names);
}

bool Sprite_Load(const uint8_t* image, size_t size, uint32_t at, uint32_t length, const char** why) {
    Sprite_Init();
    if (length < 4 || !Has(size, at, length)) return *why = "no count", false;
    const uint32_t count = U32(image + at);
    if (count > (length - 4) / 4) return *why = "count larger than the chunk", false;
    Grow(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = U32(image + at + 4 + 4 * i);
        if (record == 0) continue;
        CSprite* s = new CSprite();
        g_sprites[i] = s;
        if (!s->LoadFromChunk(image, size, record, why)) return false;
        const char* text = nullptr;
        const uint32_t nameOffset = U32(image + record);
        if (nameOffset != 0) {
            if (nameOffset >= size || !std::memchr(image + nameOffset, 0, size - nameOffset)) {
                return *why = "sprite name outside the file", false;
            }
            text = reinterpret_cast<const char*>(image + nameOffset);
        }
        s->index = static_cast<int32_t>(i);
        SetName(static_cast<int32_t>(i), CopyName(text));
    }
    return true;
}

CSprite* Sprite_Get(int32_t index) { return index >= 0 && index < g_count ? g_sprites[index] : nullptr; }
bool Sprite_Exists(int32_t index) { return Sprite_Get(index) != nullptr; }

int32_t Sprite_Find(const char* name) {
    const int32_t slot = NameMap_FindSlot(g_names, name);
    return slot >= 0 ? g_names.entries[slot].value : -1;
}

const char* Sprite_GetName(int32_t index) {
    if (!Sprite_Exists(index)) return "<undefined>";
    return g_spriteNames[index] ? g_spriteNames[index] : "<undefined>";
}

int32_t Sprite_GetCount() { return g_count; }

int32_t Sprite_CountExisting() {
    int32_t n = 0;
    for (int32_t i = 0; i < g_count; ++i) n += g_sprites[i] != nullptr;
    return n;
}

int32_t Sprite_CreateNew() { return Append(); }

int32_t Sprite_Duplicate(int32_t index) {
    const CSprite* source = Sprite_Get(index);
    if (!source) return -1;
    const int32_t copy = Append();
    g_sprites[copy]->Assign(Sprite_Get(index));
    g_sprites[copy]->index = copy;
    g_sprites[copy]->name = g_spriteNames[copy];
    return copy;
}

bool Sprite_Assign(int32_t destination, int32_t source) {
    const CSprite* src = Sprite_Get(source);
    if (!src || destination < 0 || destination >= g_count) return false;
    if (!g_sprites[destination]) {
        g_sprites[destination] = new CSprite();
        g_sprites[destination]->index = destination;
        g_sprites[destination]->name = g_spriteNames[destination];
    }
    g_sprites[destination]->Assign(src);
    g_sprites[destination]->index = destination;
    g_sprites[destination]->name = g_spriteNames[destination];
    return true;
}

bool Sprite_Delete(int32_t index) {
    CSprite* s = Sprite_Get(index);
    if (!s) return false;
    delete s;
    g_sprites[index] = nullptr;
    RemoveName(index);
    return true;
}

void Sprite_RecreateTextures() {
    for (int32_t i = 0; i < g_count; ++i) {
        CSprite* s = g_sprites[i];
        if (!s || (s->frames && !s->ownedEntries)) continue;
        s->CreateTextures();
        s->CreateTexturePageEntries();
    }
}

void Sprite_Shutdown() {
    for (int32_t i = 0; i < g_count; ++i) {
        if (g_sprites[i]) g_sprites[i]->FreeTextures();
    }
    Sprite_Init();
}
