// The command line: its tokens, the options they set and the argument list scripts read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/Files/Run/State/RunState.h"

// Every token of the command line in order, values included.
constexpr int32_t kMaxArguments = 100;
extern char* g_Arguments[kMaxArguments];
extern int32_t g_ArgumentCount;

// A token is at most kCommandLineTokenSize - 1 characters; longer ones are cut.
constexpr size_t kCommandLineTokenSize = 4096;
// Reads the token after position into token (kCommandLineTokenSize bytes) and returns the
// position after it. Blanks and control characters separate tokens; double quotes group
// and are dropped.
size_t NextCommandLineToken(size_t position, const char* text, char* token);

// Resets the option defaults, then applies every option of commandLine.
void ParseCommandLine(const char* commandLine);

// Frees the argument list and every text the options hold.
void CommandLine_Free();
