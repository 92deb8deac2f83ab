#include "engine/Files/Variable/InstanceVariables.h"

#include <cmath>

#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Run/State/InstanceChangeLists.h"
#include "engine/Files/Sprite/Sprite.h"
#include "engine/Files/Variable/BuiltinValueRead.h"
#include "engine/Platform/NumberConvert.h"

namespace {

bool Put(ScriptValue* result, double d) {
    ScriptValue_SetReal(result, d);
    return true;
}

bool Flag(const CInstance* self, uint32_t bit) { return (self->instanceFlags & bit) != 0; }

void SetFlag(CInstance* self, uint32_t bit, bool on) {
    if (on) self->instanceFlags |= bit;
    else self->instanceFlags &= ~bit;
}

float AsFloat(const ScriptValue* value) { return BuiltinVar_ReadFloat(value); }
int32_t AsNearest(const ScriptValue* value) { return BuiltinVar_ReadNearest(value); }
int32_t AsNearestSingle(const ScriptValue* value) { return BuiltinVar_NearestInt(BuiltinVar_ReadFloat(value)); }

// The drawing shortcut holds only while nothing would change the sprite's look.
void UpdateUntransformed(CInstance* self) {
    const bool plain = self->image_xscale == 1.0f && self->image_yscale == 1.0f && self->image_angle == 0.0f &&
                       self->image_blend == 0xFFFFFFu && self->image_alpha == 1.0f;
    SetFlag(self, INSTANCE_FLAG_UNTRANSFORMED, plain);
}

int32_t AlarmIndex(int32_t arrayIndex) {
    return arrayIndex >= 0 && arrayIndex < INSTANCE_ALARM_COUNT ? arrayIndex : 0;
}

int32_t BoxEdge(CInstance* self, int32_t CInstance::*edge) {
    if (Flag(self, INSTANCE_FLAG_BBOX_DIRTY)) self->ComputeBoundingBox();
    return self->*edge;
}

}  // namespace

#define WL_INSTANCE_FIELD_GETTER(Name, field)                              \
    bool GV_##Name(CInstance* self, int32_t, ScriptValue* result) {        \
        return self && Put(result, static_cast<double>(self->field));       \
    }
#define WL_INSTANCE_FLOAT_SETTER(Name, field)                              \
    bool SV_##Name(CInstance* self, int32_t, const ScriptValue* value) {   \
        if (!self) return false;                                           \
        self->field = AsFloat(value);                                      \
        return true;                                                       \
    }
#define WL_INSTANCE_FLAG_GETTER(Name, bit)                                 \
    bool GV_##Name(CInstance* self, int32_t, ScriptValue* result) {        \
        return self && Put(result, Flag(self, bit) ? 1.0 : 0.0);            \
    }

// ---- Plain fields ---------------------------------------------------------------------------
WL_INSTANCE_FIELD_GETTER(Xprevious, xprevious)
WL_INSTANCE_FLOAT_SETTER(Xprevious, xprevious)
WL_INSTANCE_FIELD_GETTER(Yprevious, yprevious)
WL_INSTANCE_FLOAT_SETTER(Yprevious, yprevious)
WL_INSTANCE_FIELD_GETTER(Xstart, xstart)
WL_INSTANCE_FLOAT_SETTER(Xstart, xstart)
WL_INSTANCE_FIELD_GETTER(Ystart, ystart)
WL_INSTANCE_FLOAT_SETTER(Ystart, ystart)
WL_INSTANCE_FIELD_GETTER(Friction, friction)
WL_INSTANCE_FIELD_GETTER(Gravity, gravity)
WL_INSTANCE_FIELD_GETTER(GravityDirection, gravity_direction)
WL_INSTANCE_FLOAT_SETTER(GravityDirection, gravity_direction)
WL_INSTANCE_FLOAT_SETTER(ImageIndex, image_index)
WL_INSTANCE_FIELD_GETTER(ImageSpeed, image_speed)
WL_INSTANCE_FLOAT_SETTER(ImageSpeed, image_speed)
WL_INSTANCE_FIELD_GETTER(ObjectIndex, object_index)
WL_INSTANCE_FIELD_GETTER(Id, id)

