// Structs to JSON: their enumerable own members, nested structs and arrays, and a struct that
// holds itself printed as null where it recurs.
#include <gtest/gtest.h>

#include <json-c/json.h>

#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Object/ContextStack.h"
#include "engine/Files/Code/Object/ObjectTable.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Code/Compiled/ScriptTable.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Function/Json.h"
#include "engine/Files/Script/JSObject.h"

namespace {

class JsonObject : public testing::Test {
protected:
    void SetUp() override {
        Variable_InitNameTables(0, 0);
        GC_Reset();
        GlobalObject_Create(0);
        JS_Runtime_Start();
    }
    void TearDown() override {
        JS_Runtime_Stop();
        g_ContextStack.count = 0;
        GC_Shutdown();
        GC_Reset();
        ZQObjectBase_FreePool();
        Script_Reset();
    }
    static std::string Text(const ScriptValue* value) {
        json_object* node = Json_FromValue(value);
        std::string text = json_object_to_json_string(node);
        json_object_put(node);
        return text;
    }
};

TEST_F(JsonObject, AStructBecomesAnObjectOfItsEnumerableMembers) {
    ZQObjectBase* outer = JS_NewPlainObject();
    ZQObjectBase* inner = JS_NewPlainObject();
    ScriptValue holder{}, v{};
    JS_SetObject(&holder, outer);
    ScriptValue_SetReal(&v, 2);
    outer->DefineValue("n", &v, 7);
    outer->DefineValue("hidden", &v, 6);
    JS_SetObject(&v, inner);
    outer->DefineValue("inner", &v, 7);
    ScriptValue_Free(&v);
    ScriptValue_SetString(&v, "x");
    inner->DefineValue("s", &v, 7);
    ScriptValue_Free(&v);
    // The inner struct holds the outer one: null where it recurs.
    ScriptValue_Copy(&v, &holder);
    inner->DefineValue("back", &v, 7);
    ScriptValue_Free(&v);
    EXPECT_EQ(Text(&holder), "{ \"n\": 2.0, \"inner\": { \"s\": \"x\", \"back\": null } }");
    ScriptValue_Free(&holder);
}

}  // namespace
