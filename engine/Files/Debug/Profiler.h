// The engine's hierarchical time profiler. Code marks sections with Begin/End; the profiler
// keeps a call tree of sections with call counts and times, measures frames and steps, and
// writes a text report to the -profiledump file at its period and at shutdown.
// Every caller tests g_ProfilerOn first, so a profiler that is off costs one flag test.
#pragma once

#include <cstdint>

// Section categories: the top 4 bits of a section key.
enum ProfilerCategory : int32_t {
    PROFILER_BUILTIN = 0,  // name index: built-in registry index
    PROFILER_CODE = 1,     // name index: code index
    PROFILER_ENGINE = 6,   // name index: EngineSection
};

enum EngineSection : int32_t {
    SECTION_HANDLE_COLLISION = 0,
    SECTION_COLLISION_INSTANCE,
    SECTION_COMPUTE_BOUNDING_BOX,
    SECTION_PRECISE_COLLISION,
    SECTION_HANDLE_STEP,
    SECTION_HANDLE_INSTANCE_MOVEMENT,
    SECTION_PHYSICS_WORLD_UPDATE,
    SECTION_UPDATE_ACTIVE_LISTS,
    SECTION_HANDLE_ALARM,
    SECTION_HANDLE_MOUSE,
    SECTION_HANDLE_OTHER,
    SECTION_PARTICLE_SYSTEM_UPDATE_ALL,
    SECTION_DRAW_ROOM,
    SECTION_DRAW_THE_ROOM,
    SECTION_GRAPHICS_FLUSH,
    SECTION_SPRITE_DRAW,
    SECTION_SPRITE_DRAW_SIMPLE,
    SECTION_SOUND_TICK,
    SECTION_PROCESS_MESSAGES,
    SECTION_MAINLOOP_PROCESS,
    SECTION_ROOM_SPEED_SYNC,
    SECTION_DO_A_STEP,
    SECTION_ROUND_TRIP,
    SECTION_PROFILE_CODE,
    SECTION_TICK_DEBUGGER,
    SECTION_START_FRAME,
    SECTION_END_FRAME,
    SECTION_COUNT
};

// True while the profiler is active and a frame is being measured.
extern bool g_ProfilerOn;

// The -profiledump request, kept until Run_Start sets the profiler up: the file (a
// memory-manager copy, null when not given) and the period in seconds.
extern char* g_ProfileDumpFile;
extern int32_t g_ProfileDumpPeriod;
// Called by the command-line parser; replaces an earlier request.
void Profiler_SetDumpRequest(const char* file, int32_t periodSeconds);

namespace Profiler {
// Enables the profiler; with a dump file it becomes active and reports to that file.
void Setup(const char* dumpFile, int32_t periodSeconds);
void Begin(int32_t category, int32_t nameIndex);
void End();
// Returns the profiler's own time (µs) since the last frame start, which the frame timing
// takes off the frame's elapsed time; 0 when the profiler is not active.
int64_t FrameStart();
void FrameEnd();
void StepBegin();
void StepEnd();
void Dump();
void DumpAtExit();
void Free();

// For the debugger hooks: a modal dialog's service thread suspends and resumes the
// measuring; a debugger disconnect turns the profiler off.
void Suspend();
void Resume();
void TurnOff();

// Read-outs for the frame timing and for tests.
bool IsEnabled();
bool IsActive();
uint64_t FrameCount();
uint64_t FrameTotal();  // µs
uint64_t StepTotal();   // µs
}  // namespace Profiler

// Ends the innermost section when the profiler is on.
void Profiler_EndIfActive();

// The report's name of a platform (operating-system type); "?" for an unknown one.
const char* Profiler_PlatformName(int32_t osType);
// The engine section names; null outside the table.
const char* Profiler_EngineSectionName(int32_t index);
