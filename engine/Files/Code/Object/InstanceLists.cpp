#include "engine/Files/Code/Object/InstanceLists.h"

#include "engine/Files/Code/Object/Instance.h"

void InstanceList_InsertByDepth(RoomInstanceList* list, CInstance* instance) {
    ++list->count;
    instance->roomList = list;
    CInstance* before = list->last;
    while (before && instance->depth < before->listDepth) before = before->roomPrev;
    instance->roomPrev = before;
    instance->roomNext = before ? before->roomNext : list->first;
    (instance->roomNext ? instance->roomNext->roomPrev : list->last) = instance;
    (before ? before->roomNext : list->first) = instance;
    instance->listDepth = instance->depth;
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
