#include "engine/Files/Object/Object.h"

#include "engine/Files/Code/ChainedHash.h"
#include "engine/Files/Code/ScriptValue.h"
#include "engine/Platform/MemoryManager.h"

int32_t g_ObjectCount = 0;

namespace {

constexpr int32_t kObjectMapBuckets = 512;

ChainedHash<CObjectResource> g_objects{kObjectMapBuckets};

void Append(ObjectInstanceList* list, CInstance* instance) {
    auto* node = static_cast<ObjectInstanceNode*>(MEM_ALLOC(sizeof(ObjectInstanceNode)));
    if (!node) Engine_OutOfMemoryHandler(sizeof(ObjectInstanceNode));
    *node = ObjectInstanceNode{nullptr, list->tail, instance};
    (list->tail ? list->tail->next : list->head) = node;
    list->tail = node;
    ++list->count;
}

void RemoveFirst(ObjectInstanceList* list, const CInstance* instance) {
    for (ObjectInstanceNode* node = list->head; node; node = node->next) {
        if (node->instance != instance) continue;
        (node->prev ? node->prev->next : list->head) = node->next;
        (node->next ? node->next->prev : list->tail) = node->prev;
        --list->count;
        MemoryManager_Free(node);
        return;
    }
}

void Clear(ObjectInstanceList* list) {
    for (ObjectInstanceNode* node = list->head; node;) {
        ObjectInstanceNode* next = node->next;
        MemoryManager_Free(node);
        node = next;
    }
    *list = ObjectInstanceList{};
}

// Parent chains come from the data file; one longer than the number of objects is a cycle.
template <class Visit>
void ForObjectAndAncestors(CObjectResource* object, Visit visit) {
    for (int32_t steps = 0; object && steps <= g_ObjectCount; ++steps, object = object->parent) visit(object);
}

}  // namespace

CObjectResource::CObjectResource(int32_t objectIndex) : index(objectIndex) {}

CObjectResource::~CObjectResource() {
    MemoryManager_Free(name);
    Clear(&instances);
    Clear(&instancesRecursive);
}

void CObjectResource::SetName(const char* text) {
    MemoryManager_Free(name);
    name = text && *text ? String_Duplicate(text) : nullptr;
}

bool CObjectResource::IsDescendantOf(int32_t ancestorIndex) const {
    int32_t current = parentIndex;
    for (int32_t steps = 0; current >= 0 && steps <= g_ObjectCount; ++steps) {
        if (current == ancestorIndex) return true;
        const CObjectResource* object = Object_GetByIndex(current);
        if (!object) return false;
        current = object->parentIndex;
    }
    return false;
}

void Object_Insert(CObjectResource* object) {
    if (!object) return;
    if (CObjectResource* old = g_objects.Find(object->index)) {
        g_objects.Delete(object->index);
        delete old;
    }
    g_objects.Insert(object->index, object);
    if (object->index >= g_ObjectCount) g_ObjectCount = object->index + 1;
}

void Object_LinkParents() {
    ChainedHashIterator it{0, nullptr, &g_objects};
    while (CObjectResource* object = g_objects.IterNext(&it)) {
        const int32_t p = object->parentIndex;
        object->parent = p >= 0 && p <= 99999 ? Object_GetByIndex(p) : nullptr;
    }
}

CObjectResource* Object_GetByIndex(int32_t index) { return g_objects.Find(index); }

bool Object_Exists(int32_t index) { return Object_GetByIndex(index) != nullptr; }

const char* Object_GetName(int32_t index) {
    const CObjectResource* object = Object_GetByIndex(index);
    return object && object->name ? object->name : "<undefined>";
}

void Object_AddInstance(CObjectResource* object, CInstance* instance) {
    if (!object) return;
    Append(&object->instances, instance);
    ForObjectAndAncestors(object, [instance](CObjectResource* o) { Append(&o->instancesRecursive, instance); });
}

void Object_RemoveInstance(CObjectResource* object, CInstance* instance) {
    if (!object) return;
    RemoveFirst(&object->instances, instance);
    ForObjectAndAncestors(object, [instance](CObjectResource* o) { RemoveFirst(&o->instancesRecursive, instance); });
}

void Object_FreeAll() {
    ChainedHashIterator it{0, nullptr, &g_objects};
    while (CObjectResource* object = g_objects.IterNext(&it)) delete object;
    g_objects.Clear();
    g_ObjectCount = 0;
}
