// Object resources: the templates instances are made from, found by object index, with the
// lists of their instances.
#pragma once

#include <cstdint>

class CInstance;

struct ObjectInstanceNode {
    ObjectInstanceNode* next;
    ObjectInstanceNode* prev;
    CInstance* instance;
};

// Instances in the order they were added.
struct ObjectInstanceList {
    ObjectInstanceNode* head;
    ObjectInstanceNode* tail;
    int32_t count;
};

enum ObjectResourceFlags : uint32_t {
    OBJECT_RESOURCE_SOLID = 0x1,
    OBJECT_RESOURCE_VISIBLE = 0x2,
    OBJECT_RESOURCE_PERSISTENT = 0x4,
    OBJECT_RESOURCE_RESET = 0x10,
};

class CObjectResource {
public:
    explicit CObjectResource(int32_t objectIndex);
    ~CObjectResource();
    CObjectResource(const CObjectResource&) = delete;
    CObjectResource& operator=(const CObjectResource&) = delete;

    // Keeps a copy; an empty or null text leaves no name.
    void SetName(const char* text);
    // Whether ancestorIndex is met walking parentIndex upward from this object's parent.
    bool IsDescendantOf(int32_t ancestorIndex) const;

    char* name = nullptr;
    CObjectResource* parent = nullptr;          // set from parentIndex by Object_LinkParents
    ObjectInstanceList instances = {};          // instances of exactly this object
    ObjectInstanceList instancesRecursive = {}; // instances of this object and its descendants
    uint32_t flags = OBJECT_RESOURCE_VISIBLE | OBJECT_RESOURCE_RESET;
    int32_t spriteIndex = -1;
    int32_t depth = 0;
    int32_t parentIndex = -1;
    int32_t maskIndex = -1;
    int32_t index;
};

// One more than the highest object index in use.
extern int32_t g_ObjectCount;

// Enters the object under its index, taking ownership; an object already there is deleted.
void Object_Insert(CObjectResource* object);
// Sets every object's parent from its parentIndex (none when that names no object).
void Object_LinkParents();
// Null when the index names no object.
CObjectResource* Object_GetByIndex(int32_t index);
bool Object_Exists(int32_t index);
// The object's name, "<undefined>" when the object does not exist or has none.
const char* Object_GetName(int32_t index);
// Appends the instance to the object's list and to the recursive lists of the object and
// each ancestor.
void Object_AddInstance(CObjectResource* object, CInstance* instance);
// Removes the first node holding the instance from each of those lists.
void Object_RemoveInstance(CObjectResource* object, CInstance* instance);
// Deletes every object (the instances are left alone); the count becomes 0.
void Object_FreeAll();
