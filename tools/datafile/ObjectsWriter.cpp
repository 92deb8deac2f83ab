#include "tools/datafile/ObjectsWriter.h"

#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/WorldRecords.h"

namespace datafile {

namespace {

// The engine reads only the code entry index of an action record, at +32; the words
// before it carry nothing here.
constexpr size_t kActionWordsBeforeCode = 8;

void WriteObject(DataFileWriter& out, const ObjectDef& obj, uint8_t formatVersion) {
    TextRef(out, obj.name);
    out.I32(obj.sprite);
    out.U32(obj.visible ? 1 : 0);
    out.U32(obj.solid ? 1 : 0);
    out.I32(obj.depth);
    out.U32(obj.persistent ? 1 : 0);
    out.I32(obj.parent);
    out.I32(obj.mask);
    if (formatVersion >= 6) {
        out.U32(obj.physicsEnabled ? 1 : 0);
        out.U32(obj.physicsSensor ? 1 : 0);
        out.I32(obj.physicsShape);
        out.F32(obj.physicsDensity);
        out.F32(obj.physicsRestitution);
        out.I32(obj.physicsGroup);
        out.F32(obj.physicsLinearDamping);
        out.F32(obj.physicsAngularDamping);
        out.I32(static_cast<int32_t>(obj.physicsVertices.size()));
        if (formatVersion >= 9) {
            out.F32(obj.physicsFriction);
            out.U32(obj.physicsAwake ? 1 : 0);
            out.U32(obj.physicsKinematic ? 1 : 0);
        }
        for (const PhysicsVertex& v : obj.physicsVertices) {
            out.F32(v.x);
            out.F32(v.y);
        }
    }
    std::vector<Label> types = out.OffsetList(obj.events.size());
    for (size_t type = 0; type < obj.events.size(); ++type) {
        out.Bind(types[type]);
        const std::vector<ObjectHandler>& handlers = obj.events[type];
        std::vector<Label> entries = out.OffsetList(handlers.size());
        for (size_t i = 0; i < handlers.size(); ++i) {
            out.Bind(entries[i]);
            out.I32(handlers[i].subtype);
            WriteActionList(out, handlers[i].codeIndex);
        }
    }
}

}  // namespace

void WriteActionList(DataFileWriter& out, int32_t codeIndex) {
    std::vector<Label> actions = out.OffsetList(1);
    out.Bind(actions[0]);
    out.Zeros(kActionWordsBeforeCode * 4);
    out.I32(codeIndex);
}

void WriteObjects(DataFileWriter& out, const std::vector<ObjectDef>& objects,
                  uint8_t formatVersion) {
    out.BeginChunk("OBJT");
    std::vector<Label> records = SlotList(out, objects);
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i].absent) continue;
        out.Bind(records[i]);
        WriteObject(out, objects[i], formatVersion);
    }
    out.EndChunk();
}

}  // namespace datafile
