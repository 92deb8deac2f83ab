#include "engine/Files/Run/Startup.h"

#include <cstdlib>
#include <cstring>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Compiled/ScriptTable.h"
#include "engine/Files/Code/Error/CallStack.h"
#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Compiled/Constants.h"
#include "engine/Files/Code/Compiled/SupportInterface.h"
#include "engine/Files/Code/Compiled/Variables.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Buffer/BufferManager.h"
#include "engine/Files/Buffer/Builtins/BufferAsync.h"
#include "engine/Files/Debug/Debug.h"
#include "engine/Files/Object/AsyncEvents.h"
#include "engine/Files/Object/EventDispatch.h"
#include "engine/Files/Object/EventState.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Debug/Profiler.h"
#include "engine/Files/Extension/Extension.h"
#include "engine/Files/Graphics/View/Camera.h"
#include "engine/Files/Function/FileFunctions.h"
#include "engine/Files/Function/Random.h"
#include "engine/Files/Graphics/Device/Display.h"
#include "engine/Files/IO/IO.h"
#include "engine/Files/IO/InputState.h"
#include "engine/Files/IO/VirtualKeys.h"
#include "engine/Files/IO/Window.h"
#include "engine/Files/Networking/HttpRequests.h"
#include "engine/Files/Option/Options.h"
#include "engine/Files/Room/RoomTable.h"
#include "engine/Files/Run/CommandLine.h"
#include "engine/Files/Run/EngineHooks.h"
#include "engine/Files/Run/State/InstanceChangeLists.h"
#include "engine/Files/Run/MainLoop.h"
#include "engine/Files/Run/RoomChange.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Run/State/ScriptCallQueue.h"
#include "engine/Host/System/HostProcess.h"
#include "engine/Files/Runner/DataFile.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Script/JSObject.h"
#include "engine/Files/Script/Script.h"
#include "engine/Files/Sound/SoundTick.h"
#include "engine/Files/Support/DataStructures/DsTables.h"
#include "engine/Files/Support/Support.h"
#include "engine/Files/Timeline/Timeline.h"
#include "engine/Files/Variable/BuiltinVariables.h"
#include "engine/Files/Variable/GlobalVariables.h"
#include "engine/Host/System/HostSystem.h"
#include "engine/Host/Window/HostWindow.h"
#include "engine/Platform/MemoryManager.h"
#include "engine/Platform/Thread.h"

char** g_ProgramArguments = nullptr;
int32_t g_ProgramArgumentCount = 0;
char* g_CommandLine = nullptr;
char* g_CommandLineCopy = nullptr;
bool g_RestartFlag = false;
bool g_FirstRun = true;
char* g_PendingLaunchGame = nullptr;
char* g_PendingLaunchExit = nullptr;

namespace {

constexpr const char* kTag = "Files/Run/Startup";
// A relaunch re-executes the program; what a restarted body keeps from the pass before (the
// first-run and launched-from-game flags, headless mode, the log files) travels in these.
// Restart: "1", or "2" when another game launched the new one.
constexpr const char* kRestartVariable = "WENDLARK_RESTART";
constexpr const char* kHeadlessVariable = "WENDLARK_RESTART_HEADLESS";
constexpr const char* kOutputVariable = "WENDLARK_RESTART_OUTPUT";
constexpr const char* kDebugOutputVariable = "WENDLARK_RESTART_DEBUGOUTPUT";

constexpr size_t kMaxFlattenedName = 2047;

const char kBanner[] =
    "\n***************************************\n"
    "*     Quorrin Studio Runner v%d.%d(%d)[r%d]    *\n"
    "***************************************\t \n";

char* CopyText(const char* text, size_t length) {
    char* copy = static_cast<char*>(MemoryManager_Alloc(length + 1, kTag, __LINE__, false));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}
char* CopyText(const char* text) { return CopyText(text, std::strlen(text)); }

// a + b + c as a new text.
char* Join(const char* a, const char* b, const char* c = "") {
    const size_t la = std::strlen(a), lb = std::strlen(b), lc = std::strlen(c);
    char* text = static_cast<char*>(MemoryManager_Alloc(la + lb + lc + 1, kTag, __LINE__, false));
    std::memcpy(text, a, la);
    std::memcpy(text + la, b, lb);
    std::memcpy(text + la + lb, c, lc + 1);
    return text;
}

// Takes a carried value and removes it, so that programs we start never see it.
bool TakeCarried(const char* name, char** into) {
    const char* value = HostSystem_GetEnvironment(name);
    if (!value) return false;
    if (into) {
        MemoryManager_Free(*into);
        *into = CopyText(value);
    }
    HostSystem_SetEnvironment(name, nullptr);
    return true;
}

void FreeText(char** text) {
    MemoryManager_Free(*text);
    *text = nullptr;
}

// The folder part of path (without its last separator); "" when there is none.
char* DirectoryOf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    if (!slash || (backslash && backslash > slash)) slash = backslash;
    return slash ? CopyText(path, static_cast<size_t>(slash - path)) : CopyText("");
}

