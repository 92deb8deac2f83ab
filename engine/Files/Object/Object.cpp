#include "engine/Files/Object/Object.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Files/Code/CodeHooks.h"
#include "engine/Files/Code/Compiled/Code.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Object/EventState.h"
#include "engine/Files/Runner/ChunkReader.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Runner/ResourceTable.h"
#include "engine/Files/Support/Support.h"
#include "engine/Platform/MemoryManager.h"

int32_t g_ObjectCount = 0;
uint32_t g_ObjectSpriteMarker = 0;

struct ObjectMaps {
    std::unordered_map<uint64_t, CEvent*> events;
    std::vector<CObjectResource*> children;  // ascending index
    std::vector<CEvent*> owned;  // the handlers defined here; the map may also hold inherited ones
};

namespace {

// A name finds the lowest index holding it, as a walk of the table would.
CResourceTable g_objects{"Files/Object/Object", RESOURCE_NAME_FIRST,
                         [](void* object) { delete static_cast<CObjectResource*>(object); }};

// Every object in index order.
template <class Visit>
void ForEachObject(Visit visit) {
    for (int32_t i = 0; i < g_objects.Count(); ++i) {
        if (auto* object = static_cast<CObjectResource*>(g_objects.Get(i))) visit(object);
    }
}

// Each instance chains the nodes it has in object lists (its own list's node first), so that
// leaving them never walks a list.
ObjectInstanceNode* Append(ObjectInstanceList* list, CInstance* instance) {
    auto* node = static_cast<ObjectInstanceNode*>(MEM_ALLOC(sizeof(ObjectInstanceNode)));
    if (!node) Engine_OutOfMemoryHandler(sizeof(ObjectInstanceNode));
    *node = ObjectInstanceNode{nullptr, list->tail, instance, list, nullptr};
    (list->tail ? list->tail->next : list->head) = node;
    list->tail = node;
    ++list->count;
    return node;
}

void Unlink(ObjectInstanceNode* node) {
    ObjectInstanceList* list = node->list;
    (node->prev ? node->prev->next : list->head) = node->next;
    (node->next ? node->next->prev : list->tail) = node->prev;
    --list->count;
    MemoryManager_Free(node);
}

// Every node of the instance, from every list.
void DropAll(CInstance* instance) {
    for (ObjectInstanceNode* node = instance->objectNodes; node;) {
        ObjectInstanceNode* next = node->sameInstance;
        Unlink(node);
        node = next;
    }
    instance->objectNodes = nullptr;
    instance->listedObject = nullptr;
}

// One recursive-list node (its object is going away); the instance keeps its other nodes.
void DropOne(ObjectInstanceNode* node) {
    CInstance* instance = node->instance;
    for (ObjectInstanceNode** at = &instance->objectNodes; *at; at = &(*at)->sameInstance) {
        if (*at == node) {
            *at = node->sameInstance;
            break;
        }
    }
    Unlink(node);
}

void Clear(ObjectInstanceList* list) {
    while (ObjectInstanceNode* node = list->head) {
        if (node->instance->objectNodes == node)
            DropAll(node->instance);
        else
            DropOne(node);
    }
}

template <class Visit>
void ForObjectAndAncestors(CObjectResource* object, Visit visit) {
    for (int32_t steps = 0; object && steps <= g_ObjectCount; ++steps, object = object->parent) visit(object);
}

}  // namespace

namespace {

uint64_t EventKey(int32_t type, int32_t number) {
    return static_cast<uint64_t>(static_cast<uint32_t>(type)) << 32 |
           static_cast<uint64_t>(static_cast<int64_t>(number));
}

int32_t KeyType(uint64_t key) { return static_cast<int32_t>(static_cast<uint32_t>(key >> 32)); }
int32_t KeyNumber(uint64_t key) { return static_cast<int32_t>(static_cast<uint32_t>(key)); }

// The last event look-up: walks ask the same object for the same event instance after
// instance. Any change to any object's map (or a map made or freed) forgets it.
struct LastLookup {
    const ObjectMaps* maps = nullptr;
    uint64_t key = 0;
    CEvent* event = nullptr;
    bool found = false;
};
LastLookup g_lastLookup;

void EventMapsChanged() { g_lastLookup.maps = nullptr; }

const LastLookup& Lookup(const ObjectMaps* maps, uint64_t key) {
    if (g_lastLookup.maps != maps || g_lastLookup.key != key) {
        const auto found = maps->events.find(key);
        g_lastLookup.found = found != maps->events.end();
        g_lastLookup.event = g_lastLookup.found ? found->second : nullptr;
        g_lastLookup.maps = maps;
        g_lastLookup.key = key;
    }
    return g_lastLookup;
}

}  // namespace

