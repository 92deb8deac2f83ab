#include "engine/Files/Run/StepDriver.h"

#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Debug/Profiler.h"
#include "engine/Files/Graphics/Device/FrameStep.h"
#include "engine/Files/Graphics/Room/RoomDraw.h"
#include "engine/Files/IO/IOStep.h"
#include "engine/Files/IO/Window.h"
#include "engine/Files/Networking/NetworkStep.h"
#include "engine/Files/Object/EventDispatch.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Option/Options.h"
#include "engine/Files/Particle/ParticleStep.h"
#include "engine/Files/Room/FrameTimer.h"
#include "engine/Files/Room/Layer.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Room/RoomRuntime.h"
#include "engine/Files/Run/State/InstanceChangeLists.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Sprite/Sprite.h"
#include "engine/Files/Steam/SteamStep.h"
#include "engine/Files/Support/PlatformTick.h"
#include "engine/Files/Support/Support.h"
#include "engine/Files/Timeline/TimelineStep.h"

#include <cassert>
#include <climits>

int64_t g_StepStartTime = 0;
int64_t g_StepDelta = 0;
int32_t g_StepCounter = 0;
uint64_t g_MovementStepCounter = 0;
bool g_DrawingEnabled = true;

namespace {

StepPhaseObserver g_observer = nullptr;

void Enter(StepPhase phase) {
    if (g_observer) g_observer(phase);
}

// Folds the change lists; true when a room change is pending and the step must end.
bool Fold() {
    UpdateActiveLists();
    return g_NewRoomRequest != ROOM_REQUEST_NONE;
}


}  // namespace

void StepDriver_SetObserver(StepPhaseObserver observer) { g_observer = observer; }

void UpdateActiveLists() {
    if (g_ProfilerOn) Profiler::Begin(PROFILER_ENGINE, SECTION_UPDATE_ACTIVE_LISTS);
    if (ActivationChangedInstances.count > 0) {
        if (CurrentRoom) CurrentRoom->ApplyDeactivation();
        ChangeList_Clear(&ActivationChangedInstances);
    }
    if (AddedInstances.count > 0) Room_AddNewInstances(CurrentRoom, &AddedInstances);
    if (ObjectChangedInstances.count > 0) ChangeList_ProcessObjectChanges();
    if (DepthChangedInstances.count > 0) ChangeList_ProcessDepthChanges();
    if (g_ProfilerOn) Profiler::End();
}

void RemoveFromChangeLists(CInstance* instance) {
    ChangeList_Remove(&ActivationChangedInstances, instance);
    ChangeList_Remove(&AddedInstances, instance);
    ChangeList_Remove(&ObjectChangedInstances, instance);
    ChangeList_Remove(&DepthChangedInstances, instance);
}

void ChangeList_ProcessObjectChanges() {
    for (int32_t i = 0; i < ObjectChangedInstances.count; ++i) ObjectChangedInstances.items[i]->RelinkObject();
    ChangeList_Clear(&ObjectChangedInstances);
}

void ChangeList_ProcessDepthChanges() {
    if (g_LayerRuntime) {
        // Entries added while processing are handled in the same pass.
        for (int32_t i = 0; i < DepthChangedInstances.count; ++i) {
            Layer_InstanceDepthChanged(CurrentRoom, DepthChangedInstances.items[i]);
        }
    } else if (CurrentRoom) {
        for (int32_t i = 0; i < DepthChangedInstances.count; ++i) {
            CInstance* inst = DepthChangedInstances.items[i];
            if (inst->roomList != &CurrentRoom->active) continue;
            InstanceList_Remove(&CurrentRoom->active, inst);
            InstanceList_InsertByDepth(&CurrentRoom->active, inst);
        }
    }
    ChangeList_Clear(&DepthChangedInstances);
}

