#include "engine/Files/Variable/GlobalVariables.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Value/InterpreterArguments.h"
#include "engine/Files/Code/Compiled/Variables.h"
#include "engine/Files/Function/Date.h"
#include "engine/Files/Graphics/Device/DisplayState.h"
#include "engine/Files/IO/InputState.h"
#include "engine/Files/Run/State/EventContext.h"
#include "engine/Files/Object/EventDispatch.h"
#include "engine/Files/Object/EventState.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Run/State/StepTiming.h"
#include "engine/Files/Runner/DataFile.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Support/Support.h"
#include "engine/Files/Variable/BuiltinValueRead.h"
#include "engine/Files/Variable/BuiltinVariables.h"
#include "engine/Platform/MemoryManager.h"

int32_t g_Score = 0;
int32_t g_Lives = -1;
double g_Health = 100;
bool g_ShowScore = true, g_ShowLives = false, g_ShowHealth = false;
bool g_ScoreDisplaySetByGame = false;
ScriptString* g_CaptionScore = nullptr;
ScriptString* g_CaptionLives = nullptr;
ScriptString* g_CaptionHealth = nullptr;

namespace {

constexpr int32_t kOtherNoMoreLives = 6;
constexpr int32_t kOtherNoMoreHealth = 9;
constexpr int32_t kNoone = -4;

// The engine's name until the game data gives one.
constexpr const char* kDefaultDisplayName = "Wendlark";

void ReplaceStored(ScriptString** stored, ScriptString* with) {
    if (with) ++with->refCount;
    if (*stored) ScriptString_Release(*stored);
    *stored = with;
}

bool SetNumber(ScriptValue* result, double d) {
    ScriptValue_SetReal(result, d);
    return true;
}

// ---- Arguments of the interpreted call -------------------------------------------------------

bool GV_ArgumentRelative(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, g_EventRelative ? 1 : 0); }
bool GV_ArgumentCount(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, g_InterpreterArgCount); }

bool GV_Argument(CInstance*, int32_t index, ScriptValue* result) {
    if (index < 0 || index >= g_InterpreterArgCount || !g_InterpreterArgs) {
        Error_Report("illegal access of argument, argument is not provided to script", true);
        return true;
    }
    ScriptValue_Copy(result, &g_InterpreterArgs[index]);
    return true;
}

// Writes past the call's own arguments are refused: the array holds no more.
bool SV_Argument(CInstance*, int32_t index, const ScriptValue* value) {
    if (index < 0 || index >= INTERPRETER_MAX_ARGUMENTS) index = 0;
    if (index >= g_InterpreterArgCount || !g_InterpreterArgs) return false;
    ScriptValue_Assign(&g_InterpreterArgs[index], value);
    return true;
}

template <int N>
bool GV_ArgumentN(CInstance*, int32_t index, ScriptValue* result) {
    if (N >= g_InterpreterArgCount || !g_InterpreterArgs) {
        ScriptValue_SetUndefined(result);
        return true;
    }
    ScriptValue_GetIndexed(result, &g_InterpreterArgs[N], index);
    return true;
}

template <int N>
bool SV_ArgumentN(CInstance*, int32_t index, const ScriptValue* value) {
    if (N >= g_InterpreterArgCount || !g_InterpreterArgs) return false;
    if (index == ARRAY_INDEX_NONE) {
        ScriptValue_Assign(&g_InterpreterArgs[N], value);
    } else {
        ScriptValue_SetIndexed(&g_InterpreterArgs[N], value, index);
    }
    return true;
}

// ---- Fixed values ----------------------------------------------------------------------------

bool GV_DebugMode(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, g_GameHeader.debuggerDisabled ? 0 : 1); }

bool GV_PointerInvalid(CInstance*, int32_t, ScriptValue* result) {
    ScriptValue_FreeAndReset(result);
    result->ptr = reinterpret_cast<void*>(static_cast<intptr_t>(-1));
    result->kind = VALUE_PTR;
    return true;
}

bool GV_PointerNull(CInstance*, int32_t, ScriptValue* result) {
    ScriptValue_FreeAndReset(result);
    result->ptr = nullptr;
    result->kind = VALUE_PTR;
    return true;
}

