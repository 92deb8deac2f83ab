#include "engine/Files/Code/Object/Instance.h"

#include "engine/Files/Code/CodeHooks.h"
#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Object/InstanceLists.h"
#include "engine/Files/Code/Object/ObjectTable.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Run/State/InstanceChangeLists.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Platform/MemoryManager.h"
#include "engine/Platform/NumberConvert.h"

#include <algorithm>
#include <cmath>
#include <new>

uint64_t g_CreationSerial = 0;
int32_t g_LastInstanceId = 0;
bool g_ActiveInstancesChanged = false;
bool g_DeactivatedInstancesChanged = false;
ChainedHash<CInstance> g_InstanceIdMap{INSTANCE_ID_MAP_BUCKETS};
InstanceSet g_MovingInstances = {nullptr, 0, 0};

bool Instance_HasMotion(const CInstance* i) {
    // Written so that a NaN anywhere counts as motion.
    return !(i->hspeed == 0.0f && i->vspeed == 0.0f && i->gravity == 0.0f && (i->friction == 0.0f || i->speed == 0.0f)) ||
           (i->pathTimeline && i->pathTimeline->path_index >= 0) || i->skeletonInstance;
}

void Instance_NoteMotion(CInstance* instance) {
    if (instance->movingIndex >= 0 || !Instance_HasMotion(instance)) return;
    InstanceSet& set = g_MovingInstances;
    if (set.count == set.capacity) {
        const int32_t capacity = set.capacity > 0 ? set.capacity * 2 : 64;
        const size_t bytes = sizeof(CInstance*) * static_cast<size_t>(capacity);
        auto* items = static_cast<CInstance**>(MemoryManager_Realloc(set.items, bytes, __FILE__, __LINE__));
        if (!items) Engine_OutOfMemoryHandler(bytes);
        set.items = items;
        set.capacity = capacity;
    }
    instance->movingIndex = set.count;
    set.items[set.count++] = instance;
}

void Instance_LeaveMoving(CInstance* instance) {
    const int32_t at = instance->movingIndex;
    if (at < 0) return;
    InstanceSet& set = g_MovingInstances;
    CInstance* last = set.items[--set.count];
    set.items[at] = last;
    last->movingIndex = at;
    instance->movingIndex = -1;
}

void Instance_SetLastId(int32_t id) { g_LastInstanceId = id; }

int32_t Instance_NextId() { return ++g_LastInstanceId; }

CInstance::CInstance(float xPos, float yPos, int32_t instanceId, int32_t objectIndex, bool linkToObject)
    : ZQObjectBase(static_cast<uint32_t>(g_InstanceSlotCount > 0 ? g_InstanceSlotCount : 0),
                   OBJECT_DEFAULT_KIND_UNSET),
      creationSerial(g_CreationSerial) {
    // The game's declared variables are read and written every step: a dense array makes each
    // an index instead of a map look-up. Slot ids past it still go to the slot map.
    if (slotCapacity > 0) {
        const size_t bytes = sizeof(ScriptValue) * slotCapacity;
        slots = static_cast<ScriptValue*>(MEM_ALLOC(bytes));
        if (!slots) Engine_OutOfMemoryHandler(bytes);
        for (uint32_t i = 0; i < slotCapacity; ++i) ScriptValue_InitUnset(&slots[i]);
    }
    for (int32_t& a : alarm) a = -1;
    for (InstanceLink& link : links) link = InstanceLink{&link, &link, nullptr};
    AssignObject(objectIndex, linkToObject);
    id = instanceId;
    x = xstart = xprevious = xPos;
    y = ystart = yprevious = yPos;
    tableIndex = ObjectTable_Add(this);
    if (gcEnabled) {
        generation = 0;
        createStamp = gcCounter;
        Collector_NoteRegistered(this);
        // The accessor-pair members of the instance-scope built-in variables are defined
        // here once the built-in variable table exists.
    }
    objectKind = OBJECT_KIND_INSTANCE;
}