CEvent::~CEvent() { delete code; }

bool CEvent::Execute(CInstance* self, CInstance* other) {
    const bool relative = g_EventRelative;
    g_EventRelative = false;
    ScriptValue result;
    std::memset(&result, 0, sizeof result);
    result.kind = VALUE_UNDEFINED;
    const bool ran = Code_Run(self, other, code, &result, 1);
    ScriptValue_FreeAndReset(&result);
    g_EventRelative = relative;
    return ran;
}

CObjectResource::CObjectResource(int32_t objectIndex) : index(objectIndex), m_maps(new ObjectMaps) { EventMapsChanged(); }

CObjectResource::~CObjectResource() {
    MemoryManager_Free(name);
    Clear(&instances);
    Clear(&instancesRecursive);
    for (CEvent* event : m_maps->owned) delete event;
    delete m_maps;
    EventMapsChanged();
    std::free(physicsVertices);
}

bool CObjectResource::HasEvent(int32_t type, int32_t number) const { return Lookup(m_maps, EventKey(type, number)).found; }

CEvent* CObjectResource::GetEvent(int32_t type, int32_t number) const { return Lookup(m_maps, EventKey(type, number)).event; }

CEvent* CObjectResource::GetOwnEvent(int32_t type, int32_t number) const {
    CEvent* event = GetEvent(type, number);
    return event && event->ownerIndex == index ? event : nullptr;
}

void CObjectResource::AddEvent(int32_t type, int32_t number, CEvent* event) {
    CEvent*& slot = m_maps->events[EventKey(type, number)];
    std::vector<CEvent*>& owned = m_maps->owned;
    if (slot && slot != event) {
        for (auto it = owned.begin(); it != owned.end(); ++it) {
            if (*it != slot) continue;
            delete slot;
            owned.erase(it);
            break;
        }
    }
    if (slot != event) owned.push_back(event);
    slot = event;
    EventMapsChanged();
}

void CObjectResource::RemoveInheritedEvents() {
    for (auto it = m_maps->events.begin(); it != m_maps->events.end();) {
        const std::vector<CEvent*>& owned = m_maps->owned;
        const bool own = std::find(owned.begin(), owned.end(), it->second) != owned.end();
        it = own ? std::next(it) : m_maps->events.erase(it);
    }
    EventMapsChanged();
}

void CObjectResource::CopyInheritedEvents() {
    int32_t current = parentIndex;
    for (int32_t steps = 0; current >= 0 && steps <= g_ObjectCount; ++steps) {
        const CObjectResource* ancestor = Object_GetByIndex(current);
        if (!ancestor || ancestor == this) break;
        for (const auto& [key, event] : ancestor->m_maps->events) m_maps->events.try_emplace(key, event);
        current = ancestor->parentIndex;
    }
    EventMapsChanged();
}

namespace {

// Walks the target's descendants with a stack and a visited set: the parent links come from
// the data file, so chains may be very long or circular.
void InheritCollisionToDescendants(std::unordered_map<uint64_t, CEvent*>& events, const CObjectResource* target,
                                   CEvent* handler) {
    std::vector<const CObjectResource*> pending{target};
    std::unordered_set<const CObjectResource*> seen{target};
    while (!pending.empty()) {
        const CObjectResource* object = pending.back();
        pending.pop_back();
        for (int32_t i = 0, n = object->ChildCount(); i < n; ++i) {
            const CObjectResource* child = object->ChildAt(i);
            if (!seen.insert(child).second) continue;
            events.try_emplace(EventKey(EVENT_COLLISION, child->index), handler);
            pending.push_back(child);
        }
    }
}

}  // namespace