void FreeArgumentVector() {
    for (int32_t i = 0; i < g_ProgramArgumentCount; ++i) MemoryManager_Free(g_ProgramArguments[i]);
    MemoryManager_Free(g_ProgramArguments);
    g_ProgramArguments = nullptr;
    g_ProgramArgumentCount = 0;
}

void SetArgumentVector(int32_t count, const char* const* arguments) {
    FreeArgumentVector();
    g_ProgramArguments =
        static_cast<char**>(MemoryManager_Alloc((static_cast<size_t>(count) + 1) * sizeof(char*), kTag, __LINE__, true));
    for (int32_t i = 0; i < count; ++i) g_ProgramArguments[i] = CopyText(arguments[i]);
    g_ProgramArguments[count] = nullptr;
    g_ProgramArgumentCount = count;
}

// ---- Signal-safe formatting for the crash report -------------------------------------------
void WriteText(const char* text) { HostSystem_WriteStdout(text, std::strlen(text)); }

// Hex digits of value into out (at least 19 bytes); minimum digits, zero-padded.
void FormatHex(uintptr_t value, int minimumDigits, char* out) {
    char digits[17];
    int count = 0;
    do {
        digits[count++] = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    } while (value != 0 && count < 16);
    while (count < minimumDigits) digits[count++] = '0';
    for (int i = 0; i < count; ++i) out[i] = digits[count - 1 - i];
    out[count] = '\0';
}

// The constant step defines the options chunk's constants.
bool PrepareOptionConstants() {
    return Code_Constant_Prepare(g_OptionConstants.names, g_OptionConstants.values, g_OptionConstants.count);
}

// The sound step: the new audio system, then the legacy sounds, whose result counts, then the
// audio groups.
bool PrepareSounds() {
    Audio_Prepare();
    if (!Sound_Prepare()) return false;
    AudioGroup_Prepare();
    return true;
}

}  // namespace

// ---- Flattened files ------------------------------------------------------------------------

bool Platform_MoveFlattenedFile(const char* folder, const char* name) {
    const size_t length = std::strlen(name);
    if (length > kMaxFlattenedName || !std::strchr(name, '@')) return false;
    // Every part must be a plain name: nothing may land outside folder.
    for (const char* part = name;;) {
        const char* end = std::strchr(part, '@');
        const size_t partLength = end ? static_cast<size_t>(end - part) : std::strlen(part);
        if (partLength == 0 || std::memchr(part, '\\', partLength) || (partLength == 1 && part[0] == '.') ||
            (partLength == 2 && part[0] == '.' && part[1] == '.')) {
            return false;
        }
        if (!end) break;
        part = end + 1;
    }
    char* target = CopyText(name, length);
    for (char* at = std::strchr(target, '@'); at; at = std::strchr(at + 1, '@')) {
        *at = '\0';
        char* directory = Join(folder, "/", target);
        if (!Platform_DirectoryExists(directory)) Platform_CreateDirectory(directory);
        MemoryManager_Free(directory);
        *at = '/';
    }
    char* from = Join(folder, "/", name);
    char* to = Join(folder, "/", target);
    const bool moved = HostSystem_MoveFile(from, to);
    MemoryManager_Free(from);
    MemoryManager_Free(to);
    MemoryManager_Free(target);
    return moved;
}