bool GV_Undefined(CInstance*, int32_t, ScriptValue* result) {
    ScriptValue_SetUndefined(result);
    return true;
}

bool GV_NaN(CInstance*, int32_t, ScriptValue* result) {
    const uint64_t bits = 0xFFF8000000000000ull;
    double nan;
    std::memcpy(&nan, &bits, sizeof nan);
    return SetNumber(result, nan);
}

bool GV_Infinity(CInstance*, int32_t, ScriptValue* result) {
    return SetNumber(result, std::numeric_limits<double>::infinity());
}

bool GV_SecureMode(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, 0); }

// ---- Transitions, score, lives and health ----------------------------------------------------

bool GV_TransitionKind(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, g_TransitionKind); }

bool SV_TransitionKind(CInstance*, int32_t, const ScriptValue*) {
    g_OutputConsole->Output(
        "%s", "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n");
    g_TransitionKind = 0;
    return true;
}

bool GV_TransitionSteps(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, 0); }
bool SV_TransitionSteps(CInstance*, int32_t, const ScriptValue*) { return true; }

bool GV_Score(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, g_Score); }
bool SV_Score(CInstance*, int32_t, const ScriptValue* value) {
    g_Score = BuiltinVar_ReadNearest(value);
    return true;
}

bool GV_Lives(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, g_Lives); }
bool SV_Lives(CInstance*, int32_t, const ScriptValue* value) {
    const int32_t old = g_Lives;
    g_Lives = BuiltinVar_ReadNearest(value);
    if (old > 0 && g_Lives < 1) PerformEvent_All(EVENT_OTHER, kOtherNoMoreLives);
    return true;
}

bool GV_Health(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, g_Health); }
bool SV_Health(CInstance*, int32_t, const ScriptValue* value) {
    const double old = g_Health;
    g_Health = BuiltinVar_ReadNumber(value);
    if (old > 0 && g_Health <= 0) PerformEvent_All(EVENT_OTHER, kOtherNoMoreHealth);
    return true;
}

#define FLAG_VARIABLE(Get, Set, flag, extra)                                                    \
    bool Get(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, flag ? 1 : 0); } \
    bool Set(CInstance*, int32_t, const ScriptValue* value) {                                    \
        flag = BuiltinVar_ReadBool(value);                                                       \
        extra;                                                                                   \
        return true;                                                                             \
    }

FLAG_VARIABLE(GV_ShowScore, SV_ShowScore, g_ShowScore, g_ScoreDisplaySetByGame = true)
FLAG_VARIABLE(GV_ShowLives, SV_ShowLives, g_ShowLives, (void)0)
FLAG_VARIABLE(GV_ShowHealth, SV_ShowHealth, g_ShowHealth, (void)0)

// Strings kept by reference: a value of another kind leaves the stored text alone.
#define STORED_STRING_VARIABLE(Get, Set, stored)                              \
    bool Get(CInstance*, int32_t, ScriptValue* result) {                      \
        Value_SetFromStoredString(result, stored);                            \
        return true;                                                          \
    }                                                                         \
    bool Set(CInstance*, int32_t, const ScriptValue* value) {                 \
        if (value->Kind() == VALUE_STRING) ReplaceStored(&stored, value->str); \
        return true;                                                          \
    }

STORED_STRING_VARIABLE(GV_CaptionScore, SV_CaptionScore, g_CaptionScore)
STORED_STRING_VARIABLE(GV_CaptionLives, SV_CaptionLives, g_CaptionLives)
STORED_STRING_VARIABLE(GV_CaptionHealth, SV_CaptionHealth, g_CaptionHealth)
STORED_STRING_VARIABLE(GV_ErrorLast, SV_ErrorLast, g_ErrorLastText)

bool GV_ErrorOccurred(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, g_ErrorOccurred ? 1 : 0); }
bool SV_ErrorOccurred(CInstance*, int32_t, const ScriptValue* value) {
    g_ErrorOccurred = BuiltinVar_ReadNumber(value) >= 0.5;
    return true;
}

// ---- Game identity and directories -----------------------------------------------------------

bool GV_GameId(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, g_GameHeader.gameId); }

