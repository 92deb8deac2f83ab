// The engine's keyboard and mouse state as start-up sees it (the whole interface is
// InputState.h and Window.h).
#pragma once

#include <cstdint>

// Forgets typed text, keys and mouse buttons (after modal dialogs, runtime errors and loads).
void IO_Clear();
// Creates the main window (hidden) from the header's size and flags; nothing when headless.
void CreateMainWindow(int32_t width, int32_t height);
struct CommandLineOptions;
// Takes -record, -playback and -nodirectinput from the command line (before the window).
void IO_SetCommandLine(const CommandLineOptions* options);
// The start-up step "IO Init": initialises the input state and opens the recording.
void IO_StartInput();
// -nodirectinput: no raw game controllers and no legacy joystick events.
extern bool g_IONoDirectInput;
