#include "engine/Files/Room/Layer.h"

#include <cmath>
#include <new>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Room/InstanceCreate.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Room/RoomTable.h"
#include "engine/Files/Run/RoomChange.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Platform/MemoryManager.h"
#include "engine/Platform/NumberConvert.h"

int32_t g_LastLayerId = 0;
int32_t g_MaxDataLayerId = 0;
int32_t g_NextElementId = 0;
int32_t g_LayerTargetRoom = -1;
bool g_ForceDrawDepth = false;
float g_ForcedDrawDepth = 0.0f;
CInstance* g_LayerScriptInstance = nullptr;
uint32_t g_TilemapGlobalMask = 0x7FFFFFFFu;

namespace {

constexpr const char* kTag = "Files/Room/Layer";

// Records are never handed back to the memory manager while the run goes on; a pool grows by
// a refill count that doubles each time it runs dry.
struct PoolChunk {
    PoolChunk* next;
    alignas(16) unsigned char records[1];
};

template <class T>
struct RecordPool {
    T* free = nullptr;
    int32_t freeCount = 0;
    int32_t refill = 0;
    PoolChunk* chunks = nullptr;

    void Init(int32_t initialCount) { refill = initialCount; }

    T* Take() {
        if (!free) Grow();
        T* record = free;
        free = static_cast<T*>(record->next);
        --freeCount;
        *record = T{};
        return record;
    }

    void Give(T* record) {
        *record = T{};
        record->next = free;
        free = record;
        ++freeCount;
    }

    void Grow() {
        const int32_t n = refill > 0 ? refill : 1;
        const size_t bytes = offsetof(PoolChunk, records) + sizeof(T) * static_cast<size_t>(n);
        auto* chunk = static_cast<PoolChunk*>(MemoryManager_Alloc(bytes, kTag, __LINE__, true));
        chunk->next = chunks;
        chunks = chunk;
        T* records = reinterpret_cast<T*>(chunk->records);
        for (int32_t i = 0; i < n; ++i) {
            T* record = new (&records[i]) T{};
            record->next = free;
            free = record;
        }
        freeCount += n;
        refill = n * 2;
    }

