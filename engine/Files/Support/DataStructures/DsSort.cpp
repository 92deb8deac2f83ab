#include "engine/Files/Support/DataStructures/DsSort.h"

#include <cstring>

#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Support/DataStructures/DsValue.h"
#include "engine/Platform/MemoryManager.h"

namespace {

int32_t* NewOrder(int32_t count) {
    const size_t bytes = sizeof(int32_t) * static_cast<size_t>(count);
    auto* block = static_cast<int32_t*>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, false));
    if (!block) Engine_OutOfMemoryHandler(bytes);
    return block;
}

}  // namespace

void DsSort_Order(int32_t* order, int32_t count, const ScriptValue* keys, int32_t stride, int32_t direction) {
    for (int32_t i = 0; i < count; ++i) order[i] = i;
    if (count < 2) return;
    int32_t* scratch = NewOrder(count);
    int32_t* from = order;
    int32_t* to = scratch;
    // Bottom-up: runs of width 1, 2, 4, ... merged, the left run winning ties.
    for (int64_t width = 1; width < count; width *= 2) {
        for (int64_t lo = 0; lo < count; lo += 2 * width) {
            const int64_t mid = lo + width < count ? lo + width : count;
            const int64_t hi = lo + 2 * width < count ? lo + 2 * width : count;
            int64_t a = lo, b = mid, out = lo;
            while (a < mid && b < hi) {
                const ScriptValue* left = &keys[static_cast<int64_t>(from[a]) * stride];
                const ScriptValue* right = &keys[static_cast<int64_t>(from[b]) * stride];
                to[out++] = DsValue_Compare(left, right) * direction > 0 ? from[b++] : from[a++];
            }
            while (a < mid) to[out++] = from[a++];
            while (b < hi) to[out++] = from[b++];
        }
        int32_t* t = from;
        from = to;
        to = t;
    }
    if (from != order) std::memcpy(order, from, sizeof(int32_t) * static_cast<size_t>(count));
    MemoryManager_Free(scratch);
}

void DsSort_Values(ScriptValue* items, int32_t count, bool ascending) {
    if (count < 2) return;
    int32_t* order = NewOrder(count);
    DsSort_Order(order, count, items, 1, 1);
    const size_t bytes = sizeof(ScriptValue) * static_cast<size_t>(count);
    auto* moved = static_cast<ScriptValue*>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, false));
    if (!moved) Engine_OutOfMemoryHandler(bytes);
    // Values move as raw bytes: no reference changes hands.
    for (int32_t i = 0; i < count; ++i) moved[i] = items[order[ascending ? i : count - 1 - i]];
    std::memcpy(items, moved, bytes);
    MemoryManager_Free(moved);
    MemoryManager_Free(order);
}
