#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Compiled/Variables.h"
#include "engine/Files/Run/EngineHooks.h"
#include "engine/Files/Run/State/InstanceChangeLists.h"
#include "engine/Files/Sprite/Sprite.h"
#include "engine/Files/Variable/BuiltinVariables.h"
#include "engine/Files/Variable/InstanceVariables.h"

namespace {

constexpr int32_t kNoIndex = ARRAY_INDEX_NONE;

// Sprite 0: a 16 x 8 box with its origin at (4, 2); no other index names a sprite.
bool OneSprite(int32_t index, SpriteCollisionInfo* out) {
    if (index != 0) return false;
    *out = SpriteCollisionInfo{};
    out->frameCount = 4;
    out->bboxRight = 15;
    out->bboxBottom = 7;
    out->originX = 4;
    out->originY = 2;
    out->width = 16;
    out->height = 8;
    return true;
}

class InstanceVars : public testing::Test {
protected:
    void SetUp() override {
        Startup_InstallHooks();
        BuiltinVar_Shutdown();
        BuiltinVar_Init();
        ChangeList_Clear(&DepthChangedInstances);
        self = new CInstance(0.0f, 0.0f, 100001, -1, false);
    }
    void TearDown() override {
        ChangeList_Clear(&DepthChangedInstances);
        Sprite_SetCollisionLookup(nullptr);
        delete self;
        BuiltinVar_Shutdown();
    }

    static int32_t Id(const char* name) {
        const int32_t id = BuiltinVar_Find(name);
        EXPECT_GE(id, 0) << name;
        return id;
    }
    bool Write(const char* name, double d, int32_t index = kNoIndex) {
        ScriptValue v;
        ScriptValue_SetReal(&v, d);
        return Variable_Write(self, Id(name), index, &v);
    }
    double Read(const char* name, int32_t index = kNoIndex) {
        ScriptValue v;
        EXPECT_TRUE(Variable_Read(self, Id(name), index, &v)) << name;
        EXPECT_EQ(v.Kind(), static_cast<uint32_t>(VALUE_REAL)) << name;
        return v.real;
    }

    CInstance* self = nullptr;
};

TEST_F(InstanceVars, WrittenValuesReadBackThroughTheConversions) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double written;
        double read;
    };
    const Case cases[] = {
        // Fields are single precision.
        {"x", 2.5, 2.5},
        {"xprevious", 0.1, static_cast<double>(0.1f)},
        {"gravity", 1e40, inf},
        {"image_index", 7.25, 7.25},
        // Flags take the nearest integer after narrowing to single precision, halves to even.
        {"solid", 0.4, 0.0},
        {"solid", 0.6, 1.0},
        {"visible", 0.5, 0.0},
        {"visible", 1.5, 1.0},
        {"persistent", -0.6, 1.0},
        {"persistent", -0.5, 0.0},
        // The timeline flags need a nearest integer of 1 or more.
        {"timeline_running", 0.5, 0.0},
        {"timeline_running", 1.5, 1.0},
        {"timeline_loop", -3.0, 0.0},
        {"timeline_loop", 2.5, 1.0},
        // Integer fields: halves to even, out of range gives 0, narrowing happens first.
        {"mask_index", 2.5, 2.0},
        {"mask_index", 3.5, 4.0},
        {"mask_index", -1.5, -2.0},
        {"mask_index", 1e10, 0.0},
        {"mask_index", 1.4999999999, 2.0},
        {"path_endaction", 0.4999999999, 0.0},
        {"timeline_index", 5.5, 6.0},
        // Path positions clamp to 0 .. 1; the others store the float.
        {"path_position", 1.5, 1.0},
        {"path_positionprevious", -0.2, 0.0},
        {"path_speed", 2.5, 2.5},
        {"timeline_position", 3.0, 3.0},
        // image_blend is an unsigned colour.
        {"image_blend", 255.0, 255.0},
        {"image_blend", -1.0, 4294967295.0},
        {"direction", 450.0, 90.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " <- " << c.written);
        EXPECT_TRUE(Write(c.name, c.written));
        EXPECT_EQ(Read(c.name), c.read);
    }
}

