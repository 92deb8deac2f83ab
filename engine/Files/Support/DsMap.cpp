#include "engine/Files/Support/DsMap.h"

#include <cstring>
#include <new>

#include "engine/Platform/MemoryManager.h"
#include "engine/Platform/Mutex.h"

namespace {

Mutex& DsLock() {
    static Mutex lock("DsMutex");
    return lock;
}

CDS_Map** g_maps = nullptr;
int32_t g_mapSlots = 0;

char* CopyText(const char* text) {
    const size_t length = std::strlen(text) + 1;
    char* copy = static_cast<char*>(MemoryManager_Alloc(length, __FILE__, __LINE__, false));
    if (!copy) Engine_OutOfMemoryHandler(length);
    std::memcpy(copy, text, length);
    return copy;
}

void FreeEntry(DsMapEntry& entry) {
    MemoryManager_Free(entry.key);
    MemoryManager_Free(entry.text);
    entry = DsMapEntry{};
}

CDS_Map* NewMap() {
    void* block = MemoryManager_Alloc(sizeof(CDS_Map), __FILE__, __LINE__, false);
    if (!block) Engine_OutOfMemoryHandler(sizeof(CDS_Map));
    return new (block) CDS_Map();
}

void DeleteMap(CDS_Map* map) {
    map->~CDS_Map();
    MemoryManager_Free(map);
}

}  // namespace

DsMutexGuard::DsMutexGuard() { DsLock().Lock(); }
DsMutexGuard::~DsMutexGuard() { DsLock().Unlock(); }

CDS_Map::~CDS_Map() {
    Clear();
    MemoryManager_Free(m_entries);
}

void CDS_Map::AddRealOrString(const char* key, double number, const char* text) {
    if (!key) key = "";
    DsMapEntry* entry = const_cast<DsMapEntry*>(Find(key));
    if (entry) {
        MemoryManager_Free(entry->text);
        entry->text = nullptr;
    } else {
        if (m_count == m_capacity) {
            const int32_t capacity = m_capacity ? m_capacity * 2 : 8;
            const size_t bytes = sizeof(DsMapEntry) * static_cast<size_t>(capacity);
            if (!MemoryManager_ReallocPtr(reinterpret_cast<void**>(&m_entries), bytes, __FILE__, __LINE__))
                Engine_OutOfMemoryHandler(bytes);
            m_capacity = capacity;
        }
        entry = &m_entries[m_count++];
        *entry = DsMapEntry{CopyText(key), false, 0.0, nullptr};
    }
    entry->isText = text != nullptr;
    entry->number = text ? 0.0 : number;
    if (text) entry->text = CopyText(text);
}

const DsMapEntry* CDS_Map::Find(const char* key) const {
    if (!key) return nullptr;
    for (int32_t i = 0; i < m_count; ++i) {
        if (std::strcmp(m_entries[i].key, key) == 0) return &m_entries[i];
    }
    return nullptr;
}

void CDS_Map::Clear() {
    for (int32_t i = 0; i < m_count; ++i) FreeEntry(m_entries[i]);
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
