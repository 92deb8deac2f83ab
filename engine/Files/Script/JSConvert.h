// Conversions between value kinds for the object runtime, the standard objects and the
// interpreter: ToNumber, ToString, ToObject, ToPrimitive, the integer conversions and ToBoolean.
//
// Conversions that can run script code (an object's valueOf or toString) return a status:
// JS_CONVERT_DONE, JS_CONVERT_FAILED (the caller throws a TypeError) or JS_CONVERT_PENDING (an
// exception is pending; the caller returns at once). F_JS_ToPrimitive releases its result's
// old content first; the other conversions write into a fresh result.
#pragma once

#include <cstdint>

#include "engine/Files/Code/Object/ObjectRuntime.h"  // F_JS_ToNumber

class CInstance;
class ZQObjectBase;
struct ScriptValue;

enum JSConvertStatus : int {
    JS_CONVERT_DONE = 0,
    JS_CONVERT_FAILED = 1,
    JS_CONVERT_PENDING = 2,
};

// Hints of ToPrimitive and [[DefaultValue]], by value kind: number first, string first; any
// other hint orders by the object's class (a Date is read as a string).
constexpr int JS_HINT_NUMBER = 0;
constexpr int JS_HINT_STRING = 1;
constexpr int JS_HINT_NONE = -1;

// Text to number: white space around, "0x" hexadecimal, "Infinity" with or without a sign,
// decimal text; anything else is NaN. Null or empty text (or only white space) is 0.
double JS_TextToNumber(const char* text);

int F_JS_ToString(ScriptValue* result, ScriptValue* value);
// 1 when the value cannot be made an object.
int F_JS_ToObject(ScriptValue* result, ScriptValue* value);
// Objects only: 0 and a copy for an object, else 1.
int JS_ToObjectNoWrap(ScriptValue* result, ScriptValue* value);
int F_JS_ToPrimitive(ScriptValue* result, ScriptValue* value, int hint);
// The object's valueOf and toString, in the hint's order, until one gives a primitive.
int JS_Object_DefaultValue(ZQObjectBase* object, ScriptValue* result, int hint);
// The result is a number holding the 32-bit integer; the status is ToNumber's.
int F_JS_ToInt32(ScriptValue* result, ScriptValue* value);
int JS_ToUint32(ScriptValue* result, ScriptValue* value);
double JS_ToInteger(ScriptValue* value);
bool JS_ToBoolean(ScriptValue* value);
bool JS_IsPrimitive(const ScriptValue* value);
// 0 when the two kinds count as one type (number, int32, int64 and bool all do).
int JS_SameType(uint32_t kindA, uint32_t kindB);

// The global functions isFinite and isNaN: a bool of argument 0 after ToNumber.
void JS_Global_isFinite(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc,
                        ScriptValue* args);
void JS_Global_isNaN(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc,
                     ScriptValue* args);

// From the exception runtime: makes a TypeError with the message and throws it; the caller
// then stops its own work.
void JS_ThrowTypeError(const char* message);
