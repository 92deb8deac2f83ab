#include "engine/Files/Support/DataStructures/DsTables.h"

#include <algorithm>

#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Support/DataStructures/DsGrid.h"
#include "engine/Files/Support/DataStructures/DsList.h"
#include "engine/Files/Support/DataStructures/DsMap.h"
#include "engine/Files/Support/DataStructures/DsSequence.h"
#include "engine/Platform/MemoryManager.h"

DsTable g_DsTables[DS_KIND_PRIORITY + 1] = {};

namespace {

void DeleteStructure(DsKind kind, void* structure) {
    switch (kind) {
        case DS_KIND_MAP: delete static_cast<CDS_Map*>(structure); break;
        case DS_KIND_LIST: delete static_cast<CDS_List*>(structure); break;
        case DS_KIND_STACK: delete static_cast<CDS_Stack*>(structure); break;
        case DS_KIND_QUEUE: delete static_cast<CDS_Queue*>(structure); break;
        case DS_KIND_GRID: delete static_cast<CDS_Grid*>(structure); break;
        case DS_KIND_PRIORITY: delete static_cast<CDS_Priority*>(structure); break;
    }
}

}  // namespace

void DsTables_CollectRoots(GCRootList* roots, void*) {
    DsMutexGuard guard;
    for (int32_t kind = DS_KIND_MAP; kind <= DS_KIND_PRIORITY; ++kind) {
        const DsTable& t = g_DsTables[kind];
        for (int32_t i = 0; i < t.count; ++i) {
            void* s = t.slots[i];
            if (!s) continue;
            switch (kind) {
                case DS_KIND_MAP: static_cast<CDS_Map*>(s)->CollectObjects(roots); break;
                case DS_KIND_LIST: static_cast<CDS_List*>(s)->CollectObjects(roots); break;
                case DS_KIND_STACK: static_cast<CDS_Stack*>(s)->CollectObjects(roots); break;
                case DS_KIND_QUEUE: static_cast<CDS_Queue*>(s)->CollectObjects(roots); break;
                case DS_KIND_GRID: static_cast<CDS_Grid*>(s)->CollectObjects(roots); break;
                case DS_KIND_PRIORITY: static_cast<CDS_Priority*>(s)->CollectObjects(roots); break;
            }
        }
    }
}

namespace {

template <class T, class... Args>
int32_t Create(DsKind kind, Args... args) {
    // The structure is built before its slot is taken, so that no one sees a half-made one.
    T* structure = new T(args...);
    const int32_t index = DsTable_AllocIndex(kind);
    g_DsTables[kind].slots[index] = structure;
    return index;
}

}  // namespace

// Making and destroying take the lock for every kind: the collector's thread walks the tables.
int32_t DsTable_AllocIndex(DsKind kind) {
    DsMutexGuard guard;
    DsTable& t = g_DsTables[kind];
    for (; t.firstFree < t.count; ++t.firstFree) {
        if (!t.slots[t.firstFree]) return t.firstFree;
    }
    if (t.count >= t.capacity) {
        // At least 16 more slots, and a quarter more of a large table, so that filling one
        // copies it a bounded number of times.
        const int32_t capacity = t.count + std::max(16, t.count / 4);
        const size_t bytes = sizeof(void*) * static_cast<size_t>(capacity);
        // The reallocation clears the added slots.
        if (!MemoryManager_ReallocPtr(reinterpret_cast<void**>(&t.slots), bytes, __FILE__, __LINE__))
            Engine_OutOfMemoryHandler(bytes);
        t.capacity = capacity;
        GC_AddRootProvider(&DsTables_CollectRoots, nullptr);
    }
    t.firstFree = t.count + 1;
    return t.count++;
}

bool DsTable_Destroy(DsKind kind, int32_t index) {
    DsMutexGuard guard;
    DsTable& t = g_DsTables[kind];
    if (index < 0 || index >= t.count) return false;
    if (void* structure = t.slots[index]) {
        t.slots[index] = nullptr;
        t.firstFree = std::min(t.firstFree, index);
        DeleteStructure(kind, structure);
    }
    return true;
}

int32_t DsTable_LiveCount(DsKind kind) {
    const DsTable& t = g_DsTables[kind];
    int32_t live = 0;
    for (int32_t i = 0; i < t.count; ++i) live += t.slots[i] != nullptr;
    return live;
}

bool DS_Exists(int32_t index, int32_t kind) {
    DsMutexGuard guard;
    return kind >= DS_KIND_MAP && kind <= DS_KIND_PRIORITY && DsTable_Get(static_cast<DsKind>(kind), index);
}