CInstance::~CInstance() {
    // Nothing may keep pointing at a deleted instance: the pending lists, the current room's
    // lists (callers normally unlink first), its object's lists.
    ChangeList_Remove(&ActivationChangedInstances, this);
    ChangeList_Remove(&AddedInstances, this);
    ChangeList_Remove(&DepthChangedInstances, this);
    ChangeList_Remove(&ObjectChangedInstances, this);
    RoomInstanceList* active = g_CodeHooks.roomInstances(false);
    RoomInstanceList* deactivated = g_CodeHooks.roomInstances(true);
    if (roomList && (roomList == active || roomList == deactivated)) InstanceList_Remove(roomList, this);
    if (pathTimeline) {
        pathTimeline->~PathTimelineState();
        MemoryManager_Free(pathTimeline);
    }
    if (listedObject) g_CodeHooks.unlistFromObject(listedObject, this);
    Instance_LeaveMoving(this);
    ObjectTable_RemoveObject(this);
}

void Instance_DeleteAll() {
    ChainedHashIterator it{0, nullptr, &g_InstanceIdMap};
    while (CInstance* instance = g_InstanceIdMap.IterNext(&it)) {
        g_InstanceIdMap.DeleteEntry(instance->id, instance);
        // Deleting from the map invalidates the walk: start again from the front.
        it = ChainedHashIterator{0, nullptr, &g_InstanceIdMap};
        delete instance;
    }
    g_InstanceIdMap.Clear();
    // The set keeps its block while anything may still leave it.
    if (g_MovingInstances.count == 0) {
        MemoryManager_Free(g_MovingInstances.items);
        g_MovingInstances = InstanceSet{nullptr, 0, 0};
    }
}

CInstance* Instance_FindById(int32_t id) {
    if (id < 0) return nullptr;
    return g_InstanceIdMap.Find(id);
}

namespace {

constexpr float kPi = 3.1415927f;

// Motion values this close to a whole number are taken as that number, so 90 degrees gives
// an hspeed of exactly 0.
float Snap(float v) {
    float r = std::round(v);
    return std::fabs(v - r) < 0.0001f ? r : v;
}

float Radians(float degrees) { return degrees * kPi / 180.0f; }

// Box coordinates round to the nearest integer, halves to even.
int32_t BoxConv(float v) { return Number_RoundToInt32(v); }

// The inclusive right or bottom edge; wraps like the machine's subtraction for a position far
// out of range instead of overflowing.
int32_t InclusiveEdge(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) - 1u); }

bool SpriteInfo(int32_t spriteIndex, SpriteCollisionInfo* info) {
    return spriteIndex >= 0 && g_CodeHooks.spriteCollisionInfo(spriteIndex, info);
}

bool CollisionSprite(const CInstance* inst, SpriteCollisionInfo* info) {
    return SpriteInfo(inst->mask_index >= 0 ? inst->mask_index : inst->sprite_index, info);
}

PathTimelineState* NewPathTimeline() {
    void* block = MemoryManager_Alloc(sizeof(PathTimelineState), __FILE__, __LINE__, false);
    return new (block) PathTimelineState();
}

// Solid, visible and persistent as the object says. Leaving the collision tree waits for the
// tree itself.
void TakeObjectFlags(CInstance* inst, const InstanceObjectDefaults& object) {
    if (object.solid) {
        inst->instanceFlags |= INSTANCE_FLAG_BBOX_DIRTY | INSTANCE_FLAG_SOLID;
        Instance_MarkBBoxDirty(inst);
    } else {
        inst->instanceFlags &= ~INSTANCE_FLAG_SOLID;
    }
    inst->instanceFlags &= ~(INSTANCE_FLAG_VISIBLE | INSTANCE_FLAG_PERSISTENT);
    if (object.visible) inst->instanceFlags |= INSTANCE_FLAG_VISIBLE;
    if (object.persistent) inst->instanceFlags |= INSTANCE_FLAG_PERSISTENT;
}

}  // namespace

