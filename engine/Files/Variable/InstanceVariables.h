// The built-in variables that read and write the instance record: position and motion,
// alarms, flags, depth, bounding box, sprite and image state, path and timeline state and the
// layer. Each getter and setter follows the table's contract (BuiltinVarTable.h); self is
// the instance the access is made on. A null self (an access made on something that is no
// instance) reads nothing and writes nothing, and both answer false.
#pragma once

#include <cstdint>

class CInstance;
struct ScriptValue;

bool GV_X(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_X(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_Y(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_Y(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_Xprevious(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_Xprevious(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_Yprevious(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_Yprevious(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_Xstart(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_Xstart(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_Ystart(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_Ystart(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_Hspeed(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_Hspeed(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_Vspeed(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_Vspeed(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_Direction(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_Direction(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_Speed(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_Speed(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_Friction(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_Friction(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_Gravity(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_Gravity(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_GravityDirection(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_GravityDirection(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_InCollisionTree(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool GV_ObjectIndex(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool GV_Id(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool GV_Alarm(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_Alarm(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_Solid(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_Solid(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_Visible(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_Visible(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_Persistent(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_Persistent(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_Depth(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_Depth(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_BboxLeft(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool GV_BboxRight(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool GV_BboxTop(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool GV_BboxBottom(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool GV_SpriteIndex(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_SpriteIndex(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_ImageIndex(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_ImageIndex(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_ImageSingle(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_ImageSingle(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_ImageNumber(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool GV_SpriteWidth(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool GV_SpriteHeight(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool GV_SpriteXoffset(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool GV_SpriteYoffset(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool GV_ImageXscale(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_ImageXscale(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_ImageYscale(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_ImageYscale(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_ImageAngle(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_ImageAngle(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_ImageAlpha(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_ImageAlpha(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_ImageBlend(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_ImageBlend(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_ImageSpeed(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_ImageSpeed(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_MaskIndex(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_MaskIndex(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_PathIndex(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool GV_PathPosition(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_PathPosition(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_PathPositionprevious(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_PathPositionprevious(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_PathSpeed(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_PathSpeed(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_PathScale(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_PathScale(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_PathOrientation(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_PathOrientation(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_PathEndaction(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_PathEndaction(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_TimelineIndex(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_TimelineIndex(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_TimelinePosition(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_TimelinePosition(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_TimelineSpeed(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_TimelineSpeed(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_TimelineRunning(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_TimelineRunning(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_TimelineLoop(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_TimelineLoop(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
bool GV_Layer(CInstance* self, int32_t arrayIndex, ScriptValue* result);
bool SV_Layer(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
