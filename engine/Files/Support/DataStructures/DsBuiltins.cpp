// The family's registrar, the general built-ins and what the kinds' built-in sources share.
#include "engine/Files/Code/Compiled/BuiltinFamily.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Support/DataStructures/DsBuiltinSupport.h"
#include "engine/Platform/MemoryManager.h"

// Every function the tables name, declared from the tables themselves.
#define BUILTIN(name, function, count) WL_BUILTIN(function);
#include "engine/Files/Support/DataStructures/DataStructureBuiltins.def"
#include "engine/Files/Support/DataStructures/ReleaseModeBuiltins.def"
#undef BUILTIN

#include "engine/Files/Code/Compiled/BuiltinRows.h"

namespace {
const BuiltinRow kDataStructureRows[] = {
#include "engine/Files/Support/DataStructures/DataStructureBuiltins.def"
};
const BuiltinRow kReleaseModeRows[] = {
#include "engine/Files/Support/DataStructures/ReleaseModeBuiltins.def"
};
}  // namespace

void InitDataStructureFunctions() { Builtin_RegisterRows(kDataStructureRows); }
void InitReleaseModeFunctions() { Builtin_RegisterRows(kReleaseModeRows); }

DsHooks g_DsHooks = {};

void DsBuiltins_SetHooks(const DsHooks& hooks) { g_DsHooks = hooks; }

void* DsBuiltin_Find(DsKind kind, int32_t index) {
    void* structure = DsTable_Get(kind, index);
    if (!structure) Error_Report(kDsNoSuchStructure, false);
    return structure;
}

void DsResult_SetReal(ScriptValue* result, double value) {
    ScriptValue_Free(result);
    ScriptValue_SetReal(result, value);
}

void DsResult_SetUndefined(ScriptValue* result) { ScriptValue_FreeAndReset(result); }

void DsResult_CopySlot(ScriptValue* result, const ScriptValue* slot) {
    if (slot) {
        DsValue_Store(result, slot);
    } else {
        DsResult_SetUndefined(result);
    }
}

void DsResult_TakeText(ScriptValue* result, char* text) {
    ScriptValue_SetString(result, text ? text : "");
    MemoryManager_Free(text);
}

bool DsArg_LegacyFlag(int32_t argc, ScriptValue* args) { return argc == 3 && Arg_GetInt32(args, 2) > 0; }

WL_BUILTIN(F_DsSetPrecision) { DS_SetPrecision(Arg_GetReal(args, 0)); }

WL_BUILTIN(F_DsExists) {
    const int32_t index = Arg_GetInt32(args, 0);
    const int32_t kind = Arg_GetInt32(args, 1);
    DsResult_SetReal(result, DS_Exists(index, kind) ? 1.0 : 0.0);
}

// Release mode on (an argument of 0.5 or more) turns the checks off.
WL_BUILTIN(F_TslReleaseMode) { DsGrid_SelectAccessors(Arg_GetReal(args, 0) < 0.5); }
