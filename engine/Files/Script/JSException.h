// Exceptions of the object runtime: error objects, throwing, and the search for a handler.
//
// A throw keeps a copy of the value as the pending exception and looks for a handler. Game
// code is one: while it runs a runtime call (JSCatchScope), the throw sets the unwinding
// flag, every native caller returns status 2 at once, and the game-code side takes the value
// (JS_TakeException) and goes on as the script's own throw. With no handler the throw ends
// the game through the runtime-error path: "Unable to find a handler for exception %s\n%s\n".
#pragma once

#include <cstdint>

#include "engine/Files/Code/Object/ObjectRuntime.h"
#include "engine/Files/Code/Value/ScriptValue.h"

class ZQObjectBase;

struct JSExceptionState {
    bool pending;       // a thrown value waits to be caught or finished
    bool unwinding;     // a handler was chosen: native callers return at once
    int32_t catchers;   // open JSCatchScopes: game code that takes what is thrown
    ScriptValue value;  // the pending value
};
extern JSExceptionState g_JSException;

// True while an exception is being delivered to a handler.
inline bool JS_Unwinding() { return g_JSException.unwinding; }
// JS_TakeException (the pending value moved out, both flags cleared) is declared in
// ObjectRuntime.h.
// Clears the state and releases the pending value (runtime start and stop).
void JS_ResetExceptions();

// Error objects: class "Error", "message", "name", "callstack" (flags 0), the holder slot.
// The message is argument 0's text when there is one, else the empty text.
void JS_MakeErrorObject(const char* className, ZQObjectBase* classPrototype, ScriptValue* result,
                        int32_t argc, ScriptValue* args);
// The prototype of an error class, made on first use; null while the runtime is off.
ZQObjectBase* JS_ErrorPrototype(const char* className);

// JS_Throw, "@@throw@@"'s body, is declared in ObjectRuntime.h.
void JS_ThrowRangeError(const char* message);
void JS_ThrowReferenceError(const char* message);
void JS_ThrowSyntaxError(const char* message);
// JS_ThrowTypeError is declared in ObjectRuntime.h.
// Delivers the pending value to a handler, or ends the game.
void JS_DispatchException();
