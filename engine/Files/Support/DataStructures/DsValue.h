// What every data structure shares: the "DsMutex", the comparison precision, the rules for
// storing, copying, comparing and releasing elements, and the nested-structure marks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/Files/Code/Value/ScriptValue.h"

// The re-entrant lock "DsMutex", held for a scope. Taken by the map built-ins, the collector's
// root pass, clearing lists and maps (which may destroy nested ones) and every engine thread
// that builds or reads maps.
class DsMutexGuard {
public:
    DsMutexGuard();
    ~DsMutexGuard();
    DsMutexGuard(const DsMutexGuard&) = delete;
    DsMutexGuard& operator=(const DsMutexGuard&) = delete;
};

// The kind codes of ds_exists (ds_type_map ... ds_type_priority); also the table numbers.
enum DsKind : int32_t {
    DS_KIND_MAP = 1,
    DS_KIND_LIST = 2,
    DS_KIND_STACK = 3,
    DS_KIND_QUEUE = 4,
    DS_KIND_GRID = 5,
    DS_KIND_PRIORITY = 6,
};

// Bits of a stored value's kind word: the value is the index of a ds_list (30) or a ds_map
// (31) the container owns. They travel with copies; values handed to scripts drop them.
constexpr uint32_t DS_MARK_LIST = 1u << 30;
constexpr uint32_t DS_MARK_MAP = 1u << 31;
constexpr uint32_t DS_MARK_BITS = 0xFF000000u;

// The report of a bad structure index.
extern const char* const kDsNoSuchStructure;

// Numbers closer than this compare equal in every find, sort, minimum and maximum. 1e-8 at
// start.
extern double DS_Precision;
void DS_SetPrecision(double precision);  // keeps the absolute value

// -1, 0 or 1 as the value comparison with DS_Precision gives it.
int DsValue_Compare(const ScriptValue* a, const ScriptValue* b);
inline bool DsValue_Equal(const ScriptValue* a, const ScriptValue* b) { return DsValue_Compare(a, b) == 0; }
// Releases the slot's content, then stores a copy of value (whole kind word).
void DsValue_Store(ScriptValue* slot, const ScriptValue* value);
// A copy for a script: the previous content of out released, the marks dropped.
void DsValue_CopyOut(ScriptValue* out, const ScriptValue* value);

// The draw a shuffle takes: a number in [0, n) for n > 0 (the engine's generator, or a test's).
using DsRandomBelow = int32_t (*)(int32_t n);

// Grows a block of values to capacity slots (new slots read as the number 0); never shrinks.
void DsSlots_Grow(ScriptValue** items, int32_t* capacity, int64_t newCapacity);
// Releases count values.
void DsSlots_Release(ScriptValue* items, int64_t count);

// Data structures live in the memory manager.
struct DsAllocated {
    static void* operator new(size_t size);
    static void operator delete(void* block);
};
