// Object resources: the templates instances are made from, found by object index, with the
// lists of their instances.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/Files/Code/Object/InstanceLists.h"

class CChunkReader;
class CCode;
class CInstance;
struct ObjectMaps;

// One event handler. A child's map holds its ancestors' handlers by pointer, so ownerIndex
// stays the object that defined it.
class CEvent {
public:
    CEvent(CCode* handlerCode, int32_t owner) : code(handlerCode), ownerIndex(owner) {}
    ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Runs the code for self and other; argument_relative reads false meanwhile.
    bool Execute(CInstance* self, CInstance* other);

    CCode* code;  // owned; null when the game has no code
    int32_t ownerIndex;
};

struct PhysicsPoint {
    float x;
    float y;
};

enum ObjectResourceFlags : uint32_t {
    OBJECT_RESOURCE_SOLID = 0x1,
    OBJECT_RESOURCE_VISIBLE = 0x2,
    OBJECT_RESOURCE_PERSISTENT = 0x4,
    OBJECT_RESOURCE_COLLISION_EVENTS = 0x8,
    OBJECT_RESOURCE_RESET = 0x10,
    OBJECT_RESOURCE_TREE_NEEDED = 0x20,
    OBJECT_RESOURCE_COLLISIONS_WIDENED = 0x40,
};

enum : int32_t { EVENT_COLLISION = 4 };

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

    bool HasEvent(int32_t type, int32_t number) const;
    // Own or inherited; null when none.
    CEvent* GetEvent(int32_t type, int32_t number) const;
    // Only a handler this object defined itself.
    CEvent* GetOwnEvent(int32_t type, int32_t number) const;
    // Enters a handler this object defines, replacing (and deleting) an own one under the key.
    void AddEvent(int32_t type, int32_t number, CEvent* event);
    // Drops every handler that another object defined.
    void RemoveInheritedEvents();
    // Fills in missing keys from the parent chain; nearer ancestors win.
    void CopyInheritedEvents();
    // Collision handlers with an object also answer its descendants; the parent's collision
    // handlers are taken over where missing. Parents are widened first.
    void WidenCollisionEvents();
    // Sets the tree flag here and on the descendants, stopping where it or 0x8 is already set.
    void MarkTreeNeeded();
    // Direct children by index (filled by Object_LinkAndWiden).
    int32_t ChildCount() const;
    CObjectResource* ChildAt(int32_t position) const;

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

    PhysicsPoint* physicsVertices = nullptr;  // physicsVertexCount points, malloc-owned
    bool physicsEnabled = false;
    bool physicsSensor = false;
    bool physicsAwake = false;
    bool physicsKinematic = false;
    int32_t physicsShape = 0;
    int32_t physicsGroup = 0;
    float physicsDensity = 0;
    float physicsRestitution = 0;
    float physicsLinearDamping = 0;
    float physicsAngularDamping = 0;
    float physicsFriction = 0;
    int32_t physicsVertexCount = 0;

private:
    void WidenOwnCollisionEvents();
    friend void Object_LinkAndWiden();
    friend void Object_Delete(int32_t index);
    ObjectMaps* m_maps;  // the event map and the children
};

// One more than the highest object index in use.
extern int32_t g_ObjectCount;

// Enters the object under its index, taking ownership; an object already there is deleted.
void Object_Insert(CObjectResource* object);
// Sets every object's parent from its parentIndex (none when that names no object).
void Object_LinkParents();
// Reads the OBJT chunk for the header's format version, then links parents and copies
// inherited handlers. Replaces every object; a damaged chunk leaves none.
bool Object_LoadChunk(CChunkReader& reader);
// Parent links, the children maps, inherited handlers and widened collision handlers.
void Object_LinkAndWiden();
// Logs the object count; true.
bool Object_Prepare();
// A new empty object "__newobject<index>" at index g_ObjectCount; returns the index.
int32_t Object_Add();
// No objects; the count becomes 0.
void Object_Init();
// Deletes the object; other objects lose the handlers they inherited from it.
void Object_Delete(int32_t index);
// The first object (in table order) named exactly name; -1 when none.
int32_t Object_Find(const char* name);
// Empties both instance lists of every object (the instances are left alone).
void Object_ClearInstanceLists();
// Bits 31 of sprite fields seen by Object_LoadChunk.
extern uint32_t g_ObjectSpriteMarker;
// Null when the index names no object.
CObjectResource* Object_GetByIndex(int32_t index);
bool Object_Exists(int32_t index);
// The object's name, "<undefined>" when the object does not exist or has none.
const char* Object_GetName(int32_t index);
// Appends the instance to the object's list and to the recursive lists of the object and
// each ancestor. An instance is listed under one object at a time: adding it under another
// takes it out of the first one's lists; adding it again under the same object does nothing.
void Object_AddInstance(CObjectResource* object, CInstance* instance);
// Takes the instance out of those lists; nothing when it is not listed under the object.
void Object_RemoveInstance(CObjectResource* object, CInstance* instance);
// Deletes every object (the instances are left alone); the count becomes 0.
void Object_FreeAll();

// What instances ask of their objects (Code's hooks, CodeHooks.h).
struct InstanceObjectDefaults;
// The object of an index and what an instance takes from it; null when there is none.
CObjectResource* Object_ForInstance(int32_t index, InstanceObjectDefaults* defaults);
// The object's name; null when there is no such object or it has none.
const char* Object_GetNameOrNull(int32_t index);
// The object's instances, or those of the object and its descendants; null without the object.
const ObjectInstanceList* Object_GetInstances(int32_t index, bool withDescendants);
// Whether the instance's object descends from ancestorIndex.
bool Object_InstanceDescendsFrom(const CInstance* instance, int32_t ancestorIndex);
