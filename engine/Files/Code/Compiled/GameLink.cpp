#include "engine/Files/Code/Compiled/GameLink.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Compiled/Code.h"
#include "engine/Files/Code/Compiled/ScriptTable.h"
#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Error/FatalExit.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Run/State/RunState.h"

GameLinkRecord* g_GameLink = nullptr;
int32_t g_GlobalVariableCount = 0;

namespace {

constexpr int32_t kSlotIdBase = 100000;
constexpr char kScriptPrefix[] = "tsl_Script_";

// The compiled bodies ordered by name, for binding code entries; and the body of each code
// index of the loaded file, which the code records point into.
std::vector<const ScriptTableEntry*> g_bodiesByName;
std::vector<const ScriptTableEntry*> g_codeBodies;

bool NameLess(const ScriptTableEntry* a, const ScriptTableEntry* b) { return std::strcmp(a->name, b->name) < 0; }

bool FailLoad(const char* format, const char* name) {
    char message[1024];
    std::snprintf(message, sizeof message, format, name ? name : "(null)");
    return GameLink_FailLoad(message);
}

int32_t CountReferences(VariableRef** refs) {
    int32_t count = 0;
    if (refs) {
        while (refs[count]) ++count;
    }
    return count;
}

// Scripts are called by name whether or not the data file names their code, so every body
// with a function joins the script table; its code index is its place among the bodies.
void BuildScriptTable(const GameLinkRecord& record) {
    Script_Reset();
    if (!record.scriptTable) return;
    const size_t prefix = sizeof kScriptPrefix - 1;
    for (int32_t i = 0; i < record.scriptCount; ++i) {
        const ScriptTableEntry& entry = record.scriptTable[i];
        if (!entry.function) continue;
        const bool prefixed = std::strncmp(entry.name, kScriptPrefix, prefix) == 0;
        Script_Add(prefixed ? entry.name + prefix : entry.name, &entry, i);
    }
}

bool IndexBodies(const GameLinkRecord& record) {
    g_bodiesByName.clear();
    if (!record.scriptTable) return true;
    for (int32_t i = 0; i < record.scriptCount; ++i) {
        const ScriptTableEntry& entry = record.scriptTable[i];
        if (!entry.name || !*entry.name) return GameLink_FailLoad("Error on load\nA compiled body has no name\n");
        g_bodiesByName.push_back(&entry);
    }
    std::sort(g_bodiesByName.begin(), g_bodiesByName.end(), NameLess);
    const auto twin = std::adjacent_find(g_bodiesByName.begin(), g_bodiesByName.end(),
                                         [](const ScriptTableEntry* a, const ScriptTableEntry* b) {
                                             return std::strcmp(a->name, b->name) == 0;
                                         });
    if (twin != g_bodiesByName.end()) return FailLoad("Error on load\nTwo compiled bodies are named %s\n", (*twin)->name);
    return true;
}

const ScriptTableEntry* FindBody(const char* name) {
    const ScriptTableEntry key{name, nullptr, nullptr};
    const auto it = std::lower_bound(g_bodiesByName.begin(), g_bodiesByName.end(), &key, NameLess);
    return it != g_bodiesByName.end() && std::strcmp((*it)->name, name) == 0 ? *it : nullptr;
}

bool BindVariables(const GameLinkRecord& record) {
    VariableRef** refs = record.variableRefs;
    const int32_t refCount = CountReferences(refs);
    if (!g_GlobalObject) {
        if (record.globalVariableCount > 0) g_GlobalVariableCount = record.globalVariableCount;
        if (record.instanceVariableCount > 0) g_InstanceSlotCount = record.instanceVariableCount;
        // Every name the game uses gets its instance slot below, so the list has room for all.
        Variable_InitNameTables(g_GlobalVariableCount, std::max(g_InstanceSlotCount, refCount));
    }
    for (int32_t i = 0; i < refCount; ++i) {
        if (!refs[i]->name || !*refs[i]->name) return FailLoad("Error on load\nUnable to find variable %s\n", refs[i]->name);
    }
    // The game's own variables first, in slot order: compiled code reaches self's variables by
    // these slot numbers, so their ids and names follow the slots.
    for (int32_t i = 0; i < refCount; ++i) {
        VariableRef& ref = *refs[i];
        if (ref.id < 0) continue;
        const int32_t slot = ref.id;
        Variable_BindName(ref.name, VARIABLE_SCOPE_INSTANCE, slot);
        if (slot < g_GlobalVariableCount) Variable_BindName(ref.name, VARIABLE_SCOPE_GLOBAL, slot);
        Variable_FindOrAddCodeName(ref.name);
        ref.id = kSlotIdBase + slot;
    }
    // Every other name: a built-in variable, or a slot past the game's own. The name takes that
    // instance slot too, so members found by name at run time agree with the compiled ids.
    for (int32_t i = 0; i < refCount; ++i) {
        VariableRef& ref = *refs[i];
        if (ref.id != -1) continue;
        ref.id = Variable_FindOrAddCodeName(ref.name);
        if (ref.id >= kSlotIdBase) Variable_BindName(ref.name, VARIABLE_SCOPE_INSTANCE, ref.id - kSlotIdBase);
    }
    // Instances are made with the game's slot count, so every slot bound here must fit in it,
    // whatever the data file counted and whether or not a global object already exists: a
    // write to a variable must never find an instance without slots.
    g_InstanceSlotCount = std::max(g_InstanceSlotCount, CodeNameList.count);
    return true;
}

bool BindFunctions(const GameLinkRecord& record) {
    FunctionRef** refs = record.functionRefs;
    if (!refs) return true;
    for (FunctionRef** ref = refs; *ref; ++ref) {
        if (!Code_FindFunction((*ref)->name, &(*ref)->id)) {
            return FailLoad("Error on load\nUnable to find function %s\n", (*ref)->name);
        }
    }
    return true;
}

}  // namespace

bool GameLink_FailLoad(const char* message) {
    Error_Display(message, true);
    g_ExitCode = 1;
    FatalExit_EndRun(1);
    return false;
}

bool GameLink_Bind(GameLinkRecord* record) {
    g_GameLink = record;
    g_codeBodies.clear();
    Code_BindBodies(nullptr, 0);
    g_bodiesByName.clear();
    if (!record) return true;
    BuildScriptTable(*record);
    return IndexBodies(*record) && BindVariables(*record) && BindFunctions(*record);
}

bool GameLink_BindCode(const char* const* names, int32_t count) {
    g_codeBodies.clear();
    Code_BindBodies(nullptr, 0);
    if (!g_GameLink || count <= 0) return true;
    g_codeBodies.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const char* name = names[i];
        const ScriptTableEntry* body = name ? FindBody(name) : nullptr;
        if (!body) return FailLoad("Error on load\nUnable to find code %s\n", name);
        g_codeBodies.push_back(body);
    }
    Code_BindBodies(g_codeBodies.data(), count);
    return true;
}