TEST_F(InstanceVars, ValuesOfOtherKindsAreReadAsNumbers) {
    ScriptValue text;
    ScriptValue_InitUnset(&text);
    ScriptValue_SetString(&text, "1.5");
    EXPECT_TRUE(Variable_Write(self, Id("visible"), kNoIndex, &text));
    EXPECT_EQ(Read("visible"), 1.0);
    ScriptValue_Free(&text);

    ScriptValue whole;
    ScriptValue_SetInt32(&whole, 3);
    EXPECT_TRUE(Variable_Write(self, Id("y"), kNoIndex, &whole));
    EXPECT_EQ(Read("y"), 3.0);
}

TEST_F(InstanceVars, AlarmIndexesOutsideTheTwelveUseAlarmZero) {
    EXPECT_TRUE(Write("alarm", 5.0, 12));
    EXPECT_EQ(self->alarm[0], 5);
    EXPECT_TRUE(Write("alarm", 2.7, 3));
    EXPECT_EQ(self->alarm[3], 2);
    EXPECT_TRUE(Write("alarm", -2.5, 4));
    EXPECT_EQ(self->alarm[4], -3);  // floored, not rounded
    EXPECT_TRUE(Write("alarm", 9.0, ARRAY_ROW_STRIDE + 1));  // a second row is out of range too
    EXPECT_EQ(self->alarm[0], 9);
    EXPECT_EQ(self->alarm[1], -1);
    EXPECT_EQ(Read("alarm", -1), 9.0);
    EXPECT_EQ(Read("alarm", kNoIndex), 9.0);
    EXPECT_EQ(Read("alarm", 3), 2.0);
}

TEST_F(InstanceVars, ReadOnlyVariablesRefuseWrites) {
    self->bbox_left = 3;
    const char* const readOnly[] = {"id", "object_index", "in_collision_tree", "bbox_left", "bbox_top",
                                    "bbox_right", "bbox_bottom", "image_number", "sprite_width",
                                    "sprite_height", "sprite_xoffset", "sprite_yoffset", "path_index"};
    for (const char* name : readOnly) {
        SCOPED_TRACE(name);
        const double before = Read(name);
        EXPECT_FALSE(BuiltinVar_Get(Id(name))->canSet);
        EXPECT_FALSE(Write(name, 42.0));
        EXPECT_EQ(Read(name), before);
    }
    EXPECT_EQ(self->id, 100001);
    EXPECT_EQ(self->pathTimeline, nullptr);
}

TEST_F(InstanceVars, ImageSingleFreezesOrAnimates) {
    self->image_index = 2.0f;
    self->image_speed = 0.5f;
    EXPECT_EQ(Read("image_single"), -1.0);
    EXPECT_TRUE(Write("image_single", -1.0));
    EXPECT_EQ(self->image_speed, 1.0f);
    EXPECT_EQ(self->image_index, 2.0f);
    EXPECT_TRUE(Write("image_single", 3.0));
    EXPECT_EQ(self->image_speed, 0.0f);
    EXPECT_EQ(self->image_index, 3.0f);
    EXPECT_EQ(Read("image_single"), 3.0);
}

TEST_F(InstanceVars, AlphaAndBlendKeepTheUntransformedBit) {
    self->instanceFlags |= INSTANCE_FLAG_UNTRANSFORMED;
    EXPECT_TRUE(Write("image_alpha", 0.5));
    EXPECT_FALSE(self->instanceFlags & INSTANCE_FLAG_UNTRANSFORMED);
    EXPECT_TRUE(Write("image_alpha", 1.0));
    EXPECT_TRUE(self->instanceFlags & INSTANCE_FLAG_UNTRANSFORMED);
    EXPECT_TRUE(Write("image_blend", 0xFF));
    EXPECT_FALSE(self->instanceFlags & INSTANCE_FLAG_UNTRANSFORMED);
    EXPECT_TRUE(Write("image_blend", 0xFFFFFF));
    EXPECT_TRUE(self->instanceFlags & INSTANCE_FLAG_UNTRANSFORMED);
    self->image_xscale = 2.0f;
    EXPECT_TRUE(Write("image_alpha", 1.0));
    EXPECT_FALSE(self->instanceFlags & INSTANCE_FLAG_UNTRANSFORMED);
}

