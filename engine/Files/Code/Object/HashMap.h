// The runtime's Robin Hood maps: HashMap (slot id -> value cell) and ObjectSet (object
// pointers, the collector's remembered sets).
#pragma once

#include <cstdint>

struct ScriptValue;
class ZQObjectBase;

// hash 0 marks an empty entry.
struct HashMapEntry {
    ScriptValue* value;
    int32_t key;
    uint32_t hash;
};

struct HashMap {
    int32_t capacity;  // a power of two
    int32_t count;
    uint32_t mask;     // capacity - 1
    int32_t threshold; // grows before an insertion while count > threshold
    HashMapEntry* entries;
};

// Walk state for HashMap_Next and HashMap_TakeNext; start with {0, 0}.
struct HashMapIterator {
    int32_t index;
    int32_t visited;
};

uint32_t HashMap_Hash(int32_t key);

void HashMap_Init(HashMap* map, int32_t capacity);
void HashMap_Release(HashMap* map);  // frees the entries; the cells are the caller's
HashMap* HashMap_Create(int32_t capacity);
void HashMap_Destroy(HashMap* map);

// Replaces the value of an existing key (the count is unchanged).
void HashMap_Insert(HashMap* map, int32_t key, ScriptValue* value);
int32_t HashMap_FindIndex(const HashMap* map, int32_t key);  // -1 when absent
HashMapEntry* HashMap_Find(const HashMap* map, int32_t key);
void HashMap_Grow(HashMap* map);
// The n-th occupied entry in index order and its key; null when n is out of range.
HashMapEntry* HashMap_GetNth(const HashMap* map, int32_t n, int32_t* outKey);
HashMapEntry* HashMap_Next(const HashMap* map, HashMapIterator* it);
// Empties the next occupied entry and hands out what it held; false once the map is empty.
bool HashMap_TakeNext(HashMap* map, HashMapIterator* it, HashMapEntry* out);

struct ObjectSetEntry {
    ZQObjectBase* object;
    uint32_t hash;
};

struct ObjectSet {
    int32_t capacity;
    int32_t count;
    uint32_t mask;
    int32_t threshold;
    ObjectSetEntry* entries;
};

constexpr int32_t OBJECT_SET_INITIAL_CAPACITY = 16;

uint32_t ObjectSet_Hash(const ZQObjectBase* object);

void ObjectSet_Init(ObjectSet* set, int32_t capacity);
void ObjectSet_Release(ObjectSet* set);
void ObjectSet_Clear(ObjectSet* set);  // empties it, keeping the capacity
void ObjectSet_Insert(ObjectSet* set, ZQObjectBase* object);
int32_t ObjectSet_FindIndex(const ObjectSet* set, const ZQObjectBase* object);
void ObjectSet_RemoveAt(ObjectSet* set, int32_t index);
bool ObjectSet_Remove(ObjectSet* set, const ZQObjectBase* object);
void ObjectSet_Grow(ObjectSet* set);
