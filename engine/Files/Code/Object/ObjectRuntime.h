// What values ask of the object runtime: function objects, members along the prototype chain,
// calls and ToNumber. Declared here, below the values that use them; defined by the object
// runtime above (engine/Files/Script), which grows on top of values.
#pragma once

#include <cstdint>

class ZQObjectBase;
struct ScriptValue;

// True when the object is a function object (method or function reference).
bool JS_Object_IsFunction(const ZQObjectBase* object);

// Looks the member up along the prototype chain. The result is a view of the member's cell
// (no reference is added), or unset when no object of the chain has the member.
void JS_Object_GetProperty(ZQObjectBase* object, ScriptValue* result, const char* name);

// True when the value holds a function object. Kinds that can never be called answer false;
// arrays, pointers, vectors, accessors and iterators raise an error and answer false.
bool JS_IsCallable(const ScriptValue* value);

// Calls the function value with self as this and writes its result into result; a native
// body runs with a null owner on the context stack. 0 when it was called, 1 when the value is
// no function object or has no body that can run yet (result untouched).
int32_t JS_CallIfFunction(ZQObjectBase* self, ScriptValue* result, const ScriptValue* function,
                          int32_t argumentCount, ScriptValue* arguments);

// ToNumber into a fresh result value (kind number). Returns 0 when done; 1 when the value
// cannot be converted; 2 when an exception is pending.
int F_JS_ToNumber(ScriptValue* result, ScriptValue* value);
