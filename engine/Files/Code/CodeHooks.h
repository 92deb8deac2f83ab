// What Code asks of the areas above it. Code sits below the data file reader, the world, the
// drawing and Run and never names them: start-up hands it these (Startup_InstallHooks, in
// engine/Files/Run/EngineHooks.cpp), as the test harness and the unit tests that need a world
// do through the same call. Until then every hook answers as a game without objects, rooms,
// sprites, time lines or extensions would, and no built-in family or resource kind is known.
#pragma once

#include <cstdint>

class CInstance;
class CObjectResource;
struct BuiltinFamilyStep;
struct ObjectInstanceList;
struct RoomInstanceList;

// What an instance takes from its object when it is bound to it.
struct InstanceObjectDefaults {
    int32_t spriteIndex;
    int32_t maskIndex;
    int32_t depth;
    bool solid;
    bool visible;
    bool persistent;
};

enum SpriteCollisionKind : int32_t {
    SPRITE_COLLISION_RECTANGLE = 0,
    SPRITE_COLLISION_PRECISE = 1,
    SPRITE_COLLISION_ROTATED_BOX = 2,
};

// What an instance reads of its sprite (or mask) for motion and collision.
struct SpriteCollisionInfo {
    int32_t frameCount;
    int32_t collisionKind;  // SpriteCollisionKind; any other value tests the rectangle
    bool skeletal;
    int32_t bboxLeft, bboxTop, bboxRight, bboxBottom;  // inclusive frame pixels
    int32_t originX, originY;
    int32_t width, height;  // frame size in pixels
};

// Finds a resource of one kind by name; -1 when none has it.
using ResourceFinder = int32_t (*)(const char* name);

struct CodeHooks {
    // ---- Error reports and the end of a run -----------------------------------------------
    // The object's name; null when there is no such object or it has none.
    const char* (*objectName)(int32_t objectIndex);
    // Names for the report's header; "<undefined>" for what does not exist.
    const char* (*roomName)(int32_t roomIndex);
    const char* (*timelineName)(int32_t timelineIndex);
    // The event's name ("Create Event", ...) in a buffer the next call overwrites.
    const char* (*eventName)(int32_t type, int32_t subtype);
    // Forgets typed text, keys and mouse buttons (after the error dialog).
    void (*clearInput)();
    // Ends the game as game_end does, at the end of the frame.
    void (*endGame)();

    // ---- Instances: their object, their room and their sprite -------------------------------
    // The object of an index with what an instance takes from it; null when there is none.
    CObjectResource* (*findObject)(int32_t objectIndex, InstanceObjectDefaults* defaults);
    // Lists the instance under the object (and its ancestors), or takes it out of those lists.
    void (*listUnderObject)(CObjectResource* object, CInstance* instance);
    void (*unlistFromObject)(CObjectResource* object, CInstance* instance);
    // The object's instances, or those of the object and its descendants; null without the
    // object.
    const ObjectInstanceList* (*objectInstances)(int32_t objectIndex, bool withDescendants);
    // Whether the instance's object descends from the object (not: is it).
    bool (*isDescendant)(const CInstance* instance, int32_t objectIndex);
    // The running room's active or deactivated list; null before the first room.
    RoomInstanceList* (*roomInstances)(bool deactivated);
    // The collision facts of a sprite; false when the index names none.
    bool (*spriteCollisionInfo)(int32_t spriteIndex, SpriteCollisionInfo* out);

    // ---- Names that calls and constants resolve ---------------------------------------------
    // The extension function of a name; -1 when none.
    int32_t (*findExtensionFunction)(const char* name);
    // The built-in families in registration order (InitTSLFunctions runs them).
    const BuiltinFamilyStep* familySteps;
    int32_t familyStepCount;
    // The resource kinds a constant name may name, in the order they are asked.
    const ResourceFinder* resourceFinders;
    int32_t resourceFinderCount;
};

// Read by Code only; installed with Code_SetHooks.
extern CodeHooks g_CodeHooks;

// Installs the hooks; a null function keeps what a game without that area answers.
void Code_SetHooks(const CodeHooks& hooks);
