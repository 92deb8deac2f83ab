// The debug console for the areas beneath it (files, streams, options): they cannot see the
// console itself, so the console installs itself here when it starts.
#pragma once

// Writes the formatted line to the installed sink, or to standard error before one is.
void Platform_DebugOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Null restores standard error. Returns the sink it replaces, so tests can put it back.
using DebugOutputSink = void (*)(const char* text);
DebugOutputSink Platform_SetDebugOutputSink(DebugOutputSink sink);
