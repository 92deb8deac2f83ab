#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameNames.h"
#include "engine/Files/Code/Compiled/Code.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"

namespace {

// What the compiled bodies saw.
struct Calls {
    static inline std::vector<std::string> log;
    static inline CInstance* self = nullptr;
    static inline CInstance* other = nullptr;
    static inline int32_t argumentCount = -1;
};

}  // namespace

namespace tsl::game {

TSL_EVENT(objChest, Create, 0) {
    Calls::log.push_back("event");
    Calls::self = self.Instance();
    Calls::other = other.Instance();
}

TSL_SCRIPT(AddScore) {
    Calls::log.push_back("script");
    Calls::self = self.Instance();
    Calls::other = other.Instance();
    Calls::argumentCount = argument.Count();
    return 42.0;
}

TSL_ROOM_CODE(rmStart) {}

}  // namespace tsl::game

namespace {

// The code entries of the tests' data file, by code index.
const char* const kCodeNames[] = {"tsl_Object_objChest_Create_0", "tsl_Script_AddScore", "tsl_Room_rmStart_Create"};

// Stand-ins for instances; the bodies only pass them on.
alignas(16) char g_selfStorage[16];
alignas(16) char g_otherStorage[16];
CInstance* const kSelf = reinterpret_cast<CInstance*>(g_selfStorage);
CInstance* const kOther = reinterpret_cast<CInstance*>(g_otherStorage);

class CodeTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tsl::LinkGame());
        ASSERT_TRUE(GameLink_BindCode(kCodeNames, 3));
        Code_Clear();
        Calls::log.clear();
        Calls::self = Calls::other = nullptr;
        Calls::argumentCount = -1;
        g_CodeExecutionEnabled = true;
    }
    void TearDown() override {
        Code_Clear();
        GameLink_Bind(nullptr);
        g_CodeExecutionEnabled = true;
    }

    static bool Listed(const CCode* code) {
        for (const CCode* c = g_CodeList.head; c; c = c->next) {
            if (c == code) return true;
        }
        return false;
    }
};

TEST_F(CodeTest, RecordsBindTheirCompiledBody) {
    struct Case {
        int32_t index;
        int32_t flag;
        int32_t kind;
        const char* name;  // null: no body at that index
        bool listed;
    };
    const Case cases[] = {
        {0, 1, 2, "tsl_Object_objChest_Create_0", true},
        {1, 0, 1, "tsl_Script_AddScore", true},
        {2, 2, 1, "tsl_Room_rmStart_Create", true},
        {2, -1, 1, "tsl_Room_rmStart_Create", true},
        {3, 1, 2, nullptr, true},  // past the compiled table
        {-2, 0, 1, nullptr, false},
    };
    for (const Case& c : cases) {
        const int32_t listedBefore = g_CodeList.count;
        CCode* code = new CCode(c.index, c.flag);
        EXPECT_EQ(code->kind, c.kind) << c.index << "/" << c.flag;
        EXPECT_EQ(code->index, c.index);
        EXPECT_EQ(code->active, 1);
        EXPECT_STREQ(code->text, "");
        EXPECT_EQ(code->textCopy, code->text);
        EXPECT_EQ(code->constantValue.Kind(), VALUE_REAL);
        EXPECT_EQ(code->constantValue.real, 0);
        if (c.name) {
            EXPECT_STREQ(code->name, c.name);
            ASSERT_NE(code->compiled, nullptr);
            EXPECT_STREQ(code->compiled->name, c.name);
        } else {
            EXPECT_EQ(code->name, nullptr);
            EXPECT_EQ(code->compiled, nullptr);
        }
        EXPECT_EQ(Listed(code), c.listed) << c.index;
        EXPECT_EQ(g_CodeList.count, listedBefore + (c.listed ? 1 : 0));
        delete code;
        EXPECT_EQ(g_CodeList.count, listedBefore);
        EXPECT_FALSE(Listed(code));
    }
}

