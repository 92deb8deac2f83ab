#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameNames.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/tests/GameCodeSupport.h"
#include "engine/Files/Code/tests/WorldTestSupport.h"
#include "engine/Files/Run/State/EventContext.h"
#include "engine/Files/Object/EventDispatch.h"
#include "engine/Files/Object/EventState.h"
#include "engine/Files/Run/State/RunState.h"

namespace {

using worldtest::OBJ_ENEMY;
using worldtest::OBJ_ROCK;
using worldtest::OBJ_SLIME;

// What each handler saw: "<body>:<self id>:<event object>/<type>/<number>:<relative>".
std::vector<std::string> g_seen;

void See(const char* body, CInstance* self) {
    g_seen.push_back(std::string(body) + ":" + std::to_string(self->id) + ":" +
                     std::to_string(g_EventContext.objectIndex) + "/" + std::to_string(g_EventContext.eventType) +
                     "/" + std::to_string(g_EventContext.eventSubtype) + ":" + (g_EventRelative ? "rel" : "abs"));
}

}  // namespace

namespace tsl::game {

TSL_EVENT(objEnemy, Step, 0) { See("enemyStep", self.Instance()); }
TSL_EVENT(objEnemy, Create, 0) { See("enemyCreate", self.Instance()); }
// event_inherited: the parent of the object whose handler runs.
TSL_EVENT(objSlime, Create, 0) {
    See("slimeCreate", self.Instance());
    const CObjectResource* current = Object_GetByIndex(g_EventContext.objectIndex);
    PerformEvent_Object(self.Instance(), other.Instance(), current->parentIndex, g_EventContext.eventType,
                        g_EventContext.eventSubtype);
    See("slimeCreateAfter", self.Instance());
}
TSL_EVENT(objRock, Other, 10) {
    g_seen.push_back("user");
    PerformEvent_Instance(self.Instance(), self.Instance(), EVENT_OTHER, EVENT_OTHER_USER0);
}
TSL_EVENT(objEnemy, Alarm, 0) {
    See("goto", self.Instance());
    g_NewRoomRequest = 1;
}
TSL_EVENT(objRock, Alarm, 0) { See("alarm", self.Instance()); }
TSL_EVENT(objRock, CleanUp, 0) { See("cleanUp", self.Instance()); }

}  // namespace tsl::game

