#include "engine/Files/Variable/PhysicsVariables.h"

#include <cmath>

#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Physics/Physics.h"
#include "engine/Files/Room/FrameTimer.h"
#include "engine/Files/Room/RoomRuntime.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Variable/BuiltinValueRead.h"
#include "engine/Files/Variable/BuiltinVariables.h"

namespace {

CPhysicsBody* Body(CInstance* self) { return self ? self->physicsObject : nullptr; }
CPhysicsWorld* World() { return CurrentRoom ? CurrentRoom->physicsWorld : nullptr; }

// Steps per second for the per-step speeds.
float StepRate() {
    if (g_GameHeader.version2) return static_cast<float>(CFrameTimer::GetFPS());
    return static_cast<float>(Room_GetSpeed(CurrentRoom));
}

float ToDegrees(float radians) { return radians * 180.0f / PHYSICS_PI; }

void SetNumber(ScriptValue* result, float f) { ScriptValue_SetReal(result, f); }

// Readers that need the body only, and readers that also need the room's world.
#define PHY_GETTER(Name, expr)                                          \
    bool Name(CInstance* self, int32_t, ScriptValue* result) {          \
        const CPhysicsBody* body = Body(self);                          \
        if (!body) {                                                    \
            ScriptValue_SetUndefined(result);                           \
            return true;                                                \
        }                                                               \
        SetNumber(result, (expr));                                      \
        return true;                                                    \
    }
#define PHY_WORLD_GETTER(Name, expr)                                    \
    bool Name(CInstance* self, int32_t, ScriptValue* result) {          \
        const CPhysicsBody* body = Body(self);                          \
        const CPhysicsWorld* world = World();                           \
        if (!body || !world) {                                          \
            ScriptValue_SetUndefined(result);                           \
            return true;                                                \
        }                                                               \
        const float s = world->scale;                                   \
        (void)s;                                                        \
        SetNumber(result, (expr));                                      \
        return true;                                                    \
    }

PHY_WORLD_GETTER(GV_PhyPositionX, body->x / s)
PHY_WORLD_GETTER(GV_PhyPositionY, body->y / s)
PHY_WORLD_GETTER(GV_PhyPositionXprevious, body->previousX / s)
PHY_WORLD_GETTER(GV_PhyPositionYprevious, body->previousY / s)
PHY_GETTER(GV_PhyRotation, ToDegrees(body->angle))
PHY_GETTER(GV_PhyAngularVelocity, ToDegrees(body->angularVelocity))
PHY_WORLD_GETTER(GV_PhyLinearVelocityX, body->linearVelocityX / s)
PHY_WORLD_GETTER(GV_PhyLinearVelocityY, body->linearVelocityY / s)
PHY_WORLD_GETTER(GV_PhySpeedX, body->linearVelocityX / s / StepRate())
PHY_WORLD_GETTER(GV_PhySpeedY, body->linearVelocityY / s / StepRate())
PHY_GETTER(GV_PhyMass, body->mass)
PHY_GETTER(GV_PhyInertia, body->GetInertiaAboutOrigin())
PHY_GETTER(GV_PhyLinearDamping, body->linearDamping)
PHY_GETTER(GV_PhyAngularDamping, body->angularDamping)
PHY_GETTER(GV_PhyDynamic, body->type == CPhysicsBody::TYPE_DYNAMIC ? 1.0f : 0.0f)
PHY_GETTER(GV_PhyKinematic, body->type == CPhysicsBody::TYPE_KINEMATIC ? 1.0f : 0.0f)
PHY_GETTER(GV_PhySleeping, body->awake ? 0.0f : 1.0f)
PHY_GETTER(GV_PhyBullet, body->bullet ? 1.0f : 0.0f)
PHY_GETTER(GV_PhyFixedRotation, body->fixedRotation ? 1.0f : 0.0f)
PHY_GETTER(GV_PhyActive, body->active ? 1.0f : 0.0f)

bool GV_PhySpeed(CInstance* self, int32_t, ScriptValue* result) {
    const CPhysicsBody* body = Body(self);
    const CPhysicsWorld* world = World();
    if (!body || !world) {
        ScriptValue_SetUndefined(result);
        return true;
    }
    const float r = StepRate();
    const float vx = body->linearVelocityX / world->scale / r;
    const float vy = body->linearVelocityY / world->scale / r;
    SetNumber(result, std::sqrt(vx * vx + vy * vy));
    return true;
}

bool ComCoordinate(CInstance* self, ScriptValue* result, bool wantY) {
    const CPhysicsBody* body = Body(self);
    const CPhysicsWorld* world = World();
    if (!body || !world) {
        ScriptValue_SetUndefined(result);
        return true;
    }
    float cx, cy;
    body->GetWorldCentre(&cx, &cy);
    SetNumber(result, (wantY ? cy : cx) / world->scale);
    return true;
}
bool GV_PhyComX(CInstance* self, int32_t, ScriptValue* result) { return ComCoordinate(self, result, false); }
bool GV_PhyComY(CInstance* self, int32_t, ScriptValue* result) { return ComCoordinate(self, result, true); }

// The collision variables need only the world; a point or normal that is not there leaves
// the result unset.
bool GV_PhyCollisionPoints(CInstance* self, int32_t, ScriptValue* result) {
    const CPhysicsWorld* world = World();
    if (!world) {
        ScriptValue_SetUndefined(result);
        return true;
    }
    ScriptValue_SetReal(result, world->GetCollisionPointCount(self));
    return true;
}

bool CollisionPoint(CInstance* self, int32_t index, ScriptValue* result, bool wantY) {
    const CPhysicsWorld* world = World();
    if (!world) {
        ScriptValue_SetUndefined(result);
        return true;
    }
    float px, py;
    if (world->GetCollisionPoint(self, index, &px, &py)) SetNumber(result, wantY ? py : px);
    return true;
}
bool GV_PhyCollisionX(CInstance* self, int32_t i, ScriptValue* result) { return CollisionPoint(self, i, result, false); }
bool GV_PhyCollisionY(CInstance* self, int32_t i, ScriptValue* result) { return CollisionPoint(self, i, result, true); }

bool CollisionNormal(CInstance* self, int32_t index, ScriptValue* result, bool wantY) {
    const CPhysicsWorld* world = World();
    if (!world) {
        ScriptValue_SetUndefined(result);
        return true;
    }
    float nx, ny;
    if (world->GetCollisionNormal(self, index, &nx, &ny)) SetNumber(result, wantY ? ny : nx);
    return true;
}
bool GV_PhyColNormalX(CInstance* self, int32_t i, ScriptValue* result) { return CollisionNormal(self, i, result, false); }
bool GV_PhyColNormalY(CInstance* self, int32_t i, ScriptValue* result) { return CollisionNormal(self, i, result, true); }

// The checks every setter makes: the room's world first (for setters in room units), then
// the instance's body.
CPhysicsBody* BodyForWrite(CInstance* self, bool needsWorld) {
    if (needsWorld && !World()) {
        Error_Raise("Can not set any physics properties as physics has not been in this room.");
        return nullptr;
    }
    CPhysicsBody* body = Body(self);
    if (!body) {
        const char* name = self && self->objectResource && self->objectResource->name ? self->objectResource->name
                                                                                      : "<undefined>";
        Error_Raise("Can not set the physics property for object \"%s\", as physics have not been enabled for this object.",
                    name);
    }
    return body;
}

bool SV_PhyActive(CInstance* self, int32_t, const ScriptValue* value) {
    CPhysicsBody* body = BodyForWrite(self, false);
    if (!body) return false;
    body->SetActive(BuiltinVar_ReadNumber(value) > 0.5);
    return true;
}

bool SV_PhyBullet(CInstance* self, int32_t, const ScriptValue* value) {
    CPhysicsBody* body = BodyForWrite(self, false);
    if (!body) return false;
    body->bullet = BuiltinVar_ReadNumber(value) > 0.5;
    return true;
}

bool SV_PhyFixedRotation(CInstance* self, int32_t, const ScriptValue* value) {
    CPhysicsBody* body = BodyForWrite(self, false);
    if (!body) return false;
    body->SetFixedRotation(BuiltinVar_ReadNumber(value) > 0.5);
    return true;
}

bool SV_PhyLinearDamping(CInstance* self, int32_t, const ScriptValue* value) {
    CPhysicsBody* body = BodyForWrite(self, false);
    if (!body) return false;
    body->linearDamping = BuiltinVar_ReadFloat(value);
    return true;
}

bool SV_PhyAngularDamping(CInstance* self, int32_t, const ScriptValue* value) {
    CPhysicsBody* body = BodyForWrite(self, false);
    if (!body) return false;
    body->angularDamping = BuiltinVar_ReadFloat(value);
    return true;
}

bool SV_PhyRotation(CInstance* self, int32_t, const ScriptValue* value) {
    CPhysicsBody* body = BodyForWrite(self, false);
    if (!body) return false;
    body->SetRotation(BuiltinVar_ReadFloat(value));
    return true;
}

bool SV_PhyAngularVelocity(CInstance* self, int32_t, const ScriptValue* value) {
    CPhysicsBody* body = BodyForWrite(self, false);
    if (!body) return false;
    body->SetAngularVelocity(BuiltinVar_ReadFloat(value));
    return true;
}

bool SV_PhyPositionX(CInstance* self, int32_t, const ScriptValue* value) {
    CPhysicsBody* body = BodyForWrite(self, true);
    if (!body) return false;
    body->SetPosition(BuiltinVar_ReadFloat(value) * World()->scale, body->y);
    return true;
}

bool SV_PhyPositionY(CInstance* self, int32_t, const ScriptValue* value) {
    CPhysicsBody* body = BodyForWrite(self, true);
    if (!body) return false;
    body->SetPosition(body->x, BuiltinVar_ReadFloat(value) * World()->scale);
    return true;
}

bool SV_PhyLinearVelocityX(CInstance* self, int32_t, const ScriptValue* value) {
    CPhysicsBody* body = BodyForWrite(self, true);
    if (!body) return false;
    body->SetLinearVelocity(BuiltinVar_ReadFloat(value) * World()->scale, body->linearVelocityY);
    return true;
}

bool SV_PhyLinearVelocityY(CInstance* self, int32_t, const ScriptValue* value) {
    CPhysicsBody* body = BodyForWrite(self, true);
    if (!body) return false;
    body->SetLinearVelocity(body->linearVelocityX, BuiltinVar_ReadFloat(value) * World()->scale);
    return true;
}

bool SV_PhySpeedX(CInstance* self, int32_t, const ScriptValue* value) {
    CPhysicsBody* body = BodyForWrite(self, true);
    if (!body) return false;
    body->SetLinearVelocity(BuiltinVar_ReadFloat(value) * World()->scale * StepRate(), body->linearVelocityY);
    return true;
}

bool SV_PhySpeedY(CInstance* self, int32_t, const ScriptValue* value) {
    CPhysicsBody* body = BodyForWrite(self, true);
    if (!body) return false;
    body->SetLinearVelocity(body->linearVelocityX, BuiltinVar_ReadFloat(value) * World()->scale * StepRate());
    return true;
}

}  // namespace

