#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>

#include "engine/Files/Code/Collector.h"
#include "engine/Files/Code/VariableNames.h"
#include "engine/Files/Code/ZQObjectBase.h"

namespace {

class Names : public testing::Test {
protected:
    void SetUp() override { Variable_InitNameTables(4, 4); }
    void TearDown() override {
        gcEnabled = false;
        g_GlobalObject = nullptr;
    }
};

TEST(HashString, MatchesMurmurHash3X86With32BitsAndSeedZero) {
    struct Case {
        const char* text;
        uint32_t hash;
    };
    const Case cases[] = {
        {"", 0},
        {"a", 0x3C2569B2},
        {"foo", 0xF6A5C420},
        {"test", 0xBA6BD213},
        {"hello", 0x248BFA47},
        {"The quick brown fox jumps over the lazy dog", 0x2E4FF723},
        {"abcde", 0xE89B9AF6},                  // one block and a tail
        {"\xC3\xA9t\xC3\xA9", 0x3393660F},  // bytes above 0x7F count as unsigned
        {"\xFF", 0xFD6CF10D},
    };
    for (const Case& c : cases) EXPECT_EQ(Hash_String(c.text), c.hash) << '"' << c.text << '"';
    EXPECT_EQ(Hash_String(nullptr), 0u);
}

TEST(NameMapTest, KeysWithTheSameHashAreToldApartByText) {
    // These two names share their 31-bit hash.
    const char* a = "v26295";
    const char* b = "v101645";
    ASSERT_EQ(Hash_String(a) & 0x7FFFFFFF, Hash_String(b) & 0x7FFFFFFF);
    NameMap map(NAME_MAP_INITIAL_CAPACITY);
    map.Insert(a, 1);
    EXPECT_EQ(map.Find(b), -1);
    map.Insert(b, 2);
    EXPECT_EQ(map.count, 2);
    ASSERT_GE(map.Find(a), 0);
    ASSERT_GE(map.Find(b), 0);
    EXPECT_EQ(map.entries[map.Find(a)].slot, 1);
    EXPECT_EQ(map.entries[map.Find(b)].slot, 2);
    map.Insert(a, 5);  // an existing key only gets the new slot
    EXPECT_EQ(map.count, 2);
    EXPECT_EQ(map.entries[map.Find(a)].slot, 5);
}

TEST(NameMapTest, GrowsAndKeepsEveryKeyAgainstAReferenceMap) {
    std::mt19937 rng(7);
    NameMap map(NAME_MAP_INITIAL_CAPACITY);
    std::map<std::string, int32_t> reference;
    for (int32_t i = 0; i < 3000; ++i) {
        const std::string key = "name" + std::to_string(rng() % 1500);
        map.Insert(key.c_str(), i);
        reference[key] = i;
    }
    EXPECT_EQ(map.count, static_cast<int32_t>(reference.size()));
    EXPECT_LE(map.count, map.threshold + 1);
    for (const auto& [key, slot] : reference) {
        const int32_t i = map.Find(key.c_str());
        ASSERT_GE(i, 0) << key;
        EXPECT_EQ(map.entries[i].slot, slot);
        EXPECT_STREQ(map.entries[i].key, key.c_str());
    }
    EXPECT_EQ(map.Find("absent"), -1);

    std::map<std::string, int32_t> walked;
    for (int32_t n = 0; n < map.count; ++n) {
        const char* key = nullptr;
        const NameMapEntry* e = map.GetNth(n, &key);
        ASSERT_NE(e, nullptr);
        walked[key] = e->slot;
    }
    EXPECT_EQ(walked, reference);
    EXPECT_EQ(map.GetNth(map.count, nullptr), nullptr);
    EXPECT_EQ(map.GetNth(-1, nullptr), nullptr);
}

TEST_F(Names, MemberNamesShareOneSlotSpaceAndAreCopied) {
    ZQObjectBase a, b;
    char name[16] = "speed";
    const int32_t slot = Variable_SlotForName(&a, name);
    std::strcpy(name, "other");  // the tables keep their own copy
    EXPECT_EQ(Variable_SlotForName(&b, "speed"), slot);
    EXPECT_EQ(Variable_FindInstanceSlot("speed"), slot);
    EXPECT_EQ(Variable_FindSlot(&b, "speed"), slot);
    EXPECT_EQ(Variable_FindSlot(&b, "other"), -1);
    EXPECT_EQ(Variable_FindInstanceSlot("other"), -1);

    // New names take the next positions of the instance name list, past its start capacity.
    for (int32_t i = 1; i < 10; ++i) {
        const std::string n = "m" + std::to_string(i);
        EXPECT_EQ(Variable_SlotForName(&a, n.c_str()), slot + i);
    }
    EXPECT_EQ(InstanceNameList.count, 10);
    EXPECT_STREQ(InstanceNameList.names[slot], "speed");
    EXPECT_STREQ(InstanceNameList.names[slot + 9], "m9");
    EXPECT_EQ(GlobalNameList.count, 0);
}

TEST_F(Names, TheGlobalObjectHasItsOwnNamesOnlyWhileTheCollectorIsOff) {
    ZQObjectBase global, plain;
    g_GlobalObject = &global;
    struct Case {
        bool collector;
        bool globalSpace;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.collector ? "collector on" : "collector off");
        Variable_InitNameTables(0, 0);
        gcEnabled = c.collector;
        Variable_SlotForName(&plain, "first");  // instance slot 0
        const int32_t slot = Variable_SlotForName(&global, "score");
        EXPECT_EQ(Variable_FindSlot(&global, "score"), slot);
        EXPECT_EQ(Variable_SlotForName(&global, "score"), slot);
        if (c.globalSpace) {
            EXPECT_EQ(slot, 0);
            EXPECT_EQ(Variable_FindGlobalSlot("score"), 0);
            EXPECT_EQ(Variable_FindInstanceSlot("score"), -1);
            EXPECT_EQ(Variable_FindSlot(&plain, "score"), -1);
            EXPECT_EQ(Variable_FindSlot(&global, "first"), -1);
        } else {
            EXPECT_EQ(slot, 1);
            EXPECT_EQ(Variable_FindGlobalSlot("score"), -1);
            EXPECT_EQ(Variable_FindSlot(&plain, "score"), 1);
        }
    }
}

TEST_F(Names, InitEmptiesTheTables) {
    ZQObjectBase o;
    Variable_SlotForName(&o, "x");
    Variable_InitNameTables(0, 8);
    EXPECT_EQ(Variable_FindInstanceSlot("x"), -1);
    EXPECT_EQ(InstanceNameList.count, 0);
    EXPECT_EQ(InstanceNameList.capacity, 8);
    EXPECT_EQ(InstanceNameMap->capacity, NAME_MAP_INITIAL_CAPACITY);
    EXPECT_EQ(Variable_SlotForName(&o, "y"), 0);
    Variable_InitNameTables(-3, -1);  // capacities read from a file can be nonsense
    EXPECT_EQ(GlobalNameList.capacity, 0);
    EXPECT_EQ(Variable_SlotForName(&o, "z"), 0);
}

}  // namespace
