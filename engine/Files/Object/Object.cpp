#include "engine/Files/Object/Object.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Files/Code/Object/ChainedHash.h"
#include "engine/Files/Code/Compiled/Code.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Object/EventState.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Runner/GameLink.h"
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

constexpr int32_t kObjectMapBuckets = 512;

ChainedHash<CObjectResource> g_objects{kObjectMapBuckets};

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

CObjectResource::CObjectResource(int32_t objectIndex) : index(objectIndex), m_maps(new ObjectMaps) {}

CObjectResource::~CObjectResource() {
    MemoryManager_Free(name);
    Clear(&instances);
    Clear(&instancesRecursive);
    for (CEvent* event : m_maps->owned) delete event;
    delete m_maps;
    std::free(physicsVertices);
}

bool CObjectResource::HasEvent(int32_t type, int32_t number) const {
    return m_maps->events.count(EventKey(type, number)) != 0;
}

CEvent* CObjectResource::GetEvent(int32_t type, int32_t number) const {
    const auto found = m_maps->events.find(EventKey(type, number));
    return found == m_maps->events.end() ? nullptr : found->second;
}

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
}

void CObjectResource::RemoveInheritedEvents() {
    for (auto it = m_maps->events.begin(); it != m_maps->events.end();) {
        const std::vector<CEvent*>& owned = m_maps->owned;
        const bool own = std::find(owned.begin(), owned.end(), it->second) != owned.end();
        it = own ? std::next(it) : m_maps->events.erase(it);
    }
}

void CObjectResource::CopyInheritedEvents() {
    int32_t current = parentIndex;
    for (int32_t steps = 0; current >= 0 && steps <= g_ObjectCount; ++steps) {
        const CObjectResource* ancestor = Object_GetByIndex(current);
        if (!ancestor || ancestor == this) break;
        for (const auto& [key, event] : ancestor->m_maps->events) m_maps->events.try_emplace(key, event);
        current = ancestor->parentIndex;
    }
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
    Object_Delete(object->index);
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
    ChainedHashIterator it{0, nullptr, &g_objects};
    while (CObjectResource* object = g_objects.IterNext(&it)) delete object;
    g_objects.Clear();
    g_ObjectCount = 0;
}

namespace {

// Bounds-checked reads of the data file; every offset in the chunk is absolute.
struct ChunkReader {
    const uint8_t* image;
    size_t size;
    const char* failure = nullptr;