// ---- Position and motion --------------------------------------------------------------------
WL_INSTANCE_FIELD_GETTER(X, x)
WL_INSTANCE_FIELD_GETTER(Y, y)
WL_INSTANCE_FIELD_GETTER(Hspeed, hspeed)
WL_INSTANCE_FIELD_GETTER(Vspeed, vspeed)
WL_INSTANCE_FIELD_GETTER(Direction, direction)
WL_INSTANCE_FIELD_GETTER(Speed, speed)

bool SV_X(CInstance* self, int32_t, const ScriptValue* value) {
    if (!self) return false;
    self->SetPosition(AsFloat(value), self->y);
    return true;
}

bool SV_Y(CInstance* self, int32_t, const ScriptValue* value) {
    if (!self) return false;
    self->SetPosition(self->x, AsFloat(value));
    return true;
}

#define WL_INSTANCE_CALL_SETTER(Name, method)                              \
    bool SV_##Name(CInstance* self, int32_t, const ScriptValue* value) {   \
        if (!self) return false;                                           \
        self->method(AsFloat(value));                                      \
        return true;                                                       \
    }
WL_INSTANCE_CALL_SETTER(Hspeed, SetHSpeed)
WL_INSTANCE_CALL_SETTER(Vspeed, SetVSpeed)
WL_INSTANCE_CALL_SETTER(Direction, SetDirection)
WL_INSTANCE_CALL_SETTER(Speed, SetSpeed)
WL_INSTANCE_CALL_SETTER(Friction, SetFriction)
WL_INSTANCE_CALL_SETTER(Gravity, SetGravity)

// ---- Alarms, flags and depth ----------------------------------------------------------------
bool GV_Alarm(CInstance* self, int32_t arrayIndex, ScriptValue* result) {
    return self && Put(result, self->GetAlarm(AlarmIndex(arrayIndex)));
}

bool SV_Alarm(CInstance* self, int32_t arrayIndex, const ScriptValue* value) {
    if (!self) return false;
    const double floored = std::floor(static_cast<double>(AsFloat(value)));
    self->SetAlarm(AlarmIndex(arrayIndex), Number_TruncToInt32(floored));
    return true;
}

WL_INSTANCE_FLAG_GETTER(Solid, INSTANCE_FLAG_SOLID)
WL_INSTANCE_FLAG_GETTER(Visible, INSTANCE_FLAG_VISIBLE)
WL_INSTANCE_FLAG_GETTER(Persistent, INSTANCE_FLAG_PERSISTENT)
WL_INSTANCE_FLAG_GETTER(InCollisionTree, INSTANCE_FLAG_IN_COLLISION_TREE)
WL_INSTANCE_FLAG_GETTER(TimelineRunning, INSTANCE_FLAG_TIMELINE_RUNNING)
WL_INSTANCE_FLAG_GETTER(TimelineLoop, INSTANCE_FLAG_TIMELINE_LOOP)

bool SV_Solid(CInstance* self, int32_t, const ScriptValue* value) {
    if (!self) return false;
    if (AsNearestSingle(value) != 0) {
        self->instanceFlags |= INSTANCE_FLAG_SOLID | INSTANCE_FLAG_BBOX_DIRTY;
        Instance_MarkBBoxDirty(self);
    } else {
        // No collision tree is kept yet, so there is nothing to take the instance out of.
        self->instanceFlags &= ~INSTANCE_FLAG_SOLID;
    }
    return true;
}

bool SV_Visible(CInstance* self, int32_t, const ScriptValue* value) {
    if (!self) return false;
    SetFlag(self, INSTANCE_FLAG_VISIBLE, AsNearestSingle(value) != 0);
    return true;
}

bool SV_Persistent(CInstance* self, int32_t, const ScriptValue* value) {
    if (!self) return false;
    SetFlag(self, INSTANCE_FLAG_PERSISTENT, AsNearestSingle(value) != 0);
    return true;
}

bool SV_TimelineRunning(CInstance* self, int32_t, const ScriptValue* value) {
    if (!self) return false;
    SetFlag(self, INSTANCE_FLAG_TIMELINE_RUNNING, AsNearest(value) > 0.5);
    return true;
}

bool SV_TimelineLoop(CInstance* self, int32_t, const ScriptValue* value) {
    if (!self) return false;
    SetFlag(self, INSTANCE_FLAG_TIMELINE_LOOP, AsNearest(value) > 0.5);
    return true;
}

WL_INSTANCE_FIELD_GETTER(Depth, depth)

