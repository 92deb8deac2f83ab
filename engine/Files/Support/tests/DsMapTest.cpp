#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/Files/Support/DsMap.h"
#include "engine/Files/Support/Support.h"

namespace {

std::vector<std::string> Keys(const CDS_Map& map) {
    std::vector<std::string> keys;
    for (const DsMapEntry* e = map.FindFirst(); e; e = map.FindNext(e->key)) keys.push_back(e->key);
    return keys;
}

uint32_t BucketOf(const char* key) { return CRC32_CalcString(key) & 255u; }

class DsMapTest : public ::testing::Test {
protected:
    void TearDown() override { DsMap_DestroyAll(); }
};

TEST_F(DsMapTest, SlotsAreReusedAndBadIndexesIgnored) {
    const int32_t a = DsMap_Create();
    const int32_t b = DsMap_Create();
    EXPECT_NE(a, b);
    DsMap_Destroy(a);
    DsMap_Destroy(a);  // twice: nothing
    DsMap_Destroy(-1);
    DsMap_Destroy(1 << 20);
    EXPECT_FALSE(DsMap_Exists(a));
    EXPECT_EQ(DsMap_Get(-1), nullptr);
    EXPECT_EQ(DsMap_Get(1 << 20), nullptr);
    EXPECT_EQ(DsMap_Create(), a);
    DsMap_DestroyAll();
    EXPECT_FALSE(DsMap_Exists(b));
}

TEST_F(DsMapTest, AddingAPresentKeyChangesNothing) {
    CDS_Map map;
    EXPECT_TRUE(map.AddRealOrString("k", 1, nullptr));
    EXPECT_FALSE(map.AddRealOrString("k", 0, "text"));
    EXPECT_TRUE(map.AddRealOrString("t", 5, "text"));
    EXPECT_TRUE(map.AddRealOrString(nullptr, 3, nullptr));
    EXPECT_EQ(map.Count(), 3);
    const DsMapEntry* k = map.Find("k");
    ASSERT_NE(k, nullptr);
    EXPECT_FALSE(k->isText);
    EXPECT_EQ(k->number, 1.0);
    EXPECT_EQ(k->text, nullptr);
    const DsMapEntry* t = map.Find("t");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isText);
    EXPECT_STREQ(t->text, "text");
    EXPECT_EQ(t->number, 0.0);
    ASSERT_NE(map.Find(""), nullptr);
    EXPECT_EQ(map.Find("")->number, 3.0);
    EXPECT_EQ(map.Find("K"), nullptr);
    EXPECT_EQ(map.Find(nullptr), nullptr);

    map.Clear();
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.Find("k"), nullptr);
    EXPECT_EQ(map.FindFirst(), nullptr);
    EXPECT_TRUE(map.AddRealOrString("k", 2, nullptr));

    // Of two pairs with one key, the first is kept.
    const DsMapPair pairs[] = {{"k", 1, nullptr}, {"k", 2, nullptr}, {"j", 0, "j"}};
    const CDS_Map* made = DsMap_Get(DsMap_CreateWithPairs(3, pairs));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Count(), 2);
    EXPECT_EQ(made->Find("k")->number, 1.0);
}

TEST_F(DsMapTest, IterationGoesByBucketThenInsertion) {
    // Keys chosen so that their buckets are out of insertion order and two of them share one.
    std::vector<std::string> keys;
    for (int i = 0; keys.size() < 300; ++i) keys.push_back("key" + std::to_string(i));
    CDS_Map map;
    for (const std::string& key : keys) ASSERT_TRUE(map.AddRealOrString(key.c_str(), 0, nullptr));
    std::vector<std::string> expected = keys;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const std::string& a, const std::string& b) { return BucketOf(a.c_str()) < BucketOf(b.c_str()); });
    ASSERT_NE(expected, keys);
    EXPECT_EQ(Keys(map), expected);
    for (const std::string& key : keys) ASSERT_NE(map.Find(key.c_str()), nullptr) << key;

    EXPECT_EQ(map.FindNext(expected.back().c_str()), nullptr);  // the last
    EXPECT_EQ(map.FindNext("absent"), nullptr);

    // One bucket: insertion order throughout.
    CDS_Map chain(1);
    for (const std::string& key : keys) chain.AddRealOrString(key.c_str(), 0, nullptr);
    EXPECT_EQ(Keys(chain), keys);
    CDS_Map none(0);  // no bucket is not a table: one bucket
    none.AddRealOrString("a", 0, nullptr);
    none.AddRealOrString("b", 0, nullptr);
    EXPECT_EQ(Keys(none), (std::vector<std::string>{"a", "b"}));
}

TEST_F(DsMapTest, ClearWaitsForTheDsMutex) {
    CDS_Map map;
    map.AddRealOrString("k", 1, nullptr);
    std::thread clearer;
    {
        DsMutexGuard guard;
        DsMutexGuard again;  // re-entrant on one thread
        clearer = std::thread([&map] { map.Clear(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(map.Count(), 1);
    }
    clearer.join();
    EXPECT_EQ(map.Count(), 0);
}

}  // namespace
