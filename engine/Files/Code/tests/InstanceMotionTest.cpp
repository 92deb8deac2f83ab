// Instance motion, path state, bounding boxes and collision geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Run/EngineHooks.h"
#include "engine/Files/Sprite/Sprite.h"

namespace {

enum : int32_t { SPR_16 = 1, SPR_16_CENTRED = 2, SPR_MASK = 3, SPR_PRECISE = 4, SPR_ROTBOX = 5, SPR_10 = 6 };

// Sprites as the sprite table will describe them: frames, kind, box, origin.
const std::map<int32_t, SpriteCollisionInfo>& FakeSprites() {
    static const std::map<int32_t, SpriteCollisionInfo> sprites = {
        {SPR_16, {4, SPRITE_COLLISION_RECTANGLE, false, 0, 0, 15, 15, 0, 0, 16, 16}},
        {SPR_16_CENTRED, {1, SPRITE_COLLISION_RECTANGLE, false, 0, 0, 15, 15, 8, 8, 16, 16}},
        {SPR_MASK, {1, SPRITE_COLLISION_RECTANGLE, false, 2, 2, 5, 5, 0, 0, 8, 8}},
        {SPR_PRECISE, {1, SPRITE_COLLISION_PRECISE, false, 0, 0, 15, 15, 0, 0, 16, 16}},
        {SPR_ROTBOX, {1, SPRITE_COLLISION_ROTATED_BOX, false, 0, 0, 15, 15, 0, 0, 16, 16}},
        {SPR_10, {1, SPRITE_COLLISION_RECTANGLE, false, 0, 0, 9, 9, 0, 0, 10, 10}},
    };
    return sprites;
}

bool FakeLookup(int32_t index, SpriteCollisionInfo* out) {
    auto it = FakeSprites().find(index);
    if (it == FakeSprites().end()) return false;
    *out = it->second;
    return true;
}

class InstanceMotion : public ::testing::Test {
protected:
    void SetUp() override {
        Startup_InstallHooks();
        Variable_InitNameTables(0, 0);
        Sprite_SetCollisionLookup(FakeLookup);
    }
    void TearDown() override {
        for (CInstance* i : made) delete i;
        Object_FreeAll();
        Sprite_SetCollisionLookup(nullptr);
        ZQObjectBase_FreePool();
    }
    CInstance* Make(float x = 0, float y = 0, int32_t object = -1, bool link = false) {
        made.push_back(new CInstance(x, y, 100001 + static_cast<int32_t>(made.size()), object, link));
        return made.back();
    }
    CInstance* WithSprite(int32_t sprite, float x, float y) {
        CInstance* i = Make(x, y);
        i->SetSpriteIndex(sprite);
        return i;
    }
    std::vector<CInstance*> made;
};

TEST_F(InstanceMotion, DirectionAndSpeedGiveTheComponents) {
    struct Case {
        float direction, speed;
        float storedDirection, hspeed, vspeed;
    };
    const Case cases[] = {
        {0, 3, 0, 3, 0},
        {90, 2, 90, 0, -2},  // cos 90 snaps to exactly 0
        {180, 1, 180, -1, 0},
        {270, 4, 270, 0, 4},
        {45, 1, 45, 0.70710677f, -0.70710677f},
        {-90, 2, -90, 0, 2},  // the sign is kept, the motion points down
        {450, 1, 90, 0, -1},
        {-450, 1, -90, 0, 1},
        {0, -2, 0, -2, 0},
        {135, 2, 135, -1.4142135f, -1.4142135f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " speed " << c.speed);
        CInstance* i = Make();
        i->SetDirection(c.direction);
        i->SetSpeed(c.speed);
        EXPECT_FLOAT_EQ(i->direction, c.storedDirection);
        EXPECT_FLOAT_EQ(i->hspeed, c.hspeed);
        EXPECT_FLOAT_EQ(i->vspeed, c.vspeed);
        EXPECT_TRUE(i->instanceFlags & INSTANCE_FLAG_BBOX_DIRTY);
    }
}

TEST_F(InstanceMotion, ComponentsGiveDirectionAndSpeed) {
    struct Case {
        float hspeed, vspeed;
        float direction, speed;
    };
    const Case cases[] = {
        {0, 0, 0, 0},     {1, 1, 315, 1.4142135f},  {0, 5, 270, 5},        {0, -5, 90, 5},
        {-3, 0, 180, 3},  {3, -4, 53.130104f, 5},   {-1, -1, 135, 1.4142135f}, {-1, 1, 225, 1.4142135f},
        {2, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hspeed " << c.hspeed << " vspeed " << c.vspeed);
        CInstance* i = Make();
        i->hspeed = c.hspeed;
        i->vspeed = c.vspeed;
        i->ComputeDirectionSpeed();
        EXPECT_FLOAT_EQ(i->direction, c.direction);
        EXPECT_FLOAT_EQ(i->speed, c.speed);
    }
}

TEST_F(InstanceMotion, ComponentSettersRecomputeOnlyOnChange) {
    CInstance* i = Make();
    i->direction = 33;
    i->SetHSpeed(0);  // unchanged: direction stays
    i->SetVSpeed(0);
    EXPECT_FLOAT_EQ(i->direction, 33);
    i->SetHSpeed(2);
    i->SetVSpeed(-2);
    EXPECT_FLOAT_EQ(i->direction, 45);
    EXPECT_FLOAT_EQ(i->speed, 2.828427f);
    i->SetSpeed(i->speed);  // unchanged: components stay as set
    EXPECT_FLOAT_EQ(i->hspeed, 2);
}

TEST_F(InstanceMotion, FrictionAndGravity) {
    struct Case {
        const char* name;
        float speed, direction, friction, gravity, gravityDirection;
        float speedAfter, hspeedAfter, vspeedAfter;
    };
    const Case cases[] = {
        {"friction slows", 3, 0, 1, 0, 270, 2, 2, 0},
        {"friction stops without reversing", 3, 0, 5, 0, 270, 0, 0, 0},
        {"friction on negative speed", -1, 0, 0.5f, 0, 270, -0.5f, -0.5f, 0},
        {"no speed, no friction effect", 0, 0, 1, 0, 270, 0, 0, 0},
        {"gravity pulls down", 0, 0, 0, 1, 270, 1, 0, 1},
        {"gravity after friction", 2, 180, 1, 1, 90, 1.4142135f, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* i = Make();
        i->SetDirection(c.direction);
        i->SetSpeed(c.speed);
        i->friction = c.friction;
        i->gravity = c.gravity;
        i->gravity_direction = c.gravityDirection;
        i->ApplyFrictionGravity();
        // Gravity's components are not snapped: cos 270 leaves a trace in hspeed.
        EXPECT_NEAR(i->speed, c.speedAfter, 1e-6);
        EXPECT_NEAR(i->hspeed, c.hspeedAfter, 1e-6);
        EXPECT_NEAR(i->vspeed, c.vspeedAfter, 1e-6);
    }
}

TEST_F(InstanceMotion, AssignObjectTakesTheObjectsFields) {
    auto* object = new CObjectResource(5);
    object->spriteIndex = SPR_16;
    object->maskIndex = SPR_MASK;
    object->depth = -7;
    object->flags = OBJECT_RESOURCE_SOLID | OBJECT_RESOURCE_VISIBLE | OBJECT_RESOURCE_PERSISTENT;
    Object_Insert(object);
    auto* plain = new CObjectResource(6);
    plain->flags = 0;
    Object_Insert(plain);

    CInstance* i = Make(0, 0, 5, true);
    EXPECT_EQ(i->object_index, 5);
    EXPECT_EQ(i->objectResource, object);
    EXPECT_EQ(i->sprite_index, SPR_16);
    EXPECT_EQ(i->mask_index, SPR_MASK);
    EXPECT_FLOAT_EQ(i->depth, -7.0f);
    const uint32_t want = INSTANCE_FLAG_SOLID | INSTANCE_FLAG_VISIBLE | INSTANCE_FLAG_PERSISTENT | INSTANCE_FLAG_BBOX_DIRTY;
    EXPECT_EQ(i->instanceFlags & want, want);
    EXPECT_EQ(object->instances.count, 1);

    i->AssignObject(6, true);  // leaves the old object's lists, takes the new flags
    EXPECT_EQ(object->instances.count, 0);
    EXPECT_EQ(plain->instances.count, 1);
    EXPECT_EQ(i->instanceFlags & (INSTANCE_FLAG_SOLID | INSTANCE_FLAG_VISIBLE | INSTANCE_FLAG_PERSISTENT), 0u);

    i->AssignObject(-1, true);
    EXPECT_EQ(i->object_index, 0);
    EXPECT_EQ(i->objectResource, nullptr);
    EXPECT_EQ(plain->instances.count, 0);

    i->AssignObject(77, true);  // names no object
    EXPECT_EQ(i->object_index, 77);
    EXPECT_EQ(i->objectResource, nullptr);

    CInstance* unlinked = Make(0, 0, 5, false);
    EXPECT_EQ(unlinked->objectResource, object);
    EXPECT_EQ(object->instances.count, 0);
}

TEST_F(InstanceMotion, DeletingALinkedInstanceLeavesTheObjectsLists) {
    auto* object = new CObjectResource(3);
    Object_Insert(object);
    auto* i = new CInstance(0, 0, 100500, 3, true);
    EXPECT_EQ(object->instances.count, 1);
    delete i;
    EXPECT_EQ(object->instances.count, 0);
    EXPECT_EQ(object->instancesRecursive.count, 0);
}

TEST_F(InstanceMotion, SpriteChangeWrapsTheImageIndex) {
    struct Case {
        int32_t sprite;
        float imageIndex, after;
        int32_t imageNumber;
    };
    const Case cases[] = {
        {SPR_16, 3.7f, 3.7f, 4}, {SPR_16, 4.2f, 0, 4}, {99, 0.5f, 0, 0}, {99, -0.5f, 0, 0}, {99, -1.5f, -1.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sprite " << c.sprite << " image " << c.imageIndex);
        CInstance* i = Make();
        i->image_index = c.imageIndex;
        i->SetSpriteIndex(c.sprite);
        EXPECT_FLOAT_EQ(i->image_index, c.after);
        EXPECT_EQ(i->GetImageNumber(), c.imageNumber);
    }
}

TEST_F(InstanceMotion, TransformSettersKeepTheUntransformedFlag) {
    CInstance* i = Make();
    i->instanceFlags = 0;
    i->SetImageXScale(1.0f);  // unchanged: nothing happens
    EXPECT_EQ(i->instanceFlags, 0u);
    i->SetImageXScale(2.0f);
    EXPECT_FALSE(i->instanceFlags & INSTANCE_FLAG_UNTRANSFORMED);
    EXPECT_TRUE(i->instanceFlags & INSTANCE_FLAG_BBOX_DIRTY);
    i->SetImageXScale(1.0f);
    EXPECT_TRUE(i->instanceFlags & INSTANCE_FLAG_UNTRANSFORMED);
    i->SetImageAngle(10.0f);
    EXPECT_FALSE(i->instanceFlags & INSTANCE_FLAG_UNTRANSFORMED);
}

TEST_F(InstanceMotion, PathPositionsAreClamped) {
    CInstance* i = Make();
    EXPECT_FLOAT_EQ(i->GetPathPositionPrevious(), 0.0f);
    EXPECT_EQ(i->pathTimeline, nullptr);  // reading makes no record
    EXPECT_FALSE(i->AdvancePath());

    i->SetPathPosition(0.25f);
    ASSERT_NE(i->pathTimeline, nullptr);
    EXPECT_EQ(i->pathTimeline->path_index, -1);
    EXPECT_EQ(i->pathTimeline->timeline_index, -1);
    EXPECT_FLOAT_EQ(i->pathTimeline->timeline_speed, 1.0f);

    const float values[][2] = {{1.5f, 1}, {-0.2f, 0}, {0.25f, 0.25f}, {1, 1}, {0, 0}};
    for (const auto& v : values) {
        i->SetPathPosition(v[0]);
        i->SetPathPositionPrevious(v[0]);
        EXPECT_FLOAT_EQ(i->pathTimeline->path_position, v[1]) << v[0];
        EXPECT_FLOAT_EQ(i->GetPathPositionPrevious(), v[1]) << v[0];
    }
    CInstance* timeline = Make();
    timeline->SetTimelineIndex(3);
    ASSERT_NE(timeline->pathTimeline, nullptr);
    EXPECT_EQ(timeline->pathTimeline->timeline_index, 3);
}

TEST_F(InstanceMotion, AlarmsOutsideTheRangeReadMinusOneAndIgnoreWrites) {
    CInstance* i = Make();
    const struct {
        int32_t index;
        int32_t read;
    } cases[] = {{-1, -1}, {0, 9}, {11, 9}, {12, -1}, {INT32_MIN, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(i->SetAlarm(c.index, 9), 9);
        EXPECT_EQ(i->GetAlarm(c.index), c.read) << c.index;
    }
    EXPECT_EQ(i->alarm[1], -1);
}

TEST_F(InstanceMotion, BoundingBoxFollowsOriginScaleAndAngle) {
    struct Case {
        const char* name;
        int32_t sprite, mask;
        float x, y, xscale, yscale, angle;
        int32_t left, top, right, bottom;
    };
    const Case cases[] = {
        {"origin 0", SPR_16, -1, 10, 20, 1, 1, 0, 10, 20, 25, 35},
        {"centred origin", SPR_16_CENTRED, -1, 10, 20, 1, 1, 0, 2, 12, 17, 27},
        {"double width", SPR_16_CENTRED, -1, 10, 20, 2, 1, 0, -6, 12, 25, 27},
        {"mirrored", SPR_16, -1, 10, 20, -1, 1, 0, -6, 20, 9, 35},
        {"flipped", SPR_16, -1, 10, 20, 1, -1, 0, 10, 4, 25, 19},
        {"half rounds to even down", SPR_16, -1, 10.5f, 20, 1, 1, 0, 10, 20, 25, 35},
        {"half rounds to even up", SPR_16, -1, 11.5f, 20, 1, 1, 0, 12, 20, 27, 35},
        {"quarter turn", SPR_16, -1, 10, 20, 1, 1, 90, 10, 4, 25, 19},
        {"half turn", SPR_16, -1, 10, 20, 1, 1, 180, -6, 4, 9, 19},
        {"mask before sprite", SPR_16, SPR_MASK, 10, 20, 1, 1, 0, 12, 22, 15, 25},
        {"no sprite: the position truncated", -1, -1, 10.7f, -3.2f, 1, 1, 0, 10, -3, 10, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* i = WithSprite(c.sprite, c.x, c.y);
        i->SetMaskIndex(c.mask);
        i->SetImageXScale(c.xscale);
        i->SetImageYScale(c.yscale);
        i->SetImageAngle(c.angle);
        i->ComputeBoundingBox();
        EXPECT_EQ(i->bbox_left, c.left);
        EXPECT_EQ(i->bbox_top, c.top);
        EXPECT_EQ(i->bbox_right, c.right);
        EXPECT_EQ(i->bbox_bottom, c.bottom);
        EXPECT_FALSE(i->instanceFlags & INSTANCE_FLAG_BBOX_DIRTY);
    }
}

TEST_F(InstanceMotion, BoundingBoxOfAPositionFarOutOfRange) {
    for (float pos : {1e30f, -1e30f, NAN}) {
        CInstance* i = WithSprite(SPR_16, pos, pos);
        i->ComputeBoundingBox();  // no overflow on the inclusive edges
        EXPECT_EQ(i->bbox_left, INT32_MIN) << pos;
        i->SetImageAngle(30);
        i->ComputeBoundingBox();
        EXPECT_EQ(i->bbox_top, INT32_MIN) << pos;
    }
}

TEST_F(InstanceMotion, RelinkMovesTheInstanceToItsNewObjectAndDepth) {
    for (int32_t index : {0, 1}) Object_Insert(new CObjectResource(index));
    CObjectResource* oldObject = Object_GetByIndex(0);
    CObjectResource* newObject = Object_GetByIndex(1);
    CRoom room;
    CurrentRoom = &room;
    CInstance* a = Make(0, 0, 0, true);
    CInstance* b = Make(0, 0, 0, true);
    a->depth = 5;
    b->depth = 10;
    InstanceList_InsertByDepth(&room.active, a);
    InstanceList_InsertByDepth(&room.active, b);
    CInstance* pending = Make(0, 0, 0, true);  // not in the room yet

    b->previousObject = oldObject;
    b->objectResource = newObject;
    b->depth = -1;
    b->RelinkObject();
    EXPECT_EQ(b->previousObject, nullptr);
    EXPECT_EQ(oldObject->instances.count, 2);  // a and pending
    ASSERT_EQ(newObject->instances.count, 1);
    EXPECT_EQ(newObject->instances.head->instance, b);
    EXPECT_EQ(room.active.first, b);
    EXPECT_EQ(room.active.last, a);
    EXPECT_EQ(room.active.count, 2);

    pending->previousObject = oldObject;  // changed back to the object it had
    pending->RelinkObject();  // its object's lists only; the room list stays whole
    EXPECT_EQ(oldObject->instances.count, 2);
    EXPECT_EQ(room.active.count, 2);
    EXPECT_EQ(room.active.first, b);
    EXPECT_EQ(pending->roomNext, nullptr);
    room.UnlinkInstance(a);  // the fixture deletes them, not the room
    room.UnlinkInstance(b);
    CurrentRoom = nullptr;
}

TEST_F(InstanceMotion, BoundingBoxNotesPreciseSprites) {
    CInstance* i = WithSprite(SPR_PRECISE, 0, 0);
    i->ComputeBoundingBox();
    EXPECT_TRUE(i->instanceFlags & INSTANCE_FLAG_SKELETON_BBOX);
    i->SetSpriteIndex(SPR_16);
    i->ComputeBoundingBox();
    EXPECT_FALSE(i->instanceFlags & INSTANCE_FLAG_SKELETON_BBOX);
}

TEST_F(InstanceMotion, PointAgainstTheInstance) {
    CInstance* box = WithSprite(SPR_16, 10, 20);  // 10..25 x 20..35
    CInstance* rotated = WithSprite(SPR_ROTBOX, 0, 0);
    rotated->SetImageAngle(45);
    CInstance* none = Make(5, 5);
    struct Case {
        const char* name;
        CInstance* inst;
        float x, y;
        bool hit;
    };
    const Case cases[] = {
        {"top-left pixel", box, 10, 20, true},
        {"inside the last pixel", box, 25.9f, 35.9f, true},
        {"right of the box", box, 26, 20, false},
        {"above the box", box, 12, 19.9f, false},
        {"rotated box: inside", rotated, 11, -1, true},
        {"rotated box: in the corner of its bounds", rotated, 1, -10, false},
        {"no sprite", none, 5, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.inst->CollisionPoint(c.x, c.y, true), c.hit);
    }
    box->instanceFlags |= INSTANCE_FLAG_DESTROYED;
    EXPECT_FALSE(box->CollisionPoint(10, 20, false));
}

TEST_F(InstanceMotion, RotatedBoxesOverlapOnlyWhenTheyCross) {
    CInstance* a = WithSprite(SPR_10, 0, 0);  // corners -0.5 .. 9.5
    RotatedBox box;
    ASSERT_TRUE(RotatedBox_Compute(a, &box));
    EXPECT_DOUBLE_EQ(box.x[0], -0.5);
    EXPECT_DOUBLE_EQ(box.y[0], -0.5);
    EXPECT_DOUBLE_EQ(box.x[2], 9.5);
    EXPECT_DOUBLE_EQ(box.y[2], 9.5);
    EXPECT_FALSE(RotatedBox_Compute(Make(), &box));

    struct Case {
        const char* name;
        float x, y, angle;
        bool hit;
    };
    const Case cases[] = {
        {"sharing an edge", 10, 0, 0, false},
        {"one pixel in", 9, 0, 0, true},
        {"apart", 30, 30, 0, false},
        {"turned, crossing", 8, 5, 45, true},
        {"turned, only the bounds crossing", 8.5f, -5.5f, 45, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* b = WithSprite(SPR_10, c.x, c.y);
        b->SetImageAngle(c.angle);
        EXPECT_EQ(RotatedBox_CollideInstances(a, b), c.hit);
        EXPECT_EQ(RotatedBox_CollideInstances(b, a), c.hit);
    }
}

TEST_F(InstanceMotion, RotatedBoxAgainstShapes) {
    CInstance* a = WithSprite(SPR_10, 0, 0);  // corners -0.5 .. 9.5
    struct Case {
        const char* name;
        int shape;  // 0 point, 1 rectangle, 2 ellipse, 3 line
        float x1, y1, x2, y2;
        bool hit;
    };
    const Case cases[] = {
        {"point inside", 0, 5, 5, 0, 0, true},
        {"point on the edge", 0, 9.5f, 5, 0, 0, false},
        {"point outside", 0, 12, 5, 0, 0, false},
        {"rectangle touching", 1, 9.5f, 0, 20, 5, false},
        {"rectangle crossing", 1, 20, 0, 9, 5, true},
        {"ellipse apart", 2, 15, 0, 25, 10, false},
        {"ellipse crossing", 2, 5, 0, 15, 10, true},
        {"line through", 3, 5, -5, 5, 15, true},
        {"line beside", 3, 20, -5, 20, 15, false},
        {"line across a corner's outside", 3, 8, 12, 12, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool hit = false;
        switch (c.shape) {
            case 0: hit = RotatedBox_CollidePoint(a, c.x1, c.y1); break;
            case 1: hit = RotatedBox_CollideRectangle(a, c.x1, c.y1, c.x2, c.y2); break;
            case 2: hit = RotatedBox_CollideEllipse(a, c.x1, c.y1, c.x2, c.y2); break;
            default: hit = RotatedBox_CollideLine(a, c.x1, c.y1, c.x2, c.y2); break;
        }
        EXPECT_EQ(hit, c.hit);
    }
}

TEST(RectEllipse, ContainsPoint) {
    struct Case {
        IntRect rect;
        int32_t x, y;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, 10, 5, true},  {{0, 0, 10, 10}, 10, 10, false}, {{0, 0, 10, 10}, 5, 5, true},
        {{0, 0, 10, 10}, 5, 0, true},   {{0, 0, 0, 10}, 0, 5, false},    // flat: holds nothing
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 0, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rect_EllipseContainsPoint(c.rect, c.x, c.y), c.inside)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom << " @ " << c.x << "," << c.y;
}

}  // namespace
