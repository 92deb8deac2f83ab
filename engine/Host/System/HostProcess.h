// Process-level system calls of start-up: the program's own path, a move that never replaces a
// file, the crash signals and re-executing the program.
#pragma once

#include <cstddef>

// The executable's full path (cached), or "" when the system does not say.
const char* HostSystem_ExecutablePath();

// Renames from to to; false when to already exists or the rename fails.
bool HostSystem_MoveFile(const char* from, const char* to);
// True when the file may be written by us (read-only files stay where they are).
bool HostSystem_IsWritable(const char* path);

// Called on a fatal signal with the signal number and the faulting address. Runs in signal
// context: only async-signal-safe work.
using CrashHandler = void (*)(int signalNumber, const void* address);
void HostSystem_InstallCrashHandler(CrashHandler handler);
// Async-signal-safe writes to standard output and standard error, and process end. Nothing
// is buffered, so no flush is needed.
void HostSystem_WriteStdout(const char* text, size_t length);
void HostSystem_WriteStderr(const char* text, size_t length);
// Writes out what libraries printing through the C library's streams have left buffered.
void HostSystem_FlushStdio();
[[noreturn]] void HostSystem_ExitNow(int code);

// Replaces the process with program run with argv (argv[0] first, null-terminated). Returns
// only when that failed.
void HostSystem_Exec(const char* program, const char* const* argv);
// Sets (value not null) or removes an environment variable; false when that failed.
bool HostSystem_SetEnvironment(const char* name, const char* value);
