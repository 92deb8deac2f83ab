// Instances of game objects, and the instance-id map.
#pragma once

#include <cstdint>

#include "engine/Files/Code/Object/ChainedHash.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"

class CObjectResource;
class CPhysicsBody;
class CSkeletonInstance;
class CCode;
struct RoomInstanceList;
struct ObjectInstanceNode;

// Path and timeline state, made on the first write of one of its fields.
struct PathTimelineState {
    int32_t path_index = -1;
    float path_position = 0.0f;
    float path_positionprevious = 0.0f;
    float path_speed = 0.0f;
    float path_scale = 0.0f;
    float path_orientation = 0.0f;
    int32_t path_endaction = 0;
    float pathOriginX = 0.0f;
    float pathOriginY = 0.0f;
    int32_t timeline_index = -1;
    float timeline_position = 0.0f;
    float reserved = 0.0f;
    float timeline_speed = 1.0f;
};

// A node of an intrusive list; self-linked with no list while the instance is in none.
struct InstanceLink {
    InstanceLink* next;
    InstanceLink* previous;
    void* list;
};

enum InstanceFlags : uint32_t {
    INSTANCE_FLAG_DESTROYED = 1u << 0,
    INSTANCE_FLAG_DEACTIVATED = 1u << 1,
    INSTANCE_FLAG_CREATED = 1u << 2,  // Create has run
    INSTANCE_FLAG_BBOX_DIRTY = 1u << 3,
    INSTANCE_FLAG_VISIBLE = 1u << 4,
    INSTANCE_FLAG_SOLID = 1u << 5,
    INSTANCE_FLAG_PERSISTENT = 1u << 6,
    INSTANCE_FLAG_DESTROYING = 1u << 7,
    INSTANCE_FLAG_CARRIED = 1u << 8,  // a carried persistent instance took this one's place
    INSTANCE_FLAG_SKELETON_BBOX = 1u << 9,
    INSTANCE_FLAG_ON_LAYER = 1u << 10,
    INSTANCE_FLAG_TIMELINE_RUNNING = 1u << 11,
    INSTANCE_FLAG_TIMELINE_LOOP = 1u << 12,
    INSTANCE_FLAG_OUTSIDE_ROOM = 1u << 13,
    INSTANCE_FLAG_UNTRANSFORMED = 1u << 14,
    INSTANCE_FLAG_IN_COLLISION_TREE = 1u << 15,
};

constexpr int32_t INSTANCE_ALARM_COUNT = 12;

