#include "engine/Files/Script/Script.h"

#include <cstring>

#include "engine/Platform/MemoryManager.h"

namespace {

constexpr const char* kScriptTag = "Files/Script/Script_Main";

CScript* g_scripts = nullptr;
int32_t g_scriptCount = 0;
int32_t g_scriptCapacity = 0;

}  // namespace

int32_t Script_Find(const char* name) {
    if (!name) return -1;
    // A later script of the same name wins.
    for (int32_t i = g_scriptCount - 1; i >= 0; --i) {
        if (g_scripts[i].name && std::strcmp(g_scripts[i].name, name) == 0) return i;
    }
    return -1;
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
    return g_scriptCount++;
}

void Script_Reset() {
    MemoryManager_Free(g_scripts);
    g_scripts = nullptr;
    g_scriptCount = 0;
    g_scriptCapacity = 0;
}

void Script_Finalise() { Script_Reset(); }

// The compiled game's scripts are bound when the game links; the global-script initialisers
// wait for the struct runtime.
bool Script_Prepare() { return true; }
