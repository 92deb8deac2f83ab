// Object definitions and the OBJT chunk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datafile {

class DataFileWriter;

// One handler of an event type: the event number and the code entry its action runs.
struct ObjectHandler {
    int32_t subtype = 0;
    int32_t codeIndex = -1;
};

struct PhysicsVertex {
    float x = 0.0f;
    float y = 0.0f;
};

struct ObjectDef {
    bool absent = false;  // a slot without an object (record offset 0)
    std::string name;     // empty: no name (offset 0)
    int32_t sprite = -1;  // stored as given, marker bits included
    bool visible = true;
    bool solid = false;
    int32_t depth = 0;
    bool persistent = false;
    int32_t parent = -1;
    int32_t mask = -1;

    // Stored from format version 6 on; friction, awake and kinematic from version 9 on.
    bool physicsEnabled = false;
    bool physicsSensor = false;
    int32_t physicsShape = 0;
    float physicsDensity = 0.0f;
    float physicsRestitution = 0.0f;
    int32_t physicsGroup = 0;
    float physicsLinearDamping = 0.0f;
    float physicsAngularDamping = 0.0f;
    float physicsFriction = 0.2f;
    bool physicsAwake = true;
    bool physicsKinematic = false;
    std::vector<PhysicsVertex> physicsVertices;

    // events[type] lists that type's handlers in file order; types run 0, 1, 2, ...
    std::vector<std::vector<ObjectHandler>> events;
};

// Writes an action list at the current position that runs one code entry: count 1, the
// offset of the action record, then the record (the engine reads its code index at +32).
// Object handlers and timeline moments hold their code this way.
void WriteActionList(DataFileWriter& out, int32_t codeIndex);

// Writes the OBJT chunk for the header's format version byte.
void WriteObjects(DataFileWriter& out, const std::vector<ObjectDef>& objects,
                  uint8_t formatVersion);

}  // namespace datafile
