#include "engine/Files/Script/JSException.h"

#include <cstring>

#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Object/ContextStack.h"
#include "engine/Files/Code/Object/ObjectRuntime.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Script/JSObject.h"

JSExceptionState g_JSException = {false, false, 0, {{0}, 0, VALUE_UNSET}};

namespace {

const char* const kErrorClasses[] = {"Error",          "EvalError",   "RangeError", "ReferenceError",
                                     "SyntaxError",    "TypeError",   "URIError"};
constexpr int32_t kErrorClassCount = sizeof kErrorClasses / sizeof kErrorClasses[0];
ZQObjectBase* g_errorPrototypes[kErrorClassCount] = {};
bool g_rootsAdded = false;

// Set while the fatal report turns the value into text: a throw from its toString goes
// nowhere else.
bool g_reporting = false;

void CollectExceptionRoots(GCRootList* roots, void*) {
    for (ZQObjectBase* p : g_errorPrototypes) GC_RootList_Add(roots, p);
    if (g_JSException.pending) GC_CollectValueObject(&g_JSException.value, roots);
}

void ClearPending() {
    ScriptValue_Free(&g_JSException.value);
    ScriptValue_InitUnset(&g_JSException.value);
    g_JSException.pending = false;
    g_JSException.unwinding = false;
}

void ThrowNew(const char* className, const char* message) {
    ScriptValue text, error;
    ScriptValue_InitUnset(&text);
    ScriptValue_InitUnset(&error);
    ScriptValue_SetString(&text, message);
    JS_MakeErrorObject(className, JS_ErrorPrototype(className), &error, 1, &text);
    JS_Throw(&error);
    ScriptValue_Free(&text);
    ScriptValue_Free(&error);
}

// The "callstack" text of a thrown error object, else "NO CALLSTACK".
const char* CallstackOf(const ScriptValue* value) {
    ZQObjectBase* object = JS_ObjectOf(value);
    const ScriptValue* cell = object ? JS_FindMember(object, "callstack") : nullptr;
    const char* text = cell ? ScriptValue_GetText(cell) : nullptr;
    return text ? text : "NO CALLSTACK";
}

}  // namespace

void JS_OpenCatchScope() { ++g_JSException.catchers; }

void JS_CloseCatchScope() {
    if (g_JSException.catchers > 0) --g_JSException.catchers;
}

bool JS_CatchScopeOpen() { return g_JSException.catchers > 0; }

bool JS_TakeException(ScriptValue* out) {
    if (!g_JSException.pending) return false;
    ScriptValue_Free(out);
    *out = g_JSException.value;
    ScriptValue_InitUnset(&g_JSException.value);
    g_JSException.pending = false;
    g_JSException.unwinding = false;
    return true;
}

void JS_ResetExceptions() {
    ClearPending();
    g_JSException.catchers = 0;
    for (ZQObjectBase*& p : g_errorPrototypes) p = nullptr;
    if (g_rootsAdded) GC_RemoveRootProvider(CollectExceptionRoots, nullptr);
    g_rootsAdded = false;
}

ZQObjectBase* JS_ErrorPrototype(const char* className) {
    if (!JS_Runtime_IsOn()) return nullptr;
    for (int32_t i = 0; i < kErrorClassCount; ++i) {
        if (std::strcmp(kErrorClasses[i], className) != 0) continue;
        if (!g_errorPrototypes[i]) {
            // Error.prototype first: the other classes' prototypes inherit from it.
            ZQObjectBase* base = i == 0 ? g_JSObjectPrototype : JS_ErrorPrototype("Error");
            ZQObjectBase* p = ZQObjectBase_Create(JS_ObjectSlotCount(), OBJECT_DEFAULT_KIND_UNSET, false);
            p->prototype = base;
            p->className = "Error";
            g_errorPrototypes[i] = p;
            if (!g_rootsAdded) GC_AddRootProvider(CollectExceptionRoots, nullptr);
            g_rootsAdded = true;
        }
        return g_errorPrototypes[i];
    }
    return nullptr;
}

void JS_MakeErrorObject(const char* className, ZQObjectBase* classPrototype, ScriptValue* result, int32_t argc,
                        ScriptValue* args) {
    ZQObjectBase* error = JS_NewPlainObject();
    error->prototype = classPrototype;
    error->className = "Error";
    JS_SetObject(result, error);
    const char* message = argc > 0 ? ScriptValue_GetText(&args[0]) : "";
    error->DefineString("message", message ? message : "", 0);
    error->DefineString("name", className, 0);
    error->DefineString("callstack", "", 0);
    ZQObjectBase* holder = JS_NewPlainObject();
    ScriptValue v;
    JS_SetObject(&v, error);
    holder->DefineValue("constructor", &v, JS_PROP_HIDDEN);
    JS_SetObject(&v, holder);
    JS_SetInternalSlot(error, JS_SLOT_HOLDER, &v, JS_PROP_HIDDEN);
}

void JS_Throw(const ScriptValue* value) {
    ScriptValue copy;
    ContextStack_Push(nullptr);
    ScriptValue_Copy(&copy, value);
    ContextStack_Pop();
    ScriptValue_Free(&g_JSException.value);
    g_JSException.value = copy;
    g_JSException.pending = true;
    JS_DispatchException();
}

void JS_ThrowRangeError(const char* message) { ThrowNew("RangeError", message); }
void JS_ThrowReferenceError(const char* message) { ThrowNew("ReferenceError", message); }
void JS_ThrowSyntaxError(const char* message) { ThrowNew("SyntaxError", message); }
void JS_ThrowTypeError(const char* message) { ThrowNew("TypeError", message); }

void JS_DispatchException() {
    if (!g_JSException.pending) return;
    if (g_JSException.catchers > 0) {
        // Game code takes it once every native caller has returned.
        g_JSException.unwinding = true;
        return;
    }
    if (g_reporting) {
        // Thrown while the report below makes its text: that conversion fails instead.
        ClearPending();
        return;
    }
    g_JSException.unwinding = false;
    ScriptValue value = g_JSException.value, text;
    ScriptValue_InitUnset(&g_JSException.value);
    g_JSException.pending = false;
    ScriptValue_InitUnset(&text);
    g_reporting = true;
    const int status = F_JS_ToString(&text, &value);
    g_reporting = false;
    const char* shown = status == 0 ? ScriptValue_GetText(&text) : nullptr;
    // An error object that cannot make its own text yet still says what went wrong.
    const char* name = nullptr;
    const char* message = nullptr;
    if (!shown && value.Kind() == VALUE_OBJECT && value.obj) {
        ScriptValue member;
        JS_Object_GetProperty(value.obj, &member, "name");
        name = ScriptValue_GetText(&member);
        JS_Object_GetProperty(value.obj, &member, "message");
        message = ScriptValue_GetText(&member);
    }
    // A value without text is still reported: the pending flag is already clear, so nothing
    // is left behind for a later throw to trip over.
    if (name && message) {
        Error_Raise("Unable to find a handler for exception %s: %s\n%s\n", name, message, CallstackOf(&value));
    } else {
        Error_Raise("Unable to find a handler for exception %s\n%s\n", shown ? shown : "[[unknown]]",
                    CallstackOf(&value));
    }
    ScriptValue_Free(&text);
    ScriptValue_Free(&value);
}