    bool Has(uint64_t offset, uint64_t bytes) const { return offset <= size && bytes <= size - offset; }
    bool Word(uint64_t offset, uint32_t* value) {
        if (!Has(offset, 4)) return Fail("a field lies outside the file");
        std::memcpy(value, image + offset, 4);  // the file is little-endian, as is every target
        return true;
    }
    bool Int(uint64_t offset, int32_t* value) {
        uint32_t word;
        if (!Word(offset, &word)) return false;
        *value = static_cast<int32_t>(word);
        return true;
    }
    bool Float(uint64_t offset, float* value) {
        uint32_t word;
        if (!Word(offset, &word)) return false;
        std::memcpy(value, &word, 4);
        return true;
    }
    // A count of 4-byte entries that must fit in the file after offset.
    bool Count(uint64_t offset, uint32_t* count) {
        if (!Word(offset, count)) return false;
        if (*count > (size - offset - 4) / 4) return Fail("a list runs past the end of the file");
        return true;
    }
    bool Text(uint32_t offset, const char** text) {
        *text = nullptr;
        if (offset == 0) return true;
        if (offset >= size || !std::memchr(image + offset, 0, size - offset)) return Fail("a name lies outside the file");
        *text = reinterpret_cast<const char*>(image + offset);
        return true;
    }
    bool Fail(const char* why) {
        if (!failure) failure = why;
        return false;
    }
};

// An action list: only the code entry index of the first action is used.
bool ReadHandlerCode(ChunkReader& r, uint32_t at, CCode** code) {
    *code = nullptr;
    uint32_t actions, first;
    int32_t codeIndex;
    if (!r.Count(at, &actions)) return false;
    if (actions == 0) return true;
    if (!r.Word(at + 4ull, &first) || !r.Int(first + 32ull, &codeIndex)) return false;
    if (DataFile_CodeAvailable()) *code = new CCode(codeIndex, 0);
    return true;
}

bool ReadEvents(ChunkReader& r, uint64_t at, CObjectResource* object) {
    uint32_t types;
    if (!r.Count(at, &types)) return false;
    for (uint32_t type = 0; type < types; ++type) {
        uint32_t list, handlers;
        if (!r.Word(at + 4 + 4ull * type, &list) || !r.Count(list, &handlers)) return false;
        for (uint32_t h = 0; h < handlers; ++h) {
            uint32_t entry;
            int32_t number;
            CCode* code;
            if (!r.Word(list + 4ull + 4ull * h, &entry) || !r.Int(entry, &number)) return false;
            if (!ReadHandlerCode(r, entry + 4, &code)) return false;
            object->AddEvent(static_cast<int32_t>(type), number, new CEvent(code, object->index));
        }
    }
    return true;
}

bool ReadObject(ChunkReader& r, uint32_t at, int32_t formatVersion, CObjectResource* object) {
    uint32_t nameAt, sprite, visible, solid, persistent;
    const char* name;
    if (!r.Word(at, &nameAt) || !r.Text(nameAt, &name) || !r.Word(at + 4ull, &sprite) ||
        !r.Word(at + 8ull, &visible) || !r.Word(at + 12ull, &solid) || !r.Int(at + 16ull, &object->depth) ||
        !r.Word(at + 20ull, &persistent) || !r.Int(at + 24ull, &object->parentIndex) ||
        !r.Int(at + 28ull, &object->maskIndex)) {
        return false;
    }
    if ((sprite & 0x70000000u) == 0) {
        g_ObjectSpriteMarker |= sprite & 0x80000000u;
        sprite &= 0x7FFFFFFFu;
    }
    object->spriteIndex = static_cast<int32_t>(sprite);
    object->flags = OBJECT_RESOURCE_RESET;
    if (visible) object->flags |= OBJECT_RESOURCE_VISIBLE;
    if (solid) object->flags |= OBJECT_RESOURCE_SOLID;
    if (persistent) object->flags |= OBJECT_RESOURCE_PERSISTENT;
    object->SetName(name);

    uint64_t next = at + 32ull;
    if (formatVersion >= 6) {
        uint32_t enabled, sensor, awake = 1, kinematic = 0, vertices;
        float friction = 0.2f;
        if (!r.Word(at + 32ull, &enabled) || !r.Word(at + 36ull, &sensor) || !r.Int(at + 40ull, &object->physicsShape) ||
            !r.Float(at + 44ull, &object->physicsDensity) || !r.Float(at + 48ull, &object->physicsRestitution) ||
            !r.Int(at + 52ull, &object->physicsGroup) || !r.Float(at + 56ull, &object->physicsLinearDamping) ||
            !r.Float(at + 60ull, &object->physicsAngularDamping) || !r.Word(at + 64ull, &vertices)) {
            return false;
        }
        next = at + 68ull;
        if (formatVersion >= 9) {
            if (!r.Float(at + 68ull, &friction) || !r.Word(at + 72ull, &awake) || !r.Word(at + 76ull, &kinematic)) {
                return false;
            }
            next = at + 80ull;
        }
        if (vertices > (r.size - std::min<uint64_t>(next, r.size)) / 8) return r.Fail("physics points run past the file");
        object->physicsEnabled = enabled != 0;
        object->physicsSensor = sensor != 0;
        object->physicsFriction = friction;
        object->physicsAwake = awake != 0;
        object->physicsKinematic = kinematic != 0;
        object->physicsVertexCount = static_cast<int32_t>(vertices);
        if (vertices > 0) {
            object->physicsVertices = static_cast<PhysicsPoint*>(std::malloc(sizeof(PhysicsPoint) * vertices));
            if (!object->physicsVertices) Engine_OutOfMemoryHandler(sizeof(PhysicsPoint) * vertices);
            for (uint32_t v = 0; v < vertices; ++v) {
                r.Float(next + 8ull * v, &object->physicsVertices[v].x);
                r.Float(next + 8ull * v + 4, &object->physicsVertices[v].y);
            }
        }
        next += 8ull * vertices;
    }
    return ReadEvents(r, next, object);
}

}  // namespace