void CObjectResource::WidenCollisionEvents() {
    // Parents first; the flag is set while collecting, so a circular chain ends.
    std::vector<CObjectResource*> chain;
    for (CObjectResource* object = this; object && !(object->flags & OBJECT_RESOURCE_COLLISIONS_WIDENED);
         object = object->parent) {
        object->flags |= OBJECT_RESOURCE_COLLISIONS_WIDENED;
        chain.push_back(object);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->WidenOwnCollisionEvents();
}

void CObjectResource::WidenOwnCollisionEvents() {
    std::vector<std::pair<CEvent*, const CObjectResource*>> widen;
    for (const auto& [key, event] : m_maps->events) {
        if (KeyType(key) != EVENT_COLLISION) continue;
        const CObjectResource* target = Object_GetByIndex(KeyNumber(key));
        if (target && target->ChildCount() > 0) widen.emplace_back(event, target);
    }
    // Lower-numbered targets first, so overlapping families widen the same way every run.
    std::sort(widen.begin(), widen.end(), [](const auto& a, const auto& b) { return a.second->index < b.second->index; });
    for (const auto& [event, target] : widen) InheritCollisionToDescendants(m_maps->events, target, event);
    if (parent) {
        for (const auto& [key, event] : parent->m_maps->events) {
            if (KeyType(key) == EVENT_COLLISION && Object_Exists(KeyNumber(key))) m_maps->events.try_emplace(key, event);
        }
    }
    EventMapsChanged();
}

void CObjectResource::MarkTreeNeeded() {
    std::vector<CObjectResource*> pending{this};
    while (!pending.empty()) {
        CObjectResource* object = pending.back();
        pending.pop_back();
        if (object->flags & (OBJECT_RESOURCE_COLLISION_EVENTS | OBJECT_RESOURCE_TREE_NEEDED)) continue;
        object->flags |= OBJECT_RESOURCE_TREE_NEEDED;
        for (CObjectResource* child : object->m_maps->children) pending.push_back(child);
    }
}

int32_t CObjectResource::ChildCount() const { return static_cast<int32_t>(m_maps->children.size()); }

CObjectResource* CObjectResource::ChildAt(int32_t position) const {
    if (position < 0 || position >= ChildCount()) return nullptr;
    return m_maps->children[static_cast<size_t>(position)];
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
    if (object->index < 0) {
        delete object;
        return;
    }
    Object_Delete(object->index);
    g_objects.Set(object->index, object, object->name);
    if (object->index >= g_ObjectCount) g_ObjectCount = object->index + 1;
}

void Object_LinkParents() {
    ForEachObject([](CObjectResource* object) {
        const int32_t p = object->parentIndex;
        object->parent = p >= 0 && p <= 99999 ? Object_GetByIndex(p) : nullptr;
    });
}

CObjectResource* Object_GetByIndex(int32_t index) { return static_cast<CObjectResource*>(g_objects.Get(index)); }

bool Object_Exists(int32_t index) { return Object_GetByIndex(index) != nullptr; }

const char* Object_GetName(int32_t index) {
    const CObjectResource* object = Object_GetByIndex(index);
    return object && object->name ? object->name : "<undefined>";
}

void Object_AddInstance(CObjectResource* object, CInstance* instance) {
    if (!object || !instance || instance->listedObject == object) return;
    // An instance is listed under one object at a time.
    if (instance->listedObject) DropAll(instance);
    ObjectInstanceNode* own = Append(&object->instances, instance);
    instance->objectNodes = own;
    instance->listedObject = object;
    ObjectInstanceNode* last = own;
    ForObjectAndAncestors(object, [instance, &last](CObjectResource* o) {
        last->sameInstance = Append(&o->instancesRecursive, instance);
        last = last->sameInstance;
    });
}

void Object_RemoveInstance(CObjectResource* object, CInstance* instance) {
    if (!object || !instance || instance->listedObject != object) return;
    DropAll(instance);
}

void Object_FreeAll() {
    g_objects.Clear();
    g_ObjectCount = 0;
}

namespace {

constexpr const char* kFieldOutside = "a field lies outside the file";
constexpr const char* kListOutside = "a list runs past the end of the file";

// An object record's fixed part: 32 bytes, with the physics fields 68 from format version 6
// and 80 from version 9. The physics points and the event table follow it.
uint32_t FixedPartSize(int32_t formatVersion) {
    if (formatVersion >= 9) return 80;
    return formatVersion >= 6 ? 68 : 32;
}

// A handler entry {event number, action list}: the action list is a count and the offsets of
// the actions, and only the code entry index at 32 of the first action is used.
CCode* ReadHandlerCode(const CChunkRecord& entry) {
    const CChunkList actions = entry.ListAt(4, 4, kListOutside);
    const CChunkRecord first = actions.Record(0, 36, kFieldOutside);
    if (!first || !DataFile_CodeAvailable()) return nullptr;
    return new CCode(first.I32(32), 0);
}

// The event table: a count of event types, then for each type in type order the offset of its
// handler list (a count and the offsets of handler entries). A later handler for the same
// event replaces an earlier one.
void ReadEvents(const CChunkRecord& record, int64_t at, CObjectResource* object) {
    const CChunkList types = record.ListAt(at, 4, kListOutside);
    for (uint32_t type = 0; type < types.Count(); ++type) {
        const CChunkList handlers = types.Entry(type).List(0, 4, kListOutside);
        for (uint32_t h = 0; h < handlers.Count(); ++h) {
            const CChunkRecord entry = handlers.Record(h, 4, kFieldOutside);
            if (!entry) continue;
            CCode* code = ReadHandlerCode(entry);
            object->AddEvent(static_cast<int32_t>(type), entry.I32(0), new CEvent(code, object->index));
        }
    }
}

void ReadObject(const CChunkRecord& record, int32_t formatVersion, CObjectResource* object) {
    object->SetName(record.Text(0, "a name lies outside the file"));
    uint32_t sprite = record.U32(4);
    if ((sprite & 0x70000000u) == 0) {
        g_ObjectSpriteMarker |= sprite & 0x80000000u;
        sprite &= 0x7FFFFFFFu;
    }
    object->spriteIndex = static_cast<int32_t>(sprite);
    object->flags = OBJECT_RESOURCE_RESET;
    if (record.Bool(8)) object->flags |= OBJECT_RESOURCE_VISIBLE;
    if (record.Bool(12)) object->flags |= OBJECT_RESOURCE_SOLID;
    object->depth = record.I32(16);
    if (record.Bool(20)) object->flags |= OBJECT_RESOURCE_PERSISTENT;
    object->parentIndex = record.I32(24);
    object->maskIndex = record.I32(28);

    const uint32_t fixed = FixedPartSize(formatVersion);
    uint32_t vertices = 0;
    if (formatVersion >= 6) {
        object->physicsEnabled = record.Bool(32);
        object->physicsSensor = record.Bool(36);
        object->physicsShape = record.I32(40);
        object->physicsDensity = record.F32(44);
        object->physicsRestitution = record.F32(48);
        object->physicsGroup = record.I32(52);
        object->physicsLinearDamping = record.F32(56);
        object->physicsAngularDamping = record.F32(60);
        vertices = record.U32(64);
        object->physicsFriction = formatVersion >= 9 ? record.F32(68) : 0.2f;
        object->physicsAwake = formatVersion >= 9 ? record.Bool(72) : true;
        object->physicsKinematic = formatVersion >= 9 ? record.Bool(76) : false;
        // Points of two floats (x, y).
        const CChunkRecord points = record.Part(fixed, 8ull * vertices, "physics points run past the file");
        if (!points) return;
        object->physicsVertexCount = static_cast<int32_t>(vertices);
        if (vertices > 0) {
            object->physicsVertices = static_cast<PhysicsPoint*>(std::malloc(sizeof(PhysicsPoint) * vertices));
            if (!object->physicsVertices) Engine_OutOfMemoryHandler(sizeof(PhysicsPoint) * vertices);
            for (uint32_t v = 0; v < vertices; ++v) {
                object->physicsVertices[v].x = points.F32(8 * v);
                object->physicsVertices[v].y = points.F32(8 * v + 4);
            }
        }
    }
    ReadEvents(record, fixed + 8ll * vertices, object);
}

}  // namespace

bool Object_LoadChunk(CChunkReader& r) {
    Object_FreeAll();
    if (r.Payload().Size() < 4) return r.Damaged("the chunk is too short");
    const CChunkList objects = r.PayloadList(0, 4, "more objects than the chunk holds");
    const int32_t version = g_GameHeader.formatVersion;
    for (uint32_t i = 0; i < objects.Count() && r.Ok(); ++i) {
        const CChunkRecord record = objects.Record(i, FixedPartSize(version), kFieldOutside);
        if (!record) continue;
        auto* object = new CObjectResource(static_cast<int32_t>(i));
        ReadObject(record, version, object);
        Object_Insert(object);
    }
    if (!r.Ok()) {
        Object_FreeAll();
        return false;
    }
    g_ObjectCount = static_cast<int32_t>(objects.Count());
    Object_LinkAndWiden();
    return true;
}

void Object_LinkAndWiden() {
    ForEachObject([](CObjectResource* object) { object->m_maps->children.clear(); });
    // Visited in index order, so every children list comes out in ascending index.
    ForEachObject([](CObjectResource* object) {
        const int32_t p = object->parentIndex;
        object->parent = p >= 0 && p <= 99999 ? Object_GetByIndex(p) : nullptr;
        if (object->parent) object->parent->m_maps->children.push_back(object);
    });
    const int64_t start = Timing_GetMicroseconds();
    // Parents first, so each object copies only from its parent, whose map by then holds the
    // whole chain nearest first; a long chain from the file then costs no more than a short one.
    std::unordered_set<const CObjectResource*> inherited;
    std::vector<CObjectResource*> chain;
    ForEachObject([&inherited, &chain](CObjectResource* object) {
        chain.clear();
        for (CObjectResource* o = object; o && inherited.insert(o).second; o = o->parent) chain.push_back(o);
        for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
            if (const CObjectResource* parent = (*c)->parent) {
                for (const auto& [key, event] : parent->m_maps->events) (*c)->m_maps->events.try_emplace(key, event);
            }
        }
    });
    ForEachObject([](CObjectResource* object) { object->WidenCollisionEvents(); });
    EventMapsChanged();
    g_DebugConsole->Output("Collision Event time(microsecs)=%ld\n",
                           static_cast<long>(Timing_GetMicroseconds() - start));
}