bool GV_GameGuid(CInstance*, int32_t, ScriptValue* result) {
    ScriptValue_SetString(result, "");
    return true;
}

bool GV_GameDisplayName(CInstance*, int32_t, ScriptValue* result) {
    ScriptValue_SetString(result, g_GameHeader.displayName ? g_GameHeader.displayName : kDefaultDisplayName);
    return true;
}

bool GV_GameProjectName(CInstance*, int32_t, ScriptValue* result) {
    ScriptValue_SetString(result, g_GameHeader.projectName ? g_GameHeader.projectName : "");
    return true;
}

bool GV_GameSaveId(CInstance*, int32_t, ScriptValue* result) {
    BuiltinVar_SetDirectory(result, Platform_GetSavePrePend());
    return true;
}

bool GV_WorkingDirectory(CInstance*, int32_t, ScriptValue* result) {
    // Kept once when the game file is resolved; before that, the game file's folder.
    if (const char* kept = BuiltinVar_GetWorkingDirectory()) {
        BuiltinVar_SetDirectory(result, kept);
        return true;
    }
    char* directory = g_GameFile ? Path_GetDirectory(g_GameFile) : nullptr;
    BuiltinVar_SetDirectory(result, directory);
    MemoryManager_Free(directory);
    return true;
}

bool GV_TempDirectory(CInstance*, int32_t, ScriptValue* result) {
    BuiltinVar_SetDirectory(result, Platform_GetTempDirectory());
    return true;
}

bool GV_ProgramDirectory(CInstance*, int32_t, ScriptValue* result) {
    char* directory = Path_GetDirectory(Platform_GetExecutablePath());
    BuiltinVar_SetDirectory(result, directory);
    MemoryManager_Free(directory);
    return true;
}

// ---- Instances of the current room -----------------------------------------------------------

bool GV_InstanceCount(CInstance*, int32_t, ScriptValue* result) {
    return SetNumber(result, CurrentRoom ? CurrentRoom->active.count : 0);
}

bool GV_InstanceId(CInstance*, int32_t index, ScriptValue* result) {
    const CInstance* inst = CurrentRoom && index >= 0 ? CurrentRoom->active.first : nullptr;
    for (int32_t i = 0; inst && i < index; ++i) inst = inst->roomNext;
    return SetNumber(result, inst ? inst->id : kNoone);
}

// ---- Input -----------------------------------------------------------------------------------

bool GV_MouseX(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, IO_MouseRoomX()); }
bool GV_MouseY(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, IO_MouseRoomY()); }

bool GV_MouseButton(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, IO_GetCurrentMouseButton()); }
bool SV_MouseButton(CInstance*, int32_t, const ScriptValue* value) {
    const int32_t button = BuiltinVar_ReadNearest(value);
    if (button >= 1 && button <= 3) IO_SetCurrentMouseButton(button);
    return true;
}

bool GV_MouseLastbutton(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, IO_GetLastMouseButton()); }
bool SV_MouseLastbutton(CInstance*, int32_t, const ScriptValue* value) {
    IO_SetLastMouseButton(BuiltinVar_ReadNearest(value));
    return true;
}

bool GV_KeyboardKey(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, g_IO_CurrentKey); }
bool SV_KeyboardKey(CInstance*, int32_t, const ScriptValue* value) {
    const int32_t key = BuiltinVar_ReadNearest(value);
    if (key < 256) g_IO_CurrentKey = key;
    return true;
}

bool GV_KeyboardLastkey(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, g_IO_LastKey); }
bool SV_KeyboardLastkey(CInstance*, int32_t, const ScriptValue* value) {
    g_IO_LastKey = BuiltinVar_ReadNearest(value);
    return true;
}