    void Release() {
        while (chunks) {
            PoolChunk* next = chunks->next;
            MemoryManager_Free(chunks);
            chunks = next;
        }
        free = nullptr;
        freeCount = 0;
    }
};

bool g_poolsExist = false;
RecordPool<CLayer> g_layerPool;
RecordPool<CBackgroundElement> g_backgroundPool;
RecordPool<CInstanceElement> g_instancePool;
RecordPool<COldTilemapElement> g_oldTilemapPool;
RecordPool<CSpriteElement> g_spritePool;
RecordPool<CTilemapElement> g_tilemapPool;
RecordPool<CParticleSystemElement> g_particlePool;
RecordPool<CTileElement> g_tilePool;
RecordPool<TileBlock> g_blockPool;

void EnsurePools() {
    if (!g_poolsExist) LayerPools_Init();
}

void Element_Free(CLayerElement* element) {
    switch (element->type) {
    case LAYER_ELEMENT_BACKGROUND: g_backgroundPool.Give(static_cast<CBackgroundElement*>(element)); break;
    case LAYER_ELEMENT_INSTANCE: g_instancePool.Give(static_cast<CInstanceElement*>(element)); break;
    case LAYER_ELEMENT_OLD_TILEMAP: g_oldTilemapPool.Give(static_cast<COldTilemapElement*>(element)); break;
    case LAYER_ELEMENT_SPRITE: g_spritePool.Give(static_cast<CSpriteElement*>(element)); break;
    case LAYER_ELEMENT_TILEMAP: g_tilemapPool.Give(static_cast<CTilemapElement*>(element)); break;
    case LAYER_ELEMENT_PARTICLE_SYSTEM: g_particlePool.Give(static_cast<CParticleSystemElement*>(element)); break;
    case LAYER_ELEMENT_TILE: {
        // The pooled tile keeps its visibility, as a reset record does.
        auto* tile = static_cast<CTileElement*>(element);
        const bool visible = tile->visible;
        g_tilePool.Give(tile);
        tile->visible = visible;
        break;
    }
    default: break;
    }
}

bool IsDeactivated(const CInstance* instance) {
    return instance && (instance->instanceFlags & INSTANCE_FLAG_DEACTIVATED) != 0;
}

bool OnLayer(const CInstance* instance) { return (instance->instanceFlags & INSTANCE_FLAG_ON_LAYER) != 0; }

// The bound instance when it is still alive: elements of rooms that are not running hold ids
// of instances that may be gone.
CInstance* LiveInstance(const CInstanceElement* element) {
    if (!element->instance) return nullptr;
    return Instance_FindById(element->instanceId) == element->instance ? element->instance : nullptr;
}

template <class T>
void MapPut(ChainedHash<T>& map, int32_t key, T* value) {
    map.Delete(key);
    map.Insert(key, value);
}

// Layers and elements sit in doubly linked lists {first, last, count} through next / prev.
template <class List, class Node>
void Unlink(List& list, Node* node) {
    (node->prev ? node->prev->next : list.first) = node->next;
    (node->next ? node->next->prev : list.last) = node->prev;
    node->next = node->prev = nullptr;
    --list.count;
}

// After `after`, or at the front when it is null.
template <class List, class Node>
void InsertAfter(List& list, Node* node, Node* after) {
    node->prev = after;
    node->next = after ? after->next : list.first;
    (node->next ? node->next->prev : list.last) = node;
    (after ? after->next : list.first) = node;
    ++list.count;
}

void UnlinkElement(CLayer* layer, CLayerElement* element) { Unlink(layer->elements, element); }

void InsertElementAfter(CLayer* layer, CLayerElement* element, CLayerElement* after) {
    InsertAfter(layer->elements, element, after);
}

void UnlinkLayer(CRoom* room, CLayer* layer) { Unlink(room->layers, layer); }

void InsertLayerAfter(CRoom* room, CLayer* layer, CLayer* after) { InsertAfter(room->layers, layer, after); }

bool EqualNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int ca = (*a >= 'A' && *a <= 'Z') ? *a + 32 : *a;
        const int cb = (*b >= 'A' && *b <= 'Z') ? *b + 32 : *b;
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}

void ForgetElement(CRoom* room, CLayerElement* element) {
    if (room->elementMap.Find(element->id) == element) room->elementMap.Delete(element->id);
    if (room->lastElement == element) room->lastElement = nullptr;
}

void ForgetInstanceElement(CRoom* room, CInstanceElement* element) {
    if (room->instanceElementMap.Find(element->instanceId) == element) {
        room->instanceElementMap.Delete(element->instanceId);
    }
}

void FreeBlocks(COldTilemapElement* element) {
    while (TileBlock* block = element->firstBlock) {
        element->firstBlock = block->next;
        g_blockPool.Give(block);
    }
    element->lastBlock = nullptr;
    element->blockCount = 0;
}

void OldTilemap_Build(COldTilemapElement* element) {
    FreeBlocks(element);
    const int32_t count = element->tiles ? element->tiles->count : 0;
    element->tileCount = count;
    TileBlock* block = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        if (i % TILE_BLOCK_ENTRIES == 0) {
            block = g_blockPool.Take();
            block->prev = element->lastBlock;
            (element->lastBlock ? element->lastBlock->next : element->firstBlock) = block;
            element->lastBlock = block;
            ++element->blockCount;
        }
        const RoomTileRecord* r = element->tiles->records[i];
        TileBlockEntry& e = block->entries[block->count++];
        e = TileBlockEntry{};
        if (!r) continue;
        e.x = static_cast<float>(r->x);
        e.y = static_cast<float>(r->y);
        e.sprite = r->sprite;
        e.left = r->left;
        e.top = r->top;
        e.width = r->width;
        e.height = r->height;
        e.depth = static_cast<float>(r->depth);
        e.tileId = r->tileId;
        e.xscale = r->xscale;
        e.yscale = r->yscale;
        e.blend = static_cast<int32_t>(r->colour & 0xFFFFFFu);
        e.alpha = static_cast<float>(r->colour >> 24) / 255.0f;
        e.visible = true;
    }
    element->prepared = true;
}