CDS_Map* DsMap_Get(int32_t index) {
    DsMutexGuard guard;
    return static_cast<CDS_Map*>(DsTable_Get(DS_KIND_MAP, index));
}

bool DsMap_Exists(int32_t index) { return DsMap_Get(index) != nullptr; }

int32_t DsList_Create() { return Create<CDS_List>(DS_KIND_LIST); }
int32_t DsGrid_Create(int32_t width, int32_t height) { return Create<CDS_Grid>(DS_KIND_GRID, width, height); }
int32_t DsStack_Create() { return Create<CDS_Stack>(DS_KIND_STACK); }
int32_t DsQueue_Create() { return Create<CDS_Queue>(DS_KIND_QUEUE); }
int32_t DsPriority_Create() { return Create<CDS_Priority>(DS_KIND_PRIORITY); }

int32_t DsMap_Create(int32_t buckets) {
    DsMutexGuard guard;
    return Create<CDS_Map>(DS_KIND_MAP, buckets);
}

int32_t DsMap_CreateWithPairs(int32_t count, const DsMapPair* pairs) {
    auto* map = new CDS_Map();
    for (int32_t i = 0; pairs && i < count; ++i) map->AddRealOrString(pairs[i].key, pairs[i].number, pairs[i].text);
    DsMutexGuard guard;
    const int32_t index = DsTable_AllocIndex(DS_KIND_MAP);
    g_DsTables[DS_KIND_MAP].slots[index] = map;
    return index;
}

bool DsMap_AddRealChecked(int32_t index, const char* key, double number) {
    if (!key) return false;
    DsMutexGuard guard;
    CDS_Map* map = DsMap_Get(index);
    return map && map->AddRealOrString(key, number, nullptr);
}

bool DsMap_AddString(int32_t index, const char* key, const char* text) {
    DsMutexGuard guard;
    CDS_Map* map = DsMap_Get(index);
    return map && map->AddRealOrString(key, 0.0, text ? text : "");
}

bool DsMap_AddReal(int32_t index, const char* key, double number) {
    DsMutexGuard guard;
    CDS_Map* map = DsMap_Get(index);
    return map && map->AddRealOrString(key, number, nullptr);
}

void DsMap_Destroy(int32_t index) {
    DsMutexGuard guard;
    if (!DsTable_Destroy(DS_KIND_MAP, index)) Error_Report(kDsNoSuchStructure, false);
}

CDS_List* DsList_GetChecked(int32_t index) {
    CDS_List* list = DsList_Get(index);
    if (!list) Error_Report(kDsNoSuchStructure, false);
    return list;
}

void DsList_Clear(int32_t index) {
    if (CDS_List* list = DsList_GetChecked(index)) list->Clear();
}

void DsList_AddInt64(int32_t index, int64_t value) {
    if (CDS_List* list = DsList_GetChecked(index)) {
        ScriptValue v{};
        ScriptValue_SetInt64(&v, value);
        list->Add(&v);
    }
}

void DsList_AddMap(int32_t listIndex, int32_t mapIndex) {
    CDS_List* list = DsList_GetChecked(listIndex);
    if (!list) return;
    ScriptValue v{};
    ScriptValue_SetReal(&v, mapIndex);
    list->Add(&v);
    list->GetItem(list->Size() - 1)->kind |= DS_MARK_MAP;
}

void DsTables_DestroyMarked(const ScriptValue* value) {
    const bool map = (value->kind & DS_MARK_MAP) != 0;
    if (!map && !(value->kind & DS_MARK_LIST)) return;
    const int32_t index = ScriptValue_AsInt32(value);
    if (map) {
        CDS_Map* nested = static_cast<CDS_Map*>(DsTable_Get(DS_KIND_MAP, index));
        if (nested && !nested->Clearing()) DsTable_Destroy(DS_KIND_MAP, index);
    } else {
        CDS_List* nested = DsList_Get(index);
        if (nested && !nested->Clearing()) DsTable_Destroy(DS_KIND_LIST, index);
    }
}

void DS_DestroyAll() {
    DsMutexGuard guard;
    for (int32_t kind = DS_KIND_MAP; kind <= DS_KIND_PRIORITY; ++kind) {
        // Counted on each turn: destroying a map can destroy lists, never add slots.
        for (int32_t i = 0; i < g_DsTables[kind].count; ++i) DsTable_Destroy(static_cast<DsKind>(kind), i);
    }
    for (DsTable& t : g_DsTables) {
        MemoryManager_Free(t.slots);
        t = DsTable{};
    }
    GC_RemoveRootProvider(&DsTables_CollectRoots, nullptr);
}
