// Calling a registered built-in by name in tests, with its arguments and result in the value
// tests' notation ("n:1.5", "s:text", "a", ...).
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Compiled/SupportInterface.h"
#include "engine/Files/Code/tests/ValueTestSupport.h"

namespace builtintest {

inline int32_t BuiltinIndex(const char* name) {
    int32_t id = -1;
    EXPECT_TRUE(Code_FindFunction(name, &id)) << name;
    return id;
}

inline std::string CallBuiltinWith(const char* name, std::vector<ScriptValue*> args) {
    valuetest::Var result;
    Builtin_CallByIndex(nullptr, nullptr, &result, static_cast<int32_t>(args.size()), BuiltinIndex(name),
                        args.data());
    return valuetest::Show(&result.v);
}

inline std::string CallBuiltin(const char* name, const std::vector<std::string>& notations) {
    std::deque<valuetest::Val> cells;
    for (const std::string& n : notations) cells.emplace_back(n);
    std::vector<ScriptValue*> pointers;
    for (valuetest::Val& v : cells) pointers.push_back(&v);
    return CallBuiltinWith(name, pointers);
}

}  // namespace builtintest
