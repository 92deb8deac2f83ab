// The operating-system calls behind the engine's support services: clocks, sleep,
// directories, environment and child processes (files are in HostFile.h). Paths may use '\' or
// '/'; both reach the system as '/'. Nothing here allocates through the engine's memory manager.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/Host/System/HostFile.h"

struct tm;

// Monotonic clock in microseconds (arbitrary origin).
int64_t HostSystem_MonotonicMicros();
// Sleeps at least the given time; signals do not cut it short. Nothing for t <= 0.
void HostSystem_SleepMicros(int64_t microseconds);

// The wall clock: microseconds since 1 January 1970 00:00 UTC.
int64_t HostSystem_WallClockMicros();
// Breaks seconds since 1970 down in the system's local time zone or in UTC; false when the
// calendar cannot hold them.
bool HostSystem_BreakDownTime(int64_t seconds, bool local, struct tm* out);

bool HostSystem_MakeDirectory(const char* path);
bool HostSystem_RemoveDirectory(const char* path);  // empty directories only
bool HostSystem_DeleteFile(const char* path);       // also removes a symbolic link itself
bool HostSystem_MakeWritable(const char* path);     // gives the owner write permission

// Calls visit for each entry except "." and ".." with the entry's own kind (a symbolic link
// is reported as Other, never as what it points to). visit returns false to stop; the result
// is true only when the whole listing was read.
using HostListVisitor = bool (*)(void* context, const char* name, HostFileKind kind);
bool HostSystem_ListDirectory(const char* path, HostListVisitor visit, void* context);

// Copies the current directory into buffer; false when it does not fit.
bool HostSystem_GetCurrentDirectory(char* buffer, size_t bufferSize);
// The variable's value (owned by the environment), or null when unset.
const char* HostSystem_GetEnvironment(const char* name);

// Starts program (searched in PATH when it has no separator) with argv (argv[0] first,
// null-terminated) in workingDirectory (null or empty: ours). No shell is involved.
// Returns the process id, or -1 when the process could not be created.
int64_t HostSystem_Spawn(const char* program, const char* const* argv, const char* workingDirectory);
// True once the process has ended (it is then reaped); false while it runs.
bool HostSystem_HasExited(int64_t process);
// Lets the process run on by itself; it is reaped when it ends.
void HostSystem_Detach(int64_t process);

// Asks for a scheduling priority for a running thread (its std::thread native handle): 0 below
// normal, 2 time-critical, anything else leaves it as it is. Without privileges the system only
// lets a thread lower its priority; a refused request leaves the default.
void HostSystem_SetThreadPriority(uintptr_t thread, int priority);

// Stops in an attached debugger (SIGTRAP); nothing when no debugger is attached, where the
// signal would end the process.
void HostSystem_DebugBreak();
