#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Compiled/ScriptTable.h"
#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Variable/BuiltinVariables.h"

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


// ---- Binding names at load ------------------------------------------------------------------

bool GetNothing(CInstance*, int32_t, ScriptValue*) { return true; }

class Binding : public Names {
protected:
    void SetUp() override {
        Names::SetUp();
        BuiltinVar_Shutdown();
        BuiltinVar_Add("x", GetNothing, nullptr);
        BuiltinVar_Add("room", GetNothing, nullptr);
    }
    void TearDown() override {
        BuiltinVar_Shutdown();
        Variable_SetCodeVersion(15);
        Script_Reset();
        LocalNames_Load(nullptr, 0, nullptr, 0);
        Names::TearDown();
    }
};

TEST_F(Binding, CodeNamesAreAddedOnceAndBuiltInsKeepTheirIds) {
    EXPECT_EQ(Variable_FindOrAddCodeName("room"), 1);
    const int32_t hp = Variable_FindOrAddCodeName("hp_code");
    EXPECT_EQ(hp, 100000 + CodeNameList.count - 1);
    EXPECT_EQ(Variable_FindOrAddCodeName("mana_code"), hp + 1);
    EXPECT_EQ(Variable_FindOrAddCodeName("hp_code"), hp);

    // Older data files name every variable through this list, whatever the scope.
    Variable_SetCodeVersion(14);
    EXPECT_STREQ(Variable_GetName(nullptr, VARIABLE_SCOPE_GLOBAL, hp + 1), "mana_code");
    EXPECT_STREQ(Variable_GetName(nullptr, VARIABLE_SCOPE_INSTANCE, 100000 + CodeNameList.count), "<unknown variable>");
    EXPECT_STREQ(Variable_GetName(nullptr, VARIABLE_SCOPE_INSTANCE, 0), "x");
}

TEST_F(Binding, NamesOfTheVariableChunkBindToTheirSlots) {
    struct Case {
        const char* name;
        int32_t kind;
        int32_t slot;
        int32_t id;
    };
    const Case cases[] = {
        {"score", VARIABLE_SCOPE_GLOBAL, 3, 100003},
        {"far", VARIABLE_SCOPE_GLOBAL, 1000000, 1100000},  // past the list's capacity: not named
        {"hp", VARIABLE_SCOPE_INSTANCE, 2, 100002},
        {"arguments", VARIABLE_SCOPE_INSTANCE, 9900000, 10000000},  // past the list: the map only
        {"hp", VARIABLE_SCOPE_INSTANCE, 1, 100001},                 // a name bound again moves
        // Built-in scope finds what a name already is.
        {"score", VARIABLE_SCOPE_BUILTIN, 0, 100003},
        {"hp", VARIABLE_SCOPE_BUILTIN, 0, 100001},
        {"room", VARIABLE_SCOPE_BUILTIN, 0, 1},
        {"nothing", VARIABLE_SCOPE_BUILTIN, 0, -1},
        {"odd", -9, 4, 100004},  // other kinds bind nothing
    };
    for (const Case& c : cases) EXPECT_EQ(Variable_BindName(c.name, c.kind, c.slot), c.id) << c.name;

    EXPECT_EQ(GlobalNameList.count, 4);
    EXPECT_STREQ(GlobalNameList_Get(3), "score");
    EXPECT_EQ(GlobalNameList_Get(1), nullptr);
    EXPECT_EQ(GlobalNameList_Get(4), nullptr);
    EXPECT_EQ(GlobalNameList_Get(-1), nullptr);

    struct Name {
        int32_t kind;
        int32_t id;
        const char* name;
    };
    const Name names[] = {
        {VARIABLE_SCOPE_GLOBAL, 100003, "score"},
        {VARIABLE_SCOPE_GLOBAL, 100001, nullptr},  // a gap in the list
        {VARIABLE_SCOPE_INSTANCE, 100001, "hp"},
        {VARIABLE_SCOPE_INSTANCE, 100002, "hp"},  // the list still names the old slot
        {VARIABLE_SCOPE_INSTANCE, 10000000, "arguments"},
        {-11, 100002, "hp"},
        {100005, 100001, "hp"},  // an instance id as the kind
        {VARIABLE_SCOPE_INSTANCE, 100007, "<unknown variable>"},
        {-2, 100001, "<unknown variable>"},
        {VARIABLE_SCOPE_INSTANCE, 1, "room"},
        {VARIABLE_SCOPE_INSTANCE, 5000, "<unknown built-in variable>"},
    };
    for (const Name& n : names) {
        SCOPED_TRACE(n.id);
        const char* got = Variable_GetName(nullptr, n.kind, n.id);
        if (n.name) {
            EXPECT_STREQ(got, n.name);
        } else {
            EXPECT_EQ(got, nullptr);
        }
    }
    ASSERT_EQ(GlobalNameList.capacity, 4);  // past the capacity there is no entry at all
    EXPECT_EQ(Variable_GetName(nullptr, VARIABLE_SCOPE_GLOBAL, 100004), nullptr);

    struct Id {
        const char* name;
        int32_t kind;
        int32_t id;
    };
    const Id ids[] = {
        {"room", 0, 1}, {"hp", 1, 100001}, {"hp", 0, -1}, {"score", 0, 100003},
        {"score", 3, 100003}, {"score", 1, -1}, {"hp", 2, -1},
    };
    for (const Id& i : ids) EXPECT_EQ(Variable_FindIdByName(i.name, i.kind), i.id) << i.name << " " << i.kind;
}

