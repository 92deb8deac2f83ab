#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "engine/Files/Code/Object/HashMap.h"
#include "engine/Files/Code/Value/ScriptValue.h"

namespace {

// Values are only compared as pointers: a fake address per key is enough.
ScriptValue* FakeCell(int64_t n) {
    return reinterpret_cast<ScriptValue*>(static_cast<uintptr_t>(0x1000 + n * 16));
}
ZQObjectBase* FakeObject(uint64_t address) {
    return reinterpret_cast<ZQObjectBase*>(static_cast<uintptr_t>(address));
}

struct MapHolder {
    HashMap* map = HashMap_Create(8);
    ~MapHolder() { HashMap_Destroy(map); }
};

struct SetHolder {
    ObjectSet set{};
    SetHolder() { ObjectSet_Init(&set, OBJECT_SET_INITIAL_CAPACITY); }
    ~SetHolder() { ObjectSet_Release(&set); }
};

uint32_t Distance(uint32_t hash, int32_t i, int32_t capacity, uint32_t mask) {
    return (static_cast<uint32_t>(capacity) + static_cast<uint32_t>(i) - (hash & mask)) & mask;
}

// Robin Hood order: an entry away from its home sits right behind an entry at least as far
// from its own home, so a probe never crosses a gap or a closer entry before its key.
template <class Table>
void ExpectRobinHoodOrder(const Table& t) {
    int32_t occupied = 0;
    for (int32_t i = 0; i < t.capacity; ++i) {
        const uint32_t h = t.entries[i].hash;
        if (h == 0) continue;
        ++occupied;
        const uint32_t d = Distance(h, i, t.capacity, t.mask);
        if (d == 0) continue;
        const int32_t prev = (i + t.capacity - 1) & static_cast<int32_t>(t.mask);
        ASSERT_NE(t.entries[prev].hash, 0u) << "gap before entry " << i;
        ASSERT_GE(Distance(t.entries[prev].hash, prev, t.capacity, t.mask) + 1, d) << "entry " << i;
    }
    EXPECT_EQ(occupied, t.count);
}

// ---- HashMap --------------------------------------------------------------------------------

TEST(HashMap, GrowsWhenTheCountPassesTheThresholdBeforeInserting) {
    struct Case {
        int inserts;
        int32_t capacity, threshold;
    };
    const Case cases[] = {
        {0, 8, 4},  {4, 8, 4},  {5, 8, 4},
        {6, 16, 9},  // the sixth insertion finds 5 > 4
        {10, 16, 9}, {11, 32, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inserts << " insertions");
        MapHolder m;
        for (int k = 0; k < c.inserts; ++k) HashMap_Insert(m.map, k * 7, FakeCell(k));
        EXPECT_EQ(m.map->capacity, c.capacity);
        EXPECT_EQ(m.map->threshold, c.threshold);
        EXPECT_EQ(m.map->mask, uint32_t(c.capacity - 1));
        EXPECT_EQ(m.map->count, c.inserts);
        for (int k = 0; k < c.inserts; ++k) {
            const HashMapEntry* e = HashMap_Find(m.map, k * 7);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->value, FakeCell(k));
        }
    }
}

TEST(HashMap, InsertingAnExistingIdReplacesTheValueAndKeepsTheCount) {
    MapHolder m;
    for (int k = 0; k < 4; ++k) HashMap_Insert(m.map, k, FakeCell(k));
    HashMap_Insert(m.map, 2, FakeCell(99));
    EXPECT_EQ(m.map->count, 4);
    EXPECT_EQ(HashMap_Find(m.map, 2)->value, FakeCell(99));
    EXPECT_EQ(HashMap_Find(m.map, 3)->value, FakeCell(3));
}