void Instance_MarkBBoxDirty(CInstance* instance) { instance->instanceFlags |= INSTANCE_FLAG_BBOX_DIRTY; }

void CInstance::AssignObject(int32_t objectIndex, bool linkToObject) {
    object_index = objectIndex;
    if (objectResource) {
        g_CodeHooks.unlistFromObject(objectResource, this);
        objectResource = nullptr;
    }
    if (object_index == -1) object_index = 0;
    InstanceObjectDefaults object;
    objectResource = g_CodeHooks.findObject(objectIndex, &object);
    if (!objectResource) return;
    if (linkToObject) g_CodeHooks.listUnderObject(objectResource, this);
    mask_index = object.maskIndex;
    depth = static_cast<float>(object.depth);
    TakeObjectFlags(this, object);
    SetSpriteIndex(object.spriteIndex);
    instanceFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    Instance_MarkBBoxDirty(this);
}

void CInstance::RelinkObject() {
    if (previousObject) {
        g_CodeHooks.unlistFromObject(previousObject, this);
        previousObject = nullptr;
    }
    // A deactivated instance stays out of its object's lists until it is activated again.
    if (instanceFlags & INSTANCE_FLAG_DEACTIVATED) return;
    if (objectResource) g_CodeHooks.listUnderObject(objectResource, this);
    // Only an instance already in the room is re-sorted: unlinking one that is not there
    // would cut the list, and a pending one is sorted in when it is added.
    RoomInstanceList* active = g_CodeHooks.roomInstances(false);
    if (active && roomList == active) {
        InstanceList_Remove(active, this);
        InstanceList_InsertByDepth(active, this);
    }
}

void CInstance::SetObjectIndex(int32_t objectIndex) {
    ChangeList_AddOnce(&ObjectChangedInstances, this);
    if (!previousObject) previousObject = objectResource;
    object_index = objectIndex;
    InstanceObjectDefaults object;
    objectResource = g_CodeHooks.findObject(objectIndex, &object);
    if (!objectResource) return;
    mask_index = object.maskIndex;
    if (!g_LayerRuntime) depth = static_cast<float>(object.depth);
    TakeObjectFlags(this, object);
    SetSpriteIndex(object.spriteIndex);
    if (!g_LayerRuntime) ChangeList_AddOnce(&DepthChangedInstances, this);
    instanceFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    Instance_MarkBBoxDirty(this);
}

void CInstance::CopyFrom(const CInstance* source, bool linkToObject) {
    if (!source || source == this) return;
    if (listedObject) g_CodeHooks.unlistFromObject(listedObject, this);
    objectResource = nullptr;
    cachedFrameCount = -1.0f;
    id = source->id;
    sprite_index = source->sprite_index;
    image_index = source->image_index;
    image_speed = source->image_speed;
    image_xscale = source->image_xscale;
    image_yscale = source->image_yscale;
    image_angle = source->image_angle;
    image_alpha = source->image_alpha;
    image_blend = source->image_blend;
    mask_index = source->mask_index;
    depth = source->depth;
    x = source->x;
    y = source->y;
    xstart = source->xstart;
    ystart = source->ystart;
    xprevious = source->xprevious;
    yprevious = source->yprevious;
    direction = source->direction;
    speed = source->speed;
    friction = source->friction;
    gravity_direction = source->gravity_direction;
    gravity = source->gravity;
    hspeed = source->hspeed;
    vspeed = source->vspeed;
    bbox_left = source->bbox_left;
    bbox_top = source->bbox_top;
    bbox_right = source->bbox_right;
    bbox_bottom = source->bbox_bottom;
    object_index = source->object_index;
    objectResource = source->objectResource;
    if (linkToObject && objectResource) g_CodeHooks.listUnderObject(objectResource, this);
    for (int32_t i = 0; i < INSTANCE_ALARM_COUNT; ++i) alarm[i] = source->alarm[i];

    // Variables: every value copied (strings and arrays gain a reference).
    auto* from = const_cast<CInstance*>(source);
    if (from->slots) {
        const uint32_t n = std::min(from->slotCapacity, slotCapacity);
        for (uint32_t i = 0; i < n; ++i) {
            ScriptValue* cell = SlotAt(static_cast<int32_t>(i));
            ScriptValue_Free(cell);  // a placed instance taking a carried one's place had values
            ScriptValue_Copy(cell, &from->slots[i]);
        }
    }
    CopyMembersFrom(from);

    instanceFlags = source->instanceFlags;
    if (instanceFlags & INSTANCE_FLAG_BBOX_DIRTY) Instance_MarkBBoxDirty(this);
    if (source->pathTimeline) {
        PathTimelineState* mine = GetPathTimeline();
        *mine = *source->pathTimeline;
        mine->path_position = mine->path_position < 0.0f ? 0.0f : mine->path_position > 1.0f ? 1.0f : mine->path_position;
    }
    creationCode = source->creationCode;
    preCreationCode = source->preCreationCode;
    layer = source->layer;
    Instance_NoteMotion(this);
}

