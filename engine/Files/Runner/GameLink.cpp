#include "engine/Files/Runner/GameLink.h"

#include <algorithm>
#include <cstdio>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Error/FatalExit.h"
#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Function/GameFunctions.h"
#include "engine/Files/Run/RunState.h"
#include "engine/Files/Script/Script.h"

GameLinkRecord* g_GameLink = nullptr;
int32_t g_GlobalVariableCount = 0;

namespace {

constexpr int32_t kSlotIdBase = 100000;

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

void BuildScriptTable(const GameLinkRecord& record) {
    Script_Reset();
    if (!record.scriptTable) return;
    for (int32_t i = 0; i < record.scriptCount; ++i) {
        const ScriptTableEntry& entry = record.scriptTable[i];
        if (entry.function) Script_Add(entry.name, &entry, i);
    }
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
    if (g_LaunchedFromGame) {
        F_GameEnd_Direct(0, nullptr);
    } else {
        FatalExit_Exit(1);
    }
    return false;
}

bool GameLink_Bind(GameLinkRecord* record) {
    g_GameLink = record;
    if (!record) return true;
    BuildScriptTable(*record);
    return BindVariables(*record) && BindFunctions(*record);
}