void UnpackFlattenedFiles(const char* folder) {
    struct Names {
        char** items = nullptr;
        size_t count = 0;
        size_t capacity = 0;
    } names;
    // Listed first, moved afterwards: the moves change the folder being read.
    HostSystem_ListDirectory(
        folder,
        [](void* context, const char* name, HostFileKind kind) {
            Names& list = *static_cast<Names*>(context);
            if (kind != HostFileKind::File || name[0] == '.' || !std::strchr(name, '@')) return true;
            if (list.count == list.capacity) {
                list.capacity = list.capacity ? list.capacity * 2 : 16;
                list.items = static_cast<char**>(
                    MemoryManager_Realloc(list.items, list.capacity * sizeof(char*), kTag, __LINE__));
            }
            list.items[list.count++] = CopyText(name);
            return true;
        },
        &names);
    for (size_t i = 0; i < names.count; ++i) {
        char* path = Join(folder, "/", names.items[i]);
        if (HostSystem_IsWritable(path)) Platform_MoveFlattenedFile(folder, names.items[i]);
        MemoryManager_Free(path);
        MemoryManager_Free(names.items[i]);
    }
    MemoryManager_Free(names.items);
}

// ---- Crash report ---------------------------------------------------------------------------

void HeadlessExceptionFilter(int code, const void* address) {
    WriteText("\n");
    WriteText("Exception detected during headless!\n");
    WriteText("TSL stack frame is!\n");
    // A damaged chain must not keep the report going forever.
    int depth = 0;
    for (const CallstackRecord* r = g_CallstackHead; r && depth < 256; r = r->previous, ++depth) {
        if (!r->name) continue;
        WriteText(r->name);
        WriteText("\n");
    }
    WriteText("Failing function is\n");
    if (g_CallstackHead && g_CallstackHead->name) {
        WriteText(g_CallstackHead->name);
        WriteText("\n");
    }
    // The error path allocates and locks, which a signal handler must not: the runtime
    // error's text is written directly.
    char hex[20];
    WriteText("Exception happened code=");
    FormatHex(static_cast<uint32_t>(code), 8, hex);
    WriteText(hex);
    WriteText(" address=");
    if (address) {
        WriteText("0x");
        FormatHex(reinterpret_cast<uintptr_t>(address), 1, hex);
        WriteText(hex);
    } else {
        WriteText("(nil)");
    }
    WriteText("\n");
    HostSystem_ExitNow(1);
}

// ---- Start-up -------------------------------------------------------------------------------

void RunnerState_Reset() {
    GlobalVariables_Reset();
    g_RunState = 0;
    g_QuitPosted = false;
    g_NewRoomRequest = ROOM_REQUEST_NONE;
}

bool InitSubsystems() {
    Startup_InstallHooks();
    Timer_Init();
    IO_Clear();
    Platform_GetTempDirectory();
    Code_Constant_Init();
    RunnerState_Reset();
    BuiltinVar_Init();
    ChangeList_Clear(&AddedInstances);
    ChangeList_Clear(&ObjectChangedInstances);
    ChangeList_Clear(&DepthChangedInstances);
    ChangeList_Clear(&ActivationChangedInstances);
    InitCameraFunctions();
    InitCallstackFunctions();
    ProcessMessages();
    return true;
}

bool PrepareResources() {
    struct Step {
        const char* log;
        bool (*prepare)();
        const char* failure;  // null: the step cannot fail
    };
    static const Step kSteps[] = {
        {"Extension_Prepare() \n", Extension_Prepare, "Failed to prepare extension packages."},
        {"Code_Constant_Prepare() \n", PrepareOptionConstants, "Failed to define the constants."},
        {"Script_Prepare() \n", Script_Prepare, "Failed to compile the scripts."},
        {"TimeLine_Prepare() \n", TimeLine_Prepare, "Failed to compile the actions in the time lines."},
        {"Object_Prepare() \n", Object_Prepare, "Failed to compile the actions in the objects."},
        {"Room_Prepare() \n", Room_Prepare, nullptr},
        {"Sound_Prepare() \n", PrepareSounds, "Failed to prepare the sounds."},
    };
    for (const Step& step : kSteps) {
        g_StartupConsole->Output("%s", step.log);
        if (!step.prepare() && step.failure) {
            Platform_ShowMessage(step.failure);
            return false;
        }
    }
    g_StartupConsole->Output("InitGraphics() \n");
    g_StartupConsole->Output("Finished PrepareGame() \n");
    return true;
}

bool PrepareGame() {
    Random_SeedCGeneratorFromClock();
    if (!LoadGameData()) {
        g_DebugConsole->Output("Failed to load the game\n");
        return false;
    }
    GlobalVarFlags_Init();
    g_StartupConsole->Output("PrepareGame()\n");
    if (!PrepareResources()) return false;
    g_StartupConsole->Output("Run_Start\n");
    Run_Start();
    const DsMapPair status[] = {{"event_type", 0.0, "audio_system_status"}, {"status", 0.0, "available"}};
    Async_PostEvent(DsMap_CreateWithPairs(2, status), kSystemEvent);
    return true;
}

