#include "engine/Files/Code/Compiled/Variables.h"

#include "engine/Files/Code/CodeHooks.h"
#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Compiled/BuiltinVarTable.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Object/ContextStack.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Object/ScriptRef.h"
#include "engine/Files/Code/Object/TargetWalk.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Code/Object/ObjectRuntime.h"
#include "engine/Platform/MemoryManager.h"
#include "engine/Platform/NumberConvert.h"

bool g_VariableInstanceNotFound = false;
GlobalVarFlagsTable GlobalVarFlags = {nullptr, 0};

namespace {

constexpr int32_t kGlobalVarFlagsLength = 10000;
constexpr uint32_t kFreshGlobalFlags = VALUE_FLAG_ENUMERABLE | VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE;
constexpr const char* kNoInstance = "Unable to find any instance for object index '%d'";
constexpr const char* kNoInstanceNamed = "Unable to find any instance for object index '%d' name '%s'";

void MakeUnset(ScriptValue* v) {
    ScriptValue_Free(v);
    v->i64 = 0;
    v->flags = 0;
    v->kind = VALUE_UNSET;
}

// Built-in getters and setters take an instance; any other object reaches them as null.
CInstance* AsInstance(ZQObjectBase* object) {
    return object && object->objectKind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(object) : nullptr;
}

// The slot number of a game variable id; -1 for built-in and unused ids.
int32_t SlotOf(int32_t id) { return id >= VARIABLE_SLOT_BASE ? id - VARIABLE_SLOT_BASE : -1; }

// The cell that holds slot n, null when the object has none (none is created). An instance's
// dense cell that was never set counts as none, as the slot map it stands in for had no cell.
ScriptValue* ExistingCell(ZQObjectBase* object, int32_t n) {
    if (object->slots && static_cast<uint32_t>(n) < object->slotCapacity) {
        ScriptValue* cell = &object->slots[n];
        return cell->Kind() == VALUE_UNSET && object->objectKind == OBJECT_KIND_INSTANCE ? nullptr : cell;
    }
    return object->FindSlotCell(n);
}

// The cell of slot n, made in the slot map when the dense array does not reach it.
ScriptValue* Cell(ZQObjectBase* object, int32_t n) {
    if (object->slots && static_cast<uint32_t>(n) < object->slotCapacity) return &object->slots[n];
    return object->SlotAt(n);
}

// Variable access by target: a live instance by id (deactivated ones too), and for an object
// its active instances, then those of it or a descendant waiting in the change lists.
constexpr uint32_t kValueTarget = TARGET_ID_LIVE | TARGET_CHANGED | TARGET_ADDED | TARGET_PENDING_DESCENDANTS;
// Slot access by target: as above, but the change lists only give instances of exactly the
// object, and a write reaches none of the added ones.
constexpr uint32_t kSlotReadTarget = TARGET_ID_LIVE | TARGET_CHANGED | TARGET_ADDED;
constexpr uint32_t kSlotWriteTarget = TARGET_ID_LIVE | TARGET_CHANGED;

// An unset global or scope variable named like a built-in function reads as a method that
// calls it. Names of scripts and extension functions give nothing: no entry of the registry
// can serve them.
void ReadAsBuiltinMethod(const char* name, ScriptValue* result) {
    int32_t id = -1;
    if (!name || !Code_FindFunction(name, &id) || id < 0 || id >= CALL_ID_SCRIPT_BASE) return;
    BuiltinFunction function = nullptr;
    Builtin_GetEntry(id, nullptr, &function, nullptr);
    auto* method = new CScriptRef(static_cast<uint32_t>(g_InstanceSlotCount > 0 ? g_InstanceSlotCount : 0), VALUE_UNSET);
    method->nativeFunction = function;
    ScriptValue_Free(result);
    result->obj = method;
    result->flags = 0;
    result->kind = VALUE_OBJECT;
}

const char* GlobalName(int32_t id) {
    return Variable_GetName(nullptr, gcEnabled ? VARIABLE_SCOPE_INSTANCE : VARIABLE_SCOPE_GLOBAL, id);
}

// The scope chain starts at the current scope object, which the struct runtime and the
// interpreter move; without them it stays the global object.
ZQObjectBase* ScopeHead() { return g_GlobalObject; }

bool IsAccessorPair(const ScriptValue* v) {
    return v->Kind() == VALUE_OBJECT && v->obj && v->obj->objectKind == OBJECT_KIND_ACCESSOR;
}

}  // namespace

// ---- One object -----------------------------------------------------------------------------

