#include <gtest/gtest.h>

#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/ObjectsWriter.h"
#include "tools/datafile/tests/ResourceGolden.h"
#include "tools/datafile/tests/WorldChunkCheck.h"

namespace datafile {
namespace {

using datafile_test::CheckedChunk;
using datafile_test::CheckedText;
using datafile_test::CheckedWord;
using datafile_test::ChunkSpan;
using datafile_test::Golden;

std::vector<uint8_t> Write(const std::vector<ObjectDef>& objects, uint8_t version) {
    DataFileWriter w;
    WriteObjects(w, objects, version);
    return w.Finish();
}

ObjectDef PhysicsObject() {
    ObjectDef o;
    o.name = "oA";
    o.sprite = static_cast<int32_t>(0x80000005u);  // marker bit kept as given
    o.solid = true;
    o.depth = -10;
    o.parent = 2;
    o.physicsEnabled = true;
    o.physicsShape = 1;
    o.physicsDensity = 0.5f;
    o.physicsRestitution = 0.25f;
    o.physicsGroup = 3;
    o.physicsLinearDamping = 0.1f;
    o.physicsKinematic = true;
    o.physicsVertices = {{1.0f, 2.0f}};
    o.events = {{{0, 7}}, {}, {{3, 2}}};  // Create, no Destroy handler, Alarm 3
    return o;
}

TEST(ObjectsWriter, MatchesHandWorkedBytes) {
    ObjectDef gap;
    gap.absent = true;

    Golden g;
    g.Tag("FORM").U32(263);
    g.Tag("OBJT").U32(232);
    g.U32(2).U32(28).U32(0);
    // 28: the record
    g.U32(268).U32(0x80000005).U32(1).U32(1).I32(-10).U32(0).I32(2).I32(-1);
    g.U32(1).U32(0).I32(1).U32(0x3F000000).U32(0x3E800000).I32(3).U32(0x3DCCCCCD).U32(0);
    g.U32(1);                                        // 92: vertex count
    g.U32(0x3E4CCCCD).U32(1).U32(1);                 // 96: friction 0.2, awake, kinematic
    g.U32(0x3F800000).U32(0x40000000);               // 108: vertex (1, 2)
    g.U32(3).U32(132).U32(188).U32(192);             // 116: three event types
    g.U32(1).U32(140);                               // 132: type 0 handlers
    g.I32(0).U32(1).U32(152).Zeros(32).I32(7);       // 140: Create -> code 7
    g.U32(0);                                        // 188: type 1, none
    g.U32(1).U32(200);                               // 192: type 2 handlers
    g.I32(3).U32(1).U32(212).Zeros(32).I32(2);       // 200: Alarm 3 -> code 2
    g.Tag("STRG").U32(15);
    g.U32(1).U32(264).U32(2).Text("oA");             // text at 268
    EXPECT_EQ(Write({PhysicsObject(), gap}, 9), g.Bytes());
}

// The physics block grows with the format version; the event table follows the vertices.
TEST(ObjectsWriter, PhysicsFieldsFollowTheFormatVersion) {
    struct Case {
        uint8_t version;
        uint32_t recordSize;   // up to the event table, one vertex included
        uint32_t vertexAt;     // 0: no vertices stored
        uint32_t frictionAt;   // 0: not stored
    };
    for (const Case& c : {Case{5, 32, 0, 0}, Case{8, 76, 68, 0}, Case{9, 88, 80, 68}}) {
        SCOPED_TRACE(int{c.version});
        const std::vector<uint8_t> file = Write({PhysicsObject()}, c.version);
        const ChunkSpan chunk = CheckedChunk(file, "OBJT");
        const uint32_t record = CheckedWord(file, chunk.begin + 4);
        EXPECT_EQ(CheckedWord(file, record + c.recordSize), 3u) << "event type count";
        if (c.vertexAt != 0) {
            EXPECT_EQ(CheckedWord(file, record + 64), 1u);
            EXPECT_EQ(CheckedWord(file, record + c.vertexAt), 0x3F800000u);
            EXPECT_EQ(CheckedWord(file, record + c.vertexAt + 4), 0x40000000u);
        }
        if (c.frictionAt != 0) {
            EXPECT_EQ(CheckedWord(file, record + c.frictionAt), 0x3E4CCCCDu);
        }
    }
}

TEST(ObjectsWriter, EveryOffsetLeadsToARecordInsideTheChunk) {
    std::vector<ObjectDef> objects(4);
    objects[0] = PhysicsObject();
    objects[1].name = "oB";
    objects[1].events.resize(9);
    objects[1].events[4] = {{0, 11}, {1, 12}, {5, 13}};  // collisions with three objects
    objects[1].events[8] = {{64, 20}};
    objects[2].absent = true;
    objects[3].name = "oC";  // no events

    const std::vector<uint8_t> file = Write(objects, 17);
    const ChunkSpan chunk = CheckedChunk(file, "OBJT");
    ASSERT_EQ(CheckedWord(file, chunk.begin), objects.size());
    for (uint32_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(i);
        const ObjectDef& def = objects[i];
        const uint32_t record = CheckedWord(file, chunk.begin + 4 + 4 * i);
        if (def.absent) {
            EXPECT_EQ(record, 0u);
            continue;
        }
        ASSERT_TRUE(chunk.Contains(record, 80));
        EXPECT_EQ(CheckedText(file, CheckedWord(file, record)), def.name);
        const uint32_t table = record + 80 + 8 * static_cast<uint32_t>(def.physicsVertices.size());
        ASSERT_EQ(CheckedWord(file, table), def.events.size());
        for (uint32_t type = 0; type < def.events.size(); ++type) {
            const uint32_t list = CheckedWord(file, table + 4 + 4 * type);
            ASSERT_TRUE(chunk.Contains(list, 4));
            const std::vector<ObjectHandler>& handlers = def.events[type];
            ASSERT_EQ(CheckedWord(file, list), handlers.size());
            for (uint32_t h = 0; h < handlers.size(); ++h) {
                const uint32_t entry = CheckedWord(file, list + 4 + 4 * h);
                ASSERT_TRUE(chunk.Contains(entry, 12));
                EXPECT_EQ(CheckedWord(file, entry), static_cast<uint32_t>(handlers[h].subtype));
                EXPECT_EQ(CheckedWord(file, entry + 4), 1u) << "one action";
                const uint32_t action = CheckedWord(file, entry + 8);
                ASSERT_TRUE(chunk.Contains(action, 36));
                EXPECT_EQ(CheckedWord(file, action + 32),
                          static_cast<uint32_t>(handlers[h].codeIndex));
            }
        }
    }
}

}  // namespace
}  // namespace datafile
