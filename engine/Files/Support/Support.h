// Small platform services shared by the whole engine: the microsecond clock and precise
// sleep, environment and temporary directory, UTF-8 paths and files, program launching,
// CRC-32, Base64 and a few text routines.
// Texts returned as "new" come from the memory manager; free them with MemoryManager_Free.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/Host/System/HostFile.h"

// ---- Time -----------------------------------------------------------------------------------
void Timer_Init();                                // records the clock's start value
int64_t Timing_GetMicroseconds();                 // microseconds since Timer_Init
int64_t Timing_SleepPrecise(int64_t microseconds);  // returns the last clock reading (0 for t <= 0)
void Timing_Sleep(int64_t microseconds);
void Thread_SleepMs(int milliseconds);

// The margin (ms) left to the fine-grained wait at the end of a precise sleep; default 10.
void Timing_SetSleepMargin(int milliseconds);
int Timing_GetSleepMargin();

// Called while a precise sleep or a waited-for program runs, so that window messages keep
// flowing. The window layer installs it; null means nothing to pump.
using MessagePumpFn = void (*)();
void Platform_SetMessagePump(MessagePumpFn pump);
// Runs the installed pump once (nothing when none is installed).
void Platform_PumpMessages();

// Tests replace the clock and the coarse sleep so that no test waits on the wall clock.
// nowMicros returns an absolute microsecond reading; sleepMicros blocks (or advances a fake
// clock) for the given time. Passing nulls restores the real clock.
struct TimingSource {
    int64_t (*nowMicros)();
    void (*sleepMicros)(int64_t microseconds);
};
void Timing_SetSource(const TimingSource* source);
// The source's reading that Timing_GetMicroseconds counts from.
int64_t Timing_GetStartReading();

// The wall clock: microseconds since 1 January 1970 00:00 UTC, for dates and seeds. Tests set
// their own; null restores the system's.
using WallClockFn = int64_t (*)();
void Timing_SetWallClock(WallClockFn now);
int64_t Timing_GetWallClockMicros();

// ---- Environment and files ------------------------------------------------------------------
char* Platform_GetEnvironmentVariable(const char* name);  // new text, or null when unset
const char* Platform_GetTempDirectory();                  // cached; built once
bool Platform_IsBigEndian();
char* Platform_GetCurrentDirectory();                     // new text

// Look-ups in the game's folders ignore case when the exact name is missing (HostFile.h).
bool Platform_FileExists(const char* path);       // exists and is a regular file
bool Platform_DirectoryExists(const char* path);
// A whole file in a new block from the memory manager (tag), with a 0 after its size bytes;
// null when it cannot be read, with the reason in *status when given. A file larger than
// maxBytes is refused before anything is allocated.
uint8_t* Platform_ReadFile(const char* path, size_t maxBytes, const char* tag, size_t* size,
                           HostFileStatus* status = nullptr);
bool Platform_CreateDirectory(const char* path);
bool Platform_CreateDirectoryTree(const char* path);
bool Platform_DeleteDirectoryTree(const char* path);

// Paths accept both '\' and '/' as separators.
char* Path_RemoveTrailingBackslash(char* text);  // edits in place, returns text
char* Path_GetExtension(const char* text);       // new text: from the last '.', or empty
char* Path_GetFileName(const char* text);        // new text
char* Path_GetFileStem(const char* text);        // new text
char* Path_GetDirectory(const char* text);       // new text, empty when none

// ---- Programs, messages, dialogs ------------------------------------------------------------
// Shows a message to the user and returns the button chosen. Without a window layer the text
// goes to standard error and the answer is 1 (OK).
using ShowMessageFn = int (*)(const char* caption, const char* text);
void Platform_SetMessageHandler(ShowMessageFn handler);
void Platform_SetMessageCaption(const char* caption);
int Platform_ShowMessage(const char* text);

bool Platform_OpenFileDialog(void* ownerWindow, const char* filter, char* buffer, size_t bufferSize);
char* Platform_ChooseGameFile();  // new text or null

bool Platform_RunProgram(const char* program, const char* arguments, const char* workingDirectory, bool wait);
bool Platform_ShellExecute(const char* file, const char* parameters, const char* directory);

// ---- Numbers and text -----------------------------------------------------------------------
uint32_t NextPowerOfTwo(uint32_t value);
int Text_ConvertHashNewlines(char* text);  // edits in place, returns the character count
// The header's version-2 flag decides whether '#' still means a line break.
void Text_SetVersion2(bool version2);
bool Text_IsVersion2();
// Compare as the C locale does, ignoring the case of ASCII letters: 0 when equal, else the
// difference of the first lowered bytes that differ (the N form looks at most n bytes).
int Text_CompareNoCase(const char* a, const char* b);
int Text_CompareNoCaseN(const char* a, const char* b, size_t n);

// ---- CRC-32 and Base64 ----------------------------------------------------------------------
uint32_t CRC32_Calc(const void* bytes, size_t length);  // no final inversion
uint32_t CRC32_CalcString(const char* text);             // null gives 0xFFFFFFFF

// output needs 4 * ceil(length / 3) + 1 bytes.
void Base64_Encode(const void* bytes, size_t length, char* output);
size_t Base64_Decode(const char* text, uint8_t* output, size_t capacity);  // returns bytes written
int Base64_DecodedLength(const char* text);