bool Variable_Read(ZQObjectBase* object, int32_t id, int32_t arrayIndex, ScriptValue* result) {
    MakeUnset(result);
    if (!object) return false;
    if (id >= 0 && id <= VARIABLE_BUILTIN_LAST) {
        const BuiltinVarEntry* entry = BuiltinVar_Get(id);
        return entry && entry->getter && entry->getter(AsInstance(object), arrayIndex, result);
    }
    const int32_t n = SlotOf(id);
    if (n < 0 || object->slotCount == 0) return false;
    ScriptValue* cell = ExistingCell(object, n);
    if (!cell) return false;
    ArrayBoundsError.pending = false;
    ScriptValue_GetIndexed(result, cell, arrayIndex);
    return !ArrayBoundsError.pending;
}

bool Variable_Write(ZQObjectBase* object, int32_t id, int32_t arrayIndex, const ScriptValue* value) {
    if (!object) return false;
    if (id >= 0 && id <= VARIABLE_BUILTIN_LAST) {
        const BuiltinVarEntry* entry = BuiltinVar_Get(id);
        return entry && entry->setter && entry->setter(AsInstance(object), arrayIndex, value);
    }
    const int32_t n = SlotOf(id);
    if (n < 0) return false;
    if (object->slotCount != 0) ScriptValue_SetIndexed(Cell(object, n), value, arrayIndex);
    return true;
}

// ---- Targets --------------------------------------------------------------------------------

bool Variable_ReadTarget(int32_t target, int32_t id, int32_t arrayIndex, ScriptValue* result) {
    g_VariableInstanceNotFound = false;
    CInstance* instance = Target_First<kValueTarget>(target);
    if (!instance) {
        g_VariableInstanceNotFound = true;
        MakeUnset(result);
        return false;
    }
    return Variable_Read(instance, id, arrayIndex, result);
}

bool Variable_WriteTarget(int32_t target, int32_t id, int32_t arrayIndex, const ScriptValue* value) {
    if (target < 0 && target != TARGET_ALL) return false;
    bool written = false;
    const int32_t count = Target_Walk<kValueTarget>(target, nullptr, nullptr, [&](CInstance* i) {
        written = Variable_Write(i, id, arrayIndex, value);
        return true;
    });
    if (count == 0) {
        if (target == TARGET_ALL || target >= TARGET_INSTANCE_ID_BASE) {
            Error_Raise(kNoInstance, target);
        } else {
            const char* name = g_CodeHooks.objectName(target);
            Error_Raise(kNoInstanceNamed, target, name ? name : "(null)");
        }
    }
    return written;
}

bool Variable_ReadSlotTarget(int32_t target, int32_t slot, int32_t arrayIndex, ScriptValue* result) {
    if (slot < 0) return false;
    CInstance* instance = Target_First<kSlotReadTarget>(target);
    if (!instance) return false;
    ScriptValue_GetIndexed(result, instance->SlotAt(slot), arrayIndex);
    return true;
}

bool Variable_WriteSlotTarget(int32_t target, int32_t slot, int32_t arrayIndex, const ScriptValue* value) {
    if (slot < 0 || (target < 0 && target != TARGET_ALL)) return false;
    Target_Walk<kSlotWriteTarget>(target, nullptr, nullptr, [&](CInstance* i) {
        ScriptValue_SetIndexed(i->SlotAt(slot), value, arrayIndex);
        return true;
    });
    return true;
}

// ---- Globals --------------------------------------------------------------------------------

bool Variable_GetGlobal(int32_t id, int32_t arrayIndex, ScriptValue* result) {
    ZQObjectBase* global = g_GlobalObject;
    const int32_t n = SlotOf(id);
    if (!global || global->slotCount == 0 || n < 0) return false;
    ScriptValue_GetIndexed(result, global->SlotAt(n), arrayIndex);
    if (result->Kind() == VALUE_UNSET) ReadAsBuiltinMethod(Variable_GetName(nullptr, VARIABLE_SCOPE_GLOBAL, id), result);
    return true;
}

void Variable_SetGlobal(int32_t id, int32_t arrayIndex, const ScriptValue* value) {
    ZQObjectBase* global = g_GlobalObject;
    const int32_t n = SlotOf(id);
    if (!global || n < 0) return;
    ContextStack_Push(global);
    if (global->slotCount != 0) {
        ScriptValue* cell = global->SlotAt(n);
        const uint32_t flags = cell->flags;
        const bool wasUnset = cell->Kind() == VALUE_UNSET;
        ScriptValue_SetIndexed(cell, value, arrayIndex);
        cell->flags = wasUnset ? kFreshGlobalFlags : flags;
    }
    ContextStack_Pop();
}

