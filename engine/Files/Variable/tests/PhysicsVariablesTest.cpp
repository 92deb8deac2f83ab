#include <gtest/gtest.h>

#include "engine/Files/Variable/tests/VariableAccess.h"

#include <string>
#include <vector>

#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Compiled/Variables.h"
#include "engine/Files/Physics/Physics.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Variable/BuiltinVariables.h"

namespace {

using vartest::kNoIndex;

std::vector<std::string>& Raised() {
    static std::vector<std::string> messages;
    return messages;
}

class PhysicsVars : public testing::Test, protected vartest::VariableAccess {
protected:
    void SetUp() override {
        BuiltinVar_Shutdown();
        BuiltinVar_Init();
        Raised().clear();
        previousHandler = Error_SetReportHandler([](const char* message) { Raised().push_back(message); });
        g_GameHeader.version2 = false;
        room.speed = 30;
        room.physicsWorld = new CPhysicsWorld();
        CurrentRoom = &room;
        self = new CInstance(0.0f, 0.0f, 100001, -1, false);
        self->physicsObject = &body;
    }
    void TearDown() override {
        self->physicsObject = nullptr;
        delete self;
        CurrentRoom = nullptr;
        Error_SetReportHandler(previousHandler);
        BuiltinVar_Shutdown();
    }

