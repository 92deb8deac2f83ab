// Shared by the operator and conversion tests: values written as short texts, values shown
// the same way, and a recorder for raised errors.
//
// Notation: "n:6.5" number, "i:4" int32, "l:3" int64, "b:1" bool, "s:text" string ("s0" a
// string without text), "u" undefined, "a" an array holding one element, "p:10" a pointer
// (hex), "o" a plain object, "z" null, "x" unset, "v" vec3.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"

namespace valuetest {

inline ZQObjectBase* SharedObject() {
    static ZQObjectBase object;
    return &object;
}

// Fills a fresh cell from its notation.
inline void Make(ScriptValue* v, const std::string& notation) {
    ScriptValue_InitUnset(v);
    const char tag = notation[0];
    const char* rest = notation.size() > 2 ? notation.c_str() + 2 : "";
    switch (tag) {
        case 'n': ScriptValue_SetReal(v, std::strtod(rest, nullptr)); break;
        case 'i': ScriptValue_SetInt32(v, static_cast<int32_t>(std::strtoll(rest, nullptr, 10))); break;
        case 'l': ScriptValue_SetInt64(v, std::strtoll(rest, nullptr, 10)); break;
        case 'b': ScriptValue_SetBool(v, false); v->real = std::strtod(rest, nullptr); break;
        case 's': ScriptValue_SetString(v, notation == "s0" ? nullptr : notation.c_str() + 2); break;
        case 'u': ScriptValue_SetUndefined(v); break;
        case 'a': ScriptValue_SetReal(ScriptValue_IndexForWrite(v, 0), 5); break;
        case 'p':
            v->ptr = reinterpret_cast<void*>(static_cast<uintptr_t>(std::strtoull(rest, nullptr, 16)));
            v->flags = 0;
            v->kind = VALUE_PTR;
            break;
        case 'o':
            v->obj = SharedObject();
            v->flags = 0;
            v->kind = VALUE_OBJECT;
            break;
        case 'z': v->i64 = 0; v->kind = VALUE_NULL; break;
        case 'x': break;
        case 'v': v->i64 = 0; v->kind = VALUE_VEC3; break;
        default: ADD_FAILURE() << "bad value notation " << notation;
    }
}

inline std::string ShowReal(double d) {
    if (d != d) return "nan";
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, d);
    return std::string(text, r.ptr);
}

inline std::string Show(const ScriptValue* v) {
    switch (v->Kind()) {
        case VALUE_REAL: return "n:" + ShowReal(v->real);
        case VALUE_INT32: return "i:" + std::to_string(v->i32);
        case VALUE_INT64: return "l:" + std::to_string(v->i64);
        case VALUE_BOOL: return "b:" + ShowReal(v->real);
        case VALUE_STRING:
            if (!v->str || !v->str->text) return "s0";
            return std::string("s:") + v->str->text;
        case VALUE_UNDEFINED: return "u";
        case VALUE_ARRAY: return "a";
        case VALUE_PTR: {
            char text[32];
            std::snprintf(text, sizeof text, "p:%llx",
                          static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(v->ptr)));
            return text;
        }
        case VALUE_OBJECT: return "o";
        case VALUE_NULL: return "z";
        case VALUE_UNSET: return "x";
        default: return "kind " + std::to_string(v->Kind());
    }
}

// A value cell that releases what it holds; it never moves, so arrays may name it as owner.
struct Val {
    ScriptValue v;
    explicit Val(const std::string& notation = "x") { Make(&v, notation); }
    Val(const Val&) = delete;
    Val& operator=(const Val&) = delete;
    ~Val() { ScriptValue_Free(&v); }
    ScriptValue* operator&() { return &v; }
    std::string Show() const { return valuetest::Show(&v); }
};

// A value cell that starts undefined and releases what it holds.
struct Var {
    ScriptValue v;
    Var() { ScriptValue_SetUndefined(&v); }
    Var(const Var&) = delete;
    Var& operator=(const Var&) = delete;
    ~Var() { ScriptValue_Free(&v); }
    ScriptValue* operator&() { return &v; }
};

constexpr int32_t At(int32_t row, int32_t column) { return row * ARRAY_ROW_STRIDE + column; }

inline void PutReal(ScriptValue* array, int32_t packed, double d) {
    Var tmp;
    ScriptValue_SetReal(&tmp, d);
    ScriptValue_SetIndexed(array, &tmp, packed);
}

// Records every raised error instead of ending the process.
class ErrorRecorder : public ::testing::Test {
protected:
    static std::vector<std::string>& Messages() {
        static std::vector<std::string> messages;
        return messages;
    }
    static void Record(const char* message) { Messages().push_back(message); }

    void SetUp() override {
        Messages().clear();
        previous_ = Error_SetReportHandler(Record);
        g_ErrorSuppress = false;
        g_ErrorSuppressed = false;
    }
    void TearDown() override {
        Error_SetReportHandler(previous_);
        g_ErrorSuppress = false;
        g_ErrorSuppressed = false;
    }

    // The messages raised so far, joined as " !first !second" (empty when none), then cleared.
    static std::string TakeErrors() {
        std::string joined;
        for (const std::string& m : Messages()) joined += " !" + m;
        Messages().clear();
        return joined;
    }

private:
    ErrorReportHandler previous_ = nullptr;
};

}  // namespace valuetest
