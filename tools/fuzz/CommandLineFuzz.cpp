// Arbitrary program arguments (the input split at NUL bytes) and an arbitrary joined line:
// parsing them opens no file, and never reads out of bounds. Two properties are checked: a
// file argument is taken exactly as given, and the joined line gives back the arguments it
// was made of when the token reader can tell them apart.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Files/Debug/Profiler.h"
#include "engine/Files/Option/Options.h"
#include "engine/Files/Run/CommandLine.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Run/Startup.h"
#include "engine/Files/Runner/DataFile.h"
#include "engine/Files/Support/Support.h"
#include "engine/Platform/MemoryManager.h"

namespace {

void ResetState() {
    CommandLine_Free();
    g_CommandLineOptions = CommandLineOptions{};
    g_EngineSettings = EngineSettings{};
    g_CommandLineChoices = CommandLineChoices{};
    g_Headless = g_HeadlessExit = false;
    for (char** text : {&g_GameFile, &g_OutputFile, &g_DebugOutputFile, &g_ProfileDumpFile}) {
        MemoryManager_Free(*text);
        *text = nullptr;
    }
    g_ProfileDumpPeriod = 0;
    Timing_SetSleepMargin(10);
}

// What the token reader would split apart, or cut: a quote, or a token too long for the list.
bool Tokenizable(const std::vector<std::string>& arguments) {
    for (const std::string& a : arguments) {
        if (a.find('"') != std::string::npos || a.size() >= kCommandLineTokenSize) return false;
    }
    return arguments.size() <= static_cast<size_t>(kMaxArguments);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments;
    const char* text = reinterpret_cast<const char*>(data);
    for (size_t at = 0; at <= size;) {
        const void* nul = std::memchr(text + at, '\0', size - at);
        const size_t end = nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : size;
        arguments.emplace_back(text + at, end - at);
        at = end + 1;
    }
    std::vector<const char*> pointers;
    for (const std::string& a : arguments) pointers.push_back(a.c_str());
    const int32_t count = static_cast<int32_t>(pointers.size());

    char* line = CommandLine_Join(count, pointers.data());
    ParseCommandLine(line, count, pointers.data());
    if (Tokenizable(arguments)) {
        if (g_ArgumentCount != count) std::abort();
        for (int32_t i = 0; i < count; ++i) {
            if (arguments[i] != g_Arguments[i]) std::abort();
        }
    }
    MemoryManager_Free(line);
    ResetState();

    // File names come through byte for byte (up to their first NUL, as a program receives them).
    const char* files[] = {"wendlark", "-game", pointers.front(), "-record", pointers.back()};
    char* filesLine = CommandLine_Join(5, files);
    ParseCommandLine(filesLine, 5, files);
    if (std::strcmp(g_GameFile, files[2]) != 0 || std::strcmp(g_CommandLineOptions.recordFile, files[4]) != 0) {
        std::abort();
    }
    MemoryManager_Free(filesLine);
    ResetState();

    // The whole input as a joined line, quotes and all, with no arguments behind it.
    const std::string raw(text, size);
    const char* one[] = {"wendlark"};
    ParseCommandLine(raw.c_str(), 1, one);
    ResetState();
    return 0;
}
