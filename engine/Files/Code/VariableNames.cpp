#include "engine/Files/Code/VariableNames.h"

#include <cstring>

#include "engine/Files/Code/Collector.h"
#include "engine/Files/Code/RobinHood.h"
#include "engine/Files/Code/ScriptValue.h"
#include "engine/Files/Code/ZQObjectBase.h"
#include "engine/Platform/MemoryManager.h"

NameList GlobalNameList = {0, nullptr, 0};
NameList InstanceNameList = {0, nullptr, 0};
NameMap* InstanceNameMap = nullptr;

namespace {

inline uint32_t Rotl(uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }

void* AllocOrDie(size_t bytes) {
    void* p = MemoryManager_Alloc(bytes, __FILE__, __LINE__, true);
    if (!p) Engine_OutOfMemoryHandler(bytes);
    return p;
}

char* CopyName(const char* name) {
    char* copy = String_Duplicate(name);
    if (!copy) Engine_OutOfMemoryHandler(std::strlen(name) + 1);
    return copy;
}

uint32_t NameHash(const char* key) { return robin_hood::StoredHash(Hash_String(key) & 0x7FFFFFFFu); }

// Places an entry whose key copy the map already owns.
void PlaceName(NameMap* map, const NameMapEntry& entry) {
    robin_hood::Place(map->entries, map->capacity, map->mask, entry,
                      [](NameMapEntry&, const NameMapEntry&) { return false; });
}

void ListReset(NameList* list, int32_t capacity) {
    for (int32_t i = 0; i < list->count; ++i) MemoryManager_Free(list->names[i]);
    MemoryManager_Free(list->names);
    list->count = 0;
    list->capacity = capacity > 0 ? capacity : 0;
    const size_t bytes = sizeof(char*) * static_cast<size_t>(list->capacity);
    list->names = bytes ? static_cast<char**>(AllocOrDie(bytes)) : nullptr;
}

int32_t ListAppend(NameList* list, const char* name) {
    if (list->count >= list->capacity) {
        const int32_t capacity = list->capacity < 16 ? 16 : list->capacity * 2;
        const size_t bytes = sizeof(char*) * static_cast<size_t>(capacity);
        void* p = MemoryManager_Realloc(list->names, bytes, __FILE__, __LINE__);
        if (!p) Engine_OutOfMemoryHandler(bytes);
        list->names = static_cast<char**>(p);
        const size_t added = static_cast<size_t>(capacity - list->capacity);
        std::memset(list->names + list->capacity, 0, sizeof(char*) * added);
        list->capacity = capacity;
    }
    list->names[list->count] = CopyName(name);
    return list->count++;
}

NameMap& InstanceMap() {
    if (!InstanceNameMap) InstanceNameMap = new NameMap(NAME_MAP_INITIAL_CAPACITY);
    return *InstanceNameMap;
}

bool UsesGlobalNames(const ZQObjectBase* object) { return object == g_GlobalObject && !gcEnabled; }

const char* OrEmpty(const char* name) { return name ? name : ""; }

}  // namespace

// ---- Hash_String ----------------------------------------------------------------------------

