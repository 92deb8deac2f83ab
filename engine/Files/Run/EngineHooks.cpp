#include "engine/Files/Run/EngineHooks.h"

#include "engine/Files/Buffer/BufferFiles.h"
#include "engine/Files/Buffer/Builtins/BufferBuiltins.h"
#include "engine/Files/Buffer/BufferManager.h"
#include "engine/Files/Code/CodeHooks.h"
#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Compiled/ScriptTable.h"
#include "engine/Files/Extension/Extension.h"
#include "engine/Files/Function/GameFunctions.h"
#include "engine/Files/Function/MathFunctions.h"
#include "engine/Files/Function/Random.h"
#include "engine/Files/Graphics/Device/VertexFormat.h"
#include "engine/Files/Graphics/Image/TextureTable.h"
#include "engine/Files/IO/IO.h"
#include "engine/Files/IO/InputBuiltins.h"
#include "engine/Files/Networking/HttpBuiltins.h"
#include "engine/Files/Object/Event.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Script/JSInternal.h"
#include "engine/Files/Runner/DataFile.h"
#include "engine/Files/Sprite/Sprite.h"
#include "engine/Files/Support/DataStructures/DsBuiltins.h"
#include "engine/Files/Timeline/Timeline.h"

namespace {

// The platform family: its input functions, then the object runtime's internal functions.
void InitPlatformFunctions() {
    IO_RegisterPlatformInputFunctions();
    InitScriptRuntimeFunctions();
}

// Every built-in family, in the order that fixes every built-in's registry index. A family
// plugs in by listing its built-ins in a table (BuiltinFamily.h), declaring its
// Init<Family>Functions in its own area's header and naming it in its entry here.
const BuiltinFamilyStep kFamilySteps[] = {
    {"HighScore..", nullptr},   // high-score table set-up; registers nothing
    {"Game..", nullptr},        // InitGameFunctions
    {"Math..", InitMathFunctions},
    {"Graphic..", nullptr},     // InitGraphicsFunctions
    {"Action..", nullptr},      // InitActionFunctions
    {"File..", nullptr},        // InitFileFunctions
    {nullptr, HttpBuiltins_Register},  // the file family's HTTP rows, until InitFileFunctions calls it
    {"Resource..", nullptr},    // InitResourceFunctions
    {"Interaction..", IO_RegisterInteractionFunctions},  // InitInteractionFunctions
    {"3D..", nullptr},          // InitD3DFunctions
    {"Particle..", nullptr},    // InitParticleFunctions
    {"Misc..", Window_RegisterEventExternalFunctions},  // InitEventExternalFunctions
    {"DS..", InitDataStructureFunctions},
    {"Sound..", nullptr},       // InitSoundFunctions
    {"Physics..", nullptr},     // InitPhysicsFunctions
    {"Gamepad..", InitGamepadFunctions},
    {"Buffers..", InitBufferFunctions},
    {nullptr, nullptr},         // InitVertexBufferFunctions
    {"Networking..", nullptr},  // InitNetworkFunctions
    {"Shaders..", nullptr},     // InitShaderFunctions
    {nullptr, InitVertexFormatFunctions},
    {nullptr, nullptr},         // InitSteamFunctions
    {nullptr, nullptr},         // InitPushFunctions
    {"Quorrin..", InitPlatformFunctions},
    {nullptr, InitReleaseModeFunctions},  // tsl_release_mode, until InitPlatformFunctions lists it
    {nullptr, nullptr},         // InitLiveTileFunctions
    {nullptr, nullptr},         // InitLayerFunctions
};

// Resource look-ups by name in the order names resolve: sprite, legacy sound, object, audio
// sound, background, path, font, timeline, script, room, shader. A null entry is a resource
// kind that does not exist yet.
const ResourceFinder kResourceFinders[] = {
    Sprite_Find,
    nullptr,      // Sound_Find
    nullptr,      // Object_Find
    nullptr,      // Audio_Find
    nullptr,      // Background_Find
    nullptr,      // Path_Find
    nullptr,      // Font_Find
    nullptr,      // TimeLine_Find
    Script_Find,
    nullptr,      // Room_Find
    nullptr,      // Shader_Find
};

}  // namespace

void Startup_InstallHooks() {
    CodeHooks hooks = {};
    hooks.objectName = Object_GetNameOrNull;
    hooks.roomName = Room_GetName;
    hooks.timelineName = TimeLine_GetName;
    hooks.eventName = Event_GetDescription;
    hooks.clearInput = IO_Clear;
    hooks.endGame = [] { F_GameEnd_Direct(0, nullptr); };
    hooks.findObject = Object_ForInstance;
    hooks.listUnderObject = Object_AddInstance;
    hooks.unlistFromObject = Object_RemoveInstance;
    hooks.objectInstances = Object_GetInstances;
    hooks.isDescendant = Object_InstanceDescendsFrom;
    hooks.roomInstances = Room_CurrentInstances;
    hooks.spriteCollisionInfo = Sprite_GetCollisionInfo;
    hooks.findExtensionFunction = Extension_FindFunction;
    hooks.familySteps = kFamilySteps;
    hooks.familyStepCount = static_cast<int32_t>(sizeof kFamilySteps / sizeof kFamilySteps[0]);
    hooks.resourceFinders = kResourceFinders;
    hooks.resourceFinderCount = static_cast<int32_t>(sizeof kResourceFinders / sizeof kResourceFinders[0]);
    Code_SetHooks(hooks);
    TextureTable_SetEntryOwner(Sprite_NameEntryOwner);
    // JSON conversion is not built yet.
    DsBuiltins_SetHooks({Random_Below, nullptr, nullptr, Buffer_Get});
}