bool Object_Prepare() {
    g_DebugConsole->Output("Preparing %d objects:\n", g_ObjectCount);
    return true;
}

int32_t Object_Add() {
    const int32_t index = g_ObjectCount;
    auto* object = new CObjectResource(index);
    char name[32];
    std::snprintf(name, sizeof name, "__newobject%d", index);
    object->SetName(name);
    Object_Insert(object);
    return index;
}

void Object_Init() { Object_FreeAll(); }

void Object_Delete(int32_t index) {
    auto* old = static_cast<CObjectResource*>(g_objects.Take(index));
    if (!old) return;
    // Other objects may hold its handlers as inherited ones, and its children point at it.
    ForEachObject([old](CObjectResource* other) {
        other->RemoveInheritedEvents();
        if (other->parent == old) other->parent = nullptr;
        std::vector<CObjectResource*>& children = other->m_maps->children;
        children.erase(std::remove(children.begin(), children.end(), old), children.end());
    });
    delete old;
}

int32_t Object_Find(const char* name) { return g_objects.Find(name); }

void Object_ClearInstanceLists() {
    ForEachObject([](CObjectResource* object) {
        Clear(&object->instances);
        Clear(&object->instancesRecursive);
    });
}

// ---- What instances ask of their objects ------------------------------------------------------

CObjectResource* Object_ForInstance(int32_t index, InstanceObjectDefaults* defaults) {
    CObjectResource* object = Object_GetByIndex(index);
    if (object) {
        *defaults = {object->spriteIndex,
                     object->maskIndex,
                     object->depth,
                     (object->flags & OBJECT_RESOURCE_SOLID) != 0,
                     (object->flags & OBJECT_RESOURCE_VISIBLE) != 0,
                     (object->flags & OBJECT_RESOURCE_PERSISTENT) != 0};
    }
    return object;
}

const char* Object_GetNameOrNull(int32_t index) {
    const CObjectResource* object = Object_GetByIndex(index);
    return object ? object->name : nullptr;
}

const ObjectInstanceList* Object_GetInstances(int32_t index, bool withDescendants) {
    const CObjectResource* object = Object_GetByIndex(index);
    if (!object) return nullptr;
    return withDescendants ? &object->instancesRecursive : &object->instances;
}

bool Object_InstanceDescendsFrom(const CInstance* instance, int32_t ancestorIndex) {
    const CObjectResource* object = Object_GetByIndex(instance->object_index);
    return object && object->IsDescendantOf(ancestorIndex);
}
