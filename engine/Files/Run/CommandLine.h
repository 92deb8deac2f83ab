// The command line: its tokens, the options they set and the argument list scripts read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/Files/Run/State/RunState.h"

// Every token of the joined command line in order, values included: the list scripts read.
constexpr int32_t kMaxArguments = 100;
extern char* g_Arguments[kMaxArguments];
extern int32_t g_ArgumentCount;

// A token of the joined line is at most kCommandLineTokenSize - 1 characters; longer ones are
// cut (the options read the program's arguments themselves, whatever their length).
constexpr size_t kCommandLineTokenSize = 4096;
// Reads the token after position into token (kCommandLineTokenSize bytes) and returns the
// position after it. Blanks and control characters separate tokens; double quotes group
// and are dropped.
size_t NextCommandLineToken(size_t position, const char* text, char* token);

// The program's arguments as one line (memory-manager text): separated by blanks, an empty
// one or one holding a blank in double quotes. Linear in the arguments' length.
char* CommandLine_Join(int32_t count, const char* const* arguments);

// Resets the option defaults, then applies every option of arguments, whose values (file names
// among them) are taken exactly as given. commandLine, their joined line, fills g_Arguments.
// With no arguments the previous list stays.
void ParseCommandLine(const char* commandLine, int32_t count, const char* const* arguments);

// Frees the argument list and every text the options hold.
void CommandLine_Free();
