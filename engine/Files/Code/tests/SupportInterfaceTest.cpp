#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Files/Buffer/IBuffer.h"
#include "GameNames.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Compiled/SupportInterface.h"
#include "engine/Files/Code/tests/GameCodeSupport.h"
#include "engine/Files/Code/tests/WorldTestSupport.h"

namespace {

using valuetest::Show;
using valuetest::Val;
using worldtest::kSlot0;
using worldtest::OBJ_ROCK;
using worldtest::OBJ_SLIME;
using worldtest::OBJ_UNKNOWN;

class Support : public worldtest::World {};

// ---- debug_get_callstack --------------------------------------------------------------------

tsl::Value g_stack;

}  // namespace

namespace tsl::game {

const Builtin callstack{"debug_get_callstack"};

// A script that asks for the call stack on its (0-based) line 3.
TSL_SCRIPT(show_stack) {
    TSL_LINE(3); return callstack();
}

// A Step event calling the script on its line 11.
TSL_EVENT(objSlime, Step, 0) {
    TSL_LINE(11); g_stack = show_stack();
}

}  // namespace tsl::game

namespace {

TEST_F(Support, TheCallStackOfAScriptCalledFromAnEvent) {
    InitCallstackFunctions();
    ASSERT_TRUE(codetest::LinkCode());
    CInstance* slime = Spawn(OBJ_SLIME, 100001);
    CCode step(codetest::CodeIndex("tsl_Object_objSlime_Step_0"), 0);

    Val result;
    Code_Execute(slime, slime, &step, &result.v, 0);
    ASSERT_EQ(g_stack.Kind(), uint32_t(VALUE_ARRAY));
    const ScriptArray* a = g_stack.Raw()->arr;
    ASSERT_EQ(a->rowCount, 1);
    ASSERT_EQ(a->rows[0].length, 3);
    EXPECT_EQ(Show(&a->rows[0].values[0]), "s:tsl_Script_show_stack:4");
    EXPECT_EQ(Show(&a->rows[0].values[1]), "s:tsl_Object_objSlime_Step_0:12");
    EXPECT_EQ(Show(&a->rows[0].values[2]), "n:0");
    EXPECT_EQ(g_CallstackHead, nullptr);
    g_stack = tsl::Value();
}

TEST_F(Support, RecordsWithoutALineShowTheBareName) {
    const std::string longName(300, 'n');  // longer than the first text buffer
    CallstackRecord outer{nullptr, longName.c_str(), 0};
    CallstackRecord builtin{&outer, "array_length", -1};
    CallstackRecord unnamed{&builtin, nullptr, 2147483647};
    g_CallstackHead = &unnamed;
    Val result("s:old");
    F_DebugGetCallstack(&result.v, nullptr, nullptr, 0, nullptr);
    ASSERT_EQ(result.v.Kind(), uint32_t(VALUE_ARRAY));
    const ArrayRow& row = result.v.arr->rows[0];
    ASSERT_EQ(row.length, 4);
    EXPECT_EQ(Show(&row.values[0]), "s::2147483648");
    EXPECT_EQ(Show(&row.values[1]), "s:array_length");
    EXPECT_EQ(Show(&row.values[2]), "s:" + longName + ":1");
    EXPECT_EQ(Show(&row.values[3]), "n:0");

    g_CallstackHead = nullptr;
    F_DebugGetCallstack(&result.v, nullptr, nullptr, 0, nullptr);
    ASSERT_EQ(result.v.arr->rows[0].length, 1);
    EXPECT_EQ(Show(&result.v.arr->rows[0].values[0]), "n:0");
}

TEST_F(Support, PoppingARecordMakesItsCallerTheHead) {
    CallstackRecord outer{nullptr, "outer", 1};
    CallstackRecord inner{&outer, "inner", 2};
    g_CallstackHead = &inner;
    CallstackRecord_Pop(&inner);
    EXPECT_EQ(g_CallstackHead, &outer);
    EXPECT_STREQ(VM_CallstackText(), "");
}

// ---- Calls by index -------------------------------------------------------------------------

struct Seen {
    std::vector<std::string> args;
    std::string running;
    std::string resultAtEntry;
    int32_t count = -1;
} g_seen;

void Recorder(ScriptValue* result, CInstance*, CInstance*, int32_t count, ScriptValue* args) {
    g_seen.count = count;
    g_seen.running = Builtin_RunningName();
    g_seen.resultAtEntry = Show(result);
    g_seen.args.clear();
    for (int32_t i = 0; i < count; ++i) g_seen.args.push_back(Show(&args[i]));
    ScriptValue_SetString(result, "done");
}

TEST_F(Support, ABuiltinGetsItsArgumentsAndAFreshResult) {
    Builtin_Register("first", Recorder, 0);
    Builtin_Register("record", Recorder, -1);
    const int32_t index = 1;

    std::vector<std::string> notations = {"i:1", "s:two", "a"};
    for (int n = 0; n < 20; ++n) notations.push_back("n:" + std::to_string(n));  // beyond the inline block
    std::vector<Val*> cells;
    std::vector<ScriptValue*> args;
    for (const std::string& text : notations) {
        cells.push_back(new Val(text));
        args.push_back(&cells.back()->v);
    }
    const int32_t stringRefs = cells[1]->v.str->refCount;

    for (int32_t count : {3, 23}) {
        SCOPED_TRACE(count);
        Val result("s:previous");
        ScriptString* previous = result.v.str;
        ++previous->refCount;
        EXPECT_EQ(Builtin_CallByIndex(nullptr, nullptr, &result.v, count, index, args.data()), &result.v);
        EXPECT_EQ(g_seen.count, count);
        EXPECT_EQ(g_seen.running, "record");
        EXPECT_EQ(g_seen.resultAtEntry, "u");
        ASSERT_EQ(g_seen.args.size(), size_t(count));
        EXPECT_EQ(g_seen.args[1], "s:two");
        EXPECT_EQ(g_seen.args[count - 1], Show(args[count - 1]));
        EXPECT_EQ(result.Show(), "s:done");
        EXPECT_EQ(previous->refCount, 1);  // the result's old string was released
        ScriptString_Release(previous);
        EXPECT_EQ(cells[1]->v.str->refCount, stringRefs);  // the copies took no reference
        EXPECT_EQ(g_RunningBuiltin, nullptr);
    }
    for (Val* cell : cells) delete cell;
}

void Echo(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    ScriptValue_Assign(result, &args[0]);
}

TEST_F(Support, TheResultMayBeOneOfTheArguments) {
    Builtin_Register("echo", Echo, 1);
    Val x("s:kept");
    ScriptValue* args[] = {&x.v};
    Builtin_CallByIndex(nullptr, nullptr, &x.v, 1, 0, args);
    EXPECT_EQ(x.Show(), "s:kept");

    Val list("x");
    ScriptValue_SetString(ScriptValue_IndexForWrite(&list.v, 0), "element");
    ScriptValue* element[] = {ScriptValue_Index(&list.v, 0)};
    Builtin_CallByIndex(nullptr, nullptr, &list.v, 1, 0, element);  // list = echo(list[0])
    EXPECT_EQ(list.Show(), "s:element");
}

TEST_F(Support, AnIndexOutsideTheRegistryRaisesInsteadOfCalling) {
    Builtin_Register("record", Recorder, -1);
    g_seen = Seen{};
    for (int32_t index : {-1, 1, 99999}) {
        Val result("s:previous");
        Builtin_CallByIndex(nullptr, nullptr, &result.v, 0, index, nullptr);
        EXPECT_EQ(result.Show(), "u");
        EXPECT_EQ(TakeErrors(), " !Calling built-in function with unknown index " + std::to_string(index));
    }
    EXPECT_EQ(g_seen.count, -1);
}

}  // namespace