TEST_F(InstanceVars, PathAndTimelineRecordIsMadeByTheFirstWrite) {
    EXPECT_EQ(Read("timeline_speed"), -1.0);
    EXPECT_EQ(Read("timeline_index"), -1.0);
    EXPECT_EQ(Read("timeline_position"), -1.0);
    EXPECT_EQ(Read("path_speed"), 0.0);
    EXPECT_EQ(Read("path_index"), -1.0);
    EXPECT_EQ(self->pathTimeline, nullptr);

    EXPECT_TRUE(Write("path_speed", 4.0));
    ASSERT_NE(self->pathTimeline, nullptr);
    EXPECT_EQ(Read("path_speed"), 4.0);
    EXPECT_EQ(Read("path_index"), -1.0);
    EXPECT_EQ(Read("timeline_speed"), 1.0);
    EXPECT_EQ(Read("timeline_position"), 0.0);
}

TEST_F(InstanceVars, DepthChangesAreListedOnce) {
    self->depth = 10.0f;
    EXPECT_TRUE(Write("depth", 10.0));
    EXPECT_EQ(DepthChangedInstances.count, 0);
    EXPECT_TRUE(Write("depth", -5.0));
    EXPECT_TRUE(Write("depth", 7.0));
    ASSERT_EQ(DepthChangedInstances.count, 1);
    EXPECT_EQ(DepthChangedInstances.items[0], self);
    EXPECT_EQ(Read("depth"), 7.0);
}

TEST_F(InstanceVars, BoundingBoxIsRecomputedWhenRead) {
    Sprite_SetCollisionLookup(OneSprite);
    EXPECT_TRUE(Write("sprite_index", 0.0));
    const double right = Read("bbox_right");
    const double bottom = Read("bbox_bottom");
    EXPECT_TRUE(Write("x", 10.0));
    EXPECT_TRUE(self->instanceFlags & INSTANCE_FLAG_BBOX_DIRTY);
    EXPECT_EQ(Read("bbox_right"), right + 10.0);
    EXPECT_EQ(Read("bbox_bottom"), bottom);
    EXPECT_FALSE(self->instanceFlags & INSTANCE_FLAG_BBOX_DIRTY);
}

TEST_F(InstanceVars, SpriteMeasuresScaleWithTheInstance) {
    EXPECT_EQ(Read("sprite_xoffset"), 0.0);  // no sprite
    Sprite_SetCollisionLookup(OneSprite);
    EXPECT_TRUE(Write("sprite_index", 0.0));
    EXPECT_TRUE(Write("image_xscale", 2.0));
    EXPECT_TRUE(Write("image_yscale", -1.0));
    EXPECT_EQ(Read("image_number"), 4.0);
    EXPECT_EQ(Read("sprite_xoffset"), 8.0);
    EXPECT_EQ(Read("sprite_yoffset"), -2.0);
    EXPECT_EQ(Read("sprite_width"), 32.0);
    EXPECT_EQ(Read("sprite_height"), -8.0);
    EXPECT_TRUE(Write("sprite_index", 1.0));
    EXPECT_EQ(Read("sprite_xoffset"), 0.0);
    EXPECT_EQ(Read("sprite_width"), 0.0);
    EXPECT_EQ(Read("image_number"), 0.0);
}

TEST_F(InstanceVars, LayerWithoutSuchALayerLeavesTheInstanceOnNone) {
    self->instanceFlags |= INSTANCE_FLAG_ON_LAYER;
    self->layer = 3;
    EXPECT_EQ(Read("layer"), 3.0);
    EXPECT_TRUE(Write("layer", 7.9));
    EXPECT_FALSE(self->instanceFlags & INSTANCE_FLAG_ON_LAYER);
    EXPECT_EQ(self->layer, 7);  // truncated
    EXPECT_EQ(Read("layer"), -1.0);
}

TEST_F(InstanceVars, AccessWithoutAnInstanceTouchesNothing) {
    ScriptValue v;
    ScriptValue_InitUnset(&v);
    EXPECT_FALSE(GV_X(nullptr, kNoIndex, &v));
    EXPECT_FALSE(GV_Alarm(nullptr, 0, &v));
    EXPECT_EQ(v.Kind(), static_cast<uint32_t>(VALUE_UNSET));
    ScriptValue_SetReal(&v, 1.0);
    EXPECT_FALSE(SV_Depth(nullptr, kNoIndex, &v));
    EXPECT_FALSE(SV_Layer(nullptr, kNoIndex, &v));
    EXPECT_EQ(DepthChangedInstances.count, 0);
}

}  // namespace