namespace {

// The bodies above, each run by the handlers a test enters.
constexpr const char* ENEMY_STEP = "tsl_Object_objEnemy_Step_0";
constexpr const char* ENEMY_CREATE = "tsl_Object_objEnemy_Create_0";
constexpr const char* SLIME_CREATE = "tsl_Object_objSlime_Create_0";
constexpr const char* USER_RECURSE = "tsl_Object_objRock_Other_10";
constexpr const char* GOTO_ROOM = "tsl_Object_objEnemy_Alarm_0";
constexpr const char* ALARM = "tsl_Object_objRock_Alarm_0";
constexpr const char* CLEAN_UP = "tsl_Object_objRock_CleanUp_0";

// objEnemy (0) with its child objSlime (1) and objRock (2), handlers bound to the bodies above.
class EventDispatch : public worldtest::World {
protected:
    void SetUp() override {
        World::SetUp();
        ASSERT_TRUE(codetest::LinkCode());
        g_seen.clear();
        g_NewRoomRequest = ROOM_REQUEST_NONE;
        g_EventContext = EventContext{};
        g_EventContext.eventType = 99;
    }
    void TearDown() override {
        g_NewRoomRequest = ROOM_REQUEST_NONE;
        g_EventRelative = false;
        g_PerformDepth = 0;
        Object_FreeEventLists();
        World::TearDown();
        g_GameLink = nullptr;
    }
    static void Handle(int32_t object, int32_t type, int32_t number, const char* body) {
        codetest::AttachAt(body, object, type, number);
    }
};

TEST_F(EventDispatch, InheritedHandlerRunsWithTheDefiningObjectAsContext) {
    Handle(OBJ_ENEMY, 3, 0, ENEMY_STEP);
    Object_LinkAndWiden();
    CInstance* slime = Spawn(OBJ_SLIME, 100001);
    g_EventRelative = true;

    EXPECT_EQ(PerformEvent_Instance(slime, slime, 3, 0), 1);
    EXPECT_EQ(PerformEvent_Instance(slime, slime, 3, 1), 0);  // no begin-step handler
    EXPECT_EQ(PerformEvent_Instance(nullptr, slime, 3, 0), 0);
    EXPECT_EQ(PerformEvent(slime, slime, 55, 3, 0), 0);  // no such object
    EXPECT_EQ(g_seen, (std::vector<std::string>{"enemyStep:100001:0/3/0:abs"}));
    EXPECT_EQ(g_EventContext.eventType, 99);  // restored
    EXPECT_TRUE(g_EventRelative);
    EXPECT_EQ(g_PerformDepth, 0);
}

TEST_F(EventDispatch, EventInheritedRunsTheParentsHandler) {
    Handle(OBJ_ENEMY, 0, 0, ENEMY_CREATE);
    Handle(OBJ_SLIME, 0, 0, SLIME_CREATE);
    Object_LinkAndWiden();
    CInstance* slime = Spawn(OBJ_SLIME, 100001);
    PerformEvent_Instance(slime, slime, 0, 0);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"slimeCreate:100001:1/0/0:abs", "enemyCreate:100001:0/0/0:abs",
                                                "slimeCreateAfter:100001:1/0/0:abs"}));
}

TEST_F(EventDispatch, RecursionStopsAtDepth32WithAnError) {
    Handle(OBJ_ROCK, EVENT_OTHER, EVENT_OTHER_USER0, USER_RECURSE);
    CInstance* rock = Spawn(OBJ_ROCK, 100001);
    PerformEvent_Instance(rock, rock, EVENT_OTHER, EVENT_OTHER_USER0);
    EXPECT_EQ(g_seen.size(), 32u);
    EXPECT_EQ(TakeErrors(),
              " !PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
    EXPECT_EQ(g_PerformDepth, 0);
}

TEST_F(EventDispatch, AllRunsLiveInstancesInRoomOrder) {
    Handle(OBJ_ENEMY, 3, 0, ENEMY_STEP);
    Handle(OBJ_ROCK, 3, 0, ENEMY_STEP);
    Object_LinkAndWiden();
    Spawn(OBJ_ROCK, 100001, 5);
    Spawn(OBJ_SLIME, 100002, -5);
    Spawn(OBJ_ENEMY, 100003, 0, INSTANCE_FLAG_DESTROYED);
    Spawn(OBJ_ENEMY, 100004, 0, INSTANCE_FLAG_DEACTIVATED);
    Spawn(OBJ_ENEMY, 100005, 1);
    PerformEvent_All(3, 0);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"enemyStep:100002:0/3/0:abs", "enemyStep:100005:0/3/0:abs",
                                                "enemyStep:100001:2/3/0:abs"}));
}

// After a room request only creation, destruction, alarm and other events of persistent
// instances (or in a persistent room) still run.
TEST_F(EventDispatch, ARoomRequestHoldsBackLaterInstances) {
    Handle(OBJ_ENEMY, 3, 0, GOTO_ROOM);
    Handle(OBJ_ENEMY, 2, 0, GOTO_ROOM);
    Handle(OBJ_ROCK, 3, 0, ALARM);
    Handle(OBJ_ROCK, 2, 0, ALARM);
    Spawn(OBJ_ENEMY, 100001, -1);
    Spawn(OBJ_ROCK, 100002, 0, INSTANCE_FLAG_PERSISTENT);
    Spawn(OBJ_ROCK, 100003, 1);

    PerformEvent_All(3, 0);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"goto:100001:0/3/0:abs"}));
    PerformEvent_All(3, 0);  // nothing at all while the change is pending
    EXPECT_EQ(g_seen.size(), 1u);

    g_seen.clear();
    g_NewRoomRequest = ROOM_REQUEST_NONE;
    PerformEvent_All(2, 0);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"goto:100001:0/2/0:abs", "alarm:100002:2/2/0:abs"}));

    g_seen.clear();
    room.persistent = true;
    CInstance* plain = instances.back();
    PerformEvent_Instance(plain, plain, 2, 0);
    PerformEvent_Instance(plain, plain, 3, 0);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"alarm:100003:2/2/0:abs"}));
}

