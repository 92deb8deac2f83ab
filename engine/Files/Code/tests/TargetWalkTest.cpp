#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/Files/Code/Object/TargetWalk.h"
#include "engine/Files/Code/tests/WorldTestSupport.h"

namespace {

using worldtest::OBJ_ENEMY;
using worldtest::OBJ_ROCK;
using worldtest::OBJ_SLIME;
using worldtest::OBJ_UNKNOWN;

// objSlime is objEnemy's child. In the room: 1 enemy, 2 slime, 3 slime marked deactivated,
// 4 slime marked destroyed, 5 rock; waiting in the change lists: 6 slime (object changed),
// 7 enemy and 8 slime (added), 10 slime (activation), 11 of an object that does not exist
// (object changed); 9 slime in the room's deactivated list.
class TargetWalk : public worldtest::World {
protected:
    void SetUp() override {
        World::SetUp();
        Spawn(OBJ_ENEMY, 100001, 1);
        Spawn(OBJ_SLIME, 100002, 2);
        Spawn(OBJ_SLIME, 100003, 3, INSTANCE_FLAG_DEACTIVATED);
        Spawn(OBJ_SLIME, 100004, 4, INSTANCE_FLAG_DESTROYED);
        Spawn(OBJ_ROCK, 100005, 5);
        Spawn(OBJ_SLIME, 100006, 0, 0, OBJECT_CHANGED);
        Spawn(OBJ_ENEMY, 100007, 0, 0, ADDED);
        Spawn(OBJ_SLIME, 100008, 0, 0, ADDED);
        Spawn(OBJ_SLIME, 100009, 0, INSTANCE_FLAG_DEACTIVATED, DEACTIVATED);
        Spawn(OBJ_SLIME, 100010, 0, 0, ACTIVATION_CHANGED);
        Spawn(OBJ_UNKNOWN, 100011, 0, 0, OBJECT_CHANGED);
        self = Instance_FindById(100005);
        other = Instance_FindById(100001);
    }

    // The ids the walk offers under the rules, in order, as "1 2 5".
    template <uint32_t Rules>
    static std::string Walk(int32_t target, CInstance* self, CInstance* other) {
        std::string ids;
        const int32_t offered = Target_Walk<Rules>(target, self, other, [&ids](CInstance* i) {
            ids += (ids.empty() ? "" : " ") + std::to_string(i->id - 100000);
            return true;
        });
        const CInstance* first = Target_First<Rules>(target, self, other);
        EXPECT_EQ(first ? std::to_string(first->id - 100000) : "", ids.substr(0, ids.find(' ')));
        EXPECT_EQ(offered, ids.empty() ? 0 : static_cast<int32_t>(std::count(ids.begin(), ids.end(), ' ') + 1));
        return ids;
    }

    CInstance* self = nullptr;
    CInstance* other = nullptr;
};

TEST_F(TargetWalk, EachRuleDecidesWhichInstancesTheTargetNames) {
    constexpr uint32_t kAny = TARGET_ANY_STATE;
    constexpr uint32_t kPending = TARGET_CHANGED | TARGET_ADDED;
    using Walker = std::string (*)(int32_t target, CInstance* self, CInstance* other);
    struct Case {
        int32_t target;
        Walker walk;  // Walk<rules>
        const char* ids;
    } cases[] = {
        // All: the room's active list in depth order.
        {TARGET_ALL, Walk<0>, "1 2 5"},
        {TARGET_ALL, Walk<kAny>, "1 2 3 4 5"},
        {TARGET_ALL, Walk<kPending | TARGET_DEACTIVATED>, "1 2 5"},
        // An instance id.
        {100002, Walk<0>, "2"},
        {100003, Walk<0>, ""},
        {100003, Walk<TARGET_ID_LIVE>, "3"},
        {100004, Walk<TARGET_ID_LIVE>, ""},
        {100004, Walk<kAny>, "4"},
        {100008, Walk<0>, "8"},
        {100099, Walk<kAny>, ""},
        // An object: its instances and its descendants', or its own only.
        {OBJ_ENEMY, Walk<0>, "1 2"},
        {OBJ_ENEMY, Walk<kAny>, "1 2 3 4"},
        {OBJ_ENEMY, Walk<TARGET_OBJECT_ONLY>, "1"},
        {OBJ_SLIME, Walk<0>, "2"},
        {OBJ_ROCK, Walk<0>, "5"},
        // The change lists give instances of exactly the object, or of its descendants too.
        {OBJ_ENEMY, Walk<kPending>, "1 2 7"},
        {OBJ_ENEMY, Walk<kPending | TARGET_PENDING_DESCENDANTS>, "1 2 6 7 8"},
        {OBJ_ENEMY, Walk<TARGET_CHANGED | TARGET_PENDING_DESCENDANTS>, "1 2 6"},
        {OBJ_SLIME, Walk<kPending>, "2 6 8"},
        {OBJ_SLIME, Walk<TARGET_ADDED>, "2 8"},
        // The activation list and the deactivated list, every state counting.
        {OBJ_SLIME, Walk<kAny | TARGET_CHANGED | TARGET_ACTIVATION>, "2 3 4 6 10"},
        {OBJ_SLIME, Walk<kAny | TARGET_ACTIVATION | TARGET_DEACTIVATED>, "2 3 4 10 9"},
        {OBJ_ENEMY, Walk<kAny | TARGET_ACTIVATION | TARGET_DEACTIVATED>, "1 2 3 4 9"},
        {OBJ_ENEMY, Walk<TARGET_DEACTIVATED>, "1 2"},
        // An index that names no object: only the change lists can answer, unless it must.
        {OBJ_UNKNOWN, Walk<kPending>, "11"},
        {OBJ_UNKNOWN, Walk<kPending | TARGET_KNOWN_OBJECT>, ""},
        // Self and other, only when the rules let them name anything.
        {TARGET_SELF, Walk<TARGET_SELF_OTHER>, "5"},
        {TARGET_OTHER, Walk<TARGET_SELF_OTHER>, "1"},
        {TARGET_SELF, Walk<kAny | kPending>, ""},
        {TARGET_NOONE, Walk<kAny | TARGET_SELF_OTHER>, ""},
        {TARGET_GLOBAL, Walk<kAny | kPending>, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.walk(c.target, self, other), c.ids) << "target " << c.target << " case " << (&c - cases);
    }
}

TEST_F(TargetWalk, AVisitThatAnswersFalseEndsTheWalk) {
    int32_t visits = 0;
    const int32_t offered = Target_Walk<TARGET_ANY_STATE | TARGET_ADDED>(OBJ_ENEMY, nullptr, nullptr,
                                                                        [&visits](CInstance*) { return ++visits < 3; });
    EXPECT_EQ(visits, 3);
    EXPECT_EQ(offered, 3);
}

TEST_F(TargetWalk, InstancesAddedToAChangeListDuringTheWalkAreOfferedToo) {
    std::string ids;
    Target_Walk<TARGET_ADDED>(OBJ_SLIME, nullptr, nullptr, [&](CInstance* i) {
        ids += std::to_string(i->id - 100000) + " ";
        if (i->id == 100008) Spawn(OBJ_SLIME, 100012, 0, 0, ADDED);
        return true;
    });
    EXPECT_EQ(ids, "2 8 12 ");
}

}  // namespace
