// The global built-in variables that are not about the room: arguments of the interpreted
// call, fixed values, game identity and directories, score, lives and health, input, time,
// the event being run, errors and display facts. Self is ignored throughout.
#pragma once

#include <cstdint>

class CInstance;
struct ScriptString;
struct ScriptValue;

// Game state that scripts keep through these variables.
extern int32_t g_Score;
extern int32_t g_Lives;
extern double g_Health;
extern bool g_ShowScore, g_ShowLives, g_ShowHealth;
extern bool g_ScoreDisplaySetByGame;  // the window caption shows the score once the game asked
extern ScriptString* g_CaptionScore;
extern ScriptString* g_CaptionLives;
extern ScriptString* g_CaptionHealth;

// The values at the start of a game (score 0, lives -1, health 100, the captions, ...).
void GlobalVariables_Reset();
// Releases the captions.
void GlobalVariables_Shutdown();

// Global readers that the instance set registers among its own names.
bool GV_AsyncLoad(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool GV_EventData(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool GV_IapData(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool GV_DisplayAa(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool GV_DeltaTime(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool GV_WebglEnabled(CInstance* self, int32_t arrayIndex, ScriptValue* result);

// The global set registers, in the table's order: BuiltinVar_RegisterArguments,
// BuiltinVar_RegisterRoomIndex, BuiltinVar_RegisterGameState, BuiltinVar_RegisterRoomSettings,
// BuiltinVar_RegisterInputAndTime, then the platform names.

// argument_relative .. infinity.
void BuiltinVar_RegisterArguments();
// transition_kind .. instance_id.
void BuiltinVar_RegisterGameState();
// mouse_x .. font_texture_page_size.
void BuiltinVar_RegisterInputAndTime();
// os_type, os_device, os_version, os_browser, browser_width, browser_height.
void BuiltinVar_RegisterPlatform();
