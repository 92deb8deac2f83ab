#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Files/Runner/ResourceTable.h"

namespace {

std::vector<int> g_destroyed;
void Destroy(void* record) { g_destroyed.push_back(*static_cast<int*>(record)); }

int g_records[8] = {0, 1, 2, 3, 4, 5, 6, 7};

class ResourceTableTest : public testing::Test {
protected:
    void TearDown() override {
        first.Clear();
        last.Clear();
        g_destroyed.clear();
    }
    // "a" at 1, 3 and 5, "b" at 2; slot 0 unnamed, slot 4 empty.
    static void Fill(CResourceTable& t) {
        t.Append(&g_records[0], nullptr);
        t.Append(&g_records[1], "a");
        t.Append(&g_records[2], "b");
        t.Append(&g_records[3], "a");
        t.Grow(5);
        t.Append(&g_records[5], "a");
    }
    CResourceTable first{"ResourceTableTest", RESOURCE_NAME_FIRST, Destroy};
    CResourceTable last{"ResourceTableTest", RESOURCE_NAME_LAST, Destroy};
};

TEST_F(ResourceTableTest, SlotsAndCheckedAccess) {
    Fill(first);
    EXPECT_EQ(first.Count(), 6);
    EXPECT_EQ(first.CountExisting(), 5);
    EXPECT_EQ(first.Get(2), &g_records[2]);
    for (int32_t outside : {-1, 4, 6, 1 << 30}) EXPECT_EQ(first.Get(outside), nullptr) << outside;
    EXPECT_STREQ(first.GetName(2), "b");
    EXPECT_EQ(first.GetName(0), nullptr);
    EXPECT_EQ(first.GetName(-1), nullptr);
    EXPECT_EQ(first.Find(nullptr), -1);
    EXPECT_EQ(first.Find("c"), -1);

    EXPECT_EQ(first.Take(2), &g_records[2]);
    EXPECT_EQ(first.Get(2), nullptr);
    EXPECT_EQ(first.Find("b"), -1);
    first.Clear();
    EXPECT_EQ(first.Count(), 0);
    EXPECT_EQ(g_destroyed, (std::vector<int>{0, 1, 3, 5}));  // the taken record is the caller's
}

// Duplicate names under each rule, then the holder of the name going.
TEST_F(ResourceTableTest, DuplicateNamesFollowTheTablesRule) {
    Fill(first);
    Fill(last);
    EXPECT_EQ(first.Find("a"), 1);
    EXPECT_EQ(last.Find("a"), 5);

    first.Take(1);
    EXPECT_EQ(first.Find("a"), 3);  // as a walk of the table now meets it
    first.Take(5);
    EXPECT_EQ(first.Find("a"), 3);
    first.SetName(3, "c");
    EXPECT_EQ(first.Find("a"), -1);
    EXPECT_EQ(first.Find("c"), 3);

    last.Take(3);
    EXPECT_EQ(last.Find("a"), 5);  // not the holder: nothing changes
    last.Take(5);
    EXPECT_EQ(last.Find("a"), -1);  // slot 1 still has it, but the name is forgotten
    last.SetName(0, "a");
    EXPECT_EQ(last.Find("a"), 0);
}

TEST_F(ResourceTableTest, ManyNamesStayReachableAcrossGrowthAndRemoval) {
    std::vector<std::string> names;
    for (int i = 0; i < 500; ++i) names.push_back("name" + std::to_string(i));
    for (const std::string& n : names) last.Append(nullptr, n.c_str());
    for (int i = 0; i < 500; i += 3) last.Take(i);
    for (int i = 0; i < 500; ++i) EXPECT_EQ(last.Find(names[i].c_str()), i % 3 ? i : -1) << names[i];
    // A slot renamed to its own name keeps it.
    last.SetName(1, last.GetName(1));
    EXPECT_EQ(last.Find("name1"), 1);
}

}  // namespace