bool Object_Load(const uint8_t* image, size_t size, uint32_t at, uint32_t length, int32_t formatVersion,
                 const char** what) {
    Object_FreeAll();
    ChunkReader r{image, size};
    uint32_t count = 0;
    bool ok = static_cast<uint64_t>(at) + length <= size && length >= 4 && r.Word(at, &count);
    if (ok && count > (length - 4) / 4) ok = r.Fail("more objects than the chunk holds");
    if (!ok) r.Fail("the chunk is too short");
    for (uint32_t i = 0; ok && i < count; ++i) {
        uint32_t record = 0;
        r.Word(at + 4ull + 4ull * i, &record);
        if (record == 0) continue;
        auto* object = new CObjectResource(static_cast<int32_t>(i));
        ok = ReadObject(r, record, formatVersion, object);
        Object_Insert(object);
    }
    if (!ok) {
        Object_FreeAll();
        if (what) *what = r.failure;
        return false;
    }
    g_ObjectCount = static_cast<int32_t>(count);
    Object_LinkAndWiden();
    return true;
}

void Object_LinkAndWiden() {
    ChainedHashIterator it{0, nullptr, &g_objects};
    while (CObjectResource* object = g_objects.IterNext(&it)) object->m_maps->children.clear();
    it = ChainedHashIterator{0, nullptr, &g_objects};
    while (CObjectResource* object = g_objects.IterNext(&it)) {
        const int32_t p = object->parentIndex;
        object->parent = p >= 0 && p <= 99999 ? Object_GetByIndex(p) : nullptr;
        if (object->parent) object->parent->m_maps->children.push_back(object);
    }
    it = ChainedHashIterator{0, nullptr, &g_objects};
    while (CObjectResource* object = g_objects.IterNext(&it)) {
        std::vector<CObjectResource*>& children = object->m_maps->children;
        std::sort(children.begin(), children.end(), [](auto* a, auto* b) { return a->index < b->index; });
    }
    const int64_t start = Timing_GetMicroseconds();
    // Parents first, so each object copies only from its parent, whose map by then holds the
    // whole chain nearest first; a long chain from the file then costs no more than a short one.
    std::unordered_set<const CObjectResource*> inherited;
    std::vector<CObjectResource*> chain;
    it = ChainedHashIterator{0, nullptr, &g_objects};
    while (CObjectResource* object = g_objects.IterNext(&it)) {
        chain.clear();
        for (CObjectResource* o = object; o && inherited.insert(o).second; o = o->parent) chain.push_back(o);
        for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
            if (const CObjectResource* parent = (*c)->parent) {
                for (const auto& [key, event] : parent->m_maps->events) (*c)->m_maps->events.try_emplace(key, event);
            }
        }
    }
    it = ChainedHashIterator{0, nullptr, &g_objects};
    while (CObjectResource* object = g_objects.IterNext(&it)) object->WidenCollisionEvents();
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
    CObjectResource* old = g_objects.Find(index);
    if (!old) return;
    g_objects.Delete(index);
    // Other objects may hold its handlers as inherited ones, and its children point at it.
    ChainedHashIterator it{0, nullptr, &g_objects};
    while (CObjectResource* other = g_objects.IterNext(&it)) {
        other->RemoveInheritedEvents();
        if (other->parent == old) other->parent = nullptr;
        std::vector<CObjectResource*>& children = other->m_maps->children;
        children.erase(std::remove(children.begin(), children.end(), old), children.end());
    }
    delete old;
}

int32_t Object_Find(const char* name) {
    if (!name) return -1;
    ChainedHashIterator it{0, nullptr, &g_objects};
    while (CObjectResource* object = g_objects.IterNext(&it)) {
        if (object->name && std::strcmp(object->name, name) == 0) return object->index;
    }
    return -1;
}

void Object_ClearInstanceLists() {
    ChainedHashIterator it{0, nullptr, &g_objects};
    while (CObjectResource* object = g_objects.IterNext(&it)) {
        Clear(&object->instances);
        Clear(&object->instancesRecursive);
    }
}
