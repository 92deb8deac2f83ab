// Instances of game objects, and the instance-id map.
#pragma once

#include <cstdint>

#include "engine/Files/Code/ChainedHash.h"
#include "engine/Files/Code/ZQObjectBase.h"

class CObjectResource;
class CPhysicsBody;
class CSkeletonInstance;
class CCode;
struct PathTimelineState;

// A node of an intrusive list; self-linked with no list while the instance is in none.
struct InstanceLink {
    InstanceLink* next;
    InstanceLink* previous;
    void* list;
};

enum InstanceFlags : uint32_t {
    INSTANCE_FLAG_DESTROYED = 1u << 0,
    INSTANCE_FLAG_DEACTIVATED = 1u << 1,
    INSTANCE_FLAG_BBOX_DIRTY = 1u << 3,
    INSTANCE_FLAG_VISIBLE = 1u << 4,
    INSTANCE_FLAG_SOLID = 1u << 5,
    INSTANCE_FLAG_PERSISTENT = 1u << 6,
    INSTANCE_FLAG_CREATED = 1u << 8,
    INSTANCE_FLAG_SKELETON_BBOX = 1u << 9,
    INSTANCE_FLAG_ON_LAYER = 1u << 10,
    INSTANCE_FLAG_TIMELINE_RUNNING = 1u << 11,
    INSTANCE_FLAG_TIMELINE_LOOP = 1u << 12,
    INSTANCE_FLAG_UNTRANSFORMED = 1u << 14,
    INSTANCE_FLAG_IN_COLLISION_TREE = 1u << 15,
};

constexpr int32_t INSTANCE_ALARM_COUNT = 12;

class CInstance : public ZQObjectBase {
public:
    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool linkToObject);
    ~CInstance() override;

    // Binds the instance to its object resource: the object's sprite, mask, depth and flags.
    // The world runtime fills this in with its object resources; until then there is no
    // object to take anything from.
    void AssignObject(int32_t objectIndex, bool linkToObject);

    uint32_t worldState = 0;
    uint64_t passStamp = 0;
    CObjectResource* objectResource = nullptr;
    CPhysicsBody* physicsObject = nullptr;
    CSkeletonInstance* skeletonInstance = nullptr;
    uint32_t instanceFlags = 0;
    int32_t id = 0;
    int32_t object_index = 0;
    int32_t sprite_index = -1;
    float image_index = 0.0f;
    float image_speed = 1.0f;
    float image_xscale = 1.0f;
    float image_yscale = 1.0f;
    float image_angle = 0.0f;
    float image_alpha = 1.0f;
    uint32_t image_blend = 0xFFFFFF;
    float x = 0.0f;
    float y = 0.0f;
    float xstart = 0.0f;
    float ystart = 0.0f;
    float xprevious = 0.0f;
    float yprevious = 0.0f;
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
    PathTimelineState* pathTimeline = nullptr;
    CCode* creationCode = nullptr;
    CCode* preCreationCode = nullptr;
    CObjectResource* previousObject = nullptr;
    int32_t layer = -1;
    int32_t mask_index = -1;
    int16_t mouseState = 2;
    CInstance* roomNext = nullptr;
    CInstance* roomPrev = nullptr;
    InstanceLink links[3];  // two for the world runtime; links[2] is the WithSet link
    float depth = 0.0f;
    float listDepth = 0.0f;
    float cachedFrameCount = -1.0f;
    int32_t collisionStamp = -1;
};

constexpr int32_t INSTANCE_WITHSET_LINK = 2;

// The world runtime's 64-bit event-pass counter; a new instance takes its current value.
extern uint64_t EventPassCounter;

// Instance id -> CInstance; the world runtime inserts and deletes as instances come and go.
extern ChainedHash<CInstance> g_InstanceIdMap;
constexpr int32_t INSTANCE_ID_MAP_BUCKETS = 512;

CInstance* Instance_FindById(int32_t id);  // null for negative or unknown ids