namespace {

// What advancing an instance's image takes from its sprite.
struct ImageStep {
    int32_t sprite;
    float frames;     // image_number
    double perImage;  // image_index gains image_speed times this
};

constexpr int32_t kNoImageStep = INT32_MIN;

// In the newer runtime a sprite's own speed scales image_speed: images per step (type 1) or
// per second.
ImageStep ImageStepOf(int32_t sprite, double fps) {
    ImageStep step{sprite, 0.0f, 1.0};
    SpriteCollisionInfo info;
    if (Sprite_GetCollisionInfo(sprite, &info)) step.frames = static_cast<float>(info.frameCount);
    if (const CSprite* s = g_LayerRuntime && sprite >= 0 ? Sprite_Get(sprite) : nullptr) {
        if (s->playbackSpeedType == 1) {
            step.perImage = s->playbackSpeed;
        } else {
            step.perImage = fps != 0.0 ? s->playbackSpeed / fps : 0.0;
        }
    }
    return step;
}

// True when Animation End ran.
bool AdvanceImage(CInstance* instance, const ImageStep& step) {
    instance->image_index += static_cast<float>(step.perImage * instance->image_speed);
    // Without a sprite there is nothing to wrap at.
    if (step.frames <= 0.0f) return false;
    if (instance->image_index >= step.frames) {
        instance->image_index -= step.frames;
    } else if (instance->image_index < 0.0f) {
        instance->image_index += step.frames;
    } else {
        return false;
    }
    PerformEvent_Instance(instance, instance, EVENT_OTHER, EVENT_OTHER_ANIMATION_END);
    return true;
}

}  // namespace

void Instance_AdvanceImage(CInstance* instance) {
    AdvanceImage(instance, ImageStepOf(instance->sprite_index, CFrameTimer::GetFPS()));
}

namespace {

// A path's end raises an event whose handler may change instances the walk has not reached:
// then the walk keeps the list's order.
bool AnyMovingOnPath() {
    for (int32_t i = 0; i < g_MovingInstances.count; ++i) {
        const PathTimelineState* path = g_MovingInstances.items[i]->pathTimeline;
        if (path && path->path_index >= 0) return true;
    }
    return false;
}

void MoveInListOrder(uint64_t snapshot) {
    for (CInstance* inst = CurrentRoom->active.first; inst;) {
        CInstance* next = inst->roomNext;
        if (!(inst->instanceFlags & (INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DEACTIVATED))) {
            inst->ApplyFrictionGravity();
            if (inst->AdvancePath() && inst->creationSerial <= snapshot) {
                PerformEvent_Instance(inst, inst, EVENT_OTHER, EVENT_OTHER_END_OF_PATH);
            }
            inst->SetPosition(inst->x + inst->hspeed, inst->y + inst->vspeed);
        }
        inst = next;
    }
}

// No event runs, so each instance moves on its own and the order cannot be seen: only the
// moving ones are visited, and those found idle or out of the room's active list leave.
void MoveMovingInstances() {
    const RoomInstanceList* active = &CurrentRoom->active;
#ifndef NDEBUG
    for (const CInstance* inst = active->first; inst; inst = inst->roomNext) {
        assert((inst->movingIndex >= 0 || !Instance_HasMotion(inst)) && "motion written without Instance_NoteMotion");
    }
#endif
    InstanceSet& set = g_MovingInstances;
    for (int32_t i = 0; i < set.count;) {
        CInstance* inst = set.items[i];
        if (inst->roomList != active || !Instance_HasMotion(inst)) {
            Instance_LeaveMoving(inst);  // the last one moves into place i
            continue;
        }
        ++i;
        if (inst->instanceFlags & (INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DEACTIVATED)) continue;
        inst->ApplyFrictionGravity();
        inst->SetPosition(inst->x + inst->hspeed, inst->y + inst->vspeed);
    }
}

}  // namespace

bool HandleInstanceMovement(bool somePathActive) {
    if (g_ProfilerOn) Profiler::Begin(PROFILER_ENGINE, SECTION_HANDLE_INSTANCE_MOVEMENT);
    ++g_MovementStepCounter;
    const uint64_t snapshot = EventPhase_Begin();
    if (CurrentRoom) {
        if (somePathActive || AnyMovingOnPath()) {
            MoveInListOrder(snapshot);
        } else {
            MoveMovingInstances();
        }
    }
    if (g_ProfilerOn) Profiler::End();
    return false;
}

