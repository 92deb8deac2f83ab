#include "engine/Files/Physics/Physics.h"

#include <cmath>

#include "engine/Files/Code/Object/Instance.h"

void CPhysicsBody::Wake() {
    awake = true;
    sleepTime = 0;
}

void CPhysicsBody::SetRotation(float degrees) {
    angle = degrees * PHYSICS_PI / 180.0f;
    Wake();
}

void CPhysicsBody::SetAngularVelocity(float degreesPerSecond) {
    const float radians = degreesPerSecond * PHYSICS_PI / 180.0f;
    if (type != TYPE_STATIC) angularVelocity = radians;
    Wake();
}

void CPhysicsBody::SetLinearVelocity(float vx, float vy) {
    if (type != TYPE_STATIC) {
        linearVelocityX = vx;
        linearVelocityY = vy;
    }
    Wake();
}

void CPhysicsBody::SetPosition(float mx, float my) {
    x = mx;
    y = my;
    Wake();
}

void CPhysicsBody::SetActive(bool on) {
    active = on;
}

void CPhysicsBody::SetFixedRotation(bool on) {
    fixedRotation = on;
}

void CPhysicsBody::GetWorldCentre(float* cx, float* cy) const {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *cx = x + (c * localCentreX - s * localCentreY);
    *cy = y + (s * localCentreX + c * localCentreY);
}

float CPhysicsBody::GetInertiaAboutOrigin() const {
    return inertia + mass * (localCentreX * localCentreX + localCentreY * localCentreY);
}

namespace {

bool TakesPart(const PhysicsCollision* collision, const CInstance* instance) {
    if (!collision || !instance || !instance->physicsObject) return false;
    return collision->bodyA == instance->physicsObject || collision->bodyB == instance->physicsObject;
}

}  // namespace

int32_t CPhysicsWorld::GetCollisionPointCount(const CInstance* instance) const {
    return TakesPart(collision, instance) ? collision->pointCount : 0;
}

bool CPhysicsWorld::GetCollisionPoint(const CInstance* instance, int32_t n, float* px, float* py) const {
    if (!TakesPart(collision, instance) || n < 0 || n >= collision->pointCount || n >= 2) return false;
    *px = collision->pointX[n] / scale;
    *py = collision->pointY[n] / scale;
    return true;
}

bool CPhysicsWorld::GetCollisionNormal(const CInstance* instance, int32_t, float* nx, float* ny) const {
    if (!TakesPart(collision, instance)) return false;
    *nx = collision->normalX;
    *ny = collision->normalY;
    return true;
}
