#include "engine/Files/Code/Object/HashMap.h"

#include <cstring>

#include "engine/Files/Code/Object/RobinHood.h"
#include "engine/Platform/MemoryManager.h"

namespace {

template <class Entry>
Entry* AllocEntries(int32_t capacity) {
    const size_t bytes = sizeof(Entry) * static_cast<size_t>(capacity);
    void* p = MemoryManager_Alloc(bytes, __FILE__, __LINE__, true);
    if (!p) Engine_OutOfMemoryHandler(bytes);
    return static_cast<Entry*>(p);
}

template <class Table>
void SetCapacity(Table* t, int32_t capacity) {
    t->capacity = capacity;
    t->mask = static_cast<uint32_t>(capacity - 1);
    t->threshold = robin_hood::GrowThreshold(capacity);
}

// Slot ids are compared by hash; the key check only matters for ids whose 31-bit hashes
// coincide (negative ids and their non-negative twins).
bool SameKey(const HashMapEntry& e, int32_t key) { return e.key == key; }

void PlaceEntry(HashMap* map, const HashMapEntry& entry) {
    robin_hood::Place(map->entries, map->capacity, map->mask, entry,
                      [](HashMapEntry& existing, const HashMapEntry& carried) {
                          if (existing.key != carried.key) return false;
                          existing.value = carried.value;
                          return true;
                      });
}

void PlaceObject(ObjectSet* set, const ObjectSetEntry& entry) {
    robin_hood::Place(set->entries, set->capacity, set->mask, entry,
                      [](ObjectSetEntry& existing, const ObjectSetEntry& carried) {
                          return existing.object == carried.object;
                      });
}

}  // namespace

// ---- HashMap --------------------------------------------------------------------------------

uint32_t HashMap_Hash(int32_t key) {
    const uint32_t h = (static_cast<uint32_t>(key) * 0x9E3779B1u + 1u) & 0x7FFFFFFFu;
    return robin_hood::StoredHash(h);
}

void HashMap_Init(HashMap* map, int32_t capacity) {
    SetCapacity(map, robin_hood::RoundCapacity(capacity));
    map->count = 0;
    map->entries = AllocEntries<HashMapEntry>(map->capacity);
}

void HashMap_Release(HashMap* map) {
    MemoryManager_Free(map->entries);
    map->entries = nullptr;
    map->count = 0;
}

HashMap* HashMap_Create(int32_t capacity) {
    auto* map = static_cast<HashMap*>(MemoryManager_Alloc(sizeof(HashMap), __FILE__, __LINE__, true));
    if (!map) Engine_OutOfMemoryHandler(sizeof(HashMap));
    HashMap_Init(map, capacity);
    return map;
}

void HashMap_Destroy(HashMap* map) {
    if (!map) return;
    HashMap_Release(map);
    MemoryManager_Free(map);
}

void HashMap_Insert(HashMap* map, int32_t key, ScriptValue* value) {
    if (!map->entries) HashMap_Init(map, 8);
    if (map->count > map->threshold) HashMap_Grow(map);
    ++map->count;
    const HashMapEntry entry{value, key, HashMap_Hash(key)};
    bool replaced = false;
    robin_hood::Place(map->entries, map->capacity, map->mask, entry,
                      [&replaced](HashMapEntry& existing, const HashMapEntry& carried) {
                          if (existing.key != carried.key) return false;
                          existing.value = carried.value;
                          replaced = true;
                          return true;
                      });
    if (replaced) --map->count;
}

int32_t HashMap_FindIndex(const HashMap* map, int32_t key) {
    return robin_hood::FindIndex(map->entries, map->capacity, map->mask, HashMap_Hash(key),
                                 [key](const HashMapEntry& e) { return SameKey(e, key); });
}

HashMapEntry* HashMap_Find(const HashMap* map, int32_t key) {
    const int32_t i = HashMap_FindIndex(map, key);
    return i < 0 ? nullptr : &map->entries[i];
}

void HashMap_Grow(HashMap* map) {
    HashMapEntry* old = map->entries;
    const int32_t oldCapacity = map->capacity;
    SetCapacity(map, oldCapacity * 2);
    map->entries = AllocEntries<HashMapEntry>(map->capacity);
    for (int32_t i = 0; i < oldCapacity; ++i) {
        if (old[i].hash != 0) PlaceEntry(map, old[i]);
    }
    MemoryManager_Free(old);
}

HashMapEntry* HashMap_GetNth(const HashMap* map, int32_t n, int32_t* outKey) {
    if (n < 0 || n >= map->count) return nullptr;
    for (int32_t i = 0; i < map->capacity; ++i) {
        HashMapEntry* e = &map->entries[i];
        if (e->hash == 0) continue;
        if (n-- == 0) {
            if (outKey) *outKey = e->key;
            return e;
        }
    }
    return nullptr;
}