class CInstance : public ZQObjectBase {
public:
    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool linkToObject);
    ~CInstance() override;

    CInstance(const CInstance&) = delete;
    CInstance& operator=(const CInstance&) = delete;

    // Binds the instance to its object resource: the object's sprite, mask, depth and flags.
    void AssignObject(int32_t objectIndex, bool linkToObject);
    // After an object change: moves the instance to its current object's lists and re-sorts
    // it into the current room by depth.
    void RelinkObject();
    // The state change of instance_change, without events: the new object's defaults, the
    // instance listed as changed (its lists follow after the phase).
    void SetObjectIndex(int32_t objectIndex);
    // Becomes a copy of source (id included); callers fix the id and bookkeeping flags.
    void CopyFrom(const CInstance* source, bool linkToObject);
    // Sets or clears the deactivated flag; the room moves it between its lists later.
    void SetDeactivated(bool on);

    // Motion. Directions are degrees anticlockwise with y growing downwards.
    void ComputeHVSpeed();
    void ComputeDirectionSpeed();
    void SetDirection(float value);
    void SetSpeed(float value);
    void SetHSpeed(float value);
    void SetVSpeed(float value);
    void SetPosition(float newX, float newY);
    void SetFriction(float value);
    void SetGravity(float value);
    void ApplyFrictionGravity();
    // One step along the path; true when an end was reached while moving. No path resources
    // exist yet, so an instance never has a path to follow.
    bool AdvancePath();

    void SetImageXScale(float value);
    void SetImageYScale(float value);
    void SetImageAngle(float value);
    void SetMaskIndex(int32_t value);
    void SetSpriteIndex(int32_t value);
    float GetImageIndex() const;
    int32_t GetImageNumber() const;

    int32_t GetAlarm(int32_t index) const;  // -1 outside 0..11
    int32_t SetAlarm(int32_t index, int32_t value);  // ignores indexes outside 0..11

    PathTimelineState* GetPathTimeline();  // made on first use
    void SetPathIndex(int32_t value);
    void SetPathPosition(float value);  // clamped to 0..1
    void SetPathPositionPrevious(float value);  // clamped to 0..1
    float GetPathPositionPrevious() const;
    void SetPathSpeed(float value);
    void SetPathScale(float value);
    void SetPathOrientation(float value);
    void SetPathEndAction(int32_t value);
    void SetPathXStart(float value);
    void SetPathYStart(float value);
    void SetTimelineIndex(int32_t value);

    // Recomputes the integer box from the collision sprite (the mask, else the sprite), the
    // scales and the angle; clears the out-of-date flag.
    void ComputeBoundingBox();
    // Whether the point lies in the instance's collision box; the pixel-mask test of precise
    // sprites belongs to the sprites and is not made here.
    bool CollisionPoint(float px, float py, bool precise);

    // The per-instance walks read the two cache lines behind the object base: walks over the
    // room list (the step's advance walk, events for every instance) only the first (flags to
    // id), event dispatch by object and drawing both. Instance_Prefetch fetches them ahead.
    uint32_t instanceFlags = 0;
    int32_t object_index = 0;
    CInstance* roomNext = nullptr;
    PathTimelineState* pathTimeline = nullptr;
    int32_t sprite_index = -1;
    float image_index = 0.0f;
    float image_speed = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float xprevious = 0.0f;
    float yprevious = 0.0f;
    int32_t id = 0;
    uint64_t creationSerial = 0;
    CInstance* roomPrev = nullptr;
    CObjectResource* objectResource = nullptr;
    uint32_t worldState = 0;
    float cachedFrameCount = -1.0f;  // the skeletal animation's frame count last seen
    float image_xscale = 1.0f;
    float image_yscale = 1.0f;
    float image_angle = 0.0f;
    float image_alpha = 1.0f;
    uint32_t image_blend = 0xFFFFFF;
    float xstart = 0.0f;
    float ystart = 0.0f;
    float direction = 0.0f;
    float speed = 0.0f;
    float friction = 0.0f;
    float gravity_direction = 270.0f;
    float gravity = 0.0f;
    float hspeed = 0.0f;
    float vspeed = 0.0f;
    int32_t bbox_left = 0;
    int32_t bbox_top = 0;
    int32_t bbox_right = 0;
    int32_t bbox_bottom = 0;
    int32_t alarm[INSTANCE_ALARM_COUNT];
    CPhysicsBody* physicsObject = nullptr;
    CSkeletonInstance* skeletonInstance = nullptr;
    CCode* creationCode = nullptr;
    CCode* preCreationCode = nullptr;
    CObjectResource* previousObject = nullptr;
    int32_t layer = -1;
    int32_t mask_index = -1;
    int16_t mouseState = 2;
    int32_t movingIndex = -1;  // its place in g_MovingInstances, -1 when not there
    RoomInstanceList* roomList = nullptr;  // the room list the instance is linked into, or null
    CObjectResource* listedObject = nullptr;  // the object whose lists hold the instance, or null
    ObjectInstanceNode* objectNodes = nullptr;  // its nodes in those lists, chained
    InstanceLink links[3];  // two for the world runtime; links[2] is the WithSet link
    float depth = 0.0f;
    float listDepth = 0.0f;
    int32_t collisionStamp = -1;
};

constexpr int32_t INSTANCE_WITHSET_LINK = 2;

