#include "engine/Files/Code/Compiled/BuiltinVarTable.h"

#include <cstring>

#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Code/Compiled/Variables.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Support/Support.h"
#include "engine/Platform/MemoryManager.h"

BuiltinVarEntry g_BuiltinVars[BUILTIN_VAR_CAPACITY];
int32_t g_BuiltinVarCount = 0;

namespace {

constexpr int32_t kNameMapCapacity = 128;

NameMap* g_names = nullptr;
char* g_workingDirectory = nullptr;

}  // namespace

void BuiltinVar_ResetTable() {
    delete g_names;
    g_names = new NameMap(kNameMapCapacity);
    std::memset(g_BuiltinVars, 0, sizeof g_BuiltinVars);
}

void BuiltinVar_Add(const char* name, BuiltinVarGetter getter, BuiltinVarSetter setter) {
    if (g_BuiltinVarCount >= BUILTIN_VAR_CAPACITY) {
        Platform_ShowMessage("INTERNAL ERROR: Adding too many variables");
        return;
    }
    if (!g_names) g_names = new NameMap(kNameMapCapacity);
    BuiltinVarEntry& entry = g_BuiltinVars[g_BuiltinVarCount];
    MemoryManager_Free(entry.name);
    entry.name = String_Duplicate(name ? name : "");
    if (!entry.name) Engine_OutOfMemoryHandler(std::strlen(name ? name : "") + 1);
    entry.getter = getter;
    entry.setter = setter;
    entry.canSet = setter != nullptr;
    g_names->Insert(entry.name, g_BuiltinVarCount);
    ++g_BuiltinVarCount;
}

int32_t BuiltinVar_Find(const char* name) {
    if (!g_names || !name) return -1;
    const int32_t i = g_names->Find(name);
    return i < 0 ? -1 : g_names->entries[i].slot;
}

const char* BuiltinVar_GetName(int32_t id) {
    const BuiltinVarEntry* entry = BuiltinVar_Get(id);
    return entry ? entry->name : "<unknown built-in variable>";
}

void BuiltinVar_Shutdown() {
    for (BuiltinVarEntry& entry : g_BuiltinVars) MemoryManager_Free(entry.name);
    std::memset(g_BuiltinVars, 0, sizeof g_BuiltinVars);
    g_BuiltinVarCount = 0;
    // Names registered after a restart must not find the ids of the previous run.
    delete g_names;
    g_names = nullptr;
    GlobalVarFlags_Free();
    MemoryManager_Free(g_workingDirectory);
    g_workingDirectory = nullptr;
}

void BuiltinVar_InitWorkingDirectory(const char* dataFilePath) {
    if (g_workingDirectory) return;
    if (!dataFilePath) dataFilePath = "";
    const char* separator = std::strrchr(dataFilePath, '/');
    if (!separator) separator = std::strrchr(dataFilePath, '\\');
    const size_t length = separator ? static_cast<size_t>(separator - dataFilePath) + 1 : 0;
    g_workingDirectory = static_cast<char*>(MEM_ALLOC(length + 1));
    if (!g_workingDirectory) Engine_OutOfMemoryHandler(length + 1);
    std::memcpy(g_workingDirectory, dataFilePath, length);
    g_workingDirectory[length] = '\0';
}

const char* BuiltinVar_GetWorkingDirectory() { return g_workingDirectory; }