bool SV_Depth(CInstance* self, int32_t, const ScriptValue* value) {
    if (!self) return false;
    const float depth = AsFloat(value);
    if (depth == self->depth) return true;
    self->depth = depth;
    // The drawing order is re-sorted once per instance, however often its depth changed.
    for (int32_t i = 0; i < DepthChangedInstances.count; ++i)
        if (DepthChangedInstances.items[i] == self) return true;
    ChangeList_Add(&DepthChangedInstances, self);
    return true;
}

// ---- Bounding box ---------------------------------------------------------------------------
bool GV_BboxLeft(CInstance* self, int32_t, ScriptValue* result) {
    return self && Put(result, BoxEdge(self, &CInstance::bbox_left));
}
bool GV_BboxRight(CInstance* self, int32_t, ScriptValue* result) {
    return self && Put(result, BoxEdge(self, &CInstance::bbox_right));
}
bool GV_BboxTop(CInstance* self, int32_t, ScriptValue* result) {
    return self && Put(result, BoxEdge(self, &CInstance::bbox_top));
}
bool GV_BboxBottom(CInstance* self, int32_t, ScriptValue* result) {
    return self && Put(result, BoxEdge(self, &CInstance::bbox_bottom));
}

// ---- Sprite and image -----------------------------------------------------------------------
WL_INSTANCE_FIELD_GETTER(SpriteIndex, sprite_index)

bool SV_SpriteIndex(CInstance* self, int32_t, const ScriptValue* value) {
    if (!self) return false;
    self->SetSpriteIndex(ScriptValue_AsInt32(value));
    return true;
}

bool GV_ImageIndex(CInstance* self, int32_t, ScriptValue* result) {
    return self && Put(result, self->GetImageIndex());
}

bool GV_ImageNumber(CInstance* self, int32_t, ScriptValue* result) {
    return self && Put(result, self->GetImageNumber());
}

bool GV_ImageSingle(CInstance* self, int32_t, ScriptValue* result) {
    if (!self) return false;
    return Put(result, self->image_speed != 0.0f ? -1.0 : static_cast<double>(self->GetImageIndex()));
}

bool SV_ImageSingle(CInstance* self, int32_t, const ScriptValue* value) {
    if (!self) return false;
    const double d = BuiltinVar_ReadNumber(value);
    if (d < 0.0) {
        self->image_speed = 1.0f;
    } else {
        self->image_speed = 0.0f;
        self->image_index = BuiltinVar_NarrowToFloat(d);
    }
    return true;
}

WL_INSTANCE_FIELD_GETTER(ImageXscale, image_xscale)
WL_INSTANCE_FIELD_GETTER(ImageYscale, image_yscale)
WL_INSTANCE_FIELD_GETTER(ImageAngle, image_angle)
WL_INSTANCE_FIELD_GETTER(ImageAlpha, image_alpha)
WL_INSTANCE_FIELD_GETTER(ImageBlend, image_blend)
WL_INSTANCE_CALL_SETTER(ImageXscale, SetImageXScale)
WL_INSTANCE_CALL_SETTER(ImageYscale, SetImageYScale)
WL_INSTANCE_CALL_SETTER(ImageAngle, SetImageAngle)

bool SV_ImageAlpha(CInstance* self, int32_t, const ScriptValue* value) {
    if (!self) return false;
    self->image_alpha = AsFloat(value);
    UpdateUntransformed(self);
    return true;
}

bool SV_ImageBlend(CInstance* self, int32_t, const ScriptValue* value) {
    if (!self) return false;
    ScriptValue arg = *value;  // read in place: nothing is taken or released
    self->image_blend = Arg_GetUInt32(&arg, 0);
    UpdateUntransformed(self);
    return true;
}

namespace {

// Sprite size and origin scaled by the instance; 0 without a sprite.
bool SpriteMeasure(CInstance* self, ScriptValue* result, bool horizontal, bool origin) {
    if (!self) return false;
    SpriteCollisionInfo info;
    if (!Sprite_GetCollisionInfo(self->sprite_index, &info)) return Put(result, 0.0);
    const double scale = horizontal ? self->image_xscale : self->image_yscale;
    double measure;
    if (origin) measure = horizontal ? info.originX : info.originY;
    else measure = horizontal ? info.width : info.height;
    return Put(result, measure * scale);
}

}  // namespace

