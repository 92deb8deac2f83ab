// The sprite table: sprites by index and name, filled from the SPRT chunk or at run time.
#include <cstdio>

#include "engine/Files/Runner/ChunkReader.h"
#include "engine/Files/Runner/ResourceTable.h"
#include "engine/Files/Sprite/Sprite.h"

namespace {

// A name finds the slot named last; deleting that slot forgets the name.
CResourceTable g_sprites{"Files/Sprite/Sprite_Main", RESOURCE_NAME_LAST,
                         [](void* sprite) { delete static_cast<CSprite*>(sprite); }};

// The sprite keeps the table's copy of its slot's name.
void SetName(int32_t index, const char* name) {
    g_sprites.SetName(index, name);
    if (CSprite* sprite = Sprite_Get(index)) sprite->name = g_sprites.GetName(index);
}

// A new slot at the end with a fresh empty sprite named "__newsprite<index>".
int32_t Append() {
    auto* sprite = new CSprite();
    const int32_t index = g_sprites.Append(sprite, nullptr);
    sprite->index = index;
    char name[32];
    std::snprintf(name, sizeof name, "__newsprite%d", index);
    SetName(index, name);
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

}  // namespace

bool Sprite_GetCollisionInfo(int32_t spriteIndex, SpriteCollisionInfo* out) {
    if (spriteIndex < 0 || !out) return false;
    return g_lookup(spriteIndex, out);
}

void Sprite_SetCollisionLookup(SpriteCollisionLookup lookup) { g_lookup = lookup ? lookup : TableLookup; }

int32_t Sprite_WrapFrame(int64_t frame, int32_t count) {
    if (count <= 0) return 0;
    // Most frames are in range already; a division costs more than the whole draw around it.
    if (frame >= 0 && frame < count) return static_cast<int32_t>(frame);
    int64_t f = frame % count;
    if (f < 0) f += count;
    return static_cast<int32_t>(f);
}

void Sprite_Init() { g_sprites.Clear(); }

bool Sprite_NameEntryOwner(const TexturePageEntry* entry, char* out, size_t size) {
    for (int32_t i = 0; i < g_sprites.Count(); ++i) {
        const CSprite* s = Sprite_Get(i);
        for (int32_t f = 0; s && s->frames && f < s->frameCount; ++f) {
            if (s->frames[f] != entry) continue;
            std::snprintf(out, size, "sprite %s", s->name ? s->name : "");
            return true;
        }
    }
    return false;
}

// A count, then the offsets of sprite records; offset 0 leaves the slot empty.
bool Sprite_LoadChunk(CChunkReader& r) {
    Sprite_Init();
    const CChunkList sprites = r.PayloadList();
    g_sprites.Grow(static_cast<int32_t>(sprites.Count()));
    for (uint32_t i = 0; i < sprites.Count(); ++i) {
        const CChunkRecord record = sprites.Record(i, SPRITE_RECORD_SIZE, "sprite record outside the file");
        if (!record) {
            if (!r.Ok()) return false;
            continue;
        }
        auto* sprite = new CSprite();
        g_sprites.Set(static_cast<int32_t>(i), sprite, nullptr);
        if (!sprite->LoadFromChunk(record)) return false;
        const char* name = record.Text(0, "sprite name outside the file");
        if (!r.Ok()) return false;
        sprite->index = static_cast<int32_t>(i);
        SetName(static_cast<int32_t>(i), name);
    }
    return r.Ok();
}

CSprite* Sprite_Get(int32_t index) { return static_cast<CSprite*>(g_sprites.Get(index)); }
bool Sprite_Exists(int32_t index) { return Sprite_Get(index) != nullptr; }
int32_t Sprite_Find(const char* name) { return g_sprites.Find(name); }

const char* Sprite_GetName(int32_t index) {
    const char* name = Sprite_Exists(index) ? g_sprites.GetName(index) : nullptr;
    return name ? name : "<undefined>";
}

int32_t Sprite_GetCount() { return g_sprites.Count(); }
int32_t Sprite_CountExisting() { return g_sprites.CountExisting(); }
int32_t Sprite_CreateNew() { return Append(); }

int32_t Sprite_Duplicate(int32_t index) {
    const CSprite* source = Sprite_Get(index);
    if (!source) return -1;
    const int32_t copy = Append();
    CSprite* sprite = Sprite_Get(copy);
    sprite->Assign(source);
    sprite->index = copy;
    sprite->name = g_sprites.GetName(copy);
    return copy;
}

bool Sprite_Assign(int32_t destination, int32_t source) {
    const CSprite* src = Sprite_Get(source);
    if (!src || destination < 0 || destination >= g_sprites.Count()) return false;
    CSprite* sprite = Sprite_Get(destination);
    if (!sprite) {
        // An emptied slot has lost its name too.
        sprite = new CSprite();
        g_sprites.Set(destination, sprite, nullptr);
    }
    sprite->Assign(src);
    sprite->index = destination;
    sprite->name = g_sprites.GetName(destination);
    return true;
}

bool Sprite_Delete(int32_t index) {
    CSprite* sprite = static_cast<CSprite*>(g_sprites.Take(index));
    delete sprite;
    return sprite != nullptr;
}

void Sprite_RecreateTextures() {
    for (int32_t i = 0; i < g_sprites.Count(); ++i) {
        CSprite* s = Sprite_Get(i);
        if (!s || (s->frames && !s->ownedEntries)) continue;
        s->CreateTextures();
        s->CreateTexturePageEntries();
    }
}

void Sprite_Shutdown() {
    for (int32_t i = 0; i < g_sprites.Count(); ++i) {
        if (CSprite* s = Sprite_Get(i)) s->FreeTextures();
    }
    Sprite_Init();
}
