// Layers built from the room data, copied from room to room, and their per-step update.
#include <cmath>
#include <cstring>
#include <new>

#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Room/FrameTimer.h"
#include "engine/Files/Room/Layer.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Sprite/Sprite.h"
#include "engine/Platform/MemoryManager.h"

namespace {

constexpr const char* kTag = "Files/Room/LayerRoom";

constexpr uint32_t kLayerHeader = 36;
constexpr uint32_t kTileRecord = 48;
constexpr uint32_t kSpriteRecord = 44;

// Reads of the room data: every offset and length is checked against the image.
struct DataImage {
    const uint8_t* base;
    size_t size;

    bool Holds(uint64_t offset, uint64_t bytes) const { return offset <= size && bytes <= size - offset; }
    uint32_t U32(uint64_t at) const {
        uint32_t v;
        std::memcpy(&v, base + at, 4);
        return v;
    }
    int32_t I32(uint64_t at) const { return static_cast<int32_t>(U32(at)); }
    float F32(uint64_t at) const {
        float v;
        std::memcpy(&v, base + at, 4);
        return v;
    }
    // Null for offset 0 and for a text without its terminator inside the image.
    const char* Text(uint32_t offset) const {
        if (offset == 0 || offset >= size || !std::memchr(base + offset, 0, size - offset)) return nullptr;
        return reinterpret_cast<const char*>(base + offset);
    }
    // The count of a list whose offsets all fit; 0 for a list that does not.
    uint32_t ListCount(uint32_t offset) const {
        if (offset == 0 || !Holds(offset, 4)) return 0;
        const uint32_t count = U32(offset);
        return Holds(offset + 4ull, 4ull * count) ? count : 0;
    }
    uint32_t Entry(uint32_t listOffset, uint32_t i) const { return U32(listOffset + 4ull + 4ull * i); }
};

float AlphaOf(uint32_t colour) { return static_cast<float>(colour >> 24) / 255.0f; }
int32_t BlendOf(uint32_t colour) { return static_cast<int32_t>(colour & 0xFFFFFFu); }

void BuildBackground(CRoom* room, CLayer* layer, const DataImage& d, uint64_t at) {
    if (!d.Holds(at, 76)) return;
    auto* e = static_cast<CBackgroundElement*>(LayerElement_New(LAYER_ELEMENT_BACKGROUND));
    e->data = static_cast<LayerBackgroundData*>(MemoryManager_Alloc(sizeof(LayerBackgroundData), kTag, __LINE__, true));
    LayerBackgroundData& b = *new (e->data) LayerBackgroundData{};
    b.visible = d.U32(at + 36) != 0;
    b.foreground = d.U32(at + 40) != 0;
    b.sprite = d.I32(at + 44);
    b.htiled = d.U32(at + 48) != 0;
    b.vtiled = d.U32(at + 52) != 0;
    if (d.U32(at + 56) != 0) b.stretch = true;
    const uint32_t colour = d.U32(at + 60);
    b.blend = BlendOf(colour);
    b.alpha = AlphaOf(colour);
    b.imageIndex = d.F32(at + 64);
    b.imageSpeed = d.F32(at + 68);
    b.speedType = d.I32(at + 72);
    e->name = layer->name;
    Layer_AddElement(room, layer, e, false);
}

void BuildInstances(CRoom* room, CLayer* layer, const DataImage& d, uint64_t at) {
    if (!d.Holds(at + 36, 4)) return;
    const uint32_t count = d.U32(at + 36);
    if (!d.Holds(at + 40, 4ull * count)) return;
    for (uint32_t i = 0; i < count; ++i) {
        auto* e = static_cast<CInstanceElement*>(LayerElement_New(LAYER_ELEMENT_INSTANCE));
        e->id = g_NextElementId++;
        e->instanceId = d.I32(at + 40 + 4ull * i);
        Layer_LinkElement(room, layer, e, false);
    }
}

void BuildAssets(CRoom* room, CLayer* layer, const DataImage& d, uint64_t at) {
    if (!d.Holds(at + 36, 8)) return;
    const uint32_t tiles = d.U32(at + 36);
    const uint32_t tileCount = d.ListCount(tiles);
    for (uint32_t i = 0; i < tileCount; ++i) {
        const uint32_t r = d.Entry(tiles, i);
        if (r == 0 || !d.Holds(r, kTileRecord)) continue;
        auto* t = static_cast<CTileElement*>(LayerElement_New(LAYER_ELEMENT_TILE));
        t->visible = true;
        t->x = static_cast<float>(d.I32(r));
        t->y = static_cast<float>(d.I32(r + 4));
        t->sprite = d.I32(r + 8);
        t->left = d.I32(r + 12);
        t->top = d.I32(r + 16);
        t->width = d.I32(r + 20);
        t->height = d.I32(r + 24);
        t->xscale = d.F32(r + 36);
        t->yscale = d.F32(r + 40);
        const uint32_t colour = d.U32(r + 44);
        t->blend = BlendOf(colour);
        t->alpha = AlphaOf(colour);
        Layer_AddElement(room, layer, t, false);
    }
    const uint32_t sprites = d.U32(at + 40);
    const uint32_t spriteCount = d.ListCount(sprites);
    for (uint32_t i = 0; i < spriteCount; ++i) {
        const uint32_t r = d.Entry(sprites, i);
        if (r == 0 || !d.Holds(r, kSpriteRecord)) continue;
        auto* s = static_cast<CSpriteElement*>(LayerElement_New(LAYER_ELEMENT_SPRITE));
        s->name = d.Text(d.U32(r));
        s->sprite = d.I32(r + 4);
        s->x = static_cast<float>(d.I32(r + 8));
        s->y = static_cast<float>(d.I32(r + 12));
        s->xscale = d.F32(r + 16);
        s->yscale = d.F32(r + 20);
        const uint32_t colour = d.U32(r + 24);
        s->blend = BlendOf(colour);
        s->alpha = AlphaOf(colour);
        s->imageSpeed = d.F32(r + 28);
        s->speedType = d.I32(r + 32);
        s->imageIndex = d.F32(r + 36);
        s->angle = d.F32(r + 40);
        s->id = g_NextElementId++;
        Layer_LinkElement(room, layer, s, false);
    }
}

void BuildTilemap(CRoom* room, CLayer* layer, const DataImage& d, uint64_t at) {
    if (!d.Holds(at + 36, 12)) return;
    const int32_t width = d.I32(at + 40);
    const int32_t height = d.I32(at + 44);
    if (width < 0 || height < 0) return;
    const uint64_t cells = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (!d.Holds(at + 48, cells * 4)) return;
    auto* t = static_cast<CTilemapElement*>(LayerElement_New(LAYER_ELEMENT_TILEMAP));
    t->tileset = d.I32(at + 36);
    t->width = width;
    t->height = height;
    if (cells > 0) {
        const uint8_t* first = d.base + at + 48;
        if (reinterpret_cast<uintptr_t>(first) % alignof(uint32_t) == 0) {
            // Used in place: the image is the program's own, writable buffer.
            t->cells = reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(first));
            t->cellsInData = true;
        } else {
            t->cells = static_cast<uint32_t*>(MemoryManager_Alloc(cells * 4, kTag, __LINE__, false));
            std::memcpy(t->cells, first, cells * 4);
        }
    }
    t->name = layer->name;
    Layer_AddElement(room, layer, t, false);
}

