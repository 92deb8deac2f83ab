// How a built-in family is written. Each built-in is a function with the registry's signature:
//
//     WL_BUILTIN(F_Sqrt);                  // declared in its concern's header when another
//     WL_BUILTIN(F_Sqrt) { ... }           // source registers it
//
// Each family lists its built-ins once, in registration order, in a table file beside them
// (<Family>Builtins.def). The table both registers the family and, through
// wl_add_builtin_family in the area's CMakeLists, gives game code its wrappers
// ("builtins/<Family>.h", all of them in "GameBuiltins.h"), so no name is registered without a
// wrapper or wrapped without being registered. A table line is one of
//
//     BUILTIN(name, F_Function, count)                  count: declared arguments, -1 any number
//     BUILTIN_KEYWORD(bool, F_Bool, 1)                  a name that is a C++ keyword: tsl::bool_
//     BUILTIN_READS(name, F_Function, count, reads)     the function reads `reads` arguments
//                                                       whatever count says (0: only argc many)
//
// A function is registered so that it may read its first count (or reads) arguments whatever
// a call passes: missing ones read as undefined. The registrar turns the table into rows:
//
//     #include "engine/Files/Code/Compiled/BuiltinRows.h"
//     const BuiltinRow kMathRows[] = {
//     #include "engine/Files/Function/MathBuiltins.def"
//     };
//     void InitMathFunctions() { Builtin_RegisterRows(kMathRows); }
//
// Names registered only under a condition (the data file's version, a start-up switch) are a
// table of their own, registered under that condition: a game calls one wrapper of a table
// and gets the whole table's names bound at load.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"

#define WL_BUILTIN(function)                                                                     \
    void function([[maybe_unused]] ScriptValue* result, [[maybe_unused]] CInstance* self,       \
                  [[maybe_unused]] CInstance* other, [[maybe_unused]] int32_t argc,             \
                  [[maybe_unused]] ScriptValue* args)

// One registration: what Builtin_Register takes.
struct BuiltinRow {
    const char* name;
    BuiltinFunction function;
    int32_t argumentCount;
};

// Registers the rows in order.
void Builtin_RegisterRows(const BuiltinRow* rows, size_t count);
template <size_t N>
void Builtin_RegisterRows(const BuiltinRow (&rows)[N]) {
    Builtin_RegisterRows(rows, N);
}

// The most arguments a function may declare that it reads.
constexpr int32_t BUILTIN_MAX_READS = 32;

// Calls function with its first `reads` arguments present: the call's own, then undefined
// values. argc stays as the caller gave it.
void Builtin_CallPadded(BuiltinFunction function, int32_t reads, ScriptValue* result, CInstance* self,
                        CInstance* other, int32_t argc, ScriptValue* args);

template <BuiltinFunction F, int32_t reads>
void Builtin_Padded(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args) {
    if (argc >= reads) {
        F(result, self, other, argc, args);
    } else {
        Builtin_CallPadded(F, reads, result, self, other, argc, args);
    }
}

// The function to register for F when it reads `reads` arguments: F itself when it reads none
// unconditionally, else F behind the padding.
template <BuiltinFunction F, int32_t reads>
constexpr BuiltinFunction Builtin_Reading() {
    static_assert(reads <= BUILTIN_MAX_READS, "raise BUILTIN_MAX_READS");
    if constexpr (reads > 0) {
        return &Builtin_Padded<F, reads>;
    } else {
        return F;
    }
}
