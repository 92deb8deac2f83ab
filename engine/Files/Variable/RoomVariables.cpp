#include "engine/Files/Variable/RoomVariables.h"

#include "engine/Files/Background/Background.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Graphics/View/ViewBounds.h"
#include "engine/Files/Room/FrameTimer.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Room/RoomRuntime.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Variable/BuiltinValueRead.h"
#include "engine/Files/Variable/BuiltinVariables.h"

namespace {

// Indexes outside the eight slots, and no index at all, address slot 0.
int32_t Slot(int32_t arrayIndex) { return arrayIndex >= 0 && arrayIndex < ROOM_VIEW_COUNT ? arrayIndex : 0; }

RoomBackground* Background(int32_t arrayIndex) {
    return CurrentRoom ? &CurrentRoom->backgrounds[Slot(arrayIndex)] : nullptr;
}
RoomView* View(int32_t arrayIndex) { return CurrentRoom ? &CurrentRoom->views[Slot(arrayIndex)] : nullptr; }

// ---- The room ----------------------------------------------------------------------------------

bool GV_Room(CInstance*, int32_t, ScriptValue* result) {
    ScriptValue_SetReal(result, g_CurrentRoomIndex);
    return true;
}

bool SV_Room(CInstance*, int32_t, const ScriptValue* value) {
    Room_Goto(BuiltinVar_ReadNearest(value));
    return true;
}

bool GV_RoomFirst(CInstance*, int32_t, ScriptValue* result) {
    ScriptValue_SetReal(result, Room_First());
    return true;
}

bool GV_RoomLast(CInstance*, int32_t, ScriptValue* result) {
    ScriptValue_SetReal(result, Room_Last());
    return true;
}

// Without a current room the getters leave the result unset and the setters store nothing.
#define ROOM_FIELD(Get, Set, field, Read)                              \
    bool Get(CInstance*, int32_t, ScriptValue* result) {               \
        if (CurrentRoom) ScriptValue_SetReal(result, CurrentRoom->field); \
        return true;                                                   \
    }                                                                  \
    bool Set(CInstance*, int32_t, const ScriptValue* value) {          \
        const auto v = Read(value);                                    \
        if (CurrentRoom) CurrentRoom->field = v;                       \
        return true;                                                   \
    }

ROOM_FIELD(GV_RoomWidth, SV_RoomWidth, width, BuiltinVar_ReadNearest)
ROOM_FIELD(GV_RoomHeight, SV_RoomHeight, height, BuiltinVar_ReadNearest)
ROOM_FIELD(GV_RoomPersistent, SV_RoomPersistent, persistent, BuiltinVar_ReadBool)
ROOM_FIELD(GV_BackgroundColor, SV_BackgroundColor, backgroundColour, BuiltinVar_ReadNearest)
ROOM_FIELD(GV_BackgroundShowcolor, SV_BackgroundShowcolor, showBackgroundColour, BuiltinVar_ReadBool)
ROOM_FIELD(GV_ViewEnabled, SV_ViewEnabled, viewsEnabled, BuiltinVar_ReadBool)

bool GV_RoomCaption(CInstance*, int32_t, ScriptValue* result) {
    if (CurrentRoom) ScriptValue_SetString(result, CurrentRoom->caption ? CurrentRoom->caption : "");
    return true;
}

bool SV_RoomCaption(CInstance*, int32_t, const ScriptValue* value) {
    if (!CurrentRoom) return true;
    if (value->Kind() == VALUE_STRING) {
        const char* text = ScriptValue_GetText(value);
        Room_SetCaption(CurrentRoom, text ? text : "");
    } else {
        Room_SetCaption(CurrentRoom, nullptr);
    }
    return true;
}

bool GV_RoomSpeed(CInstance*, int32_t, ScriptValue* result) {
    if (g_GameHeader.version2) {
        ScriptValue_SetReal(result, CFrameTimer::GetFPS());
    } else if (CurrentRoom) {
        ScriptValue_SetReal(result, CurrentRoom->speed);
    }
    return true;
}

bool SV_RoomSpeed(CInstance*, int32_t, const ScriptValue* value) {
    const double speed = BuiltinVar_ReadNumber(value);
    if (BuiltinVar_NearestInt(speed) < 1) {
        Error_Report("Trying to set the room speed to a value <= 0.", false);
        return false;
    }
    if (g_GameHeader.version2) {
        CFrameTimer::SetFPS(speed);
    } else if (CurrentRoom) {
        CurrentRoom->speed = Number_TruncToInt32(speed);
    }
    return true;
}

// ---- Background slots ----------------------------------------------------------------------

#define BACKGROUND_FIELD(Get, Set, field, Read)                        \
    bool Get(CInstance*, int32_t index, ScriptValue* result) {         \
        if (const RoomBackground* b = Background(index)) ScriptValue_SetReal(result, b->field); \
        return true;                                                   \
    }                                                                  \
    bool Set(CInstance*, int32_t index, const ScriptValue* value) {    \
        const auto v = Read(value);                                    \
        if (RoomBackground* b = Background(index)) b->field = v;       \
        return true;                                                   \
    }

BACKGROUND_FIELD(GV_BackgroundVisible, SV_BackgroundVisible, visible, BuiltinVar_ReadBool)
BACKGROUND_FIELD(GV_BackgroundForeground, SV_BackgroundForeground, foreground, BuiltinVar_ReadBool)
BACKGROUND_FIELD(GV_BackgroundIndex, SV_BackgroundIndex, index, BuiltinVar_ReadNearest)
BACKGROUND_FIELD(GV_BackgroundX, SV_BackgroundX, x, BuiltinVar_ReadFloat)
BACKGROUND_FIELD(GV_BackgroundY, SV_BackgroundY, y, BuiltinVar_ReadFloat)
BACKGROUND_FIELD(GV_BackgroundHtiled, SV_BackgroundHtiled, htiled, BuiltinVar_ReadBool)
BACKGROUND_FIELD(GV_BackgroundVtiled, SV_BackgroundVtiled, vtiled, BuiltinVar_ReadBool)
BACKGROUND_FIELD(GV_BackgroundXscale, SV_BackgroundXscale, xscale, BuiltinVar_ReadFloat)
BACKGROUND_FIELD(GV_BackgroundYscale, SV_BackgroundYscale, yscale, BuiltinVar_ReadFloat)
BACKGROUND_FIELD(GV_BackgroundHspeed, SV_BackgroundHspeed, hspeed, BuiltinVar_ReadFloat)
BACKGROUND_FIELD(GV_BackgroundVspeed, SV_BackgroundVspeed, vspeed, BuiltinVar_ReadFloat)
BACKGROUND_FIELD(GV_BackgroundBlend, SV_BackgroundBlend, blend, BuiltinVar_ReadNearest)
BACKGROUND_FIELD(GV_BackgroundAlpha, SV_BackgroundAlpha, alpha, BuiltinVar_ReadFloat)

bool GV_BackgroundWidth(CInstance*, int32_t index, ScriptValue* result) {
    if (const RoomBackground* b = Background(index)) {
        const CBackground* resource = Background_Get(b->index);
        ScriptValue_SetReal(result, resource ? resource->width : 0);
    }
    return true;
}

bool GV_BackgroundHeight(CInstance*, int32_t index, ScriptValue* result) {
    if (const RoomBackground* b = Background(index)) {
        const CBackground* resource = Background_Get(b->index);
        ScriptValue_SetReal(result, resource ? resource->height : 0);
    }
    return true;
}

// ---- Views ---------------------------------------------------------------------------------

bool GV_ViewCurrent(CInstance*, int32_t, ScriptValue* result) {
    ScriptValue_SetReal(result, g_ViewCurrent);
    return true;
}

// Fields that move the visible world rectangle make culling recompute it.
#define VIEW_FIELD(Get, Set, field, Read, invalidate)                  \
    bool Get(CInstance*, int32_t index, ScriptValue* result) {         \
        if (const RoomView* view = View(index)) ScriptValue_SetReal(result, view->field); \
        return true;                                                   \
    }                                                                  \
    bool Set(CInstance*, int32_t index, const ScriptValue* value) {    \
        const auto v = Read(value);                                    \
        if (RoomView* view = View(index)) {                            \
            view->field = v;                                           \
            if (invalidate) GR_View_InvalidateBounds();                \
        }                                                              \
        return true;                                                   \
    }

VIEW_FIELD(GV_ViewVisible, SV_ViewVisible, visible, BuiltinVar_ReadBool, false)
VIEW_FIELD(GV_ViewXview, SV_ViewXview, xview, BuiltinVar_ReadFloat, true)
VIEW_FIELD(GV_ViewYview, SV_ViewYview, yview, BuiltinVar_ReadFloat, true)
VIEW_FIELD(GV_ViewWview, SV_ViewWview, wview, BuiltinVar_ReadFloat, true)
VIEW_FIELD(GV_ViewHview, SV_ViewHview, hview, BuiltinVar_ReadFloat, true)
VIEW_FIELD(GV_ViewXport, SV_ViewXport, xport, BuiltinVar_ReadNearest, true)
VIEW_FIELD(GV_ViewYport, SV_ViewYport, yport, BuiltinVar_ReadNearest, true)
VIEW_FIELD(GV_ViewWport, SV_ViewWport, wport, BuiltinVar_ReadNearest, true)
VIEW_FIELD(GV_ViewHport, SV_ViewHport, hport, BuiltinVar_ReadNearest, true)
VIEW_FIELD(GV_ViewAngle, SV_ViewAngle, angle, BuiltinVar_ReadFloat, true)
VIEW_FIELD(GV_ViewHborder, SV_ViewHborder, hborder, BuiltinVar_ReadNearest, false)
VIEW_FIELD(GV_ViewVborder, SV_ViewVborder, vborder, BuiltinVar_ReadNearest, false)
VIEW_FIELD(GV_ViewHspeed, SV_ViewHspeed, hspeed, BuiltinVar_ReadNearest, false)
VIEW_FIELD(GV_ViewVspeed, SV_ViewVspeed, vspeed, BuiltinVar_ReadNearest, false)
VIEW_FIELD(GV_ViewObject, SV_ViewObject, object, BuiltinVar_ReadNearest, false)
VIEW_FIELD(GV_ViewSurfaceId, SV_ViewSurfaceId, surfaceId, BuiltinVar_ReadNearest, false)
VIEW_FIELD(GV_ViewCamera, SV_ViewCamera, cameraId, BuiltinVar_ReadNearest, false)

}  // namespace