uint32_t Hash_String(const char* text) {
    const auto* data = reinterpret_cast<const uint8_t*>(OrEmpty(text));
    const size_t length = std::strlen(OrEmpty(text));
    const uint32_t c1 = 0xCC9E2D51u, c2 = 0x1B873593u;
    uint32_t h = 0;
    const size_t blocks = length / 4;
    for (size_t i = 0; i < blocks; ++i) {
        const uint8_t* b = data + i * 4;
        uint32_t k = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        k *= c1;
        k = Rotl(k, 15);
        k *= c2;
        h ^= k;
        h = Rotl(h, 13);
        h = h * 5 + 0xE6546B64u;
    }
    const uint8_t* tail = data + blocks * 4;
    uint32_t k = 0;
    switch (length & 3) {
        case 3: k ^= uint32_t(tail[2]) << 16; [[fallthrough]];
        case 2: k ^= uint32_t(tail[1]) << 8; [[fallthrough]];
        case 1:
            k ^= tail[0];
            k *= c1;
            k = Rotl(k, 15);
            k *= c2;
            h ^= k;
    }
    h ^= static_cast<uint32_t>(length);
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

// ---- NameMap --------------------------------------------------------------------------------

NameMap::NameMap(int32_t requested) : count(0) {
    capacity = robin_hood::RoundCapacity(requested);
    mask = static_cast<uint32_t>(capacity - 1);
    threshold = robin_hood::GrowThreshold(capacity);
    entries = static_cast<NameMapEntry*>(AllocOrDie(sizeof(NameMapEntry) * static_cast<size_t>(capacity)));
}

NameMap::~NameMap() {
    for (int32_t i = 0; i < capacity; ++i) {
        if (entries[i].hash != 0) MemoryManager_Free(entries[i].key);
    }
    MemoryManager_Free(entries);
}

int32_t NameMap::Find(const char* key) const {
    key = OrEmpty(key);
    return robin_hood::FindIndex(entries, capacity, mask, NameHash(key),
                                 [key](const NameMapEntry& e) { return std::strcmp(e.key, key) == 0; });
}

NameMapEntry* NameMap::GetNth(int32_t n, const char** outKey) const {
    if (n < 0 || n >= count) return nullptr;
    for (int32_t i = 0; i < capacity; ++i) {
        if (entries[i].hash == 0) continue;
        if (n-- == 0) {
            if (outKey) *outKey = entries[i].key;
            return &entries[i];
        }
    }
    return nullptr;
}

void NameMap::Insert(const char* key, int32_t slot) {
    key = OrEmpty(key);
    if (count > threshold) Grow();
    const int32_t existing = Find(key);
    if (existing >= 0) {
        entries[existing].slot = slot;
        return;
    }
    ++count;
    PlaceName(this, NameMapEntry{slot, CopyName(key), NameHash(key)});
}

void NameMap::Grow() {
    NameMapEntry* old = entries;
    const int32_t oldCapacity = capacity;
    capacity = oldCapacity * 2;
    mask = static_cast<uint32_t>(capacity - 1);
    threshold = robin_hood::GrowThreshold(capacity);
    entries = static_cast<NameMapEntry*>(AllocOrDie(sizeof(NameMapEntry) * static_cast<size_t>(capacity)));
    for (int32_t i = 0; i < oldCapacity; ++i) {
        if (old[i].hash != 0) PlaceName(this, old[i]);
    }
    MemoryManager_Free(old);
}

// ---- Name tables ----------------------------------------------------------------------------

void Variable_InitNameTables(int32_t globalCapacity, int32_t instanceCapacity) {
    ListReset(&GlobalNameList, globalCapacity);
    ListReset(&InstanceNameList, instanceCapacity);
    delete InstanceNameMap;
    InstanceNameMap = new NameMap(NAME_MAP_INITIAL_CAPACITY);
}

int32_t Variable_FindGlobalSlot(const char* name) {
    name = OrEmpty(name);
    for (int32_t i = 0; i < GlobalNameList.count; ++i) {
        const char* n = GlobalNameList.names[i];
        if (n && std::strcmp(n, name) == 0) return i;
    }
    return -1;
}

int32_t Variable_FindInstanceSlot(const char* name) {
    if (!InstanceNameMap) return -1;
    const int32_t i = InstanceNameMap->Find(name);
    return i < 0 ? -1 : InstanceNameMap->entries[i].slot;
}

int32_t Variable_FindSlot(ZQObjectBase* object, const char* name) {
    if (UsesGlobalNames(object)) return Variable_FindGlobalSlot(name);
    const int32_t slot = Variable_FindInstanceSlot(name);
    return slot >= 0 ? slot : -1;
}

int32_t Variable_SlotForName(ZQObjectBase* object, const char* name) {
    name = OrEmpty(name);
    if (UsesGlobalNames(object)) {
        const int32_t slot = Variable_FindGlobalSlot(name);
        return slot >= 0 ? slot : ListAppend(&GlobalNameList, name);
    }
    NameMap& map = InstanceMap();
    const int32_t i = map.Find(name);
    if (i >= 0 && map.entries[i].slot >= 0) return map.entries[i].slot;
    const int32_t slot = ListAppend(&InstanceNameList, name);
    map.Insert(name, slot);
    return slot;
}