// A data-file image with NUL-terminated names and the locals block that points at them.
struct LocalsImage {
    std::vector<uint8_t> image;
    std::vector<uint8_t> block;

    uint32_t Name(const char* text) {
        const auto offset = static_cast<uint32_t>(image.size());
        image.insert(image.end(), text, text + std::strlen(text) + 1);
        return offset;
    }
    void Word(uint32_t w) {
        for (int i = 0; i < 4; ++i) block.push_back(static_cast<uint8_t>(w >> (8 * i)));
    }
    bool Load(size_t blockSize) const {
        return LocalNames_Load(block.data(), blockSize, image.data(), image.size());
    }
};

TEST_F(Binding, LocalNamesComeFromTheFunctionChunk) {
    LocalsImage f;
    f.image.push_back(0);
    const uint32_t step = f.Name("tsl_Object_objSlime_Step_0"), script = f.Name("tsl_Script_foo");
    const uint32_t i = f.Name("i"), total = f.Name("total"), other = f.Name("other");
    for (uint32_t w : {2u, step, 2u, i, total, script, 1u, other}) f.Word(w);

    ASSERT_TRUE(f.Load(f.block.size()));
    struct Case {
        const char* function;
        int32_t kind;
        int32_t id;
        const char* name;
    };
    const Case cases[] = {
        {"tsl_Object_objSlime_Step_0", VARIABLE_SCOPE_LOCAL, 100001, "total"},
        {"tsl_Object_objSlime_Step_0", -12, 100000, "i"},
        {"tsl_Object_objSlime_Step_0", VARIABLE_SCOPE_LOCAL, 100002, "<unknown variable>"},
        {"tsl_Script_foo", VARIABLE_SCOPE_LOCAL, 100000, "other"},
        {"foo", VARIABLE_SCOPE_LOCAL, 100000, "<unknown variable>"},  // the script is tried only with the collector
        {nullptr, VARIABLE_SCOPE_LOCAL, 100000, "<unknown variable>"},
    };
    for (const Case& c : cases) EXPECT_STREQ(Variable_GetName(c.function, c.kind, c.id), c.name);

    Script_Add("foo", nullptr, 0);  // only the script's name is read
    gcEnabled = true;
    EXPECT_STREQ(Variable_GetName("foo", VARIABLE_SCOPE_LOCAL, 100000), "other");
    gcEnabled = false;
}

TEST_F(Binding, AShortOrWrongLocalsBlockLoadsNothing) {
    LocalsImage f;
    const uint32_t fn = f.Name("fn"), a = f.Name("a");
    for (uint32_t w : {1u, fn, 1u, a}) f.Word(w);
    for (size_t size = 0; size < f.block.size(); ++size) {
        EXPECT_FALSE(f.Load(size)) << size;
        EXPECT_STREQ(Variable_GetName("fn", VARIABLE_SCOPE_LOCAL, 100000), "<unknown variable>");
    }
    ASSERT_TRUE(f.Load(f.block.size()));
    EXPECT_STREQ(Variable_GetName("fn", VARIABLE_SCOPE_LOCAL, 100000), "a");

    struct Case {
        const char* what;
        std::vector<uint32_t> words;
    };
    const Case cases[] = {
        {"name outside the image", {1, 999, 0}},
        {"local name outside the image", {1, fn, 1, 999}},
        {"forged function count", {0x40000000, fn, 0}},
        {"forged local count", {1, fn, 0x40000000, a}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LocalsImage bad;
        bad.image = f.image;
        for (uint32_t w : c.words) bad.Word(w);
        EXPECT_FALSE(bad.Load(bad.block.size()));
        EXPECT_STREQ(Variable_GetName("fn", VARIABLE_SCOPE_LOCAL, 100000), "<unknown variable>");
    }
    // A name that runs into the end of the image has no terminator.
    LocalsImage open;
    open.image = {'f', 'n'};
    for (uint32_t w : {1u, 0u, 0u}) open.Word(w);
    EXPECT_FALSE(open.Load(open.block.size()));
}

}  // namespace