// Takes the element out of its layer's list and the room's maps and returns it to its pool.
void DiscardInstanceElement(CRoom* room, CLayer* layer, CInstanceElement* element) {
    ForgetElement(room, element);
    ForgetInstanceElement(room, element);
    UnlinkElement(layer, element);
    Element_Free(element);
}

void MergeInto(CRoom* room, CLayer* from, CLayer* into) {
    for (CLayerElement* e = from->elements.first; e; e = e->next) {
        e->layer = into;
        if (e->type == LAYER_ELEMENT_INSTANCE) {
            if (CInstance* inst = static_cast<CInstanceElement*>(e)->instance) inst->layer = into->id;
        }
    }
    LayerElementList& a = into->elements;
    LayerElementList& b = from->elements;
    if (b.first) {
        b.first->prev = a.last;
        (a.last ? a.last->next : a.first) = b.first;
        a.last = b.last;
        a.count += b.count;
    }
    b = LayerElementList{};
    Layer_SortDeactivatedToEnd(into);
    UnlinkLayer(room, from);
    if (room->layerMap.Find(from->id) == from) room->layerMap.Delete(from->id);
    Layer_Free(from);
}

}  // namespace

// ---- Script instance and pools ----

CInstance* Layer_EnsureScriptInstance() {
    if (!g_LayerScriptInstance) g_LayerScriptInstance = new CInstance(0.0f, 0.0f, 0, -1, false);
    return g_LayerScriptInstance;
}

void Layer_DeleteScriptInstance() {
    delete g_LayerScriptInstance;
    g_LayerScriptInstance = nullptr;
}

void LayerPools_Init() {
    if (!g_poolsExist) {
        g_layerPool.Init(32);
        g_backgroundPool.Init(32);
        g_instancePool.Init(256);
        g_oldTilemapPool.Init(32);
        g_spritePool.Init(64);
        g_tilemapPool.Init(32);
        g_particlePool.Init(32);
        g_tilePool.Init(1024);
        g_blockPool.Init(32);
        g_poolsExist = true;
    }
    Layer_DeleteScriptInstance();
    g_TilemapGlobalMask = 0x7FFFFFFFu;
}

bool LayerPools_Exist() { return g_poolsExist; }

void LayerPools_Free() {
    g_layerPool.Release();
    g_backgroundPool.Release();
    g_instancePool.Release();
    g_oldTilemapPool.Release();
    g_spritePool.Release();
    g_tilemapPool.Release();
    g_particlePool.Release();
    g_tilePool.Release();
    g_blockPool.Release();
    g_poolsExist = false;
    Layer_DeleteScriptInstance();
}

CLayerElement* LayerElement_New(int32_t type) {
    EnsurePools();
    CLayerElement* e = nullptr;
    switch (type) {
    case LAYER_ELEMENT_BACKGROUND: e = g_backgroundPool.Take(); break;
    case LAYER_ELEMENT_INSTANCE: e = g_instancePool.Take(); break;
    case LAYER_ELEMENT_OLD_TILEMAP: e = g_oldTilemapPool.Take(); break;
    case LAYER_ELEMENT_SPRITE: e = g_spritePool.Take(); break;
    case LAYER_ELEMENT_TILEMAP: e = g_tilemapPool.Take(); break;
    case LAYER_ELEMENT_PARTICLE_SYSTEM: e = g_particlePool.Take(); break;
    case LAYER_ELEMENT_TILE: e = g_tilePool.Take(); break;
    default: return nullptr;
    }
    e->type = type;
    return e;
}

CLayer* Layer_New() {
    EnsurePools();
    return g_layerPool.Take();
}

void Layer_Free(CLayer* layer) {
    if (!layer) return;
    if (!layer->nameInData) MemoryManager_Free(layer->name);
    g_layerPool.Give(layer);
}

// ---- Lookups ----

