#include "engine/Files/Code/Compiled/ScriptTable.h"

#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Platform/MemoryManager.h"

namespace {

constexpr const char* kScriptTag = "Files/Script/Script_Main";

CScript* g_scripts = nullptr;
int32_t g_scriptCount = 0;
int32_t g_scriptCapacity = 0;
// Each name's last script: a later script of a name replaces the earlier one here.
NameMap* g_names = nullptr;

}  // namespace

int32_t Script_Find(const char* name) {
    if (!name || !g_names) return -1;
    const int32_t at = g_names->Find(name);
    return at < 0 ? -1 : g_names->entries[at].slot;
}

CScript* Script_Get(int32_t index) {
    if (index < 0 || index >= g_scriptCount) return nullptr;
    return &g_scripts[index];
}

int32_t Script_Count() { return g_scriptCount; }

int32_t Script_Add(const char* name, const ScriptTableEntry* compiled, int32_t codeIndex) {
    if (g_scriptCount >= g_scriptCapacity) {
        const int32_t capacity = g_scriptCapacity < 16 ? 16 : g_scriptCapacity * 2;
        const size_t bytes = sizeof(CScript) * static_cast<size_t>(capacity);
        void* block = MemoryManager_Realloc(g_scripts, bytes, kScriptTag, __LINE__);
        if (!block) Engine_OutOfMemoryHandler(bytes);
        g_scripts = static_cast<CScript*>(block);
        g_scriptCapacity = capacity;
    }
    g_scripts[g_scriptCount] = CScript{name, compiled, codeIndex};
    if (name) {
        if (!g_names) g_names = new NameMap(NAME_MAP_INITIAL_CAPACITY);
        g_names->Insert(name, g_scriptCount);
    }
    return g_scriptCount++;
}

void Script_Reset() {
    delete g_names;
    g_names = nullptr;
    MemoryManager_Free(g_scripts);
    g_scripts = nullptr;
    g_scriptCount = 0;
    g_scriptCapacity = 0;
}

void Script_Finalise() { Script_Reset(); }