    ErrorReportHandler previousHandler = nullptr;
    CRoom room;
    CPhysicsBody body;
};

TEST_F(PhysicsVars, RoomUnitsDegreesAndStepsConvertToTheBodysUnits) {
    room.physicsWorld->scale = 0.1f;
    EXPECT_TRUE(Write("phy_position_x", 50));
    EXPECT_FLOAT_EQ(body.x, 5.0f);
    EXPECT_FLOAT_EQ(Read("phy_position_x"), 50.0f);
    EXPECT_TRUE(Write("phy_rotation", 90));
    EXPECT_EQ(body.angle, 1.5707964f);
    EXPECT_FLOAT_EQ(Read("phy_rotation"), 90.0f);
    EXPECT_TRUE(Write("phy_angular_velocity", 180));
    EXPECT_FLOAT_EQ(body.angularVelocity, 3.1415927f);
    EXPECT_TRUE(Write("phy_linear_velocity_y", -20));
    EXPECT_FLOAT_EQ(body.linearVelocityY, -2.0f);

    // 3 m/s at 0.1 m per room unit and 30 steps per second: one room unit per step.
    body.linearVelocityX = 3.0f;
    body.linearVelocityY = 0.0f;
    EXPECT_FLOAT_EQ(Read("phy_speed_x"), 1.0f);
    EXPECT_FLOAT_EQ(Read("phy_speed"), 1.0f);
    EXPECT_TRUE(Write("phy_speed_y", 2));
    EXPECT_FLOAT_EQ(body.linearVelocityY, 6.0f);
    EXPECT_FLOAT_EQ(body.linearVelocityX, 3.0f);
}

TEST_F(PhysicsVars, ReadOnlyBodyFactsReadBack) {
    room.physicsWorld->scale = 0.5f;
    body.mass = 2.0f;
    body.inertia = 1.0f;
    body.localCentreX = 1.0f;
    body.localCentreY = 2.0f;
    body.x = 1.0f;
    body.previousY = 3.0f;
    body.type = CPhysicsBody::TYPE_KINEMATIC;
    body.awake = false;
    struct Case {
        const char* name;
        double read;
    };
    const Case cases[] = {
        {"phy_mass", 2}, {"phy_inertia", 1 + 2 * (1 + 4)}, {"phy_com_x", 4}, {"phy_com_y", 4},
        {"phy_position_yprevious", 6}, {"phy_dynamic", 0}, {"phy_kinematic", 1}, {"phy_sleeping", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(Read(c.name), c.read);
        EXPECT_FALSE(BuiltinVar_Get(Id(c.name))->canSet);
    }
}

TEST_F(PhysicsVars, FlagsTakeTheNumberAboveAHalf) {
    struct Case {
        const char* name;
        double written;
        double read;
    };
    const Case cases[] = {{"phy_bullet", 0.6, 1},  {"phy_bullet", 0.5, 0},         {"phy_fixed_rotation", 1, 1},
                          {"phy_active", 0.4, 0}, {"phy_linear_damping", 0.25, 0.25}, {"phy_angular_damping", 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Write(c.name, c.written));
        EXPECT_EQ(Read(c.name), c.read);
    }
}

TEST_F(PhysicsVars, SettingAngularVelocityWakesEvenAStaticOrSleepingBody) {
    body.awake = false;
    body.sleepTime = 2.0f;
    EXPECT_TRUE(Write("phy_angular_velocity", 0));
    EXPECT_TRUE(body.awake);
    EXPECT_EQ(body.sleepTime, 0.0f);

    body.type = CPhysicsBody::TYPE_STATIC;
    body.awake = false;
    EXPECT_TRUE(Write("phy_angular_velocity", 90));
    EXPECT_EQ(body.angularVelocity, 0.0f);
    EXPECT_TRUE(body.awake);
}

TEST_F(PhysicsVars, WithoutABodyEveryReadIsUndefinedAndEveryWriteAnError) {
    self->physicsObject = nullptr;
    for (const char* name : {"phy_rotation", "phy_mass", "phy_position_x", "phy_speed", "phy_active"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadValue(name).Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    }
    EXPECT_FALSE(Write("phy_rotation", 1));
    EXPECT_FALSE(Write("phy_position_x", 1));
    ASSERT_EQ(Raised().size(), 2u);
    EXPECT_EQ(Raised()[0],
              "Can not set the physics property for object \"<undefined>\", as physics have not been enabled for "
              "this object.");
}

TEST_F(PhysicsVars, WithoutAWorldRoomUnitVariablesFailBeforeTheBodyCheck) {
    delete room.physicsWorld;
    room.physicsWorld = nullptr;
    EXPECT_EQ(ReadValue("phy_position_x").Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(ReadValue("phy_collision_points").Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_FLOAT_EQ(Read("phy_rotation"), 0.0f);  // degrees need no world

    self->physicsObject = nullptr;
    EXPECT_FALSE(Write("phy_speed_x", 1));
    ASSERT_EQ(Raised().size(), 1u);
    EXPECT_EQ(Raised()[0], "Can not set any physics properties as physics has not been in this room.");
    EXPECT_FALSE(Write("phy_rotation", 1));
    EXPECT_EQ(Raised().size(), 2u);
}

TEST_F(PhysicsVars, CollisionDataOnlyInsideTheInstancesCollision) {
    EXPECT_EQ(Read("phy_collision_points"), 0);
    EXPECT_EQ(ReadValue("phy_collision_x", 0).Kind(), static_cast<uint32_t>(VALUE_UNSET));

    room.physicsWorld->scale = 0.5f;
    CPhysicsBody other;
    PhysicsCollision collision = {&other, &body, 2, {1.0f, 2.0f}, {3.0f, 4.0f}, 0.0f, -1.0f};
    room.physicsWorld->collision = &collision;
    EXPECT_EQ(Read("phy_collision_points"), 2);
    EXPECT_EQ(Read("phy_collision_x", 1), 4);
    EXPECT_EQ(Read("phy_collision_y", 0), 6);
    EXPECT_EQ(Read("phy_col_normal_y"), -1);
    for (int32_t outside : {2, -1, kNoIndex}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(ReadValue("phy_collision_x", outside).Kind(), static_cast<uint32_t>(VALUE_UNSET));
    }
    collision.bodyB = &other;
    EXPECT_EQ(Read("phy_collision_points"), 0);
    room.physicsWorld->collision = nullptr;
}

}  // namespace