void StartupSequence() {
    g_StartupConsole->Output("Create Error Form\n");
    g_StartupConsole->Output(kBanner, 1, 0, 999, 32908);
    MemoryManager_InitMutex();
    RunnerLoadGame();
    // A missing or damaged game has already ended the process; a test's exit returns here.
    if (!g_LoadedFile.image) {
        if (g_ExitCode == 0) g_ExitCode = 1;
        return;
    }
    g_StartupConsole->Output("Get Resolution\n");
    if (!PreloadChunks(g_LoadedFile.image, g_LoadedFile.imageSize)) {
        if (g_ExitCode == 0) g_ExitCode = 1;
        return;
    }
    g_StartupConsole->Output("Create Window\n");
    IO_SetCommandLine(&g_CommandLineOptions);
    // Without a display there is nothing to show the game in (a window made on a stand-in
    // video driver would be invisible); -headless runs need none.
    const bool display = HostSystem_GetEnvironment("DISPLAY") || HostSystem_GetEnvironment("WAYLAND_DISPLAY") ||
                         HostSystem_GetEnvironment("SDL_VIDEODRIVER");
    if (g_Headless || display) CreateMainWindow(g_GameHeader.windowWidth, g_GameHeader.windowHeight);
    if (!g_Headless && !g_WindowState.created) {
        WriteText("No display: the game window cannot be opened (DISPLAY is not set or the display refused the "
                  "window). Use -headless to run without a window.\n");
        if (g_ExitCode == 0) g_ExitCode = 1;
        return;
    }
    g_StartupConsole->Output("Init Graphics\n");
    GR_Graphics_Start();
    g_StartupConsole->Output("IO Init\n");
    IO_StartInput();
    IO_LoadVirtualKeys(g_LoadedFile.optionsFile);
    g_StartupConsole->Output("Process Messages\n");
    ProcessMessages();
    g_StartupConsole->Output("Splash!\n");
    g_StartupConsole->Output("Start Frame\n");
    g_StartupConsole->Output("Part Create Textures\n");
    g_StartupConsole->Output("Debug Init Remote Interface\n");
    g_StartupConsole->Output("VM Init\n");
    g_StartupConsole->Output("Create Score Form\n");
    g_StartupConsole->Output("Create Load Form\n");
    g_StartupConsole->Output("Do The Work\n");
    if (!PrepareGame() && g_ExitCode == 0) g_ExitCode = 1;
}

bool Startup_Begin() {
    Console_Init();
    InitSubsystems();  // it has no failing path
    StartupSequence();
    return g_RunState != 0;
}

void Startup_Finish() {
    if (!g_RunState) EndGame();
    Profiler::DumpAtExit();
    PostQuitToMainWindow();
    FinaliseSubsystems();
}

void FinaliseSubsystems() {
    JS_Runtime_Stop();
    GC_Shutdown();
    GC_Reset();
    Code_Constant_Clear();
    Builtin_Shutdown();
    FileFunctions_CloseAll();
    ReleaseCarriedInstances();
    Instance_DeleteAll();
    g_CameraManager.DeleteAll();
    Script_Finalise();
    BuiltinVar_Shutdown();
    GlobalVariables_Shutdown();
    Object_FreeEventLists();
    Object_FreeAll();
    FreeGameData();
    Debug_FreeMessages();
    Profiler::Free();
    Http_FreeAll();  // pending requests hold maps and buffers
    BufferAsync_Reset();
    Buffer_DeleteAll();
    DS_DestroyAll();
    g_AsyncLoadMap = -1;
    ScriptCallQueue_Clear();
    IO_Shutdown();
    // The device goes before the window it draws into.
    GR_Shutdown();
    DestroyMainWindow();
    HostWindow_Shutdown();
}

char* Startup_RelaunchCommandLine(const char* game, const char* exitArgument) {
    char* line = Join("-game \"", game, "\"");
    if (exitArgument) {
        char* withExit = Join(line, " -exit \"", exitArgument);
        MemoryManager_Free(line);
        line = Join(withExit, "\"");
        MemoryManager_Free(withExit);
    }
    return line;
}

