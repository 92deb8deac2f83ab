// Function objects (CScriptRef, object kind 3) and calls: a bound self, padded arguments, the
// Arguments object, accessor getters and setters, script functions, new and instanceof.
#pragma once

#include <cstdint>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"

class CScriptRef;
class ZQObjectBase;
struct ScriptValue;

// A raw entry behind "[[Call_Cpp_Builtin]]": a built-in variable's getter or setter reached as
// a function. Called as (self, 0, value).
using JSBridgeEntry = bool (*)(ZQObjectBase* self, int32_t arrayIndex, ScriptValue* value);

// Calls F with self (its bound self when that holds an object) and writes its result. 0 done,
// 1 F is no function object or has no body to run, 2 an exception is pending.
int32_t JS_Call(ZQObjectBase* self, ScriptValue* result, ZQObjectBase* function, int32_t argc, ScriptValue* args);
// JS_CallIfFunction is declared in ObjectRuntime.h.

// The Arguments object of a call: class "Arguments", "length" argc, the elements as copies,
// "callee" unless strict.
void JS_MakeArguments(ScriptValue* result, ZQObjectBase* function, int32_t argc, ScriptValue* args, bool strict);

// An accessor member's getter and setter; any other member is left alone. 0 done, 2 thrown.
int32_t JS_AccessorGet(ZQObjectBase* self, ScriptValue* result, const ScriptValue* member);
int32_t JS_AccessorSet(ZQObjectBase* self, const ScriptValue* value, const ScriptValue* member);

// A function object with prototype Function.prototype, class "Function", the ordinary hooks,
// has-instance JS_FunctionHasInstance and "length" (flags 0). native may be null.
CScriptRef* JS_NewFunctionObject(BuiltinFunction native, int32_t length);
// "@@script_ref@@": a function object for script id - 100000, with its prototype object.
// An id that names no script leaves the result untouched.
void JS_MakeScriptFunction(ScriptValue* result, int32_t scriptId);
// A bound function: calls target with boundSelf and the bound arguments before its own.
// Callable like any function object and constructible when the target is.
CScriptRef* JS_MakeBoundFunction(ZQObjectBase* target, const ScriptValue* boundSelf, int32_t argc,
                                 const ScriptValue* args);

// A bridge function: its call goes to entry through "[[Call_Cpp_Builtin]]".
CScriptRef* JS_MakeBridgeFunction(JSBridgeEntry entry, int32_t length);
// Accessor objects (object kind 2) of bridge or native functions; a null half stays unset.
ZQObjectBase* JS_MakeBridgeAccessor(JSBridgeEntry get, JSBridgeEntry set);
ZQObjectBase* JS_MakeNativeAccessor(BuiltinFunction get, BuiltinFunction set);
void JS_EmptyFunction(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_ThrowTypeErrorFunction(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// Construct hooks and the has-instance hook.
void JS_ConstructScriptFunction(ScriptValue* result, ZQObjectBase* function, ZQObjectBase* other, int32_t argc,
                                ScriptValue* args);
void JS_ConstructPlainObject(ScriptValue* result, ZQObjectBase* function, ZQObjectBase* other, int32_t argc,
                             ScriptValue* args);
int32_t JS_FunctionHasInstance(ZQObjectBase* function, const ScriptValue* value);

