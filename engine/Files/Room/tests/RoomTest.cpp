#include <gtest/gtest.h>

#include <limits>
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

// Placing many instances at once gives the list that inserting them one by one gives, ties and
// NaN depths (never smaller, never larger) included.
TEST(RoomInstanceList, InsertingManyMatchesInsertingOneByOne) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<float> present, added;
    };
    const Case cases[] = {
        {"into an empty list", {}, {3, 1, 2, 1, 3, -4, 0}},
        {"ties with the list", {0, 5, 5, 9}, {5, 0, 9, 10, -1, 5}},
        {"signed zeros", {0.0f, -0.0f}, {-0.0f, 0.0f}},
        {"a NaN added", {1, 2}, {2, nan, 1, 0}},
        {"a NaN present", {1, nan, 0}, {0.5f, 3}},
        {"nothing added", {4, 2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each list gets its own instances under the same ids.
        RoomInstanceList one{nullptr, nullptr, 0}, many{nullptr, nullptr, 0};
        std::vector<CInstance*> made, batch;
        int32_t id = 100000;
        auto make = [&](float depth) {
            auto* i = new CInstance(0, 0, id, 0, false);
            i->depth = depth;
            made.push_back(i);
            return i;
        };
        for (float d : c.present) {
            ++id;
            InstanceList_InsertByDepth(&one, make(d));
            InstanceList_InsertByDepth(&many, make(d));
        }
        for (float d : c.added) {
            ++id;
            InstanceList_InsertByDepth(&one, make(d));
            batch.push_back(make(d));
        }
        InstanceList_InsertManyByDepth(&many, batch.data(), static_cast<int32_t>(batch.size()));
        std::vector<int32_t> idsOne, idsMany;
        for (const CInstance* i = one.first; i; i = i->roomNext) idsOne.push_back(i->id);
        for (const CInstance* i = many.first; i; i = i->roomNext) idsMany.push_back(i->id);
        EXPECT_EQ(idsOne, idsMany);
        EXPECT_EQ(Order(many).substr(Order(many).find('/')), "/" + std::to_string(c.present.size() + c.added.size()));
        for (CInstance* i : made) {
            if (i->roomList) InstanceList_Remove(i->roomList, i);
            delete i;
        }
    }
}

}  // namespace