void PrepareRelaunch() {
    CommandLineOptions& o = g_CommandLineOptions;
    // The next process takes the names as they are, whatever they hold; the line is for the log.
    const auto relaunchWith = [](const char* game, const char* exitArgument) {
        const char* arguments[] = {Platform_GetExecutablePath(), "-game", game, "-exit", exitArgument};
        SetArgumentVector(exitArgument ? 5 : 3, arguments);
        MemoryManager_Free(g_CommandLine);
        g_CommandLine = Startup_RelaunchCommandLine(game, exitArgument);
    };
    if (g_PendingLaunchGame) {
        relaunchWith(g_PendingLaunchGame, g_PendingLaunchExit);
        if (g_PendingLaunchExit) g_DebugConsole->Output("%s\n", g_CommandLine);
        g_LaunchedFromGame = true;
        g_RestartFlag = true;
        FreeText(&g_PendingLaunchGame);
        FreeText(&g_PendingLaunchExit);
    } else if (o.exitGame) {
        relaunchWith(o.exitGame, nullptr);
        g_LaunchedFromGame = false;
        g_RestartFlag = true;
        FreeText(&o.exitGame);
        FreeText(&o.launchUrlPath);
        Platform_ForgetSavePrePend();
    }
}

void FreeStartupStrings() {
    FreeText(&g_GameFile);
    Platform_ForgetGameDirectory();
    if (g_GlobalObject) ZQObjectBase_Free(g_GlobalObject, false);
    g_GlobalObject = nullptr;
    ZQObjectBase_FreePool();
}

int32_t Startup_RunBody() {
    g_RestartFlag = false;
    char* folder = DirectoryOf(Platform_GetExecutablePath());
    char* beside = Join(folder, "/data.win");
    MemoryManager_Free(folder);
    if (Platform_FileExists(beside)) {
        MemoryManager_Free(g_GameFile);
        g_GameFile = beside;
    } else {
        MemoryManager_Free(beside);
    }
    ParseCommandLine(g_CommandLine, g_ProgramArgumentCount, g_ProgramArguments);
    if (g_Headless) HostSystem_InstallCrashHandler(HeadlessExceptionFilter);
    if (Startup_Begin()) MainLoop_Run();
    Startup_Finish();
    PrepareRelaunch();
    FreeStartupStrings();
    g_FirstRun = false;
    return g_ExitCode;
}

void Startup_SetArguments(int32_t count, const char* const* arguments) {
    SetArgumentVector(count, arguments);
    MemoryManager_Free(g_CommandLine);
    g_CommandLine = CommandLine_Join(count, arguments);
}

void Startup_FreeArguments() {
    FreeArgumentVector();
    FreeText(&g_CommandLine);
}

int Startup_Main(int argc, char** argv) {
    Thread_MarkMainThread();
    g_ExitCode = 0;
    char* restart = nullptr;
    if (TakeCarried(kRestartVariable, &restart)) {
        g_FirstRun = false;
        g_LaunchedFromGame = std::strcmp(restart, "2") == 0;
        MemoryManager_Free(restart);
        g_Headless = g_HeadlessExit = TakeCarried(kHeadlessVariable, nullptr);
        TakeCarried(kOutputVariable, &g_OutputFile);
        TakeCarried(kDebugOutputVariable, &g_DebugOutputFile);
    }
    Startup_SetArguments(argc, argv);
    g_CommandLineCopy = CopyText(g_CommandLine);

    char* folder = DirectoryOf(Platform_GetExecutablePath());
    if (*folder) UnpackFlattenedFiles(folder);
    MemoryManager_Free(folder);

    const int32_t code = Startup_RunBody();
    if (g_RestartFlag) {
        const char* program = Platform_GetExecutablePath();
        HostSystem_SetEnvironment(kRestartVariable, g_LaunchedFromGame ? "2" : "1");
        HostSystem_SetEnvironment(kHeadlessVariable, g_HeadlessExit ? "1" : nullptr);
        HostSystem_SetEnvironment(kOutputVariable, g_OutputFile);
        HostSystem_SetEnvironment(kDebugOutputVariable, g_DebugOutputFile);
        HostSystem_Exec(program, g_ProgramArguments);
        g_DebugConsole->Output("Unable to restart %s\n", program);
    }
    CommandLine_Free();
    Startup_FreeArguments();
    FreeText(&g_CommandLineCopy);
    return code;
}