void BuiltinVar_RegisterPhysics() {
    BuiltinVar_Add("phy_rotation", GV_PhyRotation, SV_PhyRotation);
    BuiltinVar_Add("phy_position_x", GV_PhyPositionX, SV_PhyPositionX);
    BuiltinVar_Add("phy_position_y", GV_PhyPositionY, SV_PhyPositionY);
    BuiltinVar_Add("phy_angular_velocity", GV_PhyAngularVelocity, SV_PhyAngularVelocity);
    BuiltinVar_Add("phy_linear_velocity_x", GV_PhyLinearVelocityX, SV_PhyLinearVelocityX);
    BuiltinVar_Add("phy_linear_velocity_y", GV_PhyLinearVelocityY, SV_PhyLinearVelocityY);
    BuiltinVar_Add("phy_speed_x", GV_PhySpeedX, SV_PhySpeedX);
    BuiltinVar_Add("phy_speed_y", GV_PhySpeedY, SV_PhySpeedY);
    BuiltinVar_Add("phy_angular_damping", GV_PhyAngularDamping, SV_PhyAngularDamping);
    BuiltinVar_Add("phy_linear_damping", GV_PhyLinearDamping, SV_PhyLinearDamping);
    BuiltinVar_Add("phy_bullet", GV_PhyBullet, SV_PhyBullet);
    BuiltinVar_Add("phy_fixed_rotation", GV_PhyFixedRotation, SV_PhyFixedRotation);
    BuiltinVar_Add("phy_active", GV_PhyActive, SV_PhyActive);
    BuiltinVar_Add("phy_mass", GV_PhyMass, nullptr);
    BuiltinVar_Add("phy_inertia", GV_PhyInertia, nullptr);
    BuiltinVar_Add("phy_com_x", GV_PhyComX, nullptr);
    BuiltinVar_Add("phy_com_y", GV_PhyComY, nullptr);
    BuiltinVar_Add("phy_speed", GV_PhySpeed, nullptr);
    BuiltinVar_Add("phy_dynamic", GV_PhyDynamic, nullptr);
    BuiltinVar_Add("phy_kinematic", GV_PhyKinematic, nullptr);
    BuiltinVar_Add("phy_sleeping", GV_PhySleeping, nullptr);
    BuiltinVar_Add("phy_position_xprevious", GV_PhyPositionXprevious, nullptr);
    BuiltinVar_Add("phy_position_yprevious", GV_PhyPositionYprevious, nullptr);
    BuiltinVar_Add("phy_collision_points", GV_PhyCollisionPoints, nullptr);
    BuiltinVar_Add("phy_collision_x", GV_PhyCollisionX, nullptr);
    BuiltinVar_Add("phy_collision_y", GV_PhyCollisionY, nullptr);
    BuiltinVar_Add("phy_col_normal_x", GV_PhyColNormalX, nullptr);
    BuiltinVar_Add("phy_col_normal_y", GV_PhyColNormalY, nullptr);
}
