#include "engine/Files/Code/Compiled/BuiltinRegistry.h"

#include <cstring>

#include "engine/Files/Code/CodeHooks.h"
#include "engine/Files/Code/Compiled/ScriptTable.h"
#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Platform/MemoryManager.h"

BuiltinFunctionEntry* g_RunningBuiltin = nullptr;

namespace {

constexpr const char* kRegistryTag = "Files/Code/Code_Function";
constexpr int kRegistryLine = 71;
constexpr int32_t kRegistryGrowth = 500;

BuiltinFunctionEntry* g_entries = nullptr;
int32_t g_count = 0;
int32_t g_capacity = 0;
// Each name's first entry: later entries of a name never shadow it.
NameMap* g_names = nullptr;

void Grow() {
    const int32_t capacity = g_capacity + kRegistryGrowth;
    const size_t bytes = sizeof(BuiltinFunctionEntry) * static_cast<size_t>(capacity);
    void* block = MemoryManager_Realloc(g_entries, bytes, kRegistryTag, kRegistryLine);
    if (!block) Engine_OutOfMemoryHandler(bytes);
    g_entries = static_cast<BuiltinFunctionEntry*>(block);
    g_capacity = capacity;
}

int32_t FindBuiltin(const char* name) {
    if (!g_names) return -1;
    const int32_t at = g_names->Find(name);
    return at < 0 ? -1 : g_names->entries[at].slot;
}

}  // namespace

const char* Builtin_RunningName() { return g_RunningBuiltin ? g_RunningBuiltin->name : ""; }

void Builtin_Register(const char* name, BuiltinFunction function, int32_t argumentCount) {
    if (g_count >= g_capacity) Grow();
    BuiltinFunctionEntry& entry = g_entries[g_count++];
    std::memset(entry.name, 0, sizeof entry.name);
    if (name) std::strncpy(entry.name, name, sizeof entry.name - 1);
    entry.function = function;
    entry.argumentCount = argumentCount;
    entry.reserved = -1;
    if (!g_names) g_names = new NameMap(NAME_MAP_INITIAL_CAPACITY);
    if (g_names->Find(entry.name) < 0) g_names->Insert(entry.name, g_count - 1);
}

void Builtin_Replace(const char* name, BuiltinFunction function) {
    if (!name) return;
    const int32_t index = FindBuiltin(name);
    if (index >= 0) g_entries[index].function = function;
}

void Builtin_GetEntry(int32_t index, BuiltinFunctionEntry** entry, BuiltinFunction* function,
                      int32_t* argumentCount) {
    if (index < 0 || index >= g_count) return;
    if (entry) *entry = &g_entries[index];
    if (function) *function = g_entries[index].function;
    if (argumentCount) *argumentCount = g_entries[index].argumentCount;
}

int32_t Builtin_Count() { return g_count; }

int32_t Builtin_Capacity() { return g_capacity; }

void Builtin_Shutdown() {
    delete g_names;
    g_names = nullptr;
    MemoryManager_Free(g_entries);
    g_entries = nullptr;
    g_count = 0;
    g_capacity = 0;
}

bool Code_FindFunction(const char* name, int32_t* id) {
    *id = -1;
    if (!name || !*name) return false;
    if (const int32_t script = Script_Find(name); script >= 0) {
        *id = CALL_ID_SCRIPT_BASE + script;
        return true;
    }
    if (const int32_t extension = g_CodeHooks.findExtensionFunction(name); extension >= 0) {
        *id = CALL_ID_EXTENSION_BASE + extension;
        return true;
    }
    if (const int32_t builtin = FindBuiltin(name); builtin >= 0) {
        *id = builtin;
        return true;
    }
    return false;
}

void InitTSLFunctions() {
    for (int32_t i = 0; i < g_CodeHooks.familyStepCount; ++i) {
        const BuiltinFamilyStep& step = g_CodeHooks.familySteps[i];
        if (step.stepName) g_DebugConsole->Output("%s", step.stepName);
        if (step.registrar) step.registrar();
    }
    g_DebugConsole->Output("Fini\n");
}