void CInstance::SetDeactivated(bool on) {
    const uint32_t before = instanceFlags;
    if (on)
        instanceFlags |= INSTANCE_FLAG_DEACTIVATED;
    else
        instanceFlags &= ~INSTANCE_FLAG_DEACTIVATED;
    if (instanceFlags != before) {
        g_ActiveInstancesChanged = true;
        g_DeactivatedInstancesChanged = true;
        ChangeList_AddOnce(&ActivationChangedInstances, this);
    }
}

void CInstance::ComputeHVSpeed() {
    float a = Radians(direction);
    hspeed = Snap(static_cast<float>(std::cos(static_cast<double>(a))) * speed);
    vspeed = Snap(-(static_cast<float>(std::sin(static_cast<double>(a))) * speed));
    instanceFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    Instance_MarkBBoxDirty(this);
    Instance_NoteMotion(this);
}

void CInstance::ComputeDirectionSpeed() {
    if (hspeed == 0.0f) {
        direction = vspeed > 0.0f ? 270.0f : vspeed < 0.0f ? 90.0f : 0.0f;
    } else {
        float d = static_cast<float>(std::atan2(static_cast<double>(vspeed), static_cast<double>(hspeed)));
        d = d * 180.0f / kPi;
        direction = d > 0.0f ? 360.0f - d : -d;
    }
    direction = std::fmod(Snap(direction), 360.0f);
    speed = Snap(std::sqrt(hspeed * hspeed + vspeed * vspeed));
    instanceFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    Instance_MarkBBoxDirty(this);
    Instance_NoteMotion(this);
}

void CInstance::SetDirection(float value) {
    direction = std::fmod(value, 360.0f);  // keeps the sign: -90 stays -90
    ComputeHVSpeed();
}

void CInstance::SetSpeed(float value) {
    if (speed == value) return;
    speed = value;
    ComputeHVSpeed();
}

void CInstance::SetHSpeed(float value) {
    if (hspeed == value) return;
    hspeed = value;
    ComputeDirectionSpeed();
}

void CInstance::SetVSpeed(float value) {
    if (vspeed == value) return;
    vspeed = value;
    ComputeDirectionSpeed();
}

void CInstance::SetPosition(float newX, float newY) {
    // The skeleton pointer lies outside the hot lines: read only when nothing moved.
    if (newX == x && newY == y && !skeletonInstance) return;
    x = newX;
    y = newY;
    instanceFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    Instance_MarkBBoxDirty(this);
}

void CInstance::SetFriction(float value) {
    friction = value;
    Instance_NoteMotion(this);
}

void CInstance::SetGravity(float value) {
    gravity = value;
    Instance_NoteMotion(this);
}