CLayer* Layer_FindById(CRoom* room, int32_t id) { return room ? room->layerMap.Find(id) : nullptr; }

CLayer* Layer_FindByName(CRoom* room, const char* name) {
    if (!room || !name) return nullptr;
    for (CLayer* l = room->layers.first; l; l = l->next) {
        if (l->name && EqualNoCase(l->name, name)) return l;
    }
    return nullptr;
}

CLayer* Layer_FindAtDepth(CRoom* room, int32_t depth, bool dynamicOnly) {
    if (!room) return nullptr;
    for (CLayer* l = room->layers.first; l && l->depth <= depth; l = l->next) {
        if (l->depth == depth && (!dynamicOnly || l->dynamic)) return l;
    }
    return nullptr;
}

CLayerElement* Element_FindById(CRoom* room, int32_t id, CLayer** outLayer) {
    if (!room) return nullptr;
    CLayerElement* e = room->lastElement;
    if (!e || e->id != id) {
        e = room->elementMap.Find(id);
        if (e) room->lastElement = e;
    }
    if (e && outLayer) *outLayer = e->layer;
    return e;
}

CLayerElement* Layer_FindElementById(CLayer* layer, int32_t id) {
    if (!layer) return nullptr;
    for (CLayerElement* e = layer->elements.first; e; e = e->next) {
        if (e->id == id) return e;
    }
    return nullptr;
}

CLayerElement* Layer_FindElementByName(CLayer* layer, const char* name) {
    if (!layer || !name) return nullptr;
    for (CLayerElement* e = layer->elements.first; e; e = e->next) {
        if (e->name && EqualNoCase(e->name, name)) return e;
    }
    return nullptr;
}

int32_t Room_GetInstanceLayerId(CRoom* room, int32_t instanceId) {
    if (!room) return -1;
    CInstanceElement* e = room->instanceElementMap.Find(instanceId);
    return e && e->layer ? e->layer->id : -1;
}

CRoom* Layer_GetTargetRoom() {
    if (g_LayerTargetRoom != -1) {
        if (CRoom* live = RoomTable_Get(g_LayerTargetRoom)) return live;
        if (CRoom* resource = Room_Get(g_LayerTargetRoom)) return resource;
    }
    return CurrentRoom;
}

// ---- Layers ----

int32_t Layer_NewId() {
    g_LastLayerId = (g_LastLayerId > g_MaxDataLayerId ? g_LastLayerId : g_MaxDataLayerId) + 1;
    return g_LastLayerId;
}

CLayer* Layer_Create(CRoom* room, int32_t depth, const char* name) {
    if (!room) return nullptr;
    CLayer* layer = Layer_New();
    layer->id = Layer_NewId();
    layer->depth = depth;
    if (name) layer->name = String_Duplicate(name);
    Room_InsertLayer(room, layer);
    return layer;
}

CLayer* Layer_CreateDynamic(CRoom* room, int32_t depth) {
    CLayer* layer = Layer_Create(room, depth, nullptr);
    if (layer) layer->dynamic = true;
    return layer;
}

void Room_InsertLayer(CRoom* room, CLayer* layer) {
    if (!room || !layer) return;
    CLayer* after = room->layers.last;
    for (CLayer* l = room->layers.first; l; l = l->next) {
        if (l->depth > layer->depth) {
            after = l->prev;
            break;
        }
    }
    InsertLayerAfter(room, layer, after);
    MapPut(room->layerMap, layer->id, layer);
}

void Layer_SetName(CLayer* layer, const char* name) {
    if (!layer) return;
    char* copy = name ? String_Duplicate(name) : nullptr;
    if (!layer->nameInData) MemoryManager_Free(layer->name);
    layer->name = copy;
    layer->nameInData = false;
}

void Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool mergeDynamic) {
    if (!room || !layer || layer->depth == depth) return;
    const int32_t old = layer->depth;
    layer->depth = depth;
    if (depth < old) {
        CLayer* at = layer->prev;
        while (at && at->depth >= depth) at = at->prev;
        if (at == layer->prev) return;
        UnlinkLayer(room, layer);
        InsertLayerAfter(room, layer, at);
        return;
    }
    for (CLayer* at = layer->next; at; at = at->next) {
        if (at->depth > depth) {
            if (at->prev == layer) return;
            UnlinkLayer(room, layer);
            InsertLayerAfter(room, layer, at->prev);
            return;
        }
        if (mergeDynamic && at->depth == depth && at->dynamic && layer->dynamic) {
            MergeInto(room, layer, at);
            return;
        }
    }
    if (room->layers.last == layer) return;
    UnlinkLayer(room, layer);
    InsertLayerAfter(room, layer, room->layers.last);
}

void Layer_Destroy(CRoom* room, int32_t layerId) {
    CLayer* layer = Layer_FindById(room, layerId);
    if (!layer || layer->destroying) return;
    layer->destroying = true;
    // Destroy events may come back into the layer code; the flag stops a nested destroy.
    while (CLayerElement* e = layer->elements.first) Element_Remove(room, layer, e, true);
    UnlinkLayer(room, layer);
    if (room->layerMap.Find(layer->id) == layer) room->layerMap.Delete(layer->id);
    layer->destroying = false;
    Layer_Free(layer);
}

// ---- Elements ----

void Layer_LinkElement(CRoom* room, CLayer* layer, CLayerElement* element, bool atEnd) {
    if (!room || !layer || !element) return;
    CLayerElement* after = nullptr;
    if (atEnd) {
        after = layer->elements.last;
    } else if (element->type != LAYER_ELEMENT_INSTANCE) {
        for (CLayerElement* e = layer->elements.first; e && e->type == LAYER_ELEMENT_INSTANCE; e = e->next) {
            const CInstance* inst = static_cast<CInstanceElement*>(e)->instance;
            if (!inst || IsDeactivated(inst)) break;
            after = e;
        }
    }
    InsertElementAfter(layer, element, after);
    element->layer = layer;
    MapPut(room->elementMap, element->id, element);
    if (element->type == LAYER_ELEMENT_INSTANCE) {
        auto* ie = static_cast<CInstanceElement*>(element);
        MapPut(room->instanceElementMap, ie->instanceId, ie);
    }
}

int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool prepare) {
    if (!room || !layer || !element) return -1;
    element->id = g_NextElementId++;
    Layer_LinkElement(room, layer, element, false);
    if (prepare) Element_Prepare(room, layer, element);
    return element->id;
}

int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool prepare,
                                bool dynamicOnly) {
    if (!room) return -1;
    CLayer* layer = Layer_FindAtDepth(room, depth, dynamicOnly);
    if (!layer) {
        if (!dynamicOnly) return -1;
        layer = Layer_CreateDynamic(room, depth);
    }
    return Layer_AddElement(room, layer, element, prepare);
}

void Element_Prepare(CRoom* room, CLayer* layer, CLayerElement* element) {
    if (!element || element->prepared || element->type < LAYER_ELEMENT_BACKGROUND ||
        element->type > LAYER_ELEMENT_TILE) {
        return;
    }
    if (element->type == LAYER_ELEMENT_OLD_TILEMAP) {
        OldTilemap_Build(static_cast<COldTilemapElement*>(element));
        return;
    }
    if (element->type != LAYER_ELEMENT_INSTANCE) {
        element->prepared = true;
        return;
    }
    if (!room || !layer) return;
    auto* ie = static_cast<CInstanceElement*>(element);
    CInstance* inst = Instance_FindById(ie->instanceId);
    if (!inst) return;
    if (OnLayer(inst)) {
        // The instance leaves the element it is bound to now.
        CLayer* current = Layer_FindById(room, inst->layer);
        for (CLayerElement* e = current ? current->elements.first : nullptr; e; e = e->next) {
            if (e != element && e->type == LAYER_ELEMENT_INSTANCE && static_cast<CInstanceElement*>(e)->instance == inst) {
                DiscardInstanceElement(room, current, static_cast<CInstanceElement*>(e));
                break;
            }
        }
        // Removing the old element may have taken the id's map entry; this element holds it now.
        MapPut(room->instanceElementMap, ie->instanceId, ie);
    }
    ie->instance = inst;
    inst->instanceFlags |= INSTANCE_FLAG_ON_LAYER;
    inst->layer = layer->id;
    ie->prepared = true;
}

