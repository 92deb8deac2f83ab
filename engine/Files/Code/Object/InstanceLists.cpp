#include "engine/Files/Code/Object/InstanceLists.h"

#include "engine/Files/Code/Object/Instance.h"
#include "engine/Platform/MemoryManager.h"

#include <algorithm>

namespace {

// Links the instance in after `before` (at the front when null) under its current depth.
void LinkAfter(RoomInstanceList* list, CInstance* instance, CInstance* before) {
    ++list->count;
    instance->roomList = list;
    instance->roomPrev = before;
    instance->roomNext = before ? before->roomNext : list->first;
    (instance->roomNext ? instance->roomNext->roomPrev : list->last) = instance;
    (before ? before->roomNext : list->first) = instance;
    instance->listDepth = instance->depth;
    Instance_NoteMotion(instance);
}

}  // namespace

void InstanceList_InsertByDepth(RoomInstanceList* list, CInstance* instance) {
    CInstance* before = list->last;
    while (before && instance->depth < before->listDepth) before = before->roomPrev;
    LinkAfter(list, instance, before);
}

bool InstanceList_Remove(RoomInstanceList* list, CInstance* instance) {
    if (instance->roomList != list) return false;
    instance->roomList = nullptr;
    (instance->roomPrev ? instance->roomPrev->roomNext : list->first) = instance->roomNext;
    (instance->roomNext ? instance->roomNext->roomPrev : list->last) = instance->roomPrev;
    instance->roomNext = instance->roomPrev = nullptr;
    --list->count;
    return true;
}

void InstanceList_Append(RoomInstanceList* list, CInstance* instance) {
    ++list->count;
    instance->roomList = list;
    instance->roomNext = nullptr;
    instance->roomPrev = list->last;
    (list->last ? list->last->roomNext : list->first) = instance;
    list->last = instance;
}

bool InstanceList_Contains(const RoomInstanceList* list, const CInstance* instance) {
    return instance->roomList == list;
}

namespace {

struct DepthEntry {
    float depth;
    int32_t order;
    CInstance* instance;
};

// Whether the list is in listDepth order with no NaN: then inserting one by one is a stable
// merge, which a NaN (never smaller, never larger) would break.
bool SortedWithoutNaN(const RoomInstanceList* list) {
    for (const CInstance* i = list->first; i; i = i->roomNext) {
        if (i->listDepth != i->listDepth) return false;
        if (i->roomPrev && i->listDepth < i->roomPrev->listDepth) return false;
    }
    return true;
}

}  // namespace

void InstanceList_InsertManyByDepth(RoomInstanceList* list, CInstance* const* instances, int32_t count) {
    if (count <= 0) return;
    auto* entries =
        static_cast<DepthEntry*>(MemoryManager_Alloc(sizeof(DepthEntry) * static_cast<size_t>(count), __FILE__, __LINE__, false));
    bool merge = entries && SortedWithoutNaN(list);
    for (int32_t i = 0; merge && i < count; ++i) {
        entries[i] = DepthEntry{instances[i]->depth, i, instances[i]};
        merge = entries[i].depth == entries[i].depth;
    }
    if (!merge) {
        for (int32_t i = 0; i < count; ++i) InstanceList_InsertByDepth(list, instances[i]);
        MemoryManager_Free(entries);
        return;
    }
    // Ties keep their order: the list's instances first, then the new ones as given.
    std::sort(entries, entries + count, [](const DepthEntry& a, const DepthEntry& b) {
        return a.depth < b.depth || (!(b.depth < a.depth) && a.order < b.order);
    });
    CInstance* at = list->first;
    for (int32_t i = 0; i < count; ++i) {
        CInstance* instance = entries[i].instance;
        while (at && !(instance->depth < at->listDepth)) at = at->roomNext;
        LinkAfter(list, instance, at ? at->roomPrev : list->last);
    }
    MemoryManager_Free(entries);
}