HashMapEntry* HashMap_Next(const HashMap* map, HashMapIterator* it) {
    if (it->visited >= map->count) return nullptr;
    for (int32_t i = it->index; i < map->capacity; ++i) {
        if (map->entries[i].hash != 0) {
            it->index = i + 1;
            ++it->visited;
            return &map->entries[i];
        }
    }
    it->index = map->capacity;
    return nullptr;
}

bool HashMap_TakeNext(HashMap* map, HashMapIterator* it, HashMapEntry* out) {
    // Stops on the map's own count, which every take lowers: comparing the visited count
    // with it would leave the second half of the entries behind.
    if (map->count <= 0) return false;
    for (int32_t i = it->index; i < map->capacity; ++i) {
        HashMapEntry& e = map->entries[i];
        if (e.hash == 0) continue;
        *out = e;
        e = HashMapEntry{};
        --map->count;
        it->index = i + 1;
        ++it->visited;
        return true;
    }
    it->index = map->capacity;
    return false;
}

// ---- ObjectSet ------------------------------------------------------------------------------

uint32_t ObjectSet_Hash(const ZQObjectBase* object) {
    // (p >> 8) + 1 alone clusters objects of one allocation block into a few homes in a 64-bit
    // address space; a multiplicative mix spreads them, and its high bits become the hash.
    const intptr_t p = static_cast<intptr_t>(reinterpret_cast<uintptr_t>(object));
    const uint64_t key = static_cast<uint64_t>((p >> 8) + 1);
    const uint32_t h = static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 33);
    return robin_hood::StoredHash(h);
}

void ObjectSet_Init(ObjectSet* set, int32_t capacity) {
    SetCapacity(set, robin_hood::RoundCapacity(capacity));
    set->count = 0;
    set->entries = AllocEntries<ObjectSetEntry>(set->capacity);
}

void ObjectSet_Release(ObjectSet* set) {
    MemoryManager_Free(set->entries);
    set->entries = nullptr;
    set->count = 0;
}

void ObjectSet_Clear(ObjectSet* set) {
    if (set->entries) std::memset(set->entries, 0, sizeof(ObjectSetEntry) * static_cast<size_t>(set->capacity));
    set->count = 0;
}

void ObjectSet_Insert(ObjectSet* set, ZQObjectBase* object) {
    if (!set->entries) ObjectSet_Init(set, OBJECT_SET_INITIAL_CAPACITY);
    if (set->count > set->threshold) ObjectSet_Grow(set);
    ++set->count;
    const ObjectSetEntry entry{object, ObjectSet_Hash(object)};
    const bool present = robin_hood::Place(set->entries, set->capacity, set->mask, entry,
                                           [](ObjectSetEntry& existing, const ObjectSetEntry& carried) {
                                               return existing.object == carried.object;
                                           });
    if (present) --set->count;
}

int32_t ObjectSet_FindIndex(const ObjectSet* set, const ZQObjectBase* object) {
    return robin_hood::FindIndex(set->entries, set->capacity, set->mask, ObjectSet_Hash(object),
                                 [object](const ObjectSetEntry& e) { return e.object == object; });
}

void ObjectSet_RemoveAt(ObjectSet* set, int32_t index) {
    if (!set->entries || index < 0 || index >= set->capacity || set->entries[index].hash == 0) return;
    const uint32_t capacity = static_cast<uint32_t>(set->capacity);
    uint32_t i = static_cast<uint32_t>(index);
    for (;;) {
        const uint32_t next = (i + 1) & set->mask;
        const ObjectSetEntry& n = set->entries[next];
        if (n.hash == 0 || robin_hood::ProbeDistance(n.hash, next, capacity, set->mask) == 0) break;
        set->entries[i] = n;
        i = next;
    }
    set->entries[i] = ObjectSetEntry{};
    --set->count;
}

bool ObjectSet_Remove(ObjectSet* set, const ZQObjectBase* object) {
    const int32_t i = ObjectSet_FindIndex(set, object);
    if (i < 0) return false;
    ObjectSet_RemoveAt(set, i);
    return true;
}

void ObjectSet_Grow(ObjectSet* set) {
    ObjectSetEntry* old = set->entries;
    const int32_t oldCapacity = set->capacity;
    SetCapacity(set, oldCapacity * 2);
    set->entries = AllocEntries<ObjectSetEntry>(set->capacity);
    for (int32_t i = 0; i < oldCapacity; ++i) {
        if (old[i].hash != 0) PlaceObject(set, old[i]);
    }
    MemoryManager_Free(old);
}