// ---- Scope chain ----------------------------------------------------------------------------

void Variable_ScopeRead(int32_t id, int32_t arrayIndex, ScriptValue* result) {
    MakeUnset(result);
    const int32_t n = SlotOf(id);
    if (n < 0) return;
    ZQObjectBase* holder = nullptr;
    for (ZQObjectBase* o = ScopeHead(); o; o = o->owner) {
        if (o->slotCount == 0) continue;
        ScriptValue* cell = ExistingCell(o, n);
        if (!cell || cell->Kind() == VALUE_UNSET) continue;
        ScriptValue_GetIndexed(result, cell, arrayIndex);
        if (result->Kind() != VALUE_UNSET) {
            holder = o;
            break;
        }
    }
    if (holder && IsAccessorPair(result)) {
        ScriptValue getter;
        ScriptValue_InitUnset(&getter);
        ScriptValue_Assign(&getter, result->obj->SlotAt(0));
        MakeUnset(result);
        JS_CallIfFunction(holder, result, &getter, 0, nullptr);
        ScriptValue_Free(&getter);
    }
    if (result->Kind() == VALUE_UNSET) ReadAsBuiltinMethod(GlobalName(id), result);
}

void Variable_ScopeWrite(int32_t id, int32_t arrayIndex, const ScriptValue* value) {
    const int32_t n = SlotOf(id);
    ZQObjectBase* target = ScopeHead();
    if (n < 0 || !target) return;
    for (ZQObjectBase* o = target; o; o = o->owner) {
        const ScriptValue* cell = o->slotCount != 0 ? ExistingCell(o, n) : nullptr;
        if (cell && cell->Kind() != VALUE_UNSET) {
            target = o;
            break;
        }
    }
    ScriptValue* cell = target->SlotAt(n);
    if (IsAccessorPair(cell)) {
        ScriptValue setter, argument, ignored;
        ScriptValue_InitUnset(&setter);
        ScriptValue_InitUnset(&argument);
        ScriptValue_InitUnset(&ignored);
        ScriptValue_Assign(&setter, cell->obj->SlotAt(1));
        ScriptValue_Assign(&argument, value);
        JS_CallIfFunction(target, &ignored, &setter, 1, &argument);
        ScriptValue_Free(&setter);
        ScriptValue_Free(&argument);
        ScriptValue_Free(&ignored);
        return;
    }
    const uint32_t flags = cell->flags;
    const bool wasUnset = cell->Kind() == VALUE_UNSET;
    ContextStack_Push(target);
    ScriptValue_SetIndexed(cell, value, arrayIndex);
    ContextStack_Pop();
    cell->flags = wasUnset ? kFreshGlobalFlags : flags;
}

bool Variable_ScopeDelete(int32_t id, int32_t) {
    const int32_t n = SlotOf(id);
    if (n < 0) return true;
    for (ZQObjectBase* o = ScopeHead(); o; o = o->owner) {
        ScriptValue* cell = o->slotCount != 0 ? ExistingCell(o, n) : nullptr;
        if (!cell || cell->Kind() == VALUE_UNSET) continue;
        if (!(cell->flags & VALUE_FLAG_CONFIGURABLE)) return false;
        MakeUnset(cell);
        return true;
    }
    return true;
}

// ---- Global flags and game saves ------------------------------------------------------------

void GlobalVarFlags_Init() {
    GlobalVarFlags_Free();
    GlobalVarFlags.bytes = static_cast<uint8_t*>(MEM_ALLOC_CLEAR(kGlobalVarFlagsLength));
    if (!GlobalVarFlags.bytes) Engine_OutOfMemoryHandler(kGlobalVarFlagsLength);
    GlobalVarFlags.length = kGlobalVarFlagsLength;
}

uint8_t GlobalVarFlags_Get(int32_t id) {
    const int32_t n = SlotOf(id);
    return n >= 0 && n < GlobalVarFlags.length ? GlobalVarFlags.bytes[n] : 0;
}

void GlobalVarFlags_Free() {
    MemoryManager_Free(GlobalVarFlags.bytes);
    GlobalVarFlags = {nullptr, 0};
}

int32_t Globals_Count() { return g_GlobalObject && g_GlobalVariableCount > 0 ? g_GlobalVariableCount : 0; }

void Value_SetFromStoredString(ScriptValue* result, ScriptString* stored) {
    if (stored) ++stored->refCount;  // first: the result may hold the stored string itself
    ScriptValue_Free(result);
    result->i64 = 0;
    result->str = stored;
    result->flags = 0;
    result->kind = VALUE_STRING;
}

void CodeVariable_Finalise() {}