void CInstance::ApplyFrictionGravity() {
    if (friction != 0.0f && speed != 0.0f) {
        float s = speed;
        float next = s > 0.0f ? s - friction : s + friction;
        if ((s > 0.0f && next < 0.0f) || (s < 0.0f && next > 0.0f)) {
            speed = 0.0f;
            ComputeHVSpeed();
        } else if (next != s) {
            speed = next;
            ComputeHVSpeed();
        }
    }
    if (gravity != 0.0f) {
        float a = Radians(gravity_direction);
        hspeed = hspeed + static_cast<float>(std::cos(static_cast<double>(a))) * gravity;
        vspeed = vspeed - static_cast<float>(std::sin(static_cast<double>(a))) * gravity;
        ComputeDirectionSpeed();
    }
}

bool CInstance::AdvancePath() {
    // Without path resources no path index names a path, which ends the step at once.
    return false;
}

namespace {
void UpdateUntransformed(CInstance* inst) {
    bool plain = inst->image_xscale == 1.0f && inst->image_yscale == 1.0f && inst->image_angle == 0.0f &&
                 inst->image_blend == 0xFFFFFF && inst->image_alpha == 1.0f;
    if (plain)
        inst->instanceFlags |= INSTANCE_FLAG_UNTRANSFORMED;
    else
        inst->instanceFlags &= ~INSTANCE_FLAG_UNTRANSFORMED;
}

void SetTransform(CInstance* inst, float* field, float value) {
    if (*field == value) return;
    *field = value;
    UpdateUntransformed(inst);
    inst->instanceFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    Instance_MarkBBoxDirty(inst);
}
}  // namespace

void CInstance::SetImageXScale(float value) { SetTransform(this, &image_xscale, value); }
void CInstance::SetImageYScale(float value) { SetTransform(this, &image_yscale, value); }
void CInstance::SetImageAngle(float value) { SetTransform(this, &image_angle, value); }

void CInstance::SetMaskIndex(int32_t value) {
    if (mask_index == value) return;
    instanceFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    mask_index = value;
    Instance_MarkBBoxDirty(this);
}

void CInstance::SetSpriteIndex(int32_t value) {
    if (value == sprite_index) return;
    cachedFrameCount = -1.0f;
    sprite_index = value;
    SpriteCollisionInfo info;
    int32_t frames = 0;
    // Skeletal sprites come with the sprite table; until then there is no skeleton to replace.
    if (SpriteInfo(value, &info)) frames = info.frameCount;
    if (std::trunc(image_index) >= static_cast<float>(frames)) image_index = 0.0f;
    instanceFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    Instance_MarkBBoxDirty(this);
}

float CInstance::GetImageIndex() const { return image_index; }

int32_t CInstance::GetImageNumber() const {
    SpriteCollisionInfo info;
    return SpriteInfo(sprite_index, &info) ? info.frameCount : 0;
}

int32_t CInstance::GetAlarm(int32_t index) const {
    return index >= 0 && index < INSTANCE_ALARM_COUNT ? alarm[index] : -1;
}

int32_t CInstance::SetAlarm(int32_t index, int32_t value) {
    if (index >= 0 && index < INSTANCE_ALARM_COUNT) alarm[index] = value;
    return value;
}

PathTimelineState* CInstance::GetPathTimeline() {
    if (!pathTimeline) pathTimeline = NewPathTimeline();
    return pathTimeline;
}

namespace {
float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }
}  // namespace

