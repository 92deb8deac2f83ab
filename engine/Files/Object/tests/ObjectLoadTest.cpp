#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Files/Code/Compiled/Code.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Facade/GameScript.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Run/Harness.h"
#include "engine/Files/Runner/ChunkReader.h"
#include "engine/Files/Runner/GameHeader.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/HeaderWriter.h"
#include "tools/datafile/ObjectsWriter.h"

namespace {

using datafile::ObjectDef;
using Bytes = std::vector<uint8_t>;

uint32_t Le32(const Bytes& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
void PutLe32(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Payload offset of the file's OBJT chunk.
uint32_t ObjtAt(const Bytes& file) {
    for (size_t at = 8; at + 8 <= file.size(); at += 8 + Le32(file, at + 4)) {
        if (std::memcmp(file.data() + at, "OBJT", 4) == 0) return static_cast<uint32_t>(at + 8);
    }
    ADD_FAILURE() << "no OBJT chunk";
    return 0;
}

Bytes WriteFile(const std::vector<ObjectDef>& objects, uint8_t version) {
    datafile::DataFileWriter w;
    datafile::WriteObjects(w, objects, version);
    return w.Finish();
}

class ObjectLoad : public testing::Test {
protected:
    // The program's compiled code exists (the other files' handlers), so handlers get code records.
    void SetUp() override { ASSERT_GT(tsl::RegisterGame()->scriptCount, 0); }
    void TearDown() override {
        Object_FreeAll();
        g_GameLink = nullptr;
        g_ObjectSpriteMarker = 0;
        g_GameHeader = GameHeader{};
    }

    bool Load(const std::vector<ObjectDef>& objects, uint8_t version = 15) {
        file_ = WriteFile(objects, version);
        return LoadBytes(version);
    }
    bool LoadBytes(uint8_t version) {
        const uint32_t at = ObjtAt(file_);
        g_GameHeader.formatVersion = version;
        CChunkReader reader(file_.data(), file_.size(), Le32(file_, at - 8), at, Le32(file_, at - 4));
        const bool read = Object_LoadChunk(reader);
        damaged_ = !reader.Ok();
        return read;
    }

    static ObjectDef Obj(const char* name, int32_t parent = -1, std::vector<std::vector<datafile::ObjectHandler>> events = {}) {
        ObjectDef o;
        o.name = name;
        o.parent = parent;
        o.events = std::move(events);
        return o;
    }

    Bytes file_;
    bool damaged_ = false;
};

TEST_F(ObjectLoad, ReadsEveryFieldOfARecord) {
    ObjectDef a = Obj("oA", 2, {{{0, 7}}, {}, {{3, 2}, {3, 9}}});  // a later Alarm 3 replaces the first
    a.sprite = 12;
    a.visible = false;
    a.solid = true;
    a.depth = -10;
    a.persistent = true;
    a.mask = 4;
    a.physicsEnabled = true;
    a.physicsSensor = true;
    a.physicsShape = 1;
    a.physicsDensity = 0.5f;
    a.physicsRestitution = 0.25f;
    a.physicsGroup = 3;
    a.physicsLinearDamping = 0.1f;
    a.physicsAngularDamping = 0.2f;
    a.physicsFriction = 0.7f;
    a.physicsAwake = false;
    a.physicsKinematic = true;
    a.physicsVertices = {{1, 2}, {3, 4}};
    ObjectDef gap;
    gap.absent = true;
    ASSERT_TRUE(Load({a, gap, Obj("oParent")}));

    EXPECT_EQ(g_ObjectCount, 3);
    EXPECT_FALSE(Object_Exists(1));
    const CObjectResource* o = Object_GetByIndex(0);
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(o->name, "oA");
    EXPECT_EQ(o->spriteIndex, 12);
    EXPECT_EQ(o->flags, OBJECT_RESOURCE_RESET | OBJECT_RESOURCE_SOLID | OBJECT_RESOURCE_PERSISTENT |
                            OBJECT_RESOURCE_COLLISIONS_WIDENED);
    EXPECT_EQ(o->depth, -10);
    EXPECT_EQ(o->parentIndex, 2);
    EXPECT_EQ(o->parent, Object_GetByIndex(2));
    EXPECT_EQ(o->maskIndex, 4);
    EXPECT_TRUE(o->physicsEnabled);
    EXPECT_TRUE(o->physicsSensor);
    EXPECT_EQ(o->physicsShape, 1);
    EXPECT_EQ(o->physicsDensity, 0.5f);
    EXPECT_EQ(o->physicsRestitution, 0.25f);
    EXPECT_EQ(o->physicsGroup, 3);
    EXPECT_EQ(o->physicsLinearDamping, 0.1f);
    EXPECT_EQ(o->physicsAngularDamping, 0.2f);
    EXPECT_EQ(o->physicsFriction, 0.7f);
    EXPECT_FALSE(o->physicsAwake);
    EXPECT_TRUE(o->physicsKinematic);
    ASSERT_EQ(o->physicsVertexCount, 2);
    EXPECT_EQ(o->physicsVertices[1].x, 3.0f);
    EXPECT_EQ(o->physicsVertices[1].y, 4.0f);

    ASSERT_NE(o->GetOwnEvent(0, 0), nullptr);
    ASSERT_NE(o->GetEvent(0, 0)->code, nullptr);
    EXPECT_EQ(o->GetEvent(0, 0)->code->index, 7);
    EXPECT_EQ(o->GetEvent(0, 0)->ownerIndex, 0);
    EXPECT_FALSE(o->HasEvent(1, 0));
    ASSERT_NE(o->GetEvent(2, 3), nullptr);
    EXPECT_EQ(o->GetEvent(2, 3)->code->index, 9);
    EXPECT_STREQ(Object_GetName(1), "<undefined>");
}

TEST_F(ObjectLoad, OlderFormatsDefaultThePhysicsFieldsTheyLack) {
    ObjectDef a = Obj("oA");
    a.physicsEnabled = true;
    a.physicsFriction = 0.9f;
    a.physicsVertices = {{5, 6}};
    a.events = {{{0, 3}}};
    ASSERT_TRUE(Load({a}, 8));
    const CObjectResource* v8 = Object_GetByIndex(0);
    EXPECT_EQ(v8->physicsFriction, 0.2f);
    EXPECT_TRUE(v8->physicsAwake);
    EXPECT_FALSE(v8->physicsKinematic);
    ASSERT_EQ(v8->physicsVertexCount, 1);
    EXPECT_EQ(v8->physicsVertices[0].x, 5.0f);
    EXPECT_EQ(v8->GetEvent(0, 0)->code->index, 3);  // the event table follows the points

    ASSERT_TRUE(Load({a}, 5));
    const CObjectResource* v5 = Object_GetByIndex(0);
    EXPECT_FALSE(v5->physicsEnabled);
    EXPECT_EQ(v5->physicsVertexCount, 0);
    EXPECT_EQ(v5->GetEvent(0, 0)->code->index, 3);
}

TEST_F(ObjectLoad, SpriteMarkerBitOnlyWithoutTheHighIndexBits) {
    const struct {
        uint32_t field;
        int32_t sprite;
        uint32_t marker;
    } cases[] = {
        {0x80000005u, 5, 0x80000000u},
        {0x90000005u, static_cast<int32_t>(0x90000005u), 0},
        {5, 5, 0},
    };
    for (const auto& c : cases) {
        g_ObjectSpriteMarker = 0;
        ObjectDef a = Obj("oA");
        a.sprite = static_cast<int32_t>(c.field);
        ASSERT_TRUE(Load({a}));
        EXPECT_EQ(Object_GetByIndex(0)->spriteIndex, c.sprite) << std::hex << c.field;
        EXPECT_EQ(g_ObjectSpriteMarker, c.marker) << std::hex << c.field;
    }
}

TEST_F(ObjectLoad, WithoutCodeHandlersHaveNoCodeRecord) {
    g_GameLink = nullptr;
    ASSERT_TRUE(Load({Obj("oA", -1, {{{0, 3}}})}));
    ASSERT_NE(Object_GetByIndex(0)->GetEvent(0, 0), nullptr);
    EXPECT_EQ(Object_GetByIndex(0)->GetEvent(0, 0)->code, nullptr);
}

TEST_F(ObjectLoad, ChildrenInheritHandlersTheyLackNearestAncestorFirst) {
    // 0 grandparent: Create, Step; 1 parent: Create, Alarm 0; 2 child: Step.
    ASSERT_TRUE(Load({Obj("oGrand", -1, {{{0, 1}}, {}, {}, {{0, 2}}}),
                      Obj("oParent", 0, {{{0, 3}}, {}, {{0, 4}}}),
                      Obj("oChild", 1, {{}, {}, {}, {{0, 5}}})}));
    const CObjectResource* child = Object_GetByIndex(2);
    EXPECT_EQ(child->GetEvent(3, 0)->code->index, 5);
    EXPECT_EQ(child->GetEvent(2, 0)->code->index, 4);
    EXPECT_EQ(child->GetEvent(2, 0)->ownerIndex, 1);
    EXPECT_EQ(child->GetOwnEvent(2, 0), nullptr);
    EXPECT_EQ(child->GetEvent(0, 0)->code->index, 3);
    EXPECT_EQ(Object_GetByIndex(1)->GetEvent(3, 0)->code->index, 2);
    EXPECT_TRUE(child->IsDescendantOf(0));
    EXPECT_EQ(Object_GetByIndex(0)->ChildCount(), 1);
    EXPECT_EQ(Object_GetByIndex(1)->ChildAt(0), child);
}

TEST_F(ObjectLoad, CollisionHandlersWidenToTheTargetsDescendants) {
    // A (0) collides with B (1); B's children C (2) and D (3), D's child E (4). A handles D
    // itself. F (5), A's child, takes A's collision handlers over.
    std::vector<std::vector<datafile::ObjectHandler>> aEvents(5);
    aEvents[4] = {{1, 6}, {3, 7}};
    ASSERT_TRUE(Load({Obj("oA", -1, aEvents), Obj("oB"), Obj("oC", 1), Obj("oD", 1), Obj("oE", 3), Obj("oF", 0)}));
    const CObjectResource* a = Object_GetByIndex(0);
    EXPECT_EQ(a->GetEvent(4, 2)->code->index, 6);
    EXPECT_EQ(a->GetEvent(4, 3)->code->index, 7);
    EXPECT_EQ(a->GetEvent(4, 4)->code->index, 6);
    EXPECT_EQ(a->GetEvent(4, 5), nullptr);
    const CObjectResource* f = Object_GetByIndex(5);
    for (int32_t target : {1, 2, 4}) EXPECT_EQ(f->GetEvent(4, target)->code->index, 6) << target;
    EXPECT_EQ(f->GetEvent(4, 3)->code->index, 7);
}

TEST_F(ObjectLoad, AParentCycleEndsTheWalks) {
    ASSERT_TRUE(Load({Obj("oA", 1, {{{0, 1}}}), Obj("oB", 0, {{}, {{0, 2}}})}));
    EXPECT_EQ(Object_GetByIndex(0)->GetEvent(1, 0)->code->index, 2);
    EXPECT_EQ(Object_GetByIndex(1)->GetEvent(0, 0)->code->index, 1);
}

TEST_F(ObjectLoad, AddedObjectsFollowTheLoadedOnes) {
    ASSERT_TRUE(Load(std::vector<ObjectDef>(10, Obj("o"))));
    EXPECT_EQ(Object_Add(), 10);
    EXPECT_STREQ(Object_GetName(10), "__newobject10");
    EXPECT_EQ(g_ObjectCount, 11);
    EXPECT_EQ(Object_GetByIndex(10)->GetEvent(0, 0), nullptr);
}

TEST_F(ObjectLoad, DeletingAParentTakesItsHandlersFromTheChildren) {
    ASSERT_TRUE(Load({Obj("oParent", -1, {{{0, 1}}}), Obj("oChild", 0, {{}, {{0, 2}}})}));
    EXPECT_EQ(Object_Find("oChild"), 1);
    EXPECT_EQ(Object_Find("oChil"), -1);
    Object_Delete(0);
    const CObjectResource* child = Object_GetByIndex(1);
    EXPECT_EQ(child->GetEvent(0, 0), nullptr);
    EXPECT_EQ(child->parent, nullptr);
    EXPECT_NE(child->GetOwnEvent(1, 0), nullptr);
    EXPECT_EQ(Object_Find("oParent"), -1);
}

// Each damage points one offset or count of a written file outside it.
TEST_F(ObjectLoad, DamagedChunksFailWithoutLeavingObjects) {
    const ObjectDef a = Obj("oA", -1, {{{0, 1}}, {}, {{3, 2}}});
    file_ = WriteFile({a}, 15);
    const uint32_t at = ObjtAt(file_);
    const uint32_t record = Le32(file_, at + 4);
    const uint32_t events = record + 80;
    const uint32_t typeList = Le32(file_, events + 4);
    const uint32_t handler = Le32(file_, typeList + 4);
    const uint32_t huge = 0x7FFFFFF0u;
    const struct {
        const char* name;
        uint32_t offset;
        uint32_t value;
    } cases[] = {
        {"object count", at, 1000},
        {"record offset", at + 4, huge},
        {"name offset", record, huge},
        {"vertex count", record + 64, huge},
        {"event type count", events, huge},
        {"handler list", events + 4, huge},
        {"handler entry", typeList + 4, huge},
        {"action count", handler + 4, huge},
        {"action record", handler + 8, huge},
    };
    const Bytes good = file_;
    for (const auto& c : cases) {
        file_ = good;
        PutLe32(file_, c.offset, c.value);
        EXPECT_FALSE(LoadBytes(15)) << c.name;
        EXPECT_TRUE(damaged_) << c.name;
        EXPECT_EQ(g_ObjectCount, 0) << c.name;
        EXPECT_FALSE(Object_Exists(0)) << c.name;
    }
    file_ = good;
    EXPECT_TRUE(LoadBytes(15));
}

TEST(ObjectChunkInTheLoader, ADamagedChunkFailsTheLoad) {
    datafile::DataFileWriter w;
    datafile::HeaderDef header;
    header.projectName = "Objects";
    header.roomOrder = {};
    datafile::WriteHeader(w, header);
    datafile::WriteObjects(w, {ObjectDef{}}, header.version);
    Bytes file = w.Finish();
    const uint32_t at = ObjtAt(file);
    PutLe32(file, Le32(file, at + 4), 0x7FFFFFF0u);  // the name offset
    EXPECT_FALSE(Harness_Start(file.data(), file.size()));
    EXPECT_EQ(Harness_LastExitCode(), 1);
    EXPECT_NE(std::string(Harness_ConsoleText()).find("the OBJT chunk is damaged (a name lies outside the file)"),
              std::string::npos)
        << Harness_ConsoleText();
    Harness_Stop();
    Object_FreeAll();
}

}  // namespace
