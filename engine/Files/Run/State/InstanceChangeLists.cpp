#include "engine/Files/Run/State/InstanceChangeLists.h"

#include <cstring>

#include "engine/Platform/MemoryManager.h"

InstanceChangeList AddedInstances = {nullptr, 0, 0};
InstanceChangeList ObjectChangedInstances = {nullptr, 0, 0};
InstanceChangeList DepthChangedInstances = {nullptr, 0, 0};
InstanceChangeList ActivationChangedInstances = {nullptr, 0, 0};

namespace {
constexpr int32_t kInitialCapacity = 32;
}

void ChangeList_Add(InstanceChangeList* list, CInstance* instance) {
    if (list->count >= list->capacity) {
        const int32_t capacity = list->capacity < kInitialCapacity ? kInitialCapacity : list->capacity * 2;
        const size_t bytes = sizeof(CInstance*) * static_cast<size_t>(capacity);
        void* block = MEM_REALLOC(list->items, bytes);
        if (!block) Engine_OutOfMemoryHandler(bytes);
        list->items = static_cast<CInstance**>(block);
        list->capacity = capacity;
    }
    list->items[list->count++] = instance;
}

void ChangeList_AddOnce(InstanceChangeList* list, CInstance* instance) {
    for (int32_t i = 0; i < list->count; ++i) {
        if (list->items[i] == instance) return;
    }
    ChangeList_Add(list, instance);
}

void ChangeList_Remove(InstanceChangeList* list, CInstance* instance) {
    for (int32_t i = 0; i < list->count; ++i) {
        if (list->items[i] != instance) continue;
        std::memmove(list->items + i, list->items + i + 1, sizeof(CInstance*) * static_cast<size_t>(list->count - i - 1));
        --list->count;
        return;
    }
}

void ChangeList_Clear(InstanceChangeList* list) { list->count = 0; }