void DoAStep() {
    const int64_t now = Timing_GetMicroseconds();
    g_StepDelta = now - g_StepStartTime;
    g_StepStartTime = now;

    Enter(StepPhase::GarbageCollector);
    GC_FrameStep();

    Enter(StepPhase::GpuState);
    GPUState_ApplyDirty();

    Enter(StepPhase::Input);
    IO_Update();
    Enter(StepPhase::PlatformTick);
    Platform_StepTick();

    if (g_EngineOptions.freezeWhenInactive && !g_MainWindowActive) return;

    Enter(StepPhase::AdvanceInstances);
    bool somePath = false;
    bool someTimeline = false;
    if (CurrentRoom) {
        // Neighbours mostly share a sprite: its facts are looked up again when the sprite
        // differs or an event may have changed sprites or the game speed.
        ImageStep image{kNoImageStep, 0.0f, 1.0};
        for (CInstance* inst = CurrentRoom->active.first; inst;) {
            CInstance* next = inst->roomNext;  // an Animation End handler may move this one
            inst->xprevious = inst->x;
            inst->yprevious = inst->y;
            if (PathTimelineState* path = inst->pathTimeline) {
                path->path_positionprevious = path->path_position;
                somePath |= path->path_index >= 0;
            }
            if (image.sprite != inst->sprite_index) image = ImageStepOf(inst->sprite_index, CFrameTimer::GetFPS());
            if (AdvanceImage(inst, image)) image.sprite = kNoImageStep;
            someTimeline |= (inst->instanceFlags & INSTANCE_FLAG_TIMELINE_RUNNING) != 0;
            inst = next;
        }
    }

    Enter(StepPhase::Backgrounds);
    Room_StepBackgrounds(CurrentRoom);

    Enter(StepPhase::BeginStep);
    HandleStep(1);
    if (Fold()) return;

    Enter(StepPhase::NetworkAndSteam);
    Network_Process();
    Steam_RunCallbacks();
    if (Fold()) return;

    if (someTimeline) {
        Enter(StepPhase::Timelines);
        Timelines_Step();
        if (Fold()) return;
    }

    Enter(StepPhase::Alarms);
    HandleAlarm();
    if (Fold()) return;

    Enter(StepPhase::KeyboardEvents);
    IO_DispatchKeyEvents();
    if (Fold()) return;

    Enter(StepPhase::JoystickEvents);
    IO_DispatchJoystickEvents();
    if (Fold()) return;

    Enter(StepPhase::MouseEvents);
    HandleMouse();
    if (Fold()) return;

    Enter(StepPhase::Step);
    HandleStep(0);
    if (Fold()) return;

    Enter(StepPhase::Movement);
    const bool physicsStepped = HandleInstanceMovement(somePath);
    if (Fold()) return;

    Enter(StepPhase::OtherEvents);
    HandleOther();
    if (Fold()) return;

    Enter(StepPhase::AsyncEvents);
    HandleAsync();
    if (Fold()) return;

    if (!physicsStepped) {
        Enter(StepPhase::Collisions);
        HandleCollision();
        if (Fold()) return;
    }

    Enter(StepPhase::EndStep);
    HandleStep(2);
    if (Fold()) return;
    Room_RemoveDestroyedInstances(CurrentRoom);

    Enter(StepPhase::Particles);
    ParticleSystem_UpdateAll();

    Enter(StepPhase::Draw);
    Room_RemoveDestroyedInstances(CurrentRoom);
    if (g_DrawingEnabled) {
        DrawRoom(CurrentRoom);
        UpdateActiveLists();
        Room_RemoveDestroyedInstances(CurrentRoom);
    }

    Enter(StepPhase::Scroll);
    if (CurrentRoom) CurrentRoom->ScrollBackgrounds();
    Room_ScrollViews(CurrentRoom);
    UpdateActiveLists();
    ++g_StepCounter;
}