TEST_F(EventDispatch, CleanUpIsSkippedWhileAnErrorIsPending) {
    Handle(OBJ_ROCK, EVENT_CLEAN_UP, 0, CLEAN_UP);
    CInstance* rock = Spawn(OBJ_ROCK, 100001);
    g_ErrorSuppressed = true;
    PerformEvent_Instance(rock, rock, EVENT_CLEAN_UP, 0);
    PerformEvent_All(EVENT_CLEAN_UP, 0);
    EXPECT_TRUE(g_seen.empty());
    g_ErrorSuppressed = false;
    g_NewRoomRequest = 1;  // Clean Up is not held back by a room change
    PerformEvent_Instance(rock, rock, EVENT_CLEAN_UP, 0);
    EXPECT_EQ(g_seen.size(), 1u);
}

TEST_F(EventDispatch, ListsHoldEveryObjectWithAnOwnOrInheritedHandler) {
    Handle(OBJ_ENEMY, 2, 12, ALARM);
    Handle(OBJ_ROCK, 2, 12, ALARM);
    Handle(OBJ_SLIME, 8, 77, ALARM);
    Handle(OBJ_ROCK, 13, 128, ALARM);
    Object_LinkAndWiden();
    Object_BuildEventLists();
    const struct {
        int32_t type, number;
        std::vector<int32_t> objects;
    } cases[] = {
        {2, 12, {0, 1, 2}}, {8, 77, {1}}, {13, 128, {2}}, {2, 11, {}}, {2, 13, {}}, {11, 0, {}},
    };
    for (const auto& c : cases) {
        int32_t count = -1;
        const int32_t* list = Object_GetEventList(c.type, c.number, &count);
        EXPECT_EQ(std::vector<int32_t>(list, list + count), c.objects) << c.type << "/" << c.number;
    }
}

TEST_F(EventDispatch, CollisionPairsAreStoredOncePerObjectPair) {
    Handle(OBJ_ENEMY, 4, OBJ_ROCK, ALARM);
    Handle(OBJ_ROCK, 4, OBJ_ENEMY, ALARM);  // widened to objSlime
    Object_LinkAndWiden();
    Object_BuildEventLists();
    int32_t count = 0;
    const CollisionPair* pairs = Object_GetCollisionPairs(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(pairs[0].first, 0);
    EXPECT_EQ(pairs[0].second, 2);
    EXPECT_EQ(pairs[1].first, 1);
    EXPECT_EQ(pairs[1].second, 2);
    EXPECT_EQ(pairs[1].secondObject, Object_GetByIndex(OBJ_ROCK));
    for (int32_t i : {0, 1, 2}) EXPECT_TRUE(Object_GetByIndex(i)->flags & OBJECT_RESOURCE_COLLISION_EVENTS) << i;

    g_UseCollisionTree = true;  // the tree finds the pairs; the objects are still marked
    Object_BuildEventLists();
    g_UseCollisionTree = false;
    Object_GetCollisionPairs(&count);
    EXPECT_EQ(count, 0);
}

TEST_F(EventDispatch, EventNamesComeFromTheDescriptions) {
    EXPECT_STREQ(EventName(7, 62), "Async Event: HTTP");
    EXPECT_STREQ(EventName(4, OBJ_ROCK), " Step EventobjRock");
}

}  // namespace
