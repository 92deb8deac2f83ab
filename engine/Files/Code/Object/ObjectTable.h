// The global table of every registered script object (the collector's universe), the pool of
// freed objects waiting for reuse, and the points where the collector joins in.
#pragma once

#include <cstdint>

class ZQObjectBase;

struct ObjectTable {
    ZQObjectBase** entries;  // null where free
    int32_t capacity;
    int32_t count;           // entries in use
    int32_t searchHint;      // where the next free-entry search starts
};

extern ObjectTable g_ObjectTable;

constexpr int32_t OBJECT_TABLE_INITIAL_CAPACITY = 128;

// Stores the object in the first free entry from the search hint on (wrapping) and returns
// its index; the object's tableIndex is left to the caller. Grows by half when full.
int32_t ObjectTable_Add(ZQObjectBase* object);
// Empties an entry; the hint drops to it when lower. An empty or out-of-range index is ignored.
void ObjectTable_Remove(int32_t index);
// Removes the object when it is registered where its tableIndex says; tableIndex becomes -1.
// The collector forgets it (GC_ForgetObject) in any case.
void ObjectTable_RemoveObject(ZQObjectBase* object);
// Moves every object to the lowest free entry below it and updates its tableIndex.
void ObjectTable_Compact();

// The collector's hooks, installed by the collector. Each is called only while the collector
// is enabled and only when installed.
struct CollectorHooks {
    // A newly registered object's index widens its generation's index range.
    void (*widenGenerationRange)(int32_t generation, int32_t tableIndex);
    // The global object becomes a permanent root (generation 3's remembered set).
    void (*addPermanentRoot)(ZQObjectBase* object);
};
extern CollectorHooks g_CollectorHooks;

void Collector_NoteRegistered(const ZQObjectBase* object);

// Objects whose members were released, linked through nextFree; ZQObjectBase_Create reuses them.
extern ZQObjectBase* g_ObjectFreePool;
void ObjectFreePool_Push(ZQObjectBase* object);
ZQObjectBase* ObjectFreePool_Pop();  // null when empty
// Puts a chain (linked through nextFree, tail's link ignored) in front of the pool.
void ObjectFreePool_Splice(ZQObjectBase* head, ZQObjectBase* tail);
