// A sprite's record and its frames: data-file entries, or run-time bitmaps with a texture and
// an owned entry each.
#include <cmath>
#include <cstring>

#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Graphics/Image/Image.h"
#include "engine/Files/Graphics/Image/TextureTable.h"
#include "engine/Files/Sprite/Sprite.h"
#include "engine/Platform/MemoryManager.h"
#include "engine/Platform/NumberConvert.h"

namespace {

constexpr const char* kClassTag = "Files/Sprite/Sprite_Class";

}  // namespace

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
