// Physics bodies and worlds. No rigid-body simulation runs yet: a body holds its own state in
// metres, radians and seconds, so what scripts set and read survives until the world step
// comes to move it.
#pragma once

#include <cstdint>

class CInstance;

// Degrees and radians convert with pi in single precision.
constexpr float PHYSICS_PI = 3.1415927f;

class CPhysicsBody {
public:
    enum : int32_t { TYPE_STATIC = 0, TYPE_KINEMATIC = 1, TYPE_DYNAMIC = 2 };

    float x = 0, y = 0;  // origin, metres
    float angle = 0;     // radians
    float previousX = 0, previousY = 0;  // origin before the last world step
    float linearVelocityX = 0, linearVelocityY = 0;  // metres per second
    float angularVelocity = 0;  // radians per second
    float localCentreX = 0, localCentreY = 0;  // centre of mass in the body's frame
    float mass = 0;
    float inertia = 0;  // about the centre of mass
    float linearDamping = 0, angularDamping = 0;
    int32_t type = TYPE_DYNAMIC;
    bool awake = true;
    bool bullet = false;
    bool fixedRotation = false;
    bool active = true;
    float sleepTime = 0;

    void Wake();
    // Keeps the position; the angle becomes degrees in radians.
    void SetRotation(float degrees);
    // Static bodies keep no velocity, but are woken all the same.
    void SetAngularVelocity(float degreesPerSecond);
    void SetLinearVelocity(float vx, float vy);
    // Keeps the angle.
    void SetPosition(float mx, float my);
    void SetActive(bool on);
    void SetFixedRotation(bool on);
    // The centre of mass in world metres.
    void GetWorldCentre(float* cx, float* cy) const;
    // Inertia about the origin rather than the centre of mass.
    float GetInertiaAboutOrigin() const;
};

// The collision the world's contact callback is reporting: its bodies, contact points
// (metres) and normal.
struct PhysicsCollision {
    const CPhysicsBody* bodyA;
    const CPhysicsBody* bodyB;
    int32_t pointCount;  // 0 .. 2
    float pointX[2], pointY[2];
    float normalX, normalY;
};

class CPhysicsWorld {
public:
    float scale = 0.1f;  // metres per room unit
    const PhysicsCollision* collision = nullptr;  // null outside a collision event

    // Contact points of the reported collision when the instance's body takes part, else 0.
    int32_t GetCollisionPointCount(const CInstance* instance) const;
    // Contact point n in room units; false without such a point.
    bool GetCollisionPoint(const CInstance* instance, int32_t n, float* px, float* py) const;
    // The reported collision's normal; false when the instance takes no part in one.
    bool GetCollisionNormal(const CInstance* instance, int32_t index, float* nx, float* ny) const;
};