void CInstance::SetPathIndex(int32_t value) {
    GetPathTimeline()->path_index = value;
    Instance_NoteMotion(this);
}
void CInstance::SetPathPosition(float value) { GetPathTimeline()->path_position = Clamp01(value); }
void CInstance::SetPathPositionPrevious(float value) { GetPathTimeline()->path_positionprevious = Clamp01(value); }
float CInstance::GetPathPositionPrevious() const { return pathTimeline ? pathTimeline->path_positionprevious : 0.0f; }
void CInstance::SetPathSpeed(float value) { GetPathTimeline()->path_speed = value; }
void CInstance::SetPathScale(float value) { GetPathTimeline()->path_scale = value; }
void CInstance::SetPathOrientation(float value) { GetPathTimeline()->path_orientation = value; }
void CInstance::SetPathEndAction(int32_t value) { GetPathTimeline()->path_endaction = value; }
void CInstance::SetPathXStart(float value) { GetPathTimeline()->pathOriginX = value; }
void CInstance::SetPathYStart(float value) { GetPathTimeline()->pathOriginY = value; }
void CInstance::SetTimelineIndex(int32_t value) { GetPathTimeline()->timeline_index = value; }

void CInstance::ComputeBoundingBox() {
    SpriteCollisionInfo info;
    if (!CollisionSprite(this, &info)) {
        bbox_left = bbox_right = Number_TruncToInt32(x);
        bbox_top = bbox_bottom = Number_TruncToInt32(y);
        instanceFlags &= ~(INSTANCE_FLAG_SKELETON_BBOX | INSTANCE_FLAG_BBOX_DIRTY);
        return;
    }
    const float L = static_cast<float>(info.bboxLeft), T = static_cast<float>(info.bboxTop);
    const float R = static_cast<float>(info.bboxRight), B = static_cast<float>(info.bboxBottom);
    const float ox = static_cast<float>(info.originX), oy = static_cast<float>(info.originY);
    if (image_angle == 0.0f) {
        const float w = R - L + 1.0f, h = B - T + 1.0f;
        int32_t left = BoxConv((L - ox) * image_xscale + x);
        int32_t right = BoxConv(w * image_xscale + static_cast<float>(left));
        if (left > right) std::swap(left, right);
        int32_t top = BoxConv((T - oy) * image_yscale + y);
        int32_t bottom = BoxConv(h * image_yscale + static_cast<float>(top));
        if (top > bottom) std::swap(top, bottom);
        bbox_left = left;
        bbox_right = InclusiveEdge(right);
        bbox_top = top;
        bbox_bottom = InclusiveEdge(bottom);
    } else {
        const float x1 = (std::min(L, R) - ox) * image_xscale, x2 = (std::max(L, R) - ox + 1.0f) * image_xscale;
        const float y1 = (std::min(T, B) - oy) * image_yscale, y2 = (std::max(T, B) - oy + 1.0f) * image_yscale;
        const float a = Radians(image_angle);
        const float co = static_cast<float>(std::cos(static_cast<double>(a)));
        const float si = static_cast<float>(std::sin(static_cast<double>(a)));
        bbox_left = BoxConv(x + std::min(co * x1, co * x2) + std::min(si * y1, si * y2));
        bbox_right = InclusiveEdge(BoxConv(x + std::max(co * x1, co * x2) + std::max(si * y1, si * y2)));
        bbox_top = BoxConv(y + std::min(co * y1, co * y2) - std::max(si * x1, si * x2));
        bbox_bottom = InclusiveEdge(BoxConv(y + std::max(co * y1, co * y2) - std::min(si * x1, si * x2)));
    }
    if (info.collisionKind == SPRITE_COLLISION_PRECISE)
        instanceFlags |= INSTANCE_FLAG_SKELETON_BBOX;
    else
        instanceFlags &= ~INSTANCE_FLAG_SKELETON_BBOX;
    instanceFlags &= ~INSTANCE_FLAG_BBOX_DIRTY;
}

bool CInstance::CollisionPoint(float px, float py, bool) {
    if (instanceFlags & INSTANCE_FLAG_BBOX_DIRTY) ComputeBoundingBox();
    if (px >= static_cast<float>(bbox_right) + 1.0f || px < static_cast<float>(bbox_left) ||
        py >= static_cast<float>(bbox_bottom) + 1.0f || py < static_cast<float>(bbox_top) ||
        (instanceFlags & INSTANCE_FLAG_DESTROYED))
        return false;
    SpriteCollisionInfo info;
    if (!CollisionSprite(this, &info) || info.frameCount <= 0) return false;
    if (info.collisionKind == SPRITE_COLLISION_ROTATED_BOX && !RotatedBox_CollidePoint(this, px, py)) return false;
    // Pixel masks of precise sprites come with the sprite table; the box decides until then.
    return true;
}

