// Arbitrary bytes as the game data file: the container check, the pre-pass and the dispatch
// must turn every damaged file into a failed load, never a crash or a read out of bounds.
#include <cstddef>
#include <cstdint>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Compiled/ScriptTable.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Error/FatalExit.h"
#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Option/Options.h"
#include "engine/Files/Run/EngineHooks.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Runner/DataFile.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Support/Support.h"
#include "engine/Files/Variable/BuiltinVariables.h"

namespace {

void KeepRunning(int) {}
void Discard(const char*, size_t) {}
int AnswerOk(const char*, const char*) { return 1; }
void Noop(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {}
bool GetNothing(CInstance*, int32_t, ScriptValue*) { return true; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FatalExit_SetExitFunction(KeepRunning);
    Console_SetStdoutSink(Discard);
    Platform_SetMessageHandler(AnswerOk);
    g_Headless = true;
    Startup_InstallHooks();  // the built-in families and the areas above Code, as start-up has them
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Names the seed files use, so that binding and patching get exercised past the look-ups.
    BuiltinVar_Init();
    BuiltinVar_Add("x", GetNothing, nullptr);
    Builtin_Register("show_message", Noop, 1);
    Variable_InitNameTables(4, 4);

    DataFile_SetImage(data, size);
    if (PreloadChunks(g_LoadedFile.image, g_LoadedFile.imageSize)) LoadGameData();

    FreeGameData();
    EngineOptions_SetDefaults();
    Builtin_Shutdown();
    Script_Reset();
    BuiltinVar_Shutdown();
    g_ErrorGameEnding = false;
    g_NewRoomRequest = ROOM_REQUEST_NONE;
    g_QuitPosted = false;
    g_ExitCode = 0;
    return 0;
}
