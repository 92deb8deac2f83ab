// The index tables scripts and the engine reach data structures through: one per kind, the
// lowest free index reused, and the entries other subsystems use to make and fill maps and
// lists.
#pragma once

#include <cstdint>

#include "engine/Files/Support/DataStructures/DsValue.h"

class CDS_List;
class CDS_Map;
class CDS_Grid;
class CDS_Stack;
class CDS_Queue;
class CDS_Priority;

// count: slots ever handed out (it never falls while the game runs); slots below it hold a
// structure or null (destroyed), slots from it to capacity are null.
struct DsTable {
    int32_t capacity;
    void** slots;
    int32_t count;
    int32_t firstFree;  // every slot below it is taken, so the search for a free one starts here
};
extern DsTable g_DsTables[DS_KIND_PRIORITY + 1];  // by DsKind; entry 0 unused

// The structure at the index, null when the index is outside the table or its slot is empty.
inline void* DsTable_Get(DsKind kind, int32_t index) {
    const DsTable& t = g_DsTables[kind];
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(t.count) ? t.slots[index] : nullptr;
}
inline CDS_List* DsList_Get(int32_t index) { return static_cast<CDS_List*>(DsTable_Get(DS_KIND_LIST, index)); }
inline CDS_Grid* DsGrid_Get(int32_t index) { return static_cast<CDS_Grid*>(DsTable_Get(DS_KIND_GRID, index)); }
inline CDS_Stack* DsStack_Get(int32_t index) { return static_cast<CDS_Stack*>(DsTable_Get(DS_KIND_STACK, index)); }
inline CDS_Queue* DsQueue_Get(int32_t index) { return static_cast<CDS_Queue*>(DsTable_Get(DS_KIND_QUEUE, index)); }
inline CDS_Priority* DsPriority_Get(int32_t index) {
    return static_cast<CDS_Priority*>(DsTable_Get(DS_KIND_PRIORITY, index));
}
// Maps are read under the "DsMutex": other threads make them. Hold DsMutexGuard while using one.
CDS_Map* DsMap_Get(int32_t index);
bool DsMap_Exists(int32_t index);
// ds_exists: whether the index names a live structure of the kind code (any other code: no).
bool DS_Exists(int32_t index, int32_t kind);
// Structures alive in the kind's table (the "ResourceCounts" lines).
int32_t DsTable_LiveCount(DsKind kind);

// The lowest free index of the kind, for the caller to fill: found from the lowest slot that
// may be free, not from 0; a full table grows by 16 slots or a quarter, whichever is more.
int32_t DsTable_AllocIndex(DsKind kind);
// Destroys the structure (lists and maps destroy what their marked values name) and empties
// its slot. An empty slot below the count is ignored; false for an index outside the table.
bool DsTable_Destroy(DsKind kind, int32_t index);

// New structures in their tables' lowest free slots; the result is the index.
int32_t DsList_Create();
int32_t DsMap_Create(int32_t buckets = 256);
int32_t DsGrid_Create(int32_t width, int32_t height);
int32_t DsStack_Create();
int32_t DsQueue_Create();
int32_t DsPriority_Create();

// ---- Entries for other subsystems -----------------------------------------------------------
// One pair of DsMap_CreateWithPairs: the text when not null, else the number.
struct DsMapPair {
    const char* key;
    double number;
    const char* text;
};
// A new map holding the pairs in order (of two pairs with one key the first is kept).
int32_t DsMap_CreateWithPairs(int32_t count, const DsMapPair* pairs);
// False for a null key or a bad index; else adds the pair (a present key stays as it is).
bool DsMap_AddRealChecked(int32_t index, const char* key, double number);
// Add to a map the caller knows exists (under the lock); whether the pair was added.
bool DsMap_AddString(int32_t index, const char* key, const char* text);
bool DsMap_AddReal(int32_t index, const char* key, double number);
// Destroys the map; a bad index reports "Data structure with index does not exist.".
void DsMap_Destroy(int32_t index);
// The list, or null after the report of a bad index.
CDS_List* DsList_GetChecked(int32_t index);
void DsList_Clear(int32_t index);
void DsList_AddInt64(int32_t index, int64_t value);
// Appends the map's index marked as a nested map the list owns.
void DsList_AddMap(int32_t listIndex, int32_t mapIndex);

// Destroys the map (bit 31) or list (bit 30) a marked value names, unless it is gone or is
// being cleared itself (a structure marking itself is not destroyed twice).
void DsTables_DestroyMarked(const ScriptValue* value);

// The collector's root provider (registered with the first table): every object the
// structures' values hold, taken under the "DsMutex".
struct GCRootList;
void DsTables_CollectRoots(GCRootList* roots, void* context);

// Shutdown: every structure destroyed (maps first, so the lists they own go with them), then
// the tables themselves, as at start.
void DS_DestroyAll();