TEST(HashMap, KeysSharingA31BitHashStayApart) {
    const int32_t hashZeroKey = 1903481007;  // (k * 0x9E3779B1 + 1) AND 0x7FFFFFFF is 0
    struct Case {
        int32_t a, b;
    };
    const Case cases[] = {
        {-1, 0x7FFFFFFF},
        {INT32_MIN, 0},
        {hashZeroKey, hashZeroKey | INT32_MIN},
    };
    EXPECT_NE(HashMap_Hash(hashZeroKey), 0u) << "an empty-entry hash would lose the key";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        EXPECT_EQ(HashMap_Hash(c.a), HashMap_Hash(c.b));
        MapHolder m;
        HashMap_Insert(m.map, c.a, FakeCell(1));
        EXPECT_EQ(HashMap_Find(m.map, c.b), nullptr);
        HashMap_Insert(m.map, c.b, FakeCell(2));
        EXPECT_EQ(m.map->count, 2);
        ASSERT_NE(HashMap_Find(m.map, c.a), nullptr);
        ASSERT_NE(HashMap_Find(m.map, c.b), nullptr);
        EXPECT_EQ(HashMap_Find(m.map, c.a)->value, FakeCell(1));
        EXPECT_EQ(HashMap_Find(m.map, c.b)->value, FakeCell(2));
    }
}

TEST(HashMap, RandomInsertsAndFindsAgreeWithAReferenceMap) {
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int32_t> keys(-300, 3000);
    MapHolder m;
    std::map<int32_t, ScriptValue*> reference;
    for (int step = 0; step < 6000; ++step) {
        const int32_t k = keys(rng);
        ScriptValue* v = FakeCell(step);
        HashMap_Insert(m.map, k, v);
        reference[k] = v;
        if (step % 500 == 0) {
            ExpectRobinHoodOrder(*m.map);
            for (int32_t probe = -310; probe < 3010; ++probe) {
                const HashMapEntry* e = HashMap_Find(m.map, probe);
                const auto it = reference.find(probe);
                if (it == reference.end()) {
                    ASSERT_EQ(e, nullptr) << probe;
                } else {
                    ASSERT_NE(e, nullptr) << probe;
                    ASSERT_EQ(e->value, it->second) << probe;
                    ASSERT_EQ(e->key, probe);
                }
            }
        }
    }
    EXPECT_EQ(m.map->count, static_cast<int32_t>(reference.size()));
    ExpectRobinHoodOrder(*m.map);
}

TEST(HashMap, WalksVisitEveryEntryInIndexOrder) {
    MapHolder m;
    std::set<int32_t> inserted;
    for (int32_t k = 0; k < 40; ++k) {
        HashMap_Insert(m.map, k * 13 - 100, FakeCell(k));
        inserted.insert(k * 13 - 100);
    }
    std::vector<int32_t> byIndex;
    for (int32_t i = 0; i < m.map->capacity; ++i) {
        if (m.map->entries[i].hash) byIndex.push_back(m.map->entries[i].key);
    }

    std::vector<int32_t> byNext;
    HashMapIterator it{0, 0};
    while (const HashMapEntry* e = HashMap_Next(m.map, &it)) byNext.push_back(e->key);
    EXPECT_EQ(byNext, byIndex);

    for (int32_t n = 0; n < m.map->count; ++n) {
        int32_t key = 0;
        const HashMapEntry* e = HashMap_GetNth(m.map, n, &key);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(key, byIndex[n]);
    }
    for (int32_t n : {-1, m.map->count, m.map->count + 1}) {
        int32_t key = 12345;
        EXPECT_EQ(HashMap_GetNth(m.map, n, &key), nullptr) << n;
        EXPECT_EQ(key, 12345);
    }

    // Taking drains the whole map, not just the entries before the count meets the visits.
    std::set<int32_t> taken;
    HashMapIterator drain{0, 0};
    HashMapEntry out;
    while (HashMap_TakeNext(m.map, &drain, &out)) EXPECT_TRUE(taken.insert(out.key).second);
    EXPECT_EQ(taken, inserted);
    EXPECT_EQ(m.map->count, 0);
    for (int32_t i = 0; i < m.map->capacity; ++i) EXPECT_EQ(m.map->entries[i].hash, 0u);
    HashMap_Insert(m.map, 5, FakeCell(5));
    EXPECT_EQ(HashMap_Find(m.map, 5)->value, FakeCell(5));
}

// ---- ObjectSet ------------------------------------------------------------------------------

