// The internal runtime functions: built-ins whose names no script can write, through which
// compiled code reaches the object runtime (array and object literals, new, typeof,
// instanceof, delete, for-in, try and throw, function references, this, other, null and the
// global scope). Registered with the platform family, so they get registry indexes like every
// other built-in; the game calls them through the facade (GameObjects.h).
#pragma once

#include <cstdint>

class CInstance;
struct ScriptValue;

void InitScriptRuntimeFunctions();

// The entries game code calls directly (F_JS_NewTSLArray, F_JS_NewObject, F_JS_New,
// F_JS_TypeOf, F_JS_InstanceOf, F_JS_ScriptRef) are declared in ObjectRuntime.h.

// Open for-in walks (the iterator values hand out their numbers), and closing every one of
// them when the runtime stops.
int32_t JS_ForInOpenCount();
void JS_ForInCloseAll();