CLayerElement* CopyElement(const CLayerElement* from) {
    CLayerElement* to = nullptr;
    switch (from->type) {
    case LAYER_ELEMENT_BACKGROUND: {
        const auto* s = static_cast<const CBackgroundElement*>(from);
        if (!s->data) return nullptr;
        auto* e = static_cast<CBackgroundElement*>(LayerElement_New(LAYER_ELEMENT_BACKGROUND));
        e->data = static_cast<LayerBackgroundData*>(MemoryManager_Alloc(sizeof(LayerBackgroundData), kTag, __LINE__, false));
        new (e->data) LayerBackgroundData(*s->data);
        to = e;
        break;
    }
    case LAYER_ELEMENT_INSTANCE: {
        auto* e = static_cast<CInstanceElement*>(LayerElement_New(LAYER_ELEMENT_INSTANCE));
        e->instanceId = static_cast<const CInstanceElement*>(from)->instanceId;
        to = e;
        break;
    }
    case LAYER_ELEMENT_OLD_TILEMAP: {
        const auto* s = static_cast<const COldTilemapElement*>(from);
        if (!s->tiles && !s->firstBlock) return nullptr;
        auto* e = static_cast<COldTilemapElement*>(LayerElement_New(LAYER_ELEMENT_OLD_TILEMAP));
        if (s->tiles) {
            const int32_t n = s->tiles->count > 0 ? s->tiles->count : 0;
            const size_t bytes = sizeof(OldTileList) + static_cast<size_t>(n) * (sizeof(RoomTileRecord*) + sizeof(RoomTileRecord));
            auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(bytes, kTag, __LINE__, true));
            auto* list = reinterpret_cast<OldTileList*>(block);
            list->count = n;
            list->records = reinterpret_cast<RoomTileRecord**>(block + sizeof(OldTileList));
            auto* records = reinterpret_cast<RoomTileRecord*>(block + sizeof(OldTileList) + static_cast<size_t>(n) * sizeof(RoomTileRecord*));
            for (int32_t i = 0; i < n; ++i) {
                if (s->tiles->records[i]) records[i] = *s->tiles->records[i];
                list->records[i] = &records[i];
            }
            e->tiles = list;
            e->tileCount = s->tileCount;
        }
        if (s->firstBlock) OldTilemap_CopyBlocks(e, s);
        to = e;
        break;
    }
    case LAYER_ELEMENT_SPRITE: {
        auto* e = static_cast<CSpriteElement*>(LayerElement_New(LAYER_ELEMENT_SPRITE));
        *e = *static_cast<const CSpriteElement*>(from);
        to = e;
        break;
    }
    case LAYER_ELEMENT_TILEMAP: {
        const auto* s = static_cast<const CTilemapElement*>(from);
        auto* e = static_cast<CTilemapElement*>(LayerElement_New(LAYER_ELEMENT_TILEMAP));
        e->tileset = s->tileset;
        e->x = s->x;
        e->y = s->y;
        e->width = s->width;
        e->height = s->height;
        e->frame = s->frame;
        if (s->cells && s->width > 0 && s->height > 0) {
            const size_t bytes = static_cast<size_t>(s->width) * static_cast<size_t>(s->height) * sizeof(uint32_t);
            e->cells = static_cast<uint32_t*>(MemoryManager_Alloc(bytes, kTag, __LINE__, false));
            std::memcpy(e->cells, s->cells, bytes);
        }
        to = e;
        break;
    }
    case LAYER_ELEMENT_PARTICLE_SYSTEM: {
        auto* e = static_cast<CParticleSystemElement*>(LayerElement_New(LAYER_ELEMENT_PARTICLE_SYSTEM));
        e->system = static_cast<const CParticleSystemElement*>(from)->system;
        to = e;
        break;
    }
    case LAYER_ELEMENT_TILE: {
        auto* e = static_cast<CTileElement*>(LayerElement_New(LAYER_ELEMENT_TILE));
        *e = *static_cast<const CTileElement*>(from);
        to = e;
        break;
    }
    default: return nullptr;
    }
    // The header: same id and name, not linked, not prepared.
    to->id = from->id;
    to->name = from->name;
    to->prepared = to->type == LAYER_ELEMENT_OLD_TILEMAP && static_cast<COldTilemapElement*>(to)->firstBlock;
    to->layer = nullptr;
    to->next = to->prev = nullptr;
    return to;
}

