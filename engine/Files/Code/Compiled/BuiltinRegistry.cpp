#include "engine/Files/Code/Compiled/BuiltinRegistry.h"

#include <cstring>

#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Extension/Extension.h"
#include "engine/Files/Function/MathFunctions.h"
#include "engine/Files/Graphics/Device/VertexFormat.h"
#include "engine/Files/IO/InputBuiltins.h"
#include "engine/Files/Script/Script.h"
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

using BuiltinRegistrar = void (*)();

// One registration step: the step name written before it (null: none) and the family's
// registrar. A family that does not exist yet has a null registrar; its step name is still
// written, so the log keeps its shape as families arrive. A family plugs in by listing its
// built-ins in a table (BuiltinFamily.h), declaring its Init<Family>Functions in its own area's
// header and naming it in its entry here.
struct RegistrationStep {
    const char* stepName;
    BuiltinRegistrar registrar;
};

// The order fixes every built-in's registry index.
const RegistrationStep kTSLSteps[] = {
    {"HighScore..", nullptr},   // high-score table set-up; registers nothing
    {"Game..", nullptr},        // InitGameFunctions
    {"Math..", InitMathFunctions},
    {"Graphic..", nullptr},     // InitGraphicsFunctions
    {"Action..", nullptr},      // InitActionFunctions
    {"File..", nullptr},        // InitFileFunctions
    {"Resource..", nullptr},    // InitResourceFunctions
    {"Interaction..", IO_RegisterInteractionFunctions},  // InitInteractionFunctions
    {"3D..", nullptr},          // InitD3DFunctions
    {"Particle..", nullptr},    // InitParticleFunctions
    {"Misc..", Window_RegisterEventExternalFunctions},  // InitEventExternalFunctions
    {"DS..", nullptr},          // InitDataStructureFunctions
    {"Sound..", nullptr},       // InitSoundFunctions
    {"Physics..", nullptr},     // InitPhysicsFunctions
    {"Gamepad..", InitGamepadFunctions},
    {"Buffers..", nullptr},     // InitBufferFunctions
    {nullptr, nullptr},         // InitVertexBufferFunctions
    {"Networking..", nullptr},  // InitNetworkFunctions
    {"Shaders..", nullptr},     // InitShaderFunctions
    {nullptr, InitVertexFormatFunctions},
    {nullptr, nullptr},         // InitSteamFunctions
    {nullptr, nullptr},         // InitPushFunctions
    {"Quorrin..", IO_RegisterPlatformInputFunctions},  // InitPlatformFunctions
    {nullptr, nullptr},         // InitLiveTileFunctions
    {nullptr, nullptr},         // InitLayerFunctions
};

// The camera family (InitCameraFunctions' registrations); null until cameras exist.
const BuiltinRegistrar kCameraRegistrar = nullptr;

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
    if (const int32_t extension = Extension_FindFunction(name); extension >= 0) {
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
    for (const RegistrationStep& step : kTSLSteps) {
        if (step.stepName) g_DebugConsole->Output("%s", step.stepName);
        if (step.registrar) step.registrar();
    }
    g_DebugConsole->Output("Fini\n");
}

void InitCameraFunctions() {
    if (kCameraRegistrar) kCameraRegistrar();
}