bool GV_KeyboardLastchar(CInstance*, int32_t, ScriptValue* result) {
    uint32_t c = g_IO_LastChar;
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    char text[5] = {};
    if (c < 0x80) {
        text[0] = static_cast<char>(c);
    } else if (c < 0x800) {
        text[0] = static_cast<char>(0xC0 | (c >> 6));
        text[1] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text[0] = static_cast<char>(0xE0 | (c >> 12));
        text[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text[2] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text[0] = static_cast<char>(0xF0 | (c >> 18));
        text[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text[3] = static_cast<char>(0x80 | (c & 0x3F));
    }
    ScriptValue_SetString(result, text);
    return true;
}

bool SV_KeyboardLastchar(CInstance*, int32_t, const ScriptValue* value) {
    const char* text = ScriptValue_GetText(value);
    if (text && text[0] != '\0') g_IO_LastChar = static_cast<unsigned char>(text[0]);
    return true;
}

bool GV_KeyboardString(CInstance*, int32_t, ScriptValue* result) {
    ScriptValue_SetString(result, IO_GetKeyboardString());
    return true;
}

bool SV_KeyboardString(CInstance*, int32_t, const ScriptValue* value) {
    IO_SetKeyboardString(value->Kind() == VALUE_STRING ? ScriptValue_GetText(value) : nullptr);
    return true;
}

bool GV_CursorSprite(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, g_CursorSprite); }
bool SV_CursorSprite(CInstance*, int32_t, const ScriptValue* value) {
    g_CursorSprite = BuiltinVar_ReadNearest(value);
    return true;
}

// ---- Time ------------------------------------------------------------------------------------

bool GV_Fps(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, g_MeasuredFps); }
bool GV_FpsReal(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, g_FpsReal); }

bool GV_CurrentTime(CInstance*, int32_t, ScriptValue* result) {
    return SetNumber(result, static_cast<double>(Timing_GetMicroseconds() / 1000));
}

#define DATE_FIELD(Get, expr)                                 \
    bool Get(CInstance*, int32_t, ScriptValue* result) {      \
        std::tm now = {};                                     \
        Date_CurrentTm(&now);                                 \
        return SetNumber(result, (expr));                     \
    }

DATE_FIELD(GV_CurrentYear, now.tm_year + 1900)
DATE_FIELD(GV_CurrentMonth, now.tm_mon + 1)
DATE_FIELD(GV_CurrentDay, now.tm_mday)
DATE_FIELD(GV_CurrentWeekday, now.tm_wday)
DATE_FIELD(GV_CurrentHour, now.tm_hour)
DATE_FIELD(GV_CurrentMinute, now.tm_min)
DATE_FIELD(GV_CurrentSecond, now.tm_sec)

// ---- The event being run ---------------------------------------------------------------------

bool GV_EventType(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, g_EventContext.eventType); }
bool GV_EventNumber(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, g_EventContext.eventSubtype); }
bool GV_EventObject(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, g_EventContext.objectIndex); }
bool GV_EventAction(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, g_EventContext.actionIndex); }

// ---- Display ---------------------------------------------------------------------------------

bool GV_ApplicationSurface(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, g_ApplicationSurface); }

bool GV_FontTexturePageSize(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, g_FontTexturePageSize); }
bool SV_FontTexturePageSize(CInstance*, int32_t, const ScriptValue* value) {
    g_FontTexturePageSize = ScriptValue_AsInt32(value);
    return true;
}

// ---- Platform ---------------------------------------------------------------------------------

// Scripts see the desktop platform: Windows 10 (major << 16 | minor), no device, no browser.
constexpr int32_t kOsWindows = 0;
constexpr int32_t kOsVersionWindows10 = 10 << 16;
constexpr int32_t kBrowserNotABrowser = -1;

bool GV_OsType(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, kOsWindows); }
bool GV_OsDevice(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, -1); }
bool GV_OsVersion(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, kOsVersionWindows10); }
bool GV_OsBrowser(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, kBrowserNotABrowser); }
bool GV_BrowserWidth(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, g_BackBufferWidth); }
bool GV_BrowserHeight(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, g_BackBufferHeight); }

}  // namespace

bool GV_AsyncLoad(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, g_AsyncLoadMap); }
bool GV_EventData(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, g_EventDataMap); }
bool GV_IapData(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, g_IapDataMap); }
bool GV_DisplayAa(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, g_DisplayAALevels); }
bool GV_DeltaTime(CInstance*, int32_t, ScriptValue* result) {
    return SetNumber(result, static_cast<double>(g_DeltaTimeMicros));
}
bool GV_WebglEnabled(CInstance*, int32_t, ScriptValue* result) { return SetNumber(result, 1); }