void Element_Unprepare(CLayerElement* element) {
    if (!element) return;
    if (element->type == LAYER_ELEMENT_INSTANCE) {
        auto* ie = static_cast<CInstanceElement*>(element);
        if (CInstance* inst = LiveInstance(ie)) {
            inst->instanceFlags &= ~INSTANCE_FLAG_ON_LAYER;
            inst->layer = -1;
        }
        ie->instance = nullptr;
    } else if (element->type == LAYER_ELEMENT_OLD_TILEMAP) {
        FreeBlocks(static_cast<COldTilemapElement*>(element));
    }
    element->prepared = false;
}

void Element_Remove(CRoom* room, CLayer* layer, CLayerElement* element, bool destroyInstance) {
    if (!room || !layer || !element) return;
    ForgetElement(room, element);
    // The instance is forgotten by Unprepare; keep it for the destroy below.
    CInstance* bound = nullptr;
    if (element->type == LAYER_ELEMENT_INSTANCE) bound = LiveInstance(static_cast<CInstanceElement*>(element));
    Element_Unprepare(element);
    switch (element->type) {
    case LAYER_ELEMENT_BACKGROUND: {
        auto* b = static_cast<CBackgroundElement*>(element);
        MemoryManager_Free(b->data);
        b->data = nullptr;
        break;
    }
    case LAYER_ELEMENT_INSTANCE: {
        auto* ie = static_cast<CInstanceElement*>(element);
        ForgetInstanceElement(room, ie);
        if (bound) {
            bound->instanceFlags &= ~INSTANCE_FLAG_ON_LAYER;
            bound->layer = -1;
        }
        if (destroyInstance) {
            CInstance* target = Instance_FindById(ie->instanceId);
            if (target && !(target->instanceFlags & (INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DEACTIVATED))) {
                Instance_Destroy(target);
            }
        }
        break;
    }
    case LAYER_ELEMENT_OLD_TILEMAP: {
        auto* o = static_cast<COldTilemapElement*>(element);
        MemoryManager_Free(o->tiles);
        o->tiles = nullptr;
        break;
    }
    case LAYER_ELEMENT_TILEMAP: {
        auto* t = static_cast<CTilemapElement*>(element);
        if (!t->cellsInData) MemoryManager_Free(t->cells);
        t->cells = nullptr;
        break;
    }
    default: break;
    }
    UnlinkElement(layer, element);
    Element_Free(element);
}

void Element_RemoveById(CRoom* room, int32_t elementId, bool destroyEmptyDynamicLayer, bool destroyInstance) {
    CLayer* layer = nullptr;
    CLayerElement* element = Element_FindById(room, elementId, &layer);
    if (!element || !layer) return;
    Element_Remove(room, layer, element, destroyInstance);
    if (destroyEmptyDynamicLayer && layer->dynamic && layer->elements.count == 0) Layer_Destroy(room, layer->id);
}

void Element_MoveToLayer(CRoom* room, CLayerElement* element, CLayer* layer) {
    if (!room || !element || !layer || element->layer == layer) return;
    if (element->layer) UnlinkElement(element->layer, element);
    CInstance* inst = nullptr;
    if (element->type == LAYER_ELEMENT_INSTANCE) {
        inst = static_cast<CInstanceElement*>(element)->instance;
        if (inst) {
            inst->layer = layer->id;
            inst->instanceFlags |= INSTANCE_FLAG_ON_LAYER;
        }
    }
    Layer_LinkElement(room, layer, element, false);
    if (inst) Layer_InstanceActivationChanged(room, inst);
}