namespace tsl::game {

TSL_SCRIPT(twice, n) { return argument.Count() > 0 ? 2 * n : Value(-1); }

}  // namespace tsl::game

namespace {

TEST_F(Support, ScriptsAreCalledByTheirIndexInTheScriptTable) {
    InitCallstackFunctions();
    ASSERT_TRUE(tsl::LinkGame());
    ASSERT_GE(Script_Find("twice"), 0);
    const ScriptTableEntry* twice = Script_Get(Script_Find("twice"))->compiled;
    Script_Reset();
    Script_Add("twice", twice, 4);
    Script_Add("no_code", twice, -1);
    Val arg("n:21");
    ScriptValue* args[] = {&arg.v};

    struct Case {
        int32_t index;
        const char* result;
        const char* errors;
    };
    const Case cases[] = {
        {0, "n:42", ""},
        {1, "n:0", ""},  // a script without code runs nothing and answers 0
        {2, "n:0", " !Calling script with unknown index 2"},
        {-1, "n:0", " !Calling script with unknown index -1"},
    };
    for (const Case& c : cases) {
        Val result("s:previous");
        Script_CallByIndex(nullptr, nullptr, &result.v, 1, c.index, args);
        EXPECT_EQ(result.Show(), c.result) << c.index;
        EXPECT_EQ(TakeErrors(), c.errors);
    }
    Val result("s:untouched");
    Extension_CallByIndex(nullptr, nullptr, &result.v, 1, 500000, args);
    EXPECT_EQ(result.Show(), "s:untouched");
}

// ---- Reads that report ----------------------------------------------------------------------

TEST_F(Support, AFailedReadRaisesTheErrorThatExplainsIt) {
    CInstance* slime = Spawn(OBJ_SLIME, 100001);
    ScriptValue_SetInt32(ScriptValue_IndexForWrite(slime->SlotAt(0), 1), 5);
    ScriptValue_SetInt32(slime->SlotAt(1), 9);

    struct Case {
        int32_t target;
        int32_t id;
        int32_t index;
        const char* result;
        const char* errors;
    };
    const Case cases[] = {
        {100001, kSlot0 + 1, ARRAY_INDEX_NONE, "i:9", ""},
        {OBJ_SLIME, kSlot0, 1, "i:5", ""},
        {100001, kSlot0, 32003, "n:0",
         " !Variable Index [1,3] out of range [1,-1] - 100001.100000(100000,32003)"},
        {100001, kSlot0, 4, "n:0", " !Variable Index [0,4] out of range [1,2] - 100001.100000(100000,4)"},
        {OBJ_ROCK, kSlot0, ARRAY_INDEX_NONE, "x",
         " !Unable to find any instance for object index '2' name 'objRock'"},
        {OBJ_UNKNOWN, kSlot0, ARRAY_INDEX_NONE, "x",
         " !Unable to find any instance for object index '77' name '<undefined>'"},
        {100001, kSlot0 + 5, ARRAY_INDEX_NONE, "x", " !Variable Get 100001 (100005, -2147483648)"},
        {TARGET_SELF, kSlot0, ARRAY_INDEX_NONE, "x",
         " !Unable to find any instance for object index '-1' name '<undefined>'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errors);
        Val result;
        Variable_GetOrReport(c.target, c.id, c.index, &result.v);
        EXPECT_EQ(result.Show(), c.result);
        EXPECT_EQ(TakeErrors(), c.errors);
        EXPECT_FALSE(ArrayBoundsError.pending);  // a report consumes the record
    }
}

// ---- Buffers --------------------------------------------------------------------------------

TEST_F(Support, SixtyFourBitWritesGoOutAsOneItem) {
    IBuffer buffer(0, BUFFER_GROW, 1);
    EXPECT_EQ(Buffer_WriteU64Parts(&buffer, 0x89ABCDEFu, 0x01234567u), 0);
    EXPECT_EQ(Buffer_WriteU64(&buffer, 0xFFFFFFFF00000001ull), 0);
    ASSERT_EQ(buffer.usedSize, 16);
    const uint8_t expected[] = {0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01,
                                0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(buffer.data, expected, sizeof expected), 0);
}

}  // namespace
