#include "engine/Files/Code/Compiled/SupportInterface.h"

#include <cstdio>
#include <cstring>

#include "engine/Files/Code/Compiled/BuiltinRows.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Compiled/ScriptTable.h"
#include "engine/Files/Code/Error/CallStack.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Compiled/Variables.h"
#include "engine/Platform/MemoryManager.h"

namespace {

// Most calls fit here; larger ones borrow a block.
constexpr int32_t kInlineArguments = 16;

}  // namespace

ScriptValue* Builtin_CallByIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t argumentCount,
                                 int32_t index, ScriptValue** args) {
    BuiltinFunctionEntry* entry = nullptr;
    Builtin_GetEntry(index, &entry, nullptr, nullptr);
    if (!entry || !entry->function) {
        ScriptValue_FreeAndReset(result);
        Error_Raise("Calling built-in function with unknown index %d", index);
        return result;
    }
    const int32_t n = argumentCount > 0 ? argumentCount : 0;

    // The callee gets the values as they are, without references of its own.
    alignas(16) ScriptValue inlineBlock[kInlineArguments];
    ScriptValue* block = inlineBlock;
    if (n > kInlineArguments) {
        const size_t bytes = sizeof(ScriptValue) * static_cast<size_t>(n);
        block = static_cast<ScriptValue*>(MemoryManager_AllocAligned(bytes, 16, __FILE__, __LINE__, false));
        if (!block) Engine_OutOfMemoryHandler(bytes);
    }
    for (int32_t i = 0; i < n; ++i) {
        if (args && args[i]) {
            block[i] = *args[i];
        } else {
            ScriptValue_SetUndefined(&block[i]);
        }
    }

    // The result's old content is released once the call is over: an argument may be the
    // result cell itself or an element of its array, and its copy must stay valid.
    ScriptValue held = *result;
    if (held.Kind() == VALUE_ARRAY && held.arr && held.arr->owner == result) held.arr->owner = &held;
    result->i64 = 0;
    result->flags = 0;
    result->kind = VALUE_UNDEFINED;

    BuiltinFunctionEntry* const running = g_RunningBuiltin;
    g_RunningBuiltin = entry;
    entry->function(result, self, other, n, block);
    g_RunningBuiltin = running;

    ScriptValue_Free(&held);
    if (block != inlineBlock) MemoryManager_Free(block);
    return result;
}

ScriptValue* Script_CallByIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t argumentCount,
                                int32_t scriptIndex, ScriptValue** args) {
    ScriptValue_Free(result);
    ScriptValue_SetReal(result, 0.0);
    const CScript* script = Script_Get(scriptIndex);
    if (!script) {
        Error_Raise("Calling script with unknown index %d", scriptIndex);
        return result;
    }
    if (script->codeIndex >= 0 && script->compiled && script->compiled->function)
        script->compiled->function(self, other, result, argumentCount, args);
    return result;
}

ScriptValue* Extension_CallByIndex(CInstance*, CInstance*, ScriptValue* result, int32_t, int32_t, ScriptValue**) {
    return result;
}

void CallstackRecord_Pop(CallstackRecord* record) {
    if (record) g_CallstackHead = record->previous;
}

void Variable_GetOrReport(int32_t target, int32_t variable, int32_t arrayIndex, ScriptValue* result) {
    if (Variable_ReadTarget(target, variable, arrayIndex, result)) return;
    if (ArrayBoundsError.pending) {
        const ArrayBoundsErrorRecord e = ArrayBoundsError;
        ArrayBoundsError.pending = false;
        Error_Raise("Variable Index [%d,%d] out of range [%d,%d] - %d.%d(%d,%d)", e.row, e.column, e.rowCount,
                    e.rowLength, target, variable, variable, arrayIndex);
    } else if (g_VariableInstanceNotFound) {
        Error_Raise("Unable to find any instance for object index '%d' name '%s'", target, Error_ObjectName(target));
    } else {
        // Self (-1) would name the interpreter frame's self here; bytecode never runs.
        Error_Raise("Variable Get %d (%d, %d)", target, variable, arrayIndex);
    }
}

void F_DebugGetCallstack(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    int32_t count = 0;
    for (const CallstackRecord* r = g_CallstackHead; r; r = r->previous) ++count;
    ScriptValue_FreeAndReset(result);
    // Growing to the last element leaves every element the number 0.
    if (!ScriptValue_IndexForWrite(result, count)) return;

    char inlineText[256];
    char* text = inlineText;
    size_t capacity = sizeof inlineText;
    int32_t k = 0;
    for (const CallstackRecord* r = g_CallstackHead; r; r = r->previous, ++k) {
        const char* name = r->name ? r->name : "";
        const size_t needed = std::strlen(name) + 16;  // ":" and a line number
        if (needed > capacity) {
            while (capacity < needed) capacity += capacity / 2;
            if (text != inlineText) MemoryManager_Free(text);
            text = static_cast<char*>(MEM_ALLOC(capacity));
            if (!text) Engine_OutOfMemoryHandler(capacity);
        }
        if (r->line < 0) {
            std::snprintf(text, capacity, "%s", name);
        } else {
            std::snprintf(text, capacity, "%s:%lld", name, static_cast<long long>(r->line) + 1);
        }
        ScriptValue_SetString(ScriptValue_IndexForWrite(result, k), text);
    }
    if (text != inlineText) MemoryManager_Free(text);
}

namespace {
const BuiltinRow kCallstackRows[] = {
#include "engine/Files/Code/Compiled/CallstackBuiltins.def"
};
}  // namespace

void InitCallstackFunctions() { Builtin_RegisterRows(kCallstackRows); }

const char* VM_CallstackText() { return ""; }
