// Arithmetic on script values: the compound assignments that change their left operand in
// place, and the binary operators that build a fresh result from a copy of the left operand.
// int32 and int64 stay integers (wrapping around) while both operands are integers; a number
// operand makes the result a number; a bool left operand keeps kind bool.
#pragma once

#include <cstdint>

#include "engine/Files/Code/Value/ScriptValue.h"

// ---- Compound assignments: change left in place and return it -------------------------------
// A number on the left with a number or an int32 on the right takes the inline path (the
// result is a number whatever the rules; the flags stay); every other pair calls out.
ScriptValue* ScriptValue_AddAssignGeneral(ScriptValue* left, const ScriptValue* right);
ScriptValue* ScriptValue_SubAssignGeneral(ScriptValue* left, const ScriptValue* right);
ScriptValue* ScriptValue_MulAssignGeneral(ScriptValue* left, const ScriptValue* right);
ScriptValue* ScriptValue_DivAssignGeneral(ScriptValue* left, const ScriptValue* right);
inline bool ScriptValue_NumberOperands(const ScriptValue* left, const ScriptValue* right, double* r) {
    if (left->Kind() != VALUE_REAL) return false;
    const uint32_t rk = right->Kind();
    if (rk == VALUE_REAL) {
        *r = right->real;
    } else if (rk == VALUE_INT32) {
        *r = right->i32;
    } else {
        return false;
    }
    return true;
}
inline ScriptValue* ScriptValue_AddAssign(ScriptValue* left, const ScriptValue* right) {
    double r;
    if (!ScriptValue_NumberOperands(left, right, &r)) return ScriptValue_AddAssignGeneral(left, right);
    left->real += r;
    return left;
}
inline ScriptValue* ScriptValue_SubAssign(ScriptValue* left, const ScriptValue* right) {
    double r;
    if (!ScriptValue_NumberOperands(left, right, &r)) return ScriptValue_SubAssignGeneral(left, right);
    left->real -= r;
    return left;
}
inline ScriptValue* ScriptValue_MulAssign(ScriptValue* left, const ScriptValue* right) {
    double r;
    if (!ScriptValue_NumberOperands(left, right, &r)) return ScriptValue_MulAssignGeneral(left, right);
    left->real *= r;
    return left;
}
inline ScriptValue* ScriptValue_DivAssign(ScriptValue* left, const ScriptValue* right) {
    double r;
    if (!ScriptValue_NumberOperands(left, right, &r)) return ScriptValue_DivAssignGeneral(left, right);
    left->real /= r;
    return left;
}
ScriptValue* ScriptValue_ModAssign(ScriptValue* left, const ScriptValue* right);
ScriptValue* ScriptValue_AddAssignInt(ScriptValue* left, int32_t n);
ScriptValue* ScriptValue_AddAssignReal(ScriptValue* left, double x);
ScriptValue* ScriptValue_AddAssignInt64(ScriptValue* left, int64_t n);
ScriptValue* ScriptValue_AddAssignText(ScriptValue* left, const char* text);
ScriptValue* ScriptValue_OrAssignInt(ScriptValue* left, int32_t n);
ScriptValue* ScriptValue_OrAssignInt64(ScriptValue* left, int64_t n);

// Postfix ++ and --: result receives the old value (its own old content released), then the
// operand steps by one. Returns the operand.
ScriptValue* ScriptValue_PostIncrement(ScriptValue* operand, ScriptValue* result);
ScriptValue* ScriptValue_PostDecrement(ScriptValue* operand, ScriptValue* result);

// left (number-like) becomes right's text repeated AsInt32(left) times.
void ScriptValue_StringRepeat(ScriptValue* left, const ScriptValue* right);

// Raises "invalid type for <op> lhs=... (type=...), rhs=... (type=...)".
void ScriptValue_ReportInvalidTypes(const char* op, const ScriptValue* left, const ScriptValue* right);

// ---- Binary operators: result = left op right --------------------------------------------
// The result's old content is released; it may be one of the operands.
void ScriptValue_Add(ScriptValue* result, const ScriptValue* left, const ScriptValue* right);
void ScriptValue_AddValueInt(ScriptValue* result, const ScriptValue* left, int32_t right);
void ScriptValue_AddValueReal(ScriptValue* result, const ScriptValue* left, double right);
void ScriptValue_AddValueFloat(ScriptValue* result, const ScriptValue* left, float right);
void ScriptValue_AddValueInt64(ScriptValue* result, const ScriptValue* left, int64_t right);
void ScriptValue_AddIntValue(ScriptValue* result, int32_t left, const ScriptValue* right);
void ScriptValue_AddRealValue(ScriptValue* result, double left, const ScriptValue* right);
void ScriptValue_AddFloatValue(ScriptValue* result, float left, const ScriptValue* right);
void ScriptValue_AddInt64Value(ScriptValue* result, int64_t left, const ScriptValue* right);

void ScriptValue_Sub(ScriptValue* result, const ScriptValue* left, const ScriptValue* right);
void ScriptValue_SubValueInt(ScriptValue* result, const ScriptValue* left, int32_t right);
void ScriptValue_SubValueReal(ScriptValue* result, const ScriptValue* left, double right);
void ScriptValue_SubValueInt64(ScriptValue* result, const ScriptValue* left, int64_t right);
void ScriptValue_SubIntValue(ScriptValue* result, int32_t left, const ScriptValue* right);
void ScriptValue_SubRealValue(ScriptValue* result, double left, const ScriptValue* right);
void ScriptValue_SubInt64Value(ScriptValue* result, int64_t left, const ScriptValue* right);

void ScriptValue_Mul(ScriptValue* result, const ScriptValue* left, const ScriptValue* right);
void ScriptValue_MulValueInt(ScriptValue* result, const ScriptValue* left, int32_t right);
void ScriptValue_MulValueReal(ScriptValue* result, const ScriptValue* left, double right);
void ScriptValue_MulValueInt64(ScriptValue* result, const ScriptValue* left, int64_t right);
void ScriptValue_MulIntValue(ScriptValue* result, int32_t left, const ScriptValue* right);
void ScriptValue_MulRealValue(ScriptValue* result, double left, const ScriptValue* right);

void ScriptValue_Div(ScriptValue* result, const ScriptValue* left, const ScriptValue* right);
void ScriptValue_DivValueReal(ScriptValue* result, const ScriptValue* left, double right);
void ScriptValue_DivRealValue(ScriptValue* result, double left, const ScriptValue* right);

void ScriptValue_Mod(ScriptValue* result, const ScriptValue* left, const ScriptValue* right);
void ScriptValue_ModValueInt(ScriptValue* result, const ScriptValue* left, int32_t right);

// ---- Text -------------------------------------------------------------------------------------
// A new block holding a then b; a copy of the other when one is null; null when both are.
char* String_Concat(const char* a, const char* b);
