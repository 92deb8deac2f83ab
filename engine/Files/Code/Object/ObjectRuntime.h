// What values and game code ask of the object runtime: function objects, members along the
// prototype chain, calls, conversions, literals, new, typeof, instanceof and exceptions. Declared here, below the values that use them; defined by the object
// runtime above (engine/Files/Script), which grows on top of values.
#pragma once

#include <cstdint>

class CInstance;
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

// Calls the function value (an object or accessor value holding a function object) with self
// as this and writes its result into result. 0 when it was called, 1 when the value is no
// function object (result untouched), 2 when the call left an exception pending.
int32_t JS_CallIfFunction(ZQObjectBase* self, ScriptValue* result, const ScriptValue* function,
                          int32_t argumentCount, ScriptValue* arguments);

// Conversions into a fresh result value. Returns 0 when done; 1 when the value cannot be
// converted; 2 when an exception is pending.
int F_JS_ToNumber(ScriptValue* result, ScriptValue* value);
int F_JS_ToString(ScriptValue* result, ScriptValue* value);
bool JS_ToBoolean(ScriptValue* value);

// ---- Game code's way in (engine/Files/Code/Facade/GameObjects.h) -------------------------------
// The member along the prototype chain with an accessor resolved by its getter; the result is
// a copy the caller releases. 0 done, 2 an exception is pending.
int32_t JS_GetWithAccessor(ZQObjectBase* object, ScriptValue* result, const char* name);
// [[Put]]: 1 done, 0 refused, 2 an exception is pending.
int32_t JS_Object_Put(ZQObjectBase* object, ScriptValue* value, const char* name, bool throwOnFail);

// Internal runtime functions, called directly with the built-in signature: "@@NewTSLArray@@",
// "@@NewObject@@", "@@new@@", "@@typeof@@", "@@instanceof@@" and "@@script_ref@@".
void F_JS_NewTSLArray(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_JS_NewObject(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_JS_New(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_JS_TypeOf(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_JS_InstanceOf(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_JS_ScriptRef(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// Game code takes what the runtime throws: while a catch scope is open a throw unwinds to it
// instead of ending the game, and the pending value is taken afterwards (false: none).
void JS_OpenCatchScope();
void JS_CloseCatchScope();
bool JS_CatchScopeOpen();
bool JS_TakeException(ScriptValue* out);
// Throws a value as "@@throw@@" does.
void JS_Throw(const ScriptValue* value);

class JSCatchScope {
public:
    JSCatchScope() { JS_OpenCatchScope(); }
    ~JSCatchScope() { JS_CloseCatchScope(); }
    JSCatchScope(const JSCatchScope&) = delete;
    JSCatchScope& operator=(const JSCatchScope&) = delete;
};
// Throws a new TypeError object with the message.
void JS_ThrowTypeError(const char* message);
