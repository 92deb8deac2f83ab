#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/Files/Support/DataStructures/DsMap.h"
#include "engine/Files/Support/Support.h"
#include "engine/Files/Support/tests/DsTestSupport.h"

namespace {

using dstest::DsTest;
using dstest::Pairs;
using dstest::Show;
using dstest::Val;

std::string Keys(const CDS_Map& map) {
    std::string text;
    for (const CDS_MapEntry* e = map.FindFirst(); e; e = map.FindNext(&e->key)) text += (text.empty() ? "" : " ") + Show(&e->key);
    return text;
}

uint32_t BucketOf(const char* notation) {
    Val v(notation);
    return DsValue_Hash(&v) & 255u;
}

// A string key whose bucket in a default map is the one asked for.
std::string KeyInBucket(uint32_t bucket) {
    for (int i = 0;; ++i) {
        const std::string key = "s:k" + std::to_string(i);
        if (BucketOf(key.c_str()) == bucket) return key;
    }
}

class DsMapTest : public DsTest {};

TEST_F(DsMapTest, AddReplaceSetAndDeleteFollowTheirRules) {
    CDS_Map map;
    Val k("s:k"), one("n:1"), two("n:2"), three("s:3");
    EXPECT_TRUE(map.Add(&k, &one));
    EXPECT_FALSE(map.Add(&k, &two));  // present: unchanged
    EXPECT_EQ(Pairs(map), "s:k=n:1");
    EXPECT_TRUE(map.Replace(&k, &two));
    Val j("s:j");
    EXPECT_FALSE(map.Replace(&j, &three));  // absent: added
    EXPECT_EQ(Show(&map.Find(&j)->value), "s:3");
    Val out("u");
    map.Set(&k, &three, &out);
    EXPECT_EQ(out.Show(), "n:2");  // the previous value
    Val absent("s:new");
    map.Set(&absent, &one, &out);
    EXPECT_EQ(out.Show(), "n:1");  // the new value
    EXPECT_EQ(map.Size(), 3);
    map.Delete(&absent);
    map.Delete(&absent);  // absent now: nothing
    EXPECT_EQ(map.Size(), 2);
    EXPECT_FALSE(map.Exists(&absent));
    EXPECT_TRUE(map.Exists(&k));
}

TEST_F(DsMapTest, NumberLikeKeysFindEachOtherButNotTheirText) {
    CDS_Map map;
    Val five("i:5"), real("n:5"), text("s:5"), v("n:0");
    EXPECT_TRUE(map.Add(&five, &v));
    EXPECT_FALSE(map.Add(&real, &v));
    EXPECT_TRUE(map.Exists(&real));
    EXPECT_FALSE(map.Exists(&text));  // a string key hashes its text
    Val asInt64("l:5"), asBool("b:1"), one("n:1");
    EXPECT_TRUE(map.Exists(&asInt64));
    map.Add(&one, &v);
    EXPECT_TRUE(map.Exists(&asBool));
    // Set through an equal key of another kind stores that key.
    map.Set(&real, &v);
    EXPECT_EQ(Show(&map.Find(&five)->key), "n:5");
}

TEST_F(DsMapTest, NearlyEqualNumbersWithOtherHashesAreTwoEntries) {
    CDS_Map map;
    Val sum("n:0"), third("n:0.3"), a("s:a"), b("s:b");
    sum.v.real = 0.1 + 0.2;
    EXPECT_TRUE(map.Add(&sum, &a));
    EXPECT_TRUE(map.Add(&third, &b));
    EXPECT_EQ(map.Size(), 2);
    EXPECT_EQ(Show(&map.Find(&third)->value), "s:b");
}

TEST_F(DsMapTest, IterationGoesByBucketThenInsertion) {
    CDS_Map map;
    const std::string late = KeyInBucket(7), early = KeyInBucket(3), early2 = KeyInBucket(3) + "x";
    Val v("n:0");
    for (const std::string& key : {late, early}) {
        Val k(key);
        map.Add(&k, &v);
    }
    EXPECT_EQ(Keys(map), early + " " + late);
    EXPECT_EQ(Show(&map.FindLast()->key), late);

    CDS_Map single(1);
    for (const char* key : {"s:z", "n:3", "s:a", "i:-7"}) {
        Val k(key);
        single.Add(&k, &v);
    }
    EXPECT_EQ(Keys(single), "s:z n:3 s:a i:-7");
    EXPECT_EQ(single.BucketCount(), 1);
    EXPECT_EQ(CDS_Map(0).BucketCount(), 1);
    EXPECT_EQ(CDS_Map(-5).BucketCount(), 1);

    // Deleting and adding again moves the key to the end of its bucket.
    Val z("s:z");
    single.Delete(&z);
    single.Add(&z, &v);
    EXPECT_EQ(Keys(single), "n:3 s:a i:-7 s:z");
    Val last("i:-7"), first("n:3"), absent("s:none");
    EXPECT_EQ(Show(&single.FindPrevious(&last)->key), "s:a");
    EXPECT_EQ(single.FindPrevious(&first), nullptr);
    EXPECT_EQ(single.FindNext(&z), nullptr);
    EXPECT_EQ(single.FindNext(&absent), nullptr);
    EXPECT_EQ(single.FindPrevious(&absent), nullptr);
}

// find next and previous as the scripts' walk from the first entry gives them.
const CDS_MapEntry* WalkNext(const CDS_Map& map, const ScriptValue* key, bool next) {
    const CDS_MapEntry* previous = nullptr;
    for (const CDS_MapEntry* e = map.FindFirst(); e; e = map.Next(e)) {
        if (DsValue_Equal(&e->key, key)) return next ? map.Next(e) : previous;
        previous = e;
    }
    return nullptr;
}

TEST_F(DsMapTest, FindNextAndPreviousAgreeWithTheWalkFromTheStart) {
    struct Mix {
        const char* name;
        std::vector<std::string> keys;
    };
    std::vector<Mix> mixes = {
        {"strings", {}}, {"whole numbers", {}}, {"numbers near each other", {}}, {"text and numbers alike", {}}};
    for (int i = 0; i < 300; ++i) {
        mixes[0].keys.push_back("s:key" + std::to_string(i));
        mixes[1].keys.push_back("n:" + std::to_string(i * 7 - 500));
        mixes[2].keys.push_back("n:" + std::to_string(i / 3) + (i % 3 ? ".00000000" + std::to_string(i % 3) : ""));
        mixes[3].keys.push_back((i % 2 ? "s:" : "i:") + std::to_string(i / 2));
    }
    for (const Mix& mix : mixes) {
        for (int32_t buckets : {256, 4}) {
            CDS_Map map(buckets);
            Val v("n:0");
            for (const std::string& key : mix.keys) {
                Val k(key);
                map.Append(&k, &v);  // duplicates kept, as the compact form keeps them
            }
            std::vector<std::string> probes = mix.keys;
            probes.push_back("s:absent");
            probes.push_back("n:123456.5");
            // Again after deleting some keys and adding them back at their buckets' ends.
            for (int round = 0; round < 2; ++round) {
                for (const std::string& probe : probes) {
                    Val k(probe);
                    ASSERT_EQ(map.FindNext(&k), WalkNext(map, &k, true)) << mix.name << " " << probe;
                    ASSERT_EQ(map.FindPrevious(&k), WalkNext(map, &k, false)) << mix.name << " " << probe;
                }
                for (size_t i = 0; i < mix.keys.size(); i += 5) {
                    Val k(mix.keys[i]);
                    map.Delete(&k);
                    if (i % 10 == 0) map.Add(&k, &v);
                }
            }
        }
    }
}

TEST_F(DsMapTest, CopyKeepsItsBucketsAndTheSourceOrder) {
    CDS_Map source, copy(1);
    Val v("n:1");
    for (const char* key : {"s:a", "s:b", "s:c"}) {
        Val k(key);
        source.Add(&k, &v);
    }
    source.FindFirst()->value.kind |= DS_MARK_LIST;
    copy.Copy(&source);
    EXPECT_EQ(copy.BucketCount(), 1);
    EXPECT_EQ(Keys(copy), Keys(source));  // one bucket: the source's order
    EXPECT_EQ(copy.FindFirst()->value.kind, VALUE_REAL | DS_MARK_LIST);
    copy.Copy(&copy);
    EXPECT_EQ(copy.Size(), 3);
    // List 1 does not exist, so clearing destroys nothing.
    source.Clear();
    copy.Clear();
    EXPECT_TRUE(copy.Empty());
}

TEST_F(DsMapTest, TextKeysFromTheEngine) {
    CDS_Map map;
    EXPECT_TRUE(map.AddRealOrString("n", 4, nullptr));
    EXPECT_TRUE(map.AddRealOrString("t", 0, "text"));
    EXPECT_FALSE(map.AddRealOrString("n", 5, nullptr));
    EXPECT_EQ(Show(&map.FindText("n")->value), "n:4");
    EXPECT_EQ(Show(&map.FindText("t")->value), "s:text");
    EXPECT_EQ(map.FindText("absent"), nullptr);
    EXPECT_EQ(map.FindText(nullptr), nullptr);
}

TEST_F(DsMapTest, HashesFollowTheKeyKinds) {
    Val number("n:5"), int32("i:5"), text("s:5"), noText("s0"), empty("s:"), undefined("u");
    EXPECT_EQ(DsValue_Hash(&number), DsValue_Hash(&int32));
    EXPECT_EQ(DsValue_Hash(&text), CRC32_CalcString("5"));
    EXPECT_EQ(DsValue_Hash(&noText), 0xFFFFFFFFu);
    EXPECT_EQ(DsValue_Hash(&empty), 0xFFFFFFFFu);
    EXPECT_EQ(DsValue_Hash(&undefined), 0u);
}

}  // namespace
