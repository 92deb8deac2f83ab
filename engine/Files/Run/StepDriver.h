// One game step: the ordered event phases, with the instance change lists folded into the room
// after each phase and a pending room change ending the step.
#pragma once

#include <cstdint>

class CInstance;

// The phases of a step in the order they run.
enum class StepPhase : int32_t {
    GarbageCollector,
    GpuState,
    Input,
    PlatformTick,
    AdvanceInstances,
    Backgrounds,
    BeginStep,
    NetworkAndSteam,
    Timelines,
    Alarms,
    KeyboardEvents,
    JoystickEvents,
    MouseEvents,
    Step,
    Movement,
    OtherEvents,
    AsyncEvents,
    Collisions,
    EndStep,
    Particles,
    Draw,
    Scroll,
};

// Tests watch the step through this: it is told each phase just before the phase runs.
using StepPhaseObserver = void (*)(StepPhase phase);
void StepDriver_SetObserver(StepPhaseObserver observer);

extern int64_t g_StepStartTime;  // µs, start of the previous step
extern int64_t g_StepDelta;      // µs between the last two step starts (delta_time)
extern int32_t g_StepCounter;    // completed steps of the current room
extern uint64_t g_MovementStepCounter;
extern bool g_DrawingEnabled;

void DoAStep();

// Folds the change lists into the current room: added instances, object changes, depth
// changes.
void UpdateActiveLists();
// Takes a destroyed instance out of the change lists.
void RemoveFromChangeLists(CInstance* instance);
// Relinks instances whose object changed to their new object's lists.
void ChangeList_ProcessObjectChanges();
// Re-inserts instances whose depth changed at their new place in the room's list.
void ChangeList_ProcessDepthChanges();

// Moves every active instance one step; true when a physics world stepped instead.
bool HandleInstanceMovement(bool somePathActive);
void Instance_AdvanceImage(CInstance* instance);
