#include "engine/Files/Code/CodeHooks.h"

namespace {

const char* NoObjectName(int32_t) { return nullptr; }
const char* NoName(int32_t) { return "<undefined>"; }
const char* NoEventName(int32_t, int32_t) { return ""; }
void Nothing() {}
CObjectResource* NoObject(int32_t, InstanceObjectDefaults*) { return nullptr; }
void NoList(CObjectResource*, CInstance*) {}
const ObjectInstanceList* NoInstances(int32_t, bool) { return nullptr; }
bool NoDescendant(const CInstance*, int32_t) { return false; }
RoomInstanceList* NoRoom(bool) { return nullptr; }
bool NoSprite(int32_t, SpriteCollisionInfo*) { return false; }
int32_t NoFunction(const char*) { return -1; }

constexpr CodeHooks kWithoutAreas = {
    NoObjectName, NoName, NoName, NoEventName, Nothing, Nothing,
    NoObject, NoList, NoList, NoInstances, NoDescendant, NoRoom, NoSprite,
    NoFunction, nullptr, 0, nullptr, 0,
};

template <class F>
void Keep(F& hook, F given, F fallback) {
    hook = given ? given : fallback;
}

}  // namespace

CodeHooks g_CodeHooks = kWithoutAreas;

void Code_SetHooks(const CodeHooks& hooks) {
    const CodeHooks& d = kWithoutAreas;
    CodeHooks& h = g_CodeHooks;
    Keep(h.objectName, hooks.objectName, d.objectName);
    Keep(h.roomName, hooks.roomName, d.roomName);
    Keep(h.timelineName, hooks.timelineName, d.timelineName);
    Keep(h.eventName, hooks.eventName, d.eventName);
    Keep(h.clearInput, hooks.clearInput, d.clearInput);
    Keep(h.endGame, hooks.endGame, d.endGame);
    Keep(h.findObject, hooks.findObject, d.findObject);
    Keep(h.listUnderObject, hooks.listUnderObject, d.listUnderObject);
    Keep(h.unlistFromObject, hooks.unlistFromObject, d.unlistFromObject);
    Keep(h.objectInstances, hooks.objectInstances, d.objectInstances);
    Keep(h.isDescendant, hooks.isDescendant, d.isDescendant);
    Keep(h.roomInstances, hooks.roomInstances, d.roomInstances);
    Keep(h.spriteCollisionInfo, hooks.spriteCollisionInfo, d.spriteCollisionInfo);
    Keep(h.findExtensionFunction, hooks.findExtensionFunction, d.findExtensionFunction);
    h.familySteps = hooks.familySteps;
    h.familyStepCount = hooks.familySteps ? hooks.familyStepCount : 0;
    h.resourceFinders = hooks.resourceFinders;
    h.resourceFinderCount = hooks.resourceFinders ? hooks.resourceFinderCount : 0;
}