// ---- Rotated boxes ----

namespace {

struct Interval {
    float min, max;
};

struct Axis {
    float x, y;
};

Interval Project(const float* xs, const float* ys, int n, Axis axis) {
    Interval r{xs[0] * axis.x + ys[0] * axis.y, 0};
    r.max = r.min;
    for (int i = 1; i < n; ++i) {
        float p = xs[i] * axis.x + ys[i] * axis.y;
        r.min = std::min(r.min, p);
        r.max = std::max(r.max, p);
    }
    return r;
}

bool Apart(Interval a, Interval b) { return a.max <= b.min || b.max <= a.min; }

// The unit normal (-dy, dx) / length of the edge from corner i to corner i + 1.
Axis EdgeNormal(const float* xs, const float* ys, int i) {
    float dx = xs[i + 1] - xs[i], dy = ys[i + 1] - ys[i];
    float len = std::sqrt(dx * dx + dy * dy);
    if (len == 0.0f) return Axis{0.0f, 0.0f};  // a box of no size separates on nothing
    return Axis{-dy / len, dx / len};
}

void ToFloats(const RotatedBox& box, float* xs, float* ys) {
    for (int i = 0; i < 4; ++i) {
        xs[i] = static_cast<float>(box.x[i]);
        ys[i] = static_cast<float>(box.y[i]);
    }
}

bool PolygonTest(const RotatedBox& box, const float* oxs, const float* oys, int on, const Axis* extra, int extraCount) {
    float xs[4], ys[4];
    ToFloats(box, xs, ys);
    Axis axes[3] = {EdgeNormal(xs, ys, 0), EdgeNormal(xs, ys, 1), {0, 0}};
    int count = 2;
    for (int i = 0; i < extraCount; ++i) axes[count++] = extra[i];
    for (int i = 0; i < count; ++i)
        if (Apart(Project(xs, ys, 4, axes[i]), Project(oxs, oys, on, axes[i]))) return false;
    return true;
}

}  // namespace

bool RotatedBox_Compute(const CInstance* inst, RotatedBox* out) {
    SpriteCollisionInfo info;
    if (!CollisionSprite(inst, &info)) return false;
    const float ox = static_cast<float>(info.originX), oy = static_cast<float>(info.originY);
    const float sx = inst->image_xscale, sy = inst->image_yscale;
    const float theta = inst->image_angle * (-kPi) / 180.0f;
    const float c = static_cast<float>(std::cos(static_cast<double>(theta)));
    const float s = static_cast<float>(std::sin(static_cast<double>(theta)));
    const float left = sx * (static_cast<float>(std::min(info.bboxLeft, info.bboxRight)) - ox);
    const float right = sx * (static_cast<float>(std::max(info.bboxLeft, info.bboxRight)) - ox + 1.0f);
    const float top = sy * (static_cast<float>(std::min(info.bboxTop, info.bboxBottom)) - oy);
    const float bottom = sy * (static_cast<float>(std::max(info.bboxTop, info.bboxBottom)) - oy + 1.0f);
    const float us[4] = {left, right, right, left};
    const float vs[4] = {top, top, bottom, bottom};
    const float ax = inst->x - 0.5f, ay = inst->y - 0.5f;
    for (int i = 0; i < 4; ++i) {
        out->x[i] = c * us[i] - s * vs[i] + ax;
        out->y[i] = c * vs[i] + s * us[i] + ay;
    }
    return true;
}