void GlobalVariables_Reset() {
    g_Score = 0;
    g_Lives = -1;
    g_Health = 100;
    g_ShowScore = true;
    g_ShowLives = false;
    g_ShowHealth = false;
    g_TransitionKind = 0;
    GlobalVariables_Shutdown();
    g_CaptionScore = ScriptString_Create("Score: '");
    g_CaptionLives = ScriptString_Create("Lives: ");
    g_CaptionHealth = ScriptString_Create("Health: ");
    DisplayState_Reset();
}

void GlobalVariables_Shutdown() {
    ReplaceStored(&g_CaptionScore, nullptr);
    ReplaceStored(&g_CaptionLives, nullptr);
    ReplaceStored(&g_CaptionHealth, nullptr);
}

void BuiltinVar_RegisterArguments() {
    BuiltinVar_Add("argument_relative", GV_ArgumentRelative, nullptr);
    BuiltinVar_Add("argument", GV_Argument, SV_Argument);
    BuiltinVar_Add("argument0", GV_ArgumentN<0>, SV_ArgumentN<0>);
    BuiltinVar_Add("argument1", GV_ArgumentN<1>, SV_ArgumentN<1>);
    BuiltinVar_Add("argument2", GV_ArgumentN<2>, SV_ArgumentN<2>);
    BuiltinVar_Add("argument3", GV_ArgumentN<3>, SV_ArgumentN<3>);
    BuiltinVar_Add("argument4", GV_ArgumentN<4>, SV_ArgumentN<4>);
    BuiltinVar_Add("argument5", GV_ArgumentN<5>, SV_ArgumentN<5>);
    BuiltinVar_Add("argument6", GV_ArgumentN<6>, SV_ArgumentN<6>);
    BuiltinVar_Add("argument7", GV_ArgumentN<7>, SV_ArgumentN<7>);
    BuiltinVar_Add("argument8", GV_ArgumentN<8>, SV_ArgumentN<8>);
    BuiltinVar_Add("argument9", GV_ArgumentN<9>, SV_ArgumentN<9>);
    BuiltinVar_Add("argument10", GV_ArgumentN<10>, SV_ArgumentN<10>);
    BuiltinVar_Add("argument11", GV_ArgumentN<11>, SV_ArgumentN<11>);
    BuiltinVar_Add("argument12", GV_ArgumentN<12>, SV_ArgumentN<12>);
    BuiltinVar_Add("argument13", GV_ArgumentN<13>, SV_ArgumentN<13>);
    BuiltinVar_Add("argument14", GV_ArgumentN<14>, SV_ArgumentN<14>);
    BuiltinVar_Add("argument15", GV_ArgumentN<15>, SV_ArgumentN<15>);
    BuiltinVar_Add("argument_count", GV_ArgumentCount, nullptr);
    BuiltinVar_Add("debug_mode", GV_DebugMode, nullptr);
    BuiltinVar_Add("pointer_invalid", GV_PointerInvalid, nullptr);
    BuiltinVar_Add("pointer_null", GV_PointerNull, nullptr);
    BuiltinVar_Add("undefined", GV_Undefined, nullptr);
    BuiltinVar_Add("NaN", GV_NaN, nullptr);
    BuiltinVar_Add("infinity", GV_Infinity, nullptr);
}

void BuiltinVar_RegisterGameState() {
    BuiltinVar_Add("transition_kind", GV_TransitionKind, SV_TransitionKind);
    BuiltinVar_Add("transition_steps", GV_TransitionSteps, SV_TransitionSteps);
    BuiltinVar_Add("score", GV_Score, SV_Score);
    BuiltinVar_Add("lives", GV_Lives, SV_Lives);
    BuiltinVar_Add("health", GV_Health, SV_Health);
    BuiltinVar_Add("game_id", GV_GameId, nullptr);
    BuiltinVar_Add("game_guid", GV_GameGuid, nullptr);
    BuiltinVar_Add("game_display_name", GV_GameDisplayName, nullptr);
    BuiltinVar_Add("game_project_name", GV_GameProjectName, nullptr);
    BuiltinVar_Add("game_save_id", GV_GameSaveId, nullptr);
    BuiltinVar_Add("working_directory", GV_WorkingDirectory, nullptr);
    BuiltinVar_Add("temp_directory", GV_TempDirectory, nullptr);
    BuiltinVar_Add("program_directory", GV_ProgramDirectory, nullptr);
    BuiltinVar_Add("instance_count", GV_InstanceCount, nullptr);
    BuiltinVar_Add("instance_id", GV_InstanceId, nullptr);
}

