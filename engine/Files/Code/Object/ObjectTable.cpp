#include "engine/Files/Code/Object/ObjectTable.h"

#include <cstring>

#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Platform/MemoryManager.h"

ObjectTable g_ObjectTable = {nullptr, 0, 0, 0};
CollectorHooks g_CollectorHooks = {GC_WidenGenerationRange, GC_AddPermanentRoot};
ZQObjectBase* g_ObjectFreePool = nullptr;

namespace {

void Resize(int32_t newCapacity) {
    const size_t bytes = sizeof(ZQObjectBase*) * static_cast<size_t>(newCapacity);
    void* p = MemoryManager_Realloc(g_ObjectTable.entries, bytes, __FILE__, __LINE__);
    if (!p) Engine_OutOfMemoryHandler(bytes);
    g_ObjectTable.entries = static_cast<ZQObjectBase**>(p);
    std::memset(g_ObjectTable.entries + g_ObjectTable.capacity, 0,
                sizeof(ZQObjectBase*) * static_cast<size_t>(newCapacity - g_ObjectTable.capacity));
    g_ObjectTable.capacity = newCapacity;
}

}  // namespace

int32_t ObjectTable_Add(ZQObjectBase* object) {
    ObjectTable& t = g_ObjectTable;
    if (!t.entries) Resize(OBJECT_TABLE_INITIAL_CAPACITY);
    if (t.count >= t.capacity) Resize(t.capacity * 3 / 2);
    for (int32_t n = 0, i = t.searchHint; n < t.capacity; ++n, i = (i + 1 == t.capacity) ? 0 : i + 1) {
        if (!t.entries[i]) {
            t.entries[i] = object;
            ++t.count;
            t.searchHint = i;
            return i;
        }
    }
    return -1;  // unreachable while count < capacity
}

void ObjectTable_Remove(int32_t index) {
    ObjectTable& t = g_ObjectTable;
    if (index < 0 || index >= t.capacity || !t.entries[index]) return;
    t.entries[index] = nullptr;
    --t.count;
    if (index < t.searchHint) t.searchHint = index;
}

void ObjectTable_RemoveObject(ZQObjectBase* object) {
    // An object leaving the table leaves the remembered sets too: they must never hold one
    // that is freed.
    GC_ForgetObject(object);
    const int32_t i = object->tableIndex;
    if (i >= 0 && i < g_ObjectTable.capacity && g_ObjectTable.entries[i] == object) ObjectTable_Remove(i);
    object->tableIndex = -1;
}

void ObjectTable_Compact() {
    ObjectTable& t = g_ObjectTable;
    int32_t to = 0;
    for (int32_t from = 0; from < t.capacity; ++from) {
        ZQObjectBase* object = t.entries[from];
        if (!object) continue;
        if (from != to) {
            t.entries[to] = object;
            t.entries[from] = nullptr;
        }
        object->tableIndex = to++;
    }
}

void Collector_NoteRegistered(const ZQObjectBase* object) {
    if (gcEnabled && g_CollectorHooks.widenGenerationRange)
        g_CollectorHooks.widenGenerationRange(object->generation, object->tableIndex);
}

void ObjectFreePool_Push(ZQObjectBase* object) {
    object->nextFree = g_ObjectFreePool;
    g_ObjectFreePool = object;
}

ZQObjectBase* ObjectFreePool_Pop() {
    ZQObjectBase* object = g_ObjectFreePool;
    if (object) {
        g_ObjectFreePool = object->nextFree;
        object->nextFree = nullptr;
    }
    return object;
}

void ObjectFreePool_Splice(ZQObjectBase* head, ZQObjectBase* tail) {
    if (!head || !tail) return;
    tail->nextFree = g_ObjectFreePool;
    g_ObjectFreePool = head;
}
