#include "engine/Files/Support/DataStructures/DsValue.h"

#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Platform/MemoryManager.h"
#include "engine/Platform/Mutex.h"

namespace {

// Built on first use from any thread; a function-local static is made exactly once.
Mutex& DsLock() {
    static Mutex lock("DsMutex");
    return lock;
}

}  // namespace

const char* const kDsNoSuchStructure = "Data structure with index does not exist.";
double DS_Precision = 1e-8;

DsMutexGuard::DsMutexGuard() { DsLock().Lock(); }
DsMutexGuard::~DsMutexGuard() { DsLock().Unlock(); }

void DS_SetPrecision(double precision) { DS_Precision = precision < 0 ? -precision : precision; }

int DsValue_Compare(const ScriptValue* a, const ScriptValue* b) { return ScriptValue_Compare(a, b, DS_Precision, false); }

void DsValue_Store(ScriptValue* slot, const ScriptValue* value) {
    if (slot == value) return;
    // Copy first: the slot may hold the only reference to what value points into.
    ScriptValue copy;
    ScriptValue_Copy(&copy, value);
    ScriptValue_Free(slot);
    *slot = copy;
}

void DsValue_CopyOut(ScriptValue* out, const ScriptValue* value) {
    DsValue_Store(out, value);
    out->kind &= ~DS_MARK_BITS;
}

void DsSlots_Grow(ScriptValue** items, int32_t* capacity, int64_t newCapacity) {
    if (newCapacity <= *capacity) return;
    if (newCapacity > INT32_MAX) newCapacity = INT32_MAX;
    const size_t bytes = sizeof(ScriptValue) * static_cast<size_t>(newCapacity);
    const uintptr_t oldBase = reinterpret_cast<uintptr_t>(*items);
    if (!MemoryManager_ReallocPtr(reinterpret_cast<void**>(items), bytes, __FILE__, __LINE__))
        Engine_OutOfMemoryHandler(bytes);
    // An array owned by a slot follows the slot to the new block, as array rows do.
    if (oldBase && reinterpret_cast<uintptr_t>(*items) != oldBase) {
        for (int32_t i = 0; i < *capacity; ++i) {
            ScriptValue* slot = &(*items)[i];
            if (slot->Kind() == VALUE_ARRAY && slot->arr &&
                reinterpret_cast<uintptr_t>(slot->arr->owner) == oldBase + i * sizeof(ScriptValue))
                slot->arr->owner = slot;
        }
    }
    *capacity = static_cast<int32_t>(newCapacity);
}

void DsSlots_Release(ScriptValue* items, int64_t count) {
    for (int64_t i = 0; i < count; ++i) ScriptValue_Free(&items[i]);
}

void* DsAllocated::operator new(size_t size) {
    void* block = MemoryManager_Alloc(size, __FILE__, __LINE__, true);
    if (!block) Engine_OutOfMemoryHandler(size);
    return block;
}

void DsAllocated::operator delete(void* block) { MemoryManager_Free(block); }