void BuiltinVar_RegisterInputAndTime() {
    BuiltinVar_Add("mouse_x", GV_MouseX, nullptr);
    BuiltinVar_Add("mouse_y", GV_MouseY, nullptr);
    BuiltinVar_Add("mouse_button", GV_MouseButton, SV_MouseButton);
    BuiltinVar_Add("mouse_lastbutton", GV_MouseLastbutton, SV_MouseLastbutton);
    BuiltinVar_Add("keyboard_key", GV_KeyboardKey, SV_KeyboardKey);
    BuiltinVar_Add("keyboard_lastkey", GV_KeyboardLastkey, SV_KeyboardLastkey);
    BuiltinVar_Add("keyboard_lastchar", GV_KeyboardLastchar, SV_KeyboardLastchar);
    BuiltinVar_Add("keyboard_string", GV_KeyboardString, SV_KeyboardString);
    BuiltinVar_Add("cursor_sprite", GV_CursorSprite, SV_CursorSprite);
    BuiltinVar_Add("show_score", GV_ShowScore, SV_ShowScore);
    BuiltinVar_Add("show_lives", GV_ShowLives, SV_ShowLives);
    BuiltinVar_Add("show_health", GV_ShowHealth, SV_ShowHealth);
    BuiltinVar_Add("caption_score", GV_CaptionScore, SV_CaptionScore);
    BuiltinVar_Add("caption_lives", GV_CaptionLives, SV_CaptionLives);
    BuiltinVar_Add("caption_health", GV_CaptionHealth, SV_CaptionHealth);
    BuiltinVar_Add("fps", GV_Fps, nullptr);
    BuiltinVar_Add("fps_real", GV_FpsReal, nullptr);
    BuiltinVar_Add("current_time", GV_CurrentTime, nullptr);
    BuiltinVar_Add("current_year", GV_CurrentYear, nullptr);
    BuiltinVar_Add("current_month", GV_CurrentMonth, nullptr);
    BuiltinVar_Add("current_day", GV_CurrentDay, nullptr);
    BuiltinVar_Add("current_weekday", GV_CurrentWeekday, nullptr);
    BuiltinVar_Add("current_hour", GV_CurrentHour, nullptr);
    BuiltinVar_Add("current_minute", GV_CurrentMinute, nullptr);
    BuiltinVar_Add("current_second", GV_CurrentSecond, nullptr);
    BuiltinVar_Add("event_type", GV_EventType, nullptr);
    BuiltinVar_Add("event_number", GV_EventNumber, nullptr);
    BuiltinVar_Add("event_object", GV_EventObject, nullptr);
    BuiltinVar_Add("event_action", GV_EventAction, nullptr);
    BuiltinVar_Add("secure_mode", GV_SecureMode, nullptr);
    BuiltinVar_Add("error_occurred", GV_ErrorOccurred, SV_ErrorOccurred);
    BuiltinVar_Add("error_last", GV_ErrorLast, SV_ErrorLast);
    BuiltinVar_Add("application_surface", GV_ApplicationSurface, nullptr);
    BuiltinVar_Add("font_texture_page_size", GV_FontTexturePageSize, SV_FontTexturePageSize);
}

void BuiltinVar_RegisterPlatform() {
    BuiltinVar_Add("os_type", GV_OsType, nullptr);
    BuiltinVar_Add("os_device", GV_OsDevice, nullptr);
    BuiltinVar_Add("os_version", GV_OsVersion, nullptr);
    BuiltinVar_Add("os_browser", GV_OsBrowser, nullptr);
    BuiltinVar_Add("browser_width", GV_BrowserWidth, nullptr);
    BuiltinVar_Add("browser_height", GV_BrowserHeight, nullptr);
}
