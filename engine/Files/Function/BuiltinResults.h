// Result helpers shared by the built-in families: the one-row arrays many built-ins return,
// and copying an argument out as the result.
#pragma once

#include <cstdint>

struct ScriptValue;

// One element of ScriptArray_FromItems: a string when text is non-null, else the number.
struct ScriptArrayItem {
    double value;
    const char* text;
};

// The result becomes a new one-row array of count reals (the variadic doubles, in order).
void ScriptArray_FromReals(ScriptValue* result, int32_t count, ...);
// The result becomes a new one-row array of the count items.
void ScriptArray_FromItems(ScriptValue* result, int32_t count, const ScriptArrayItem* items);

// Releases what the result holds and makes it a copy of value (an argument of any kind). The
// argument cells are the call's own short-lived copies, so an unowned array stays unowned
// rather than taking one of them as its owner.
void Builtin_CopyResult(ScriptValue* result, const ScriptValue* value);
// A truth result: the real 1 or 0.
void Builtin_SetBool(ScriptValue* result, bool value);
// Releases what the result holds and makes it the real value.
void Builtin_SetReal(ScriptValue* result, double value);