TEST_F(CodeTest, TableSizesToTheGameAndGrowsByHalf) {
    EXPECT_EQ(Code_Add(0, 0), 0);
    EXPECT_EQ(g_CodeTable.capacity, 3);
    EXPECT_EQ(Code_Add(-1, 0), 1);
    EXPECT_EQ(Code_Get(1), nullptr);
    EXPECT_EQ(Code_Add(1, 0), 2);
    EXPECT_EQ(Code_Add(2, 1), 3);
    EXPECT_EQ(g_CodeTable.capacity, 5);
    EXPECT_EQ(g_CodeTable.count, 4);

    EXPECT_STREQ(Code_Get(0)->name, "tsl_Object_objChest_Create_0");
    EXPECT_EQ(Code_Get(3)->kind, 2);
    for (int32_t position : {4, 5, -1}) EXPECT_EQ(Code_Get(position), nullptr) << position;
    EXPECT_EQ(g_CodeList.count, 3);
}

TEST_F(CodeTest, WithoutAnyGameCodeNothingIsAdded) {
    GameLink_Bind(nullptr);
    EXPECT_EQ(Code_Add(0, 0), 0);
    EXPECT_EQ(Code_Add(5, 0), 0);
    EXPECT_EQ(g_CodeTable.count, 0);
    EXPECT_EQ(Code_Get(0), nullptr);
}

TEST_F(CodeTest, CompiledRecordsRunWithSelfAndOther) {
    CCode event(0, 0);
    CCode script(1, 0);
    CCode empty(2, 0);
    ScriptValue result;
    ScriptValue_SetUndefined(&result);

    g_ErrorSuppressed = true;
    EXPECT_TRUE(Code_Execute(kSelf, kOther, &event, &result, 0));
    EXPECT_FALSE(g_ErrorSuppressed);
    EXPECT_EQ(Calls::self, kSelf);
    EXPECT_EQ(Calls::other, kOther);

    EXPECT_TRUE(Code_RunToValue(kOther, kSelf, &script, &result, 2));
    EXPECT_EQ(Calls::self, kOther);
    EXPECT_EQ(Calls::other, kSelf);
    EXPECT_EQ(Calls::argumentCount, 2);
    EXPECT_EQ(result.real, 42);

    EXPECT_TRUE(Code_Run(kSelf, kOther, &empty, &result, 0));
    const std::vector<std::string> expected = {"event", "script"};
    EXPECT_EQ(Calls::log, expected);
}

TEST_F(CodeTest, ConstantRecordCopiesItsValueAndReleasesTheOldResult) {
    CCode code(-1, 0);
    code.kind = CODE_KIND_CONSTANT;
    ScriptValue_SetString(&code.constantValue, "constant");
    ScriptValue old;
    ScriptValue_SetString(&old, "old result");
    ScriptValue result;
    ScriptValue_Copy(&result, &old);
    ASSERT_EQ(old.str->refCount, 2);

    EXPECT_TRUE(Code_Execute(kSelf, kOther, &code, &result, 0));
    EXPECT_EQ(old.str->refCount, 1);
    ASSERT_EQ(result.Kind(), VALUE_STRING);
    EXPECT_EQ(result.str, code.constantValue.str);
    EXPECT_EQ(code.constantValue.str->refCount, 2);

    ScriptValue_Free(&result);
    ScriptValue_Free(&old);
}

TEST_F(CodeTest, SwitchedOffOrEmptyRecordsRunNothingAndAnswerTrue) {
    CCode event(0, 0);
    CCode constant(-1, 0);
    constant.kind = CODE_KIND_CONSTANT;
    ScriptValue_SetReal(&constant.constantValue, 7);
    ScriptValue result;
    ScriptValue_SetReal(&result, 1);

    g_CodeExecutionEnabled = false;
    g_ErrorSuppressed = true;
    EXPECT_TRUE(Code_Execute(kSelf, kOther, &event, &result, 0));
    EXPECT_TRUE(Code_Execute(kSelf, kOther, &constant, &result, 0));
    EXPECT_TRUE(g_ErrorSuppressed);
    EXPECT_EQ(result.real, 1);
    g_ErrorSuppressed = false;

    g_CodeExecutionEnabled = true;
    for (int32_t kind : {0, -1, 4}) {
        event.kind = kind;
        EXPECT_TRUE(Code_Execute(kSelf, kOther, &event, &result, 0)) << kind;
    }
    EXPECT_TRUE(Code_Execute(kSelf, kOther, nullptr, &result, 0));
    EXPECT_TRUE(Calls::log.empty());
    EXPECT_EQ(result.real, 1);
}

}  // namespace
