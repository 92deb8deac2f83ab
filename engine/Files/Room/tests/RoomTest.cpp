#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Room/Room.h"

namespace {

std::string Order(const RoomInstanceList& list) {
    std::string forward, backward;
    for (const CInstance* i = list.first; i; i = i->roomNext) forward += std::to_string(i->id % 100);
    for (const CInstance* i = list.last; i; i = i->roomPrev) backward.insert(0, std::to_string(i->id % 100));
    EXPECT_EQ(forward, backward);
    return forward + "/" + std::to_string(list.count);
}

TEST(RoomInstanceList, InstancesFollowThoseOfEqualOrSmallerDepth) {
    struct Placed {
        int32_t id;
        float depth;
    };
    const Placed placed[] = {{100001, 10}, {100002, 0}, {100003, 10}, {100004, -5}, {100005, 20}, {100006, 0}};
    std::vector<CInstance*> instances;
    RoomInstanceList list{nullptr, nullptr, 0};
    for (const Placed& s : placed) {
        auto* i = new CInstance(0, 0, s.id, 0, false);
        i->depth = s.depth;
        InstanceList_InsertByDepth(&list, i);
        instances.push_back(i);
    }
    EXPECT_EQ(Order(list), "426135/6");

    // The list keeps the depth an instance was sorted under until it is inserted again.
    instances[4]->depth = -10;
    EXPECT_TRUE(InstanceList_Remove(&list, instances[4]));
    EXPECT_EQ(instances[4]->roomNext, nullptr);
    EXPECT_EQ(instances[4]->roomPrev, nullptr);
    InstanceList_InsertByDepth(&list, instances[4]);
    EXPECT_EQ(Order(list), "542613/6");
    for (CInstance* i : instances) InstanceList_Remove(&list, i);
    EXPECT_EQ(Order(list), "/0");
    for (CInstance* i : instances) delete i;
}

}  // namespace
