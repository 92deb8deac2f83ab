#include "engine/Files/Variable/BuiltinVariables.h"

#include <cstring>

#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Object/TargetWalk.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Code/Compiled/Variables.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Support/Support.h"
#include "engine/Files/Variable/GlobalVariables.h"
#include "engine/Files/Variable/InstanceVariables.h"
#include "engine/Files/Variable/PhysicsVariables.h"
#include "engine/Files/Variable/RoomVariables.h"
#include "engine/Platform/MemoryManager.h"

namespace {

// Names installed on the global object; every other registered name is an instance member.
const char* const kGlobalScope[] = {
    "argument_relative", "argument", "argument0", "argument1", "argument2", "argument3", "argument4",
    "argument5", "argument6", "argument7", "argument8", "argument9", "argument10", "argument11",
    "argument12", "argument13", "argument14", "argument15", "argument_count", "debug_mode",
    "pointer_invalid", "pointer_null", "undefined", "room", "room_first", "room_last",
    "transition_kind", "transition_steps", "score", "lives", "health", "game_id", "game_display_name",
    "game_project_name", "game_save_id", "temp_directory", "program_directory", "instance_count",
    "instance_id", "room_width", "room_height", "room_caption", "room_speed", "room_persistent",
    "background_color", "background_showcolor", "background_colour", "background_showcolour",
    "background_visible", "background_foreground", "background_index", "background_x", "background_y",
    "background_width", "background_height", "background_htiled", "background_vtiled",
    "background_xscale", "background_yscale", "background_hspeed", "background_vspeed",
    "background_blend", "background_alpha", "view_enabled", "view_current", "view_visible",
    "view_xview", "view_yview", "view_wview", "view_hview", "view_xport", "view_yport", "view_wport",
    "view_hport", "view_angle", "view_hborder", "view_vborder", "view_hspeed", "view_vspeed",
    "view_object", "view_surface_id", "view_camera", "mouse_x", "mouse_y", "mouse_button",
    "mouse_lastbutton", "keyboard_key", "keyboard_lastkey", "keyboard_lastchar", "keyboard_string",
    "cursor_sprite", "show_score", "show_lives", "show_health", "caption_score", "caption_lives",
    "caption_health", "fps", "fps_real", "current_time", "current_year", "current_month",
    "current_day", "current_weekday", "current_hour", "current_minute", "current_second",
    "event_type", "event_number", "event_object", "event_action", "secure_mode", "error_occurred",
    "error_last", "application_surface", "async_load", "iap_data", "display_aa", "delta_time",
    "os_type", "os_device", "os_version", "os_browser", "browser_width", "browser_height",
    "transition_color",
};
static_assert(sizeof kGlobalScope / sizeof kGlobalScope[0] == 126);

}  // namespace

void BuiltinVar_Init() {
    BuiltinVar_ResetTable();
    BuiltinVar_RegisterInstance();
    BuiltinVar_RegisterGlobals();
}

