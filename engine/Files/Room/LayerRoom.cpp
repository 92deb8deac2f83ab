// Layers of whole rooms: built from the room data, copied from room to room, prepared when
// the room starts and freed.
#include <cmath>
#include <cstring>
#include <new>

#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Room/Layer.h"
#include "engine/Files/Room/LayerLinks.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Runner/ChunkReader.h"
#include "engine/Platform/MemoryManager.h"

namespace {

constexpr const char* kTag = "Files/Room/LayerRoom";

constexpr uint32_t kLayerHead = 36;
constexpr uint32_t kTileRecord = 48;
constexpr uint32_t kSpriteRecord = 44;
constexpr uint32_t kRoomTag = 'R' | 'O' << 8 | 'O' << 16 | static_cast<uint32_t>('M') << 24;

float AlphaOf(uint32_t colour) { return static_cast<float>(colour >> 24) / 255.0f; }
int32_t BlendOf(uint32_t colour) { return static_cast<int32_t>(colour & 0xFFFFFFu); }

// A layer record is a 36-byte head {name, id, kind, depth, x, y, hspeed, vspeed, visible}
// and the kind's data from 36. Layer data the file lacks is skipped: a part outside the file
// leaves the layer without that element.

// {visible, foreground, sprite, htiled, vtiled, stretch, colour, image index, image speed,
// speed type}.
void BuildBackground(CRoom* room, CLayer* layer, const CChunkRecord& record) {
    const CChunkRecord d = record.Part(kLayerHead, 40, CHUNK_OPTIONAL);
    if (!d) return;
    auto* e = static_cast<CBackgroundElement*>(LayerElement_New(LAYER_ELEMENT_BACKGROUND));
    e->data = static_cast<LayerBackgroundData*>(MemoryManager_Alloc(sizeof(LayerBackgroundData), kTag, __LINE__, true));
    LayerBackgroundData& b = *new (e->data) LayerBackgroundData{};
    b.visible = d.Bool(0);
    b.foreground = d.Bool(4);
    b.sprite = d.I32(8);
    b.htiled = d.Bool(12);
    b.vtiled = d.Bool(16);
    if (d.Bool(20)) b.stretch = true;
    const uint32_t colour = d.U32(24);
    b.blend = BlendOf(colour);
    b.alpha = AlphaOf(colour);
    b.imageIndex = d.F32(28);
    b.imageSpeed = d.F32(32);
    b.speedType = d.I32(36);
    e->name = layer->name;
    Layer_AddElement(room, layer, e, false);
}

// A count and the ids of the instances placed on the layer.
void BuildInstances(CRoom* room, CLayer* layer, const CChunkRecord& record) {
    const CChunkList ids = record.ListAt(kLayerHead, 4, CHUNK_OPTIONAL);
    for (uint32_t i = 0; i < ids.Count(); ++i) {
        auto* e = static_cast<CInstanceElement*>(LayerElement_New(LAYER_ELEMENT_INSTANCE));
        e->id = g_NextElementId++;
        e->instanceId = static_cast<int32_t>(ids.Word(i));
        Layer_LinkElement(room, layer, e, false);
    }
}

// The offsets of a tile list and a sprite list. A tile is {x, y, sprite, left, top, width,
// height, depth, id, x scale, y scale, colour}; a sprite {name, sprite, x, y, x scale,
// y scale, colour, image speed, speed type, image index, angle}.
void BuildAssets(CRoom* room, CLayer* layer, const CChunkRecord& record) {
    const CChunkRecord lists = record.Part(kLayerHead, 8, CHUNK_OPTIONAL);
    if (!lists) return;
    const CChunkList tiles = lists.List(0, 4, CHUNK_OPTIONAL);
    for (uint32_t i = 0; i < tiles.Count(); ++i) {
        const CChunkRecord r = tiles.Record(i, kTileRecord, CHUNK_OPTIONAL);
        if (!r) continue;
        auto* t = static_cast<CTileElement*>(LayerElement_New(LAYER_ELEMENT_TILE));
        t->visible = true;
        t->x = static_cast<float>(r.I32(0));
        t->y = static_cast<float>(r.I32(4));
        t->sprite = r.I32(8);
        t->left = r.I32(12);
        t->top = r.I32(16);
        t->width = r.I32(20);
        t->height = r.I32(24);
        t->xscale = r.F32(36);
        t->yscale = r.F32(40);
        const uint32_t colour = r.U32(44);
        t->blend = BlendOf(colour);
        t->alpha = AlphaOf(colour);
        Layer_AddElement(room, layer, t, false);
    }
    const CChunkList sprites = lists.List(4, 4, CHUNK_OPTIONAL);
    for (uint32_t i = 0; i < sprites.Count(); ++i) {
        const CChunkRecord r = sprites.Record(i, kSpriteRecord, CHUNK_OPTIONAL);
        if (!r) continue;
        auto* s = static_cast<CSpriteElement*>(LayerElement_New(LAYER_ELEMENT_SPRITE));
        s->name = r.Text(0, CHUNK_OPTIONAL);
        s->sprite = r.I32(4);
        s->x = static_cast<float>(r.I32(8));
        s->y = static_cast<float>(r.I32(12));
        s->xscale = r.F32(16);
        s->yscale = r.F32(20);
        const uint32_t colour = r.U32(24);
        s->blend = BlendOf(colour);
        s->alpha = AlphaOf(colour);
        s->imageSpeed = r.F32(28);
        s->speedType = r.I32(32);
        s->imageIndex = r.F32(36);
        s->angle = r.F32(40);
        s->id = g_NextElementId++;
        Layer_LinkElement(room, layer, s, false);
    }
}

// {tile set, width, height} and width * height cells, row after row.
void BuildTilemap(CRoom* room, CLayer* layer, const CChunkRecord& record) {
    const CChunkRecord head = record.Part(kLayerHead, 12, CHUNK_OPTIONAL);
    const int32_t width = head.I32(4);
    const int32_t height = head.I32(8);
    if (!head || width < 0 || height < 0) return;
    const uint64_t cells = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    const CChunkRecord data = record.Part(kLayerHead + 12, cells * 4, CHUNK_OPTIONAL);
    if (!data) return;
    auto* t = static_cast<CTilemapElement*>(LayerElement_New(LAYER_ELEMENT_TILEMAP));
    t->tileset = head.I32(0);
    t->width = width;
    t->height = height;
    if (cells > 0) {
        if (data.Offset() % alignof(uint32_t) == 0) {
            // Used in place: the image is the program's own, writable buffer.
            t->cells = reinterpret_cast<uint32_t*>(data.Data());
            t->cellsInData = true;
        } else {
            t->cells = static_cast<uint32_t*>(MemoryManager_Alloc(cells * 4, kTag, __LINE__, false));
            std::memcpy(t->cells, data.Data(), cells * 4);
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

}  // namespace

void Room_BuildLayers(CRoom* room, const RoomRecordList* records, const uint8_t* base, size_t size) {
    if (!room || !records || !base) return;
    if (!LayerPools_Exist()) LayerPools_Init();
    // The records lie in the image of the room chunk; the tilemap cells are used in place.
    CChunkReader reader(const_cast<uint8_t*>(base), size, kRoomTag, 0, 0);
    for (int32_t i = 0; i < records->count; ++i) {
        const uint8_t* at = records->items[i];
        if (!at || at < base) continue;
        const CChunkRecord record = reader.At(static_cast<uint64_t>(at - base), kLayerHead, CHUNK_OPTIONAL);
        if (!record) continue;
        CLayer* layer = Layer_New();
        layer->name = const_cast<char*>(record.Text(0, CHUNK_OPTIONAL));
        layer->nameInData = true;
        layer->id = record.I32(4);
        layer->depth = record.I32(12);
        layer->x = record.F32(16);
        layer->y = record.F32(20);
        layer->hspeed = record.F32(24);
        layer->vspeed = record.F32(28);
        layer->visible = record.Bool(32);
        switch (record.I32(8)) {
        case 1: BuildBackground(room, layer, record); break;
        case 2: BuildInstances(room, layer, record); break;
        case 3: BuildAssets(room, layer, record); break;
        case 4: BuildTilemap(room, layer, record); break;
        default: break;  // a layer without elements
        }
        Room_InsertLayer(room, layer);
        if (layer->id > g_MaxDataLayerId) g_MaxDataLayerId = layer->id;
    }
}

void Room_CopyLayers(CRoom* room, const CRoom* source) {
    if (!room || !source || room == source) return;
    Room_FreeLayers(room);
    int32_t elements = 0;
    for (const CLayer* from = source->layers.first; from; from = from->next) elements += from->elements.count;
    room->elementMap.Reserve(elements);
    room->instanceElementMap.Reserve(elements);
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

// ---- Whole rooms ----

void Room_PrepareLayers(CRoom* room) {
    if (!g_LayerRuntime || !room) return;
    // Preparing an instance element may discard another element, so the walk goes over a
    // snapshot and skips records that went back to their pool.
    int32_t total = 0;
    for (CLayer* l = room->layers.first; l; l = l->next) total += l->elements.count;
    if (total > 0) {
        auto** all = static_cast<CLayerElement**>(
            MemoryManager_Alloc(sizeof(CLayerElement*) * static_cast<size_t>(total), kTag, __LINE__, false));
        int32_t n = 0;
        for (CLayer* l = room->layers.first; l; l = l->next) {
            for (CLayerElement* e = l->elements.first; e && n < total; e = e->next) all[n++] = e;
        }
        for (int32_t i = 0; i < n; ++i) {
            CLayerElement* e = all[i];
            if (e->id != -1 && e->layer && !e->prepared) Element_Prepare(room, e->layer, e);
        }
        MemoryManager_Free(all);
    }
    ChainedHashIterator it{0, nullptr, &g_InstanceIdMap};
    while (CInstance* inst = g_InstanceIdMap.IterNext(&it)) Layer_AddInstance(room, inst);
    for (CLayer* l = room->layers.first; l; l = l->next) Layer_SortDeactivatedToEnd(l);
}

void Room_UnprepareLayers(CRoom* room) {
    if (room) {
        for (CLayer* l = room->layers.first; l; l = l->next) {
            for (CLayerElement* e = l->elements.first; e; e = e->next) Element_Unprepare(e);
        }
    }
    Layer_DeleteScriptInstance();
}

void Room_FreeLayers(CRoom* room) {
    if (!room) return;
    while (CLayer* layer = room->layers.first) {
        while (CLayerElement* e = layer->elements.first) Element_Remove(room, layer, e, false);
        Room_UnlinkLayer(room, layer);
        Layer_Free(layer);
    }
    room->layerMap.Release();
    room->elementMap.Release();
    room->instanceElementMap.Release();
    room->lastElement = nullptr;
}
