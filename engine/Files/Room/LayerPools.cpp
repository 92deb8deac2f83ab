// The layer runtime's record pools and the instance layer scripts run as.
#include <new>

#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Room/LayerLinks.h"
#include "engine/Platform/MemoryManager.h"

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

}  // namespace

void LayerElement_Free(CLayerElement* element) {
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

TileBlock* TileBlock_Take() { return g_blockPool.Take(); }
void TileBlock_Give(TileBlock* block) { g_blockPool.Give(block); }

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
