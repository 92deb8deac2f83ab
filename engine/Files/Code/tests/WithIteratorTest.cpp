#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Files/Code/Compiled/WithIterator.h"
#include "engine/Files/Code/tests/WorldTestSupport.h"

namespace {

using worldtest::OBJ_ENEMY;
using worldtest::OBJ_ROCK;
using worldtest::OBJ_SLIME;
using worldtest::OBJ_UNKNOWN;

class With : public worldtest::World {
protected:
    void SetUp() override {
        World::SetUp();
        self = Spawn(OBJ_ROCK, 100100, 50);
        other = Spawn(OBJ_ROCK, 100200, 60);
    }

    static std::string Name(const CInstance* i) { return i ? std::to_string(i->id - 100000) : "null"; }

    // Runs a with-loop as compiled code does: the ids visited (self and other in each pass),
    // the count Begin gave, and self and other after End.
    std::string Run(int32_t target) {
        CInstance* s = self;
        CInstance* o = other;
        WithIterator it;
        const int32_t count = WithIterator_Begin(&it, &s, &o, target);
        std::string passes;
        if (count > 0) {
            do {
                passes += Name(s) + "/" + Name(o) + " ";
            } while (WithIterator_Next(&it, &s));
            EXPECT_FALSE(WithIterator_Next(&it, &s));  // asking again stays at the end
        } else {
            EXPECT_EQ(s, self);
            EXPECT_EQ(o, other);
        }
        WithIterator_End(&it, &s, &o);
        EXPECT_EQ(s, self);
        EXPECT_EQ(o, other);
        return std::to_string(count) + ": " + passes;
    }

    CInstance* self = nullptr;
    CInstance* other = nullptr;
};

TEST_F(With, EachTargetVisitsItsInstancesFromTheLastCollected) {
    Spawn(OBJ_SLIME, 100003, 30);
    Spawn(OBJ_ENEMY, 100001, 10);
    Spawn(OBJ_SLIME, 100002, 20);
    Spawn(OBJ_SLIME, 100004, 15, INSTANCE_FLAG_DEACTIVATED);
    Spawn(OBJ_SLIME, 100005, 16, INSTANCE_FLAG_DESTROYED);
    Spawn(OBJ_SLIME, 100006, 0, 0, OBJECT_CHANGED);
    Spawn(OBJ_ENEMY, 100007, 0, 0, ADDED);
    Spawn(OBJ_SLIME, 100008, 0, INSTANCE_FLAG_DEACTIVATED, ADDED);

    struct Case {
        int32_t target;
        const char* passes;
    };
    const Case cases[] = {
        {TARGET_SELF, "1: 100/100 "},
        {TARGET_BUILTIN, "1: 100/100 "},
        {TARGET_OTHER, "1: 200/100 "},  // self and other swap for the pass
        // The room in depth order is 1, 2, 3, 100, 200; the loop walks it backwards.
        {TARGET_ALL, "5: 200/100 100/100 3/100 2/100 1/100 "},
        {100002, "1: 2/100 "},
        {100004, "0: "},  // deactivated
        {100005, "0: "},  // destroyed
        {100099, "0: "},
        // The object's list, in the order instances were added (3, 1, 2), then the pending
        // lists with this exact object: the pending slime does not count for its parent.
        {OBJ_ENEMY, "4: 7/100 2/100 1/100 3/100 "},
        {OBJ_SLIME, "3: 6/100 2/100 3/100 "},
        {OBJ_UNKNOWN, "0: "},
        {TARGET_NOONE, "-1: "},
        {TARGET_GLOBAL, "-1: "},
        {TARGET_LOCAL, "-1: "},
        {-8, "0: "},
        {-100, "0: "},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(c.target), c.passes) << "target " << c.target;
}

TEST_F(With, AnObjectWithoutLiveInstancesRunsNoPass) {
    Spawn(OBJ_SLIME, 100001, 0, INSTANCE_FLAG_DEACTIVATED);
    Spawn(OBJ_SLIME, 100002, 0, INSTANCE_FLAG_DESTROYED);
    EXPECT_EQ(Run(OBJ_SLIME), "0: ");
    EXPECT_EQ(Run(OBJ_ENEMY), "0: ");
    CurrentRoom = nullptr;
    EXPECT_EQ(Run(TARGET_ALL), "0: ");
}

TEST_F(With, AnInstanceCollectedTwiceIsVisitedOnceAtItsLastPlace) {
    CInstance* a = Spawn(OBJ_SLIME, 100001);
    Spawn(OBJ_SLIME, 100002);
    ChangeList_Add(&AddedInstances, a);  // in the object's list and still pending
    EXPECT_EQ(Run(OBJ_SLIME), "2: 1/100 2/100 ");
}

TEST_F(With, LoopsNestAndEachRestoresItsOwnSelfAndOther) {
    Spawn(OBJ_SLIME, 100001);
    Spawn(OBJ_SLIME, 100002);
    CInstance* s = self;
    CInstance* o = other;
    WithIterator outer, inner;
    std::string passes;
    ASSERT_EQ(WithIterator_Begin(&outer, &s, &o, OBJ_SLIME), 2);
    do {
        ASSERT_EQ(WithIterator_Begin(&inner, &s, &o, TARGET_OTHER), 1);
        do passes += Name(s) + "/" + Name(o) + " ";
        while (WithIterator_Next(&inner, &s));
        WithIterator_End(&inner, &s, &o);
        passes += "| ";
    } while (WithIterator_Next(&outer, &s));
    WithIterator_End(&outer, &s, &o);
    EXPECT_EQ(passes, "100/2 | 100/1 | ");
    EXPECT_EQ(s, self);
    EXPECT_EQ(o, other);
}

TEST_F(With, TheSetMovesAnInstanceAddedAgainToItsEnd) {
    CInstance* a = Spawn(OBJ_SLIME, 100001);
    CInstance* b = Spawn(OBJ_SLIME, 100002);
    EXPECT_FALSE(WithSet_AddCheck(a));
    EXPECT_FALSE(WithSet_AddCheck(b));
    EXPECT_TRUE(WithSet_AddCheck(a));
    EXPECT_EQ(g_WithSet.count, 2);
    // A with-loop empties the set before it collects, and leaves it empty.
    EXPECT_EQ(Run(OBJ_ROCK), "2: 200/100 100/100 ");
    EXPECT_EQ(g_WithSet.count, 0);
    EXPECT_EQ(a->links[INSTANCE_WITHSET_LINK].list, nullptr);
    EXPECT_EQ(a->links[INSTANCE_WITHSET_LINK].next, &a->links[INSTANCE_WITHSET_LINK]);
}

}  // namespace