bool GV_SpriteWidth(CInstance* self, int32_t, ScriptValue* result) { return SpriteMeasure(self, result, true, false); }
bool GV_SpriteHeight(CInstance* self, int32_t, ScriptValue* result) { return SpriteMeasure(self, result, false, false); }
bool GV_SpriteXoffset(CInstance* self, int32_t, ScriptValue* result) { return SpriteMeasure(self, result, true, true); }
bool GV_SpriteYoffset(CInstance* self, int32_t, ScriptValue* result) { return SpriteMeasure(self, result, false, true); }

WL_INSTANCE_FIELD_GETTER(MaskIndex, mask_index)

bool SV_MaskIndex(CInstance* self, int32_t, const ScriptValue* value) {
    if (!self) return false;
    self->SetMaskIndex(AsNearestSingle(value));
    return true;
}

// ---- Path and timeline ----------------------------------------------------------------------
// The getters answer fixed defaults while the instance has no record; setters make it.
#define WL_INSTANCE_RECORD_GETTER(Name, field, missing)                             \
    bool GV_##Name(CInstance* self, int32_t, ScriptValue* result) {                 \
        if (!self) return false;                                                    \
        const PathTimelineState* record = self->pathTimeline;                       \
        return Put(result, record ? static_cast<double>(record->field) : (missing)); \
    }
WL_INSTANCE_RECORD_GETTER(PathIndex, path_index, -1.0)
WL_INSTANCE_RECORD_GETTER(PathPosition, path_position, 0.0)
WL_INSTANCE_RECORD_GETTER(PathPositionprevious, path_positionprevious, 0.0)
WL_INSTANCE_RECORD_GETTER(PathSpeed, path_speed, 0.0)
WL_INSTANCE_RECORD_GETTER(PathScale, path_scale, 0.0)
WL_INSTANCE_RECORD_GETTER(PathOrientation, path_orientation, 0.0)
WL_INSTANCE_RECORD_GETTER(PathEndaction, path_endaction, 0.0)
WL_INSTANCE_RECORD_GETTER(TimelineIndex, timeline_index, -1.0)
WL_INSTANCE_RECORD_GETTER(TimelinePosition, timeline_position, -1.0)
WL_INSTANCE_RECORD_GETTER(TimelineSpeed, timeline_speed, -1.0)

WL_INSTANCE_CALL_SETTER(PathPosition, SetPathPosition)
WL_INSTANCE_CALL_SETTER(PathPositionprevious, SetPathPositionPrevious)
WL_INSTANCE_CALL_SETTER(PathSpeed, SetPathSpeed)
WL_INSTANCE_CALL_SETTER(PathScale, SetPathScale)
WL_INSTANCE_CALL_SETTER(PathOrientation, SetPathOrientation)

bool SV_PathEndaction(CInstance* self, int32_t, const ScriptValue* value) {
    if (!self) return false;
    self->SetPathEndAction(AsNearestSingle(value));
    return true;
}

bool SV_TimelineIndex(CInstance* self, int32_t, const ScriptValue* value) {
    if (!self) return false;
    self->SetTimelineIndex(AsNearestSingle(value));
    return true;
}

bool SV_TimelinePosition(CInstance* self, int32_t, const ScriptValue* value) {
    if (!self) return false;
    self->GetPathTimeline()->timeline_position = AsFloat(value);
    return true;
}

bool SV_TimelineSpeed(CInstance* self, int32_t, const ScriptValue* value) {
    if (!self) return false;
    self->GetPathTimeline()->timeline_speed = AsFloat(value);
    return true;
}

// ---- Layer ----------------------------------------------------------------------------------
// Rooms keep no layers yet: an instance is placed on none, so the flag is only ever cleared
// here and the stored id waits for the layer that will carry it.
bool GV_Layer(CInstance* self, int32_t, ScriptValue* result) {
    if (!self) return false;
    return Put(result, Flag(self, INSTANCE_FLAG_ON_LAYER) ? static_cast<double>(self->layer) : -1.0);
}

bool SV_Layer(CInstance* self, int32_t, const ScriptValue* value) {
    if (!self) return false;
    self->instanceFlags &= ~INSTANCE_FLAG_ON_LAYER;
    self->layer = Number_TruncToInt32(BuiltinVar_ReadNumber(value));
    return true;
}