void OldTilemap_CopyBlocks(COldTilemapElement* to, const COldTilemapElement* from) {
    if (!to || !from || to->firstBlock) return;
    for (const TileBlock* b = from->firstBlock; b; b = b->next) {
        TileBlock* copy = g_blockPool.Take();
        for (int32_t i = 0; i < b->count && i < TILE_BLOCK_ENTRIES; ++i) copy->entries[i] = b->entries[i];
        copy->count = b->count;
        copy->prev = to->lastBlock;
        (to->lastBlock ? to->lastBlock->next : to->firstBlock) = copy;
        to->lastBlock = copy;
        ++to->blockCount;
    }
}

void Tilemap_Resize(CTilemapElement* tilemap, int32_t width, int32_t height) {
    if (!tilemap || (width == tilemap->width && height == tilemap->height)) return;
    if (width < 2) width = 1;
    if (height < 2) height = 1;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    auto* cells = static_cast<uint32_t*>(MemoryManager_Alloc(count * sizeof(uint32_t), kTag, __LINE__, true));
    if (tilemap->cells) {
        const int32_t rows = height < tilemap->height ? height : tilemap->height;
        const int32_t columns = width < tilemap->width ? width : tilemap->width;
        for (int32_t y = 0; y < rows; ++y) {
            for (int32_t x = 0; x < columns; ++x) {
                cells[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                    tilemap->cells[static_cast<size_t>(y) * static_cast<size_t>(tilemap->width) + static_cast<size_t>(x)];
            }
        }
        if (!tilemap->cellsInData) MemoryManager_Free(tilemap->cells);
    }
    tilemap->cells = cells;
    tilemap->cellsInData = false;
    tilemap->width = width;
    tilemap->height = height;
}

// ---- Instances ----

void Layer_AddInstance(CRoom* room, CInstance* instance) {
    if (!g_LayerRuntime || !room || !instance || OnLayer(instance)) return;
    CLayer* layer = Layer_FindById(room, instance->layer);
    if (!layer) {
        const int32_t depth = Number_TruncToInt32(instance->depth);
        layer = Layer_FindAtDepth(room, depth, true);
        if (!layer) layer = Layer_CreateDynamic(room, depth);
    }
    Layer_AddInstanceToLayer(room, layer, instance);
}

void Layer_AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance) {
    if (!room || !layer || !instance || OnLayer(instance)) return;
    CInstanceElement* element = room->instanceElementMap.Find(instance->id);
    if (element && element->instance) {
        g_DebugConsole->Output("Attempting to add instance %d multiple times to a layer\n", instance->id);
        return;
    }
    const bool isNew = element == nullptr;
    if (isNew) {
        element = static_cast<CInstanceElement*>(LayerElement_New(LAYER_ELEMENT_INSTANCE));
        element->id = g_NextElementId++;
        element->instanceId = instance->id;
    } else if (element->layer && element->layer != layer) {
        // A waiting element elsewhere moves to the layer asked for, so that the instance's
        // layer and its element's layer agree.
        UnlinkElement(element->layer, element);
        element->layer = nullptr;
    }
    const bool linked = element->layer != nullptr;
    element->instance = instance;
    instance->instanceFlags |= INSTANCE_FLAG_ON_LAYER;
    instance->layer = layer->id;
    instance->depth = static_cast<float>(layer->depth);
    element->prepared = true;
    const bool deactivated = IsDeactivated(instance);
    if (!linked) {
        Layer_LinkElement(room, layer, element, deactivated);
    } else if (deactivated) {
        Layer_InstanceActivationChanged(room, instance);
    }
}

void Layer_RemoveInstance(CRoom* room, CInstance* instance) {
    if (!instance || !OnLayer(instance)) return;
    if (CLayer* layer = Layer_FindById(room, instance->layer)) {
        Layer_RemoveInstanceFromLayer(room, layer, instance);
        return;
    }
    instance->layer = -1;
    instance->instanceFlags &= ~INSTANCE_FLAG_ON_LAYER;
}