void AdvanceImage(float* imageIndex, float imageSpeed, int32_t speedType, int32_t sprite, double fps) {
    if (speedType == 1) {
        *imageIndex += imageSpeed;
    } else if (fps != 0.0) {
        *imageIndex += static_cast<float>(imageSpeed / fps);
    }
    SpriteCollisionInfo info;
    const float n = Sprite_GetCollisionInfo(sprite, &info) ? static_cast<float>(info.frameCount) : 0.0f;
    if (*imageIndex >= n) {
        *imageIndex -= n;
    } else if (*imageIndex < 0.0f) {
        *imageIndex += n;
    }
}

}  // namespace

void Room_BuildLayers(CRoom* room, const RoomRecordList* records, const uint8_t* base, size_t size) {
    if (!room || !records || !base) return;
    if (!LayerPools_Exist()) LayerPools_Init();
    const DataImage d{base, size};
    for (int32_t i = 0; i < records->count; ++i) {
        const uint8_t* r = records->items[i];
        if (!r || r < base) continue;
        const uint64_t at = static_cast<uint64_t>(r - base);
        if (!d.Holds(at, kLayerHeader)) continue;
        CLayer* layer = Layer_New();
        layer->name = const_cast<char*>(d.Text(d.U32(at)));
        layer->nameInData = true;
        layer->id = d.I32(at + 4);
        layer->depth = d.I32(at + 12);
        layer->x = d.F32(at + 16);
        layer->y = d.F32(at + 20);
        layer->hspeed = d.F32(at + 24);
        layer->vspeed = d.F32(at + 28);
        layer->visible = d.U32(at + 32) != 0;
        switch (d.I32(at + 8)) {
        case 1: BuildBackground(room, layer, d, at); break;
        case 2: BuildInstances(room, layer, d, at); break;
        case 3: BuildAssets(room, layer, d, at); break;
        case 4: BuildTilemap(room, layer, d, at); break;
        default: break;  // a layer without elements
        }
        Room_InsertLayer(room, layer);
        if (layer->id > g_MaxDataLayerId) g_MaxDataLayerId = layer->id;
    }
}