void BuiltinVar_RegisterInstance() {
    BuiltinVar_Add("x", GV_X, SV_X);
    BuiltinVar_Add("y", GV_Y, SV_Y);
    BuiltinVar_Add("xprevious", GV_Xprevious, SV_Xprevious);
    BuiltinVar_Add("yprevious", GV_Yprevious, SV_Yprevious);
    BuiltinVar_Add("xstart", GV_Xstart, SV_Xstart);
    BuiltinVar_Add("ystart", GV_Ystart, SV_Ystart);
    BuiltinVar_Add("hspeed", GV_Hspeed, SV_Hspeed);
    BuiltinVar_Add("vspeed", GV_Vspeed, SV_Vspeed);
    BuiltinVar_Add("direction", GV_Direction, SV_Direction);
    BuiltinVar_Add("speed", GV_Speed, SV_Speed);
    BuiltinVar_Add("friction", GV_Friction, SV_Friction);
    BuiltinVar_Add("gravity", GV_Gravity, SV_Gravity);
    BuiltinVar_Add("gravity_direction", GV_GravityDirection, SV_GravityDirection);
    BuiltinVar_Add("in_collision_tree", GV_InCollisionTree, nullptr);
    BuiltinVar_Add("object_index", GV_ObjectIndex, nullptr);
    BuiltinVar_Add("id", GV_Id, nullptr);
    BuiltinVar_Add("alarm", GV_Alarm, SV_Alarm);
    BuiltinVar_Add("solid", GV_Solid, SV_Solid);
    BuiltinVar_Add("visible", GV_Visible, SV_Visible);
    BuiltinVar_Add("persistent", GV_Persistent, SV_Persistent);
    BuiltinVar_Add("depth", GV_Depth, SV_Depth);
    BuiltinVar_Add("bbox_left", GV_BboxLeft, nullptr);
    BuiltinVar_Add("bbox_right", GV_BboxRight, nullptr);
    BuiltinVar_Add("bbox_top", GV_BboxTop, nullptr);
    BuiltinVar_Add("bbox_bottom", GV_BboxBottom, nullptr);
    BuiltinVar_Add("sprite_index", GV_SpriteIndex, SV_SpriteIndex);
    BuiltinVar_Add("image_index", GV_ImageIndex, SV_ImageIndex);
    BuiltinVar_Add("image_single", GV_ImageSingle, SV_ImageSingle);
    BuiltinVar_Add("image_number", GV_ImageNumber, nullptr);
    BuiltinVar_Add("sprite_width", GV_SpriteWidth, nullptr);
    BuiltinVar_Add("sprite_height", GV_SpriteHeight, nullptr);
    BuiltinVar_Add("sprite_xoffset", GV_SpriteXoffset, nullptr);
    BuiltinVar_Add("sprite_yoffset", GV_SpriteYoffset, nullptr);
    BuiltinVar_Add("image_xscale", GV_ImageXscale, SV_ImageXscale);
    BuiltinVar_Add("image_yscale", GV_ImageYscale, SV_ImageYscale);
    BuiltinVar_Add("image_angle", GV_ImageAngle, SV_ImageAngle);
    BuiltinVar_Add("image_alpha", GV_ImageAlpha, SV_ImageAlpha);
    BuiltinVar_Add("image_blend", GV_ImageBlend, SV_ImageBlend);
    BuiltinVar_Add("image_speed", GV_ImageSpeed, SV_ImageSpeed);
    BuiltinVar_Add("mask_index", GV_MaskIndex, SV_MaskIndex);
    BuiltinVar_Add("path_index", GV_PathIndex, nullptr);
    BuiltinVar_Add("path_position", GV_PathPosition, SV_PathPosition);
    BuiltinVar_Add("path_positionprevious", GV_PathPositionprevious, SV_PathPositionprevious);
    BuiltinVar_Add("path_speed", GV_PathSpeed, SV_PathSpeed);
    BuiltinVar_Add("path_scale", GV_PathScale, SV_PathScale);
    BuiltinVar_Add("path_orientation", GV_PathOrientation, SV_PathOrientation);
    BuiltinVar_Add("path_endaction", GV_PathEndaction, SV_PathEndaction);
    BuiltinVar_Add("timeline_index", GV_TimelineIndex, SV_TimelineIndex);
    BuiltinVar_Add("timeline_position", GV_TimelinePosition, SV_TimelinePosition);
    BuiltinVar_Add("timeline_speed", GV_TimelineSpeed, SV_TimelineSpeed);
    BuiltinVar_Add("timeline_running", GV_TimelineRunning, SV_TimelineRunning);
    BuiltinVar_Add("timeline_loop", GV_TimelineLoop, SV_TimelineLoop);
    BuiltinVar_Add("async_load", GV_AsyncLoad, nullptr);
    BuiltinVar_Add("event_data", GV_EventData, nullptr);
    BuiltinVar_Add("iap_data", GV_IapData, nullptr);
    BuiltinVar_RegisterPhysics();
    BuiltinVar_Add("display_aa", GV_DisplayAa, nullptr);
    BuiltinVar_Add("delta_time", GV_DeltaTime, nullptr);
    BuiltinVar_Add("webgl_enabled", GV_WebglEnabled, nullptr);
    BuiltinVar_Add("layer", GV_Layer, SV_Layer);
}

void BuiltinVar_RegisterGlobals() {
    BuiltinVar_RegisterArguments();
    BuiltinVar_RegisterRoomIndex();
    BuiltinVar_RegisterGameState();
    BuiltinVar_RegisterRoomSettings();
    BuiltinVar_RegisterInputAndTime();
    BuiltinVar_RegisterPlatform();
}

bool BuiltinVar_IsGlobalScope(const char* name) {
    if (!name) return false;
    for (const char* scoped : kGlobalScope)
        if (std::strcmp(scoped, name) == 0) return true;
    return false;
}

void BuiltinVar_SetDirectory(ScriptValue* result, const char* path) {
    if (!path) path = "";
    const size_t length = std::strlen(path);
    if (length > 0 && (path[length - 1] == '/' || path[length - 1] == '\\')) {
        ScriptValue_SetString(result, path);
        return;
    }
    char* text = static_cast<char*>(MEM_ALLOC(length + 2));
    if (!text) Engine_OutOfMemoryHandler(length + 2);
    std::memcpy(text, path, length);
    text[length] = '\\';
    text[length + 1] = '\0';
    ScriptValue_SetString(result, text);
    MemoryManager_Free(text);
}


const char* Target_GetObjectName(int32_t target) {
    if (target == TARGET_ALL || target >= TARGET_INSTANCE_ID_BASE) {
        if (const CInstance* i = Target_First<TARGET_ID_LIVE>(target)) return Object_GetName(i->object_index);
        if (target == TARGET_ALL) g_VariableInstanceNotFound = true;
    } else if (target >= 0) {
        return Object_GetName(target);
    }
    return "<unknown_object>";
}