void Layer_RemoveInstanceFromLayer(CRoom* room, CLayer* layer, CInstance* instance) {
    if (!room || !layer || !instance || !OnLayer(instance)) return;
    CInstanceElement* element = room->instanceElementMap.Find(instance->id);
    if (!element || !element->layer) return;
    if (element->layer != layer) {
        g_DebugConsole->Output("Layer system integrity compromised, instance %d not on layer %d\n", instance->id,
                               layer->id);
        return;
    }
    DiscardInstanceElement(room, layer, element);
    instance->instanceFlags &= ~INSTANCE_FLAG_ON_LAYER;
    instance->layer = -1;
    if (layer->dynamic && layer->elements.count == 0) Layer_Destroy(room, layer->id);
}

void Layer_DetachInstanceElement(CRoom* room, CLayer* layer, int32_t instanceId) {
    if (!room || !layer || instanceId == -1) return;
    CInstanceElement* element = room->instanceElementMap.Find(instanceId);
    if (!element || !element->layer) return;
    if (element->layer != layer) {
        g_DebugConsole->Output("Layer system integrity compromised, instance %d not on layer %d\n", instanceId,
                               layer->id);
        return;
    }
    DiscardInstanceElement(room, layer, element);
}

void Layer_InstanceDepthChanged(CRoom* room, CInstance* instance) {
    if (!room || !instance || !OnLayer(instance)) return;
    CLayer* layer = Layer_FindById(room, instance->layer);
    if (!layer) return;
    const int32_t d = Number_TruncToInt32(instance->depth);
    if (d == layer->depth) return;
    if (std::fabs(static_cast<double>(instance->depth) - layer->depth) < 20.0 && layer->dynamic &&
        layer->elements.count == 1) {
        const CLayerElement* only = layer->elements.first;
        if (only->type == LAYER_ELEMENT_INSTANCE && static_cast<const CInstanceElement*>(only)->instance == instance) {
            Layer_SetDepth(room, layer, d, true);
        }
        return;
    }
    const float depth = instance->depth;
    Layer_RemoveInstance(room, instance);
    instance->layer = -1;
    instance->depth = depth;
    Layer_AddInstance(room, instance);
}

void Layer_InstanceActivationChanged(CRoom* room, CInstance* instance) {
    if (!g_LayerRuntime || !room || !instance || !OnLayer(instance)) return;
    CInstanceElement* element = room->instanceElementMap.Find(instance->id);
    if (!element || !element->layer || !Layer_FindById(room, element->layer->id)) return;
    CLayer* layer = element->layer;
    UnlinkElement(layer, element);
    InsertElementAfter(layer, element, IsDeactivated(instance) ? layer->elements.last : nullptr);
}

void Layer_SortDeactivatedToEnd(CLayer* layer) {
    if (!layer) return;
    const int32_t count = layer->elements.count;
    CLayerElement* e = layer->elements.last;
    // Each element is visited once: the ones moved land behind the walk's start.
    for (int32_t visited = 0; e && visited < count; ++visited) {
        CLayerElement* prev = e->prev;
        if (e->type == LAYER_ELEMENT_INSTANCE && IsDeactivated(static_cast<CInstanceElement*>(e)->instance) &&
            e != layer->elements.last) {
            UnlinkElement(layer, e);
            InsertElementAfter(layer, e, layer->elements.last);
        }
        e = prev;
    }
}

CInstance* Room_AddInstanceOnLayer(CRoom* room, float x, float y, CLayer* layer, int32_t objectIndex) {
    if (!room || !layer || !Object_GetByIndex(objectIndex)) return nullptr;
    auto* instance = new CInstance(x, y, Instance_NextId(), objectIndex, true);
    instance->depth = static_cast<float>(layer->depth);
    instance->layer = layer->id;
    room->AddExistingInstance(instance);
    // Outside the layer runtime adding does not place it.
    Layer_AddInstanceToLayer(room, layer, instance);
    return instance;
}

bool LayerElement_InstanceDeactivated(const CLayerElement* element) {
    return element && element->type == LAYER_ELEMENT_INSTANCE &&
           IsDeactivated(static_cast<const CInstanceElement*>(element)->instance);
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
        UnlinkLayer(room, layer);
        Layer_Free(layer);
    }
    room->layerMap.Release();
    room->elementMap.Release();
    room->instanceElementMap.Release();
    room->lastElement = nullptr;
}
