// Reads and writes built-in variables by name on one instance, as scripts reach them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Compiled/Variables.h"
#include "engine/Files/Variable/BuiltinVariables.h"

namespace vartest {

constexpr int32_t kNoIndex = ARRAY_INDEX_NONE;

class VariableAccess {
protected:
    static int32_t Id(const char* name) {
        const int32_t id = BuiltinVar_Find(name);
        EXPECT_GE(id, 0) << name;
        return id;
    }
    bool Write(const char* name, const ScriptValue& v, int32_t index = kNoIndex) {
        return Variable_Write(self, Id(name), index, &v);
    }
    bool Write(const char* name, double d, int32_t index = kNoIndex) {
        ScriptValue v;
        ScriptValue_SetReal(&v, d);
        return Write(name, v, index);
    }
    // The caller frees the value.
    ScriptValue ReadValue(const char* name, int32_t index = kNoIndex) {
        ScriptValue v;
        ScriptValue_InitUnset(&v);
        EXPECT_TRUE(Variable_Read(self, Id(name), index, &v)) << name;
        return v;
    }
    double Read(const char* name, int32_t index = kNoIndex) {
        const ScriptValue v = ReadValue(name, index);
        EXPECT_EQ(v.Kind(), static_cast<uint32_t>(VALUE_REAL)) << name;
        return v.real;
    }
    std::string ReadText(const char* name) {
        ScriptValue v = ReadValue(name);
        EXPECT_EQ(v.Kind(), static_cast<uint32_t>(VALUE_STRING)) << name;
        const char* text = ScriptValue_GetText(&v);
        std::string s = text ? text : "";
        ScriptValue_Free(&v);
        return s;
    }

    CInstance* self = nullptr;
};

}  // namespace vartest
