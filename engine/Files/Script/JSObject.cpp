#include "engine/Files/Code/Object/ObjectRuntime.h"

#include "engine/Files/Code/Object/ContextStack.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Object/ScriptRef.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"

bool JS_Object_IsFunction(const ZQObjectBase* object) {
    return object != nullptr && object->objectKind == OBJECT_KIND_METHOD;
}

void JS_Object_GetProperty(ZQObjectBase* object, ScriptValue* result, const char* name) {
    // Objects carry no members yet, so no object of any chain has the name.
    (void)object;
    (void)name;
    ScriptValue_InitUnset(result);
}

bool JS_IsCallable(const ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_UNDEFINED:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_NULL:
        case VALUE_BOOL:
        case VALUE_UNSET:
            return false;
        case VALUE_OBJECT:
            return JS_Object_IsFunction(value->obj);
        default:
            Error_Raise("unhandled type for JS_IsCallable %d", static_cast<int>(value->Kind()));
            return false;
    }
}

int32_t JS_CallIfFunction(ZQObjectBase* self, ScriptValue* result, const ScriptValue* function,
                          int32_t argumentCount, ScriptValue* arguments) {
    if (function->Kind() != VALUE_OBJECT || !JS_Object_IsFunction(function->obj)) return 1;
    // Only a native body can run so far; a script-implemented function waits for the
    // script runtime.
    auto* ref = dynamic_cast<CScriptRef*>(function->obj);
    if (!ref || !ref->nativeFunction) return 1;
    // Built-ins take instances; a struct travels in the same pointer, as the call protocol
    // passes any object as self.
    CInstance* selfArg = reinterpret_cast<CInstance*>(self);
    ContextStack_Push(nullptr);
    ref->nativeFunction(result, selfArg, selfArg, argumentCount, arguments);
    ContextStack_Pop();
    return 0;
}