void Room_CopyLayers(CRoom* room, const CRoom* source) {
    if (!room || !source || room == source) return;
    Room_FreeLayers(room);
    for (const CLayer* from = source->layers.first; from; from = from->next) {
        CLayer* layer = Layer_New();
        layer->id = from->id;
        layer->depth = from->depth;
        layer->x = from->x;
        layer->y = from->y;
        layer->hspeed = from->hspeed;
        layer->vspeed = from->vspeed;
        layer->visible = from->visible;
        layer->beginScript = from->beginScript;
        layer->endScript = from->endScript;
        layer->shader = from->shader;
        if (from->nameInData) {
            layer->name = from->name;
            layer->nameInData = true;
        } else if (from->name) {
            layer->name = String_Duplicate(from->name);
        }
        if (layer->beginScript != -1 || layer->endScript != -1) Layer_EnsureScriptInstance();
        for (const CLayerElement* e = from->elements.first; e; e = e->next) {
            if (CLayerElement* copy = CopyElement(e)) Layer_LinkElement(room, layer, copy, false);
        }
        // The source is sorted already.
        layer->prev = room->layers.last;
        (room->layers.last ? room->layers.last->next : room->layers.first) = layer;
        room->layers.last = layer;
        ++room->layers.count;
        room->layerMap.Delete(layer->id);
        room->layerMap.Insert(layer->id, layer);
    }
}

void Room_UpdateLayers(CRoom* room) {
    if (!g_LayerRuntime || !room) return;
    const double fps = CFrameTimer::GetFPS();
    for (CLayer* layer = room->layers.first; layer; layer = layer->next) {
        layer->x += layer->hspeed;
        layer->y += layer->vspeed;
        for (CLayerElement* e = layer->elements.first; e; e = e->next) {
            if (e->type == LAYER_ELEMENT_BACKGROUND) {
                if (LayerBackgroundData* b = static_cast<CBackgroundElement*>(e)->data) {
                    AdvanceImage(&b->imageIndex, b->imageSpeed, b->speedType, b->sprite, fps);
                }
            } else if (e->type == LAYER_ELEMENT_SPRITE) {
                auto* s = static_cast<CSpriteElement*>(e);
                AdvanceImage(&s->imageIndex, s->imageSpeed, s->speedType, s->sprite, fps);
            } else if (e->type == LAYER_ELEMENT_INSTANCE) {
                if (LayerElement_InstanceDeactivated(e)) break;
            }
        }
    }
}