// Start fetching what a walk will read of an instance it reaches soon; a walk over many
// instances otherwise waits on each one's memory in turn. The hot lines are the two behind the
// object base; code that runs on the instance also reads the base, with its slot pointers.
inline void Instance_Prefetch(const CInstance* instance) {
    const char* p = reinterpret_cast<const char*>(instance);
    __builtin_prefetch(p + 128);
    __builtin_prefetch(p + 192);
}
inline void Instance_PrefetchForCode(const CInstance* instance) {
    const char* p = reinterpret_cast<const char*>(instance);
    __builtin_prefetch(p);
    __builtin_prefetch(p + 64);
    Instance_Prefetch(instance);
}
// The first game variables of an instance whose base was fetched earlier.
inline void Instance_PrefetchSlots(const CInstance* instance) {
    if (instance->slots) __builtin_prefetch(instance->slots);
}

// Advanced by every event phase; a new instance records its current value, so a phase can
// leave out instances made while it runs.
extern uint64_t g_CreationSerial;

// The last instance id handed out; run-time instances take the next one. Ids are never reused
// within a run.
extern int32_t g_LastInstanceId;
void Instance_SetLastId(int32_t id);
// The next id (the counter moves to it).
int32_t Instance_NextId();

// Set whenever an instance is deactivated, activated or destroyed; cached instance sets rebuild
// themselves when they see it.
extern bool g_ActiveInstancesChanged;
extern bool g_DeactivatedInstancesChanged;

// The instances the movement phase visits: every instance of the running room's active list
// that has motion is here, in no particular order. The motion setters (speed, direction,
// hspeed, vspeed, friction, gravity, the path) and joining a room's active list add an
// instance; the movement walk drops the ones it finds idle or outside that list. Code that
// writes a motion field directly must call Instance_NoteMotion after it.
struct InstanceSet {
    CInstance** items;  // memory-manager block
    int32_t count;
    int32_t capacity;
};
extern InstanceSet g_MovingInstances;
// Whether the movement phase would change the instance: speed, gravity, friction with a speed,
// a path or a skeleton.
bool Instance_HasMotion(const CInstance* instance);
// Adds the instance to g_MovingInstances when it has motion and is not there yet.
void Instance_NoteMotion(CInstance* instance);
void Instance_LeaveMoving(CInstance* instance);

// Deletes every instance in the id map (shutdown) and empties the map.
void Instance_DeleteAll();

// Instance id -> CInstance; the world runtime inserts and deletes as instances come and go.
// Walks visit it in 512 buckets (id AND 511), whatever its size; a room's layers take in
// instances in that order.
extern ChainedHash<CInstance> g_InstanceIdMap;
constexpr int32_t INSTANCE_ID_MAP_BUCKETS = 512;

CInstance* Instance_FindById(int32_t id);  // null for negative or unknown ids

// The bounding box out of date; the collision tree picks the instance up when it exists.
void Instance_MarkBBoxDirty(CInstance* instance);

// The corners of an instance's sprite box as placed in the room: top-left, top-right,
// bottom-right, bottom-left.
struct RotatedBox {
    double x[4];
    double y[4];
};

// False when the instance has no collision sprite (box left untouched).
bool RotatedBox_Compute(const CInstance* instance, RotatedBox* out);
// Separating axes; touching boxes are apart.
bool RotatedBox_Overlap(const RotatedBox& a, const RotatedBox& b);
bool RotatedBox_CollideInstances(const CInstance* a, const CInstance* b);
bool RotatedBox_CollideRectangle(const CInstance* instance, float x1, float y1, float x2, float y2);
bool RotatedBox_CollideEllipse(const CInstance* instance, float x1, float y1, float x2, float y2);
bool RotatedBox_CollideLine(const CInstance* instance, float x1, float y1, float x2, float y2);
bool RotatedBox_CollidePoint(const CInstance* instance, float px, float py);

struct IntRect {
    int32_t left, top, right, bottom;
};
bool Rect_EllipseContainsPoint(const IntRect& rect, int32_t px, int32_t py);
