#include "engine/Files/Run/State/RunState.h"

CommandLineOptions g_CommandLineOptions = {};
bool g_LayerRuntime = false;
bool g_Headless = false;
bool g_HeadlessExit = false;
char* g_OutputFile = nullptr;
char* g_DebugOutputFile = nullptr;
bool g_LaunchedFromGame = false;
int32_t g_ExitCode = 0;
int32_t g_NewRoomRequest = ROOM_REQUEST_NONE;
bool g_QuitPosted = false;

void PostQuitToMainWindow() { g_QuitPosted = true; }
