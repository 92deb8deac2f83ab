// Method and function references: a script or a native built-in, with the values a call binds.
#pragma once

#include <cstdint>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"

class CScript;

// The object runtime's hooks of a function object: new calls construct with self = the
// function; instanceof asks hasInstance (1 an instance, 0 not, 2 no prototype object).
using ConstructHook = void (*)(ScriptValue* result, ZQObjectBase* function, ZQObjectBase* other, int32_t argc,
                               ScriptValue* args);
using HasInstanceHook = int32_t (*)(ZQObjectBase* function, const ScriptValue* value);

class CScriptRef : public ZQObjectBase {
public:
    // Registered in the object table; objectKind 3.
    CScriptRef(uint32_t slotCount, uint32_t defaultKind);
    ~CScriptRef() override;

    CScript* script = nullptr;                // a script-implemented function, or null
    BuiltinFunction nativeFunction = nullptr; // a built-in, or null
    ScriptValue boundSelf;                    // becomes the owner of a call's locals when an object
    ScriptValue boundThis;                    // self of a call when an object
    int32_t reserved[3] = {0, 0, 0};
    ConstructHook construct = nullptr;
    HasInstanceHook hasInstance = nullptr;
};