TEST(ObjectSet, RandomInsertsAndRemovalsAgreeWithAReferenceSet) {
    std::mt19937_64 rng(99);
    // Addresses that agree in their low 40 bits share a 31-bit hash; a few high prefixes make
    // sure such pointers meet.
    const uint64_t prefixes[] = {0, 0x0000'7F00'0000'0000ull, 0x0000'5500'0000'0000ull, 0xFFFF'8000'0000'0000ull};
    std::uniform_int_distribution<uint64_t> low(0, 600);
    std::uniform_int_distribution<int> prefix(0, 3), action(0, 2);
    SetHolder s;
    std::set<ZQObjectBase*> reference;
    for (int step = 0; step < 20000; ++step) {
        ZQObjectBase* p = FakeObject(prefixes[prefix(rng)] | (low(rng) << 4));
        if (action(rng) < 2) {
            ObjectSet_Insert(&s.set, p);
            reference.insert(p);
        } else {
            EXPECT_EQ(ObjectSet_Remove(&s.set, p), reference.erase(p) == 1);
        }
        if (step % 1000 == 0) {
            ExpectRobinHoodOrder(s.set);
            for (ZQObjectBase* q : reference) ASSERT_GE(ObjectSet_FindIndex(&s.set, q), 0);
        }
    }
    EXPECT_EQ(s.set.count, static_cast<int32_t>(reference.size()));
    ExpectRobinHoodOrder(s.set);
    for (ZQObjectBase* q : reference) EXPECT_TRUE(ObjectSet_Remove(&s.set, q));
    EXPECT_EQ(s.set.count, 0);
}

TEST(ObjectSet, HashUsesTheWholeAddress) {
    // Addresses that differ only above bit 31, or whose shifted value has its low 31 bits
    // clear, are still kept apart and found again.
    const uint64_t addresses[] = {0x1000, 0x0000'7F12'3456'7800ull, 0x0000'0001'0000'1000ull, 0x7FFF'FFFF'00ull,
                                  0xFFFF'FFFF'FFFF'FF00ull};
    SetHolder all;
    for (uint64_t address : addresses) {
        SCOPED_TRACE(testing::Message() << std::hex << address);
        EXPECT_NE(ObjectSet_Hash(FakeObject(address)), 0u);
        SetHolder s;
        ObjectSet_Insert(&s.set, FakeObject(address));
        ObjectSet_Insert(&s.set, FakeObject(address));
        EXPECT_EQ(s.set.count, 1);
        EXPECT_GE(ObjectSet_FindIndex(&s.set, FakeObject(address)), 0);
        ObjectSet_Insert(&all.set, FakeObject(address));
    }
    EXPECT_EQ(all.set.count, int32_t(std::size(addresses)));
}

TEST(ObjectSet, ObjectsOfOneBlockSpreadOverTheTable) {
    // Objects allocated side by side must not pile up in a few homes.
    constexpr int kObjects = 4096;
    SetHolder s;
    for (uint64_t i = 0; i < kObjects; ++i) ObjectSet_Insert(&s.set, FakeObject(0x7F00'0000'0000ull + i * 256));
    std::set<uint32_t> homes;
    for (uint64_t i = 0; i < kObjects; ++i) homes.insert(ObjectSet_Hash(FakeObject(0x7F00'0000'0000ull + i * 256)) & s.set.mask);
    EXPECT_GT(homes.size(), size_t(kObjects) / 2);
}

TEST(ObjectSet, ClearKeepsTheCapacityAndRemoveAtIgnoresEmptyEntries) {
    SetHolder s;
    for (uint64_t i = 1; i <= 40; ++i) ObjectSet_Insert(&s.set, FakeObject(i << 8));
    const int32_t capacity = s.set.capacity;
    EXPECT_GT(capacity, OBJECT_SET_INITIAL_CAPACITY);
    ObjectSet_Clear(&s.set);
    EXPECT_EQ(s.set.count, 0);
    EXPECT_EQ(s.set.capacity, capacity);
    EXPECT_EQ(ObjectSet_FindIndex(&s.set, FakeObject(5 << 8)), -1);
    for (int32_t i : {-1, 0, capacity - 1, capacity}) ObjectSet_RemoveAt(&s.set, i);
    EXPECT_EQ(s.set.count, 0);
}

}  // namespace
