// The hooks the engine keeps for a remote debugger. No debugger server is ever created, so
// every hook answers as without one: never connected, nothing served, nothing paused.
#pragma once

#include <cstdint>

// Message kinds the callers queue.
enum DebugMessageKind : int32_t {
    DEBUG_MESSAGE_OUTPUT = 1,    // script output and tool messages
    DEBUG_MESSAGE_GAME = 2,      // room switches, restarts, loads and saves
    DEBUG_MESSAGE_GRAPHICS = 4,  // surfaces and textures
};

// Queues a message for a debugger (texts cut to 511 characters); returns kind. Once 4,096
// are queued, later messages are dropped and the overflow flag is set.
__attribute__((format(printf, 2, 3))) int32_t Debug_AddMessage(int32_t kind, const char* format, ...);
int32_t Debug_MessageCount();
// The queued message at index (oldest first) and its kind; null outside the queue.
const char* Debug_Message(int32_t index, int32_t* kind);
bool Debug_MessageOverflow();
// Drops every queued message and clears the overflow flag (shutdown).
void Debug_FreeMessages();

bool Debug_IsConnected();
// Only the server's connection handling would call this.
void Debug_SetConnected(bool connected);
// Set while a debugger has switched the frame wait off; a disconnect clears it.
extern bool g_DebugFrameWaitOff;

// Once per frame after the step, and from the interpreter's debugging loop.
void Debug_Tick();

// Around a modal dialog while a debugger is connected.
void Debug_StartServiceThread();
void Debug_StopServiceThread();
bool Debug_ServiceThreadRunning();

// True when the debugger asked for a step, false when the pause ended.
bool Debug_WaitWhilePaused();
bool Debug_IsPaused();
int32_t Debug_PickedInstance();  // -1 when none