bool RotatedBox_Overlap(const RotatedBox& a, const RotatedBox& b) {
    float axs[4], ays[4], bxs[4], bys[4];
    ToFloats(a, axs, ays);
    ToFloats(b, bxs, bys);
    const Axis axes[4] = {EdgeNormal(axs, ays, 0), EdgeNormal(axs, ays, 1), EdgeNormal(bxs, bys, 0),
                          EdgeNormal(bxs, bys, 1)};
    for (const Axis& axis : axes)
        if (Apart(Project(axs, ays, 4, axis), Project(bxs, bys, 4, axis))) return false;
    return true;
}

bool RotatedBox_CollideInstances(const CInstance* a, const CInstance* b) {
    RotatedBox ba, bb;
    if (!RotatedBox_Compute(a, &ba) || !RotatedBox_Compute(b, &bb)) return false;
    return RotatedBox_Overlap(ba, bb);
}

bool RotatedBox_CollideRectangle(const CInstance* inst, float x1, float y1, float x2, float y2) {
    RotatedBox box, rect = {{x1, x2, x2, x1}, {y1, y1, y2, y2}};
    if (!RotatedBox_Compute(inst, &box)) return false;
    return RotatedBox_Overlap(box, rect);
}

bool RotatedBox_CollideEllipse(const CInstance* inst, float x1, float y1, float x2, float y2) {
    RotatedBox box;
    if (!RotatedBox_Compute(inst, &box)) return false;
    const float rx = std::fabs(x1 - x2) / 2.0f, ry = std::fabs(y2 - y1) / 2.0f;
    if (rx == 0.0f) return false;  // a flat ellipse has no inside to scale into a circle
    const float k = std::fabs(ry / rx);
    float xs[4], ys[4];
    ToFloats(box, xs, ys);
    for (float& v : xs) v *= k;
    const float cx = (x1 + x2) / 2.0f * k, cy = (y1 + y2) / 2.0f;
    for (int i = 0; i < 2; ++i) {
        Axis axis = EdgeNormal(xs, ys, i);
        Interval b = Project(xs, ys, 4, axis);
        float c = cx * axis.x + cy * axis.y;
        if (c - ry >= b.max || c + ry <= b.min) return false;
    }
    return true;
}

bool RotatedBox_CollideLine(const CInstance* inst, float x1, float y1, float x2, float y2) {
    RotatedBox box;
    if (!RotatedBox_Compute(inst, &box)) return false;
    const float lxs[2] = {x1, x2}, lys[2] = {y1, y2};
    float len = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    Axis normal = len == 0.0f ? Axis{0.0f, 0.0f} : Axis{-(y2 - y1) / len, (x2 - x1) / len};
    return PolygonTest(box, lxs, lys, 2, &normal, 1);
}

bool RotatedBox_CollidePoint(const CInstance* inst, float px, float py) {
    RotatedBox box;
    if (!RotatedBox_Compute(inst, &box)) return false;
    float xs[4], ys[4];
    ToFloats(box, xs, ys);
    for (int i = 0; i < 2; ++i) {
        Axis axis = EdgeNormal(xs, ys, i);
        Interval b = Project(xs, ys, 4, axis);
        float p = px * axis.x + py * axis.y;
        if (!(b.min < p && p < b.max)) return false;
    }
    return true;
}

bool Rect_EllipseContainsPoint(const IntRect& r, int32_t px, int32_t py) {
    // 64-bit sums: corners near the int32 limits must not overflow.
    const int64_t cx = (int64_t{r.left} + r.right) / 2, rx = (int64_t{r.right} - r.left) / 2;
    const int64_t cy = (int64_t{r.top} + r.bottom) / 2, ry = (int64_t{r.bottom} - r.top) / 2;
    if (rx == 0 || ry == 0) return false;  // a flat ellipse holds no point (0/0 compares false)
    const double dx = static_cast<double>(px - cx) / static_cast<double>(rx);
    const double dy = static_cast<double>(py - cy) / static_cast<double>(ry);
    return dx * dx + dy * dy <= 1.0;
}