void BuiltinVar_RegisterRoomIndex() {
    BuiltinVar_Add("room", GV_Room, SV_Room);
    BuiltinVar_Add("room_first", GV_RoomFirst, nullptr);
    BuiltinVar_Add("room_last", GV_RoomLast, nullptr);
}

void BuiltinVar_RegisterRoomSettings() {
    BuiltinVar_Add("room_width", GV_RoomWidth, SV_RoomWidth);
    BuiltinVar_Add("room_height", GV_RoomHeight, SV_RoomHeight);
    BuiltinVar_Add("room_caption", GV_RoomCaption, SV_RoomCaption);
    BuiltinVar_Add("room_speed", GV_RoomSpeed, SV_RoomSpeed);
    BuiltinVar_Add("room_persistent", GV_RoomPersistent, SV_RoomPersistent);
    BuiltinVar_Add("background_color", GV_BackgroundColor, SV_BackgroundColor);
    BuiltinVar_Add("background_showcolor", GV_BackgroundShowcolor, SV_BackgroundShowcolor);
    BuiltinVar_Add("background_colour", GV_BackgroundColor, SV_BackgroundColor);
    BuiltinVar_Add("background_showcolour", GV_BackgroundShowcolor, SV_BackgroundShowcolor);
    BuiltinVar_Add("background_visible", GV_BackgroundVisible, SV_BackgroundVisible);
    BuiltinVar_Add("background_foreground", GV_BackgroundForeground, SV_BackgroundForeground);
    BuiltinVar_Add("background_index", GV_BackgroundIndex, SV_BackgroundIndex);
    BuiltinVar_Add("background_x", GV_BackgroundX, SV_BackgroundX);
    BuiltinVar_Add("background_y", GV_BackgroundY, SV_BackgroundY);
    BuiltinVar_Add("background_width", GV_BackgroundWidth, nullptr);
    BuiltinVar_Add("background_height", GV_BackgroundHeight, nullptr);
    BuiltinVar_Add("background_htiled", GV_BackgroundHtiled, SV_BackgroundHtiled);
    BuiltinVar_Add("background_vtiled", GV_BackgroundVtiled, SV_BackgroundVtiled);
    BuiltinVar_Add("background_xscale", GV_BackgroundXscale, SV_BackgroundXscale);
    BuiltinVar_Add("background_yscale", GV_BackgroundYscale, SV_BackgroundYscale);
    BuiltinVar_Add("background_hspeed", GV_BackgroundHspeed, SV_BackgroundHspeed);
    BuiltinVar_Add("background_vspeed", GV_BackgroundVspeed, SV_BackgroundVspeed);
    BuiltinVar_Add("background_blend", GV_BackgroundBlend, SV_BackgroundBlend);
    BuiltinVar_Add("background_alpha", GV_BackgroundAlpha, SV_BackgroundAlpha);
    BuiltinVar_Add("view_enabled", GV_ViewEnabled, SV_ViewEnabled);
    BuiltinVar_Add("view_current", GV_ViewCurrent, nullptr);
    BuiltinVar_Add("view_visible", GV_ViewVisible, SV_ViewVisible);
    BuiltinVar_Add("view_xview", GV_ViewXview, SV_ViewXview);
    BuiltinVar_Add("view_yview", GV_ViewYview, SV_ViewYview);
    BuiltinVar_Add("view_wview", GV_ViewWview, SV_ViewWview);
    BuiltinVar_Add("view_hview", GV_ViewHview, SV_ViewHview);
    BuiltinVar_Add("view_xport", GV_ViewXport, SV_ViewXport);
    BuiltinVar_Add("view_yport", GV_ViewYport, SV_ViewYport);
    BuiltinVar_Add("view_wport", GV_ViewWport, SV_ViewWport);
    BuiltinVar_Add("view_hport", GV_ViewHport, SV_ViewHport);
    BuiltinVar_Add("view_angle", GV_ViewAngle, SV_ViewAngle);
    BuiltinVar_Add("view_hborder", GV_ViewHborder, SV_ViewHborder);
    BuiltinVar_Add("view_vborder", GV_ViewVborder, SV_ViewVborder);
    BuiltinVar_Add("view_hspeed", GV_ViewHspeed, SV_ViewHspeed);
    BuiltinVar_Add("view_vspeed", GV_ViewVspeed, SV_ViewVspeed);
    BuiltinVar_Add("view_object", GV_ViewObject, SV_ViewObject);
    BuiltinVar_Add("view_surface_id", GV_ViewSurfaceId, SV_ViewSurfaceId);
    BuiltinVar_Add("view_camera", GV_ViewCamera, SV_ViewCamera);
}
