#include "engine/Files/Code/Compiled/WithIterator.h"

#include "engine/Files/Code/Compiled/Variables.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Object/TargetWalk.h"
#include "engine/Platform/MemoryManager.h"

WithSet g_WithSet = {nullptr, nullptr, 0, 0};

namespace {

// A with-loop visits active instances; an object's are joined by those of exactly the object
// waiting in the change lists, and an index that names no object visits nothing.
constexpr uint32_t kWithTarget = TARGET_KNOWN_OBJECT | TARGET_CHANGED | TARGET_ADDED;

InstanceLink* LinkOf(CInstance* instance) { return &instance->links[INSTANCE_WITHSET_LINK]; }

CInstance* InstanceOf(InstanceLink* link) {
    return reinterpret_cast<CInstance*>(reinterpret_cast<char*>(link) - g_WithSet.linkOffset);
}

void Unlink(InstanceLink* link) {
    (link->previous ? link->previous->next : g_WithSet.first) = link->next;
    (link->next ? link->next->previous : g_WithSet.last) = link->previous;
    *link = InstanceLink{link, link, nullptr};
    --g_WithSet.count;
}

void Clear() {
    while (g_WithSet.first) Unlink(g_WithSet.first);
}

CInstance** NewArray(int32_t count) {
    const size_t bytes = sizeof(CInstance*) * static_cast<size_t>(count);
    auto* array = static_cast<CInstance**>(MEM_ALLOC_CLEAR(bytes));
    if (!array) Engine_OutOfMemoryHandler(bytes);
    return array;
}

// One pass over a single instance: the array holds only the null that ends it.
int32_t Single(WithIterator* it, CInstance** self, CInstance** other, CInstance* newSelf, CInstance* newOther) {
    it->array = NewArray(1);
    it->cursor = it->array + 1;
    *self = newSelf;
    *other = newOther;
    return 1;
}

// Hands the collected instances to the loop: the last collected becomes self, the others
// follow from the array, the first collected last.
int32_t Start(WithIterator* it, CInstance** self, CInstance** other, int32_t count, CInstance* last) {
    it->cursor = it->array + count;
    *other = it->savedSelf;
    *self = last;
    return count;
}

}  // namespace

bool WithSet_AddCheck(CInstance* instance) {
    InstanceLink* link = LinkOf(instance);
    g_WithSet.linkOffset = reinterpret_cast<char*>(link) - reinterpret_cast<char*>(instance);
    const bool present = link->list == &g_WithSet;
    if (present) Unlink(link);
    link->next = nullptr;
    link->previous = g_WithSet.last;
    link->list = &g_WithSet;
    (g_WithSet.last ? g_WithSet.last->next : g_WithSet.first) = link;
    g_WithSet.last = link;
    ++g_WithSet.count;
    return present;
}

void WithSet_Add(CInstance* instance) { WithSet_AddCheck(instance); }

int32_t WithIterator_Begin(WithIterator* it, CInstance** self, CInstance** other, int32_t target) {
    it->savedSelf = *self;
    it->savedOther = *other;
    it->array = nullptr;
    it->cursor = nullptr;
    switch (target) {
        case TARGET_SELF:
        case TARGET_BUILTIN:
            return Single(it, self, other, it->savedSelf, it->savedSelf);
        case TARGET_OTHER:
            return Single(it, self, other, it->savedOther, it->savedSelf);
        case TARGET_ALL: {
            const int32_t count = Target_Walk<kWithTarget>(TARGET_ALL, nullptr, nullptr, [](CInstance*) { return true; });
            if (count == 0) return 0;
            it->array = NewArray(count);
            CInstance* previous = nullptr;
            int32_t k = 0;
            Target_Walk<kWithTarget>(TARGET_ALL, nullptr, nullptr, [&](CInstance* i) {
                it->array[k++] = previous;
                previous = i;
                return true;
            });
            return Start(it, self, other, count, previous);
        }
        case TARGET_NOONE:
        case TARGET_GLOBAL:
        case TARGET_LOCAL:
            return -1;
        default:
            break;
    }
    if (target >= TARGET_INSTANCE_ID_BASE) {
        CInstance* instance = Target_First<kWithTarget>(target);
        if (!instance) return 0;
        return Single(it, self, other, instance, it->savedSelf);
    }
    if (target >= 0) return WithIterator_CollectObject(it, self, other, target);
    return 0;
}

int32_t WithIterator_CollectObject(WithIterator* it, CInstance** self, CInstance** other, int32_t objectIndex) {
    it->savedSelf = *self;
    it->savedOther = *other;
    it->array = nullptr;
    it->cursor = nullptr;
    Clear();
    Target_Walk<kWithTarget>(objectIndex, nullptr, nullptr, [](CInstance* i) {
        WithSet_Add(i);
        return true;
    });
    const int32_t count = g_WithSet.count;
    if (count == 0) return 0;
    it->array = NewArray(count);
    CInstance* previous = nullptr;
    for (int32_t k = 0; g_WithSet.first; ++k) {
        InstanceLink* link = g_WithSet.first;
        it->array[k] = previous;
        previous = InstanceOf(link);
        Unlink(link);
    }
    return Start(it, self, other, count, previous);
}

bool WithIterator_Next(WithIterator* it, CInstance** self) {
    // The cursor stops at the null that ends the array, so asking again stays false.
    if (!it->array || it->cursor <= it->array) return false;
    --it->cursor;
    if (!*it->cursor) return false;
    *self = *it->cursor;
    return true;
}

void WithIterator_End(WithIterator* it, CInstance** self, CInstance** other) {
    MemoryManager_Free(it->array);
    it->array = nullptr;
    it->cursor = nullptr;
    *self = it->savedSelf;
    *other = it->savedOther;
}
