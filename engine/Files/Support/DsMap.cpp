#include "engine/Files/Support/DsMap.h"

#include <cstring>
#include <new>

#include "engine/Files/Support/Support.h"
#include "engine/Platform/MemoryManager.h"
#include "engine/Platform/Mutex.h"

namespace {

Mutex& DsLock() {
    static Mutex lock("DsMutex");
    return lock;
}

CDS_Map** g_maps = nullptr;
int32_t g_mapSlots = 0;

void* AllocOrDie(size_t bytes, bool clear) {
    void* block = MemoryManager_Alloc(bytes, __FILE__, __LINE__, clear);
    if (!block) Engine_OutOfMemoryHandler(bytes);
    return block;
}

char* CopyText(const char* text) {
    const size_t length = std::strlen(text) + 1;
    return static_cast<char*>(std::memcpy(AllocOrDie(length, false), text, length));
}

CDS_Map* NewMap() { return new (AllocOrDie(sizeof(CDS_Map), false)) CDS_Map(); }

void DeleteMap(CDS_Map* map) {
    map->~CDS_Map();
    MemoryManager_Free(map);
}

}  // namespace

struct CDS_Map::Node {
    Node* prev;
    Node* next;
    uint32_t hash;
    DsMapEntry entry;
};

DsMutexGuard::DsMutexGuard() { DsLock().Lock(); }
DsMutexGuard::~DsMutexGuard() { DsLock().Unlock(); }

CDS_Map::CDS_Map(int32_t buckets) {
    if (buckets < 1) buckets = 1;
    m_mask = buckets - 1;
    m_buckets = static_cast<Bucket*>(AllocOrDie(sizeof(Bucket) * static_cast<size_t>(buckets), true));
}

CDS_Map::~CDS_Map() {
    Clear();
    MemoryManager_Free(m_buckets);
}

bool CDS_Map::AddRealOrString(const char* key, double number, const char* text) {
    if (!key) key = "";
    if (FindNode(key)) return false;
    auto* node = static_cast<Node*>(AllocOrDie(sizeof(Node), false));
    node->hash = CRC32_CalcString(key);
    node->entry = DsMapEntry{CopyText(key), text != nullptr, text ? 0.0 : number, text ? CopyText(text) : nullptr};
    // New entries go to the end of their bucket's chain.
    Bucket& bucket = m_buckets[node->hash & static_cast<uint32_t>(m_mask)];
    node->prev = bucket.last;
    node->next = nullptr;
    (bucket.last ? bucket.last->next : bucket.first) = node;
    bucket.last = node;
    ++m_count;
    return true;
}

CDS_Map::Node* CDS_Map::FindNode(const char* key) const {
    if (!key) return nullptr;
    const uint32_t hash = CRC32_CalcString(key);
    for (Node* node = m_buckets[hash & static_cast<uint32_t>(m_mask)].first; node; node = node->next) {
        if (node->hash == hash && std::strcmp(node->entry.key, key) == 0) return node;
    }
    return nullptr;
}

const DsMapEntry* CDS_Map::Find(const char* key) const {
    const Node* node = FindNode(key);
    return node ? &node->entry : nullptr;
}

const DsMapEntry* CDS_Map::FirstFrom(int64_t bucket) const {
    for (; bucket <= m_mask; ++bucket) {
        if (m_buckets[bucket].first) return &m_buckets[bucket].first->entry;
    }
    return nullptr;
}

const DsMapEntry* CDS_Map::FindFirst() const { return FirstFrom(0); }

const DsMapEntry* CDS_Map::FindNext(const char* key) const {
    const Node* node = FindNode(key);
    if (!node) return nullptr;
    if (node->next) return &node->next->entry;
    return FirstFrom(static_cast<int64_t>(node->hash & static_cast<uint32_t>(m_mask)) + 1);
}

void CDS_Map::Clear() {
    DsMutexGuard guard;
    for (int64_t b = 0; b <= m_mask; ++b) {
        for (Node* node = m_buckets[b].first; node;) {
            Node* next = node->next;
            MemoryManager_Free(node->entry.key);
            MemoryManager_Free(node->entry.text);
            MemoryManager_Free(node);
            node = next;
        }
        m_buckets[b] = Bucket{nullptr, nullptr};
    }
    m_count = 0;
}

int32_t DsMap_Create() {
    DsMutexGuard guard;
    int32_t slot = 0;
    while (slot < g_mapSlots && g_maps[slot]) ++slot;
    if (slot == g_mapSlots) {
        const int32_t slots = g_mapSlots ? g_mapSlots * 2 : 32;
        const size_t bytes = sizeof(CDS_Map*) * static_cast<size_t>(slots);
        // The reallocation clears the added slots.
        if (!MemoryManager_ReallocPtr(reinterpret_cast<void**>(&g_maps), bytes, __FILE__, __LINE__))
            Engine_OutOfMemoryHandler(bytes);
        g_mapSlots = slots;
    }
    g_maps[slot] = NewMap();
    return slot;
}

int32_t DsMap_CreateWithPairs(int32_t count, const DsMapPair* pairs) {
    DsMutexGuard guard;
    const int32_t index = DsMap_Create();
    CDS_Map* map = g_maps[index];
    for (int32_t i = 0; pairs && i < count; ++i) map->AddRealOrString(pairs[i].key, pairs[i].number, pairs[i].text);
    return index;
}

CDS_Map* DsMap_Get(int32_t index) {
    DsMutexGuard guard;
    return index >= 0 && index < g_mapSlots ? g_maps[index] : nullptr;
}

bool DsMap_Exists(int32_t index) { return DsMap_Get(index) != nullptr; }

void DsMap_Destroy(int32_t index) {
    DsMutexGuard guard;
    if (index < 0 || index >= g_mapSlots || !g_maps[index]) return;
    DeleteMap(g_maps[index]);
    g_maps[index] = nullptr;
}

void DsMap_DestroyAll() {
    DsMutexGuard guard;
    for (int32_t i = 0; i < g_mapSlots; ++i) {
        if (g_maps[i]) DeleteMap(g_maps[i]);
    }
    MemoryManager_Free(g_maps);
    g_maps = nullptr;
    g_mapSlots = 0;
}
