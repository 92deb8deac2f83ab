#include "engine/Files/Run/CommandLine.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "engine/Files/Debug/Profiler.h"
#include "engine/Files/Option/Options.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Runner/DataFile.h"
#include "engine/Files/Support/Support.h"
#include "engine/Platform/MemoryManager.h"

char* g_Arguments[kMaxArguments] = {};
int32_t g_ArgumentCount = 0;

namespace {

constexpr const char* kTag = "Files/Run/CommandLine";

char* CopyText(const char* text) {
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(MemoryManager_Alloc(length + 1, kTag, __LINE__, false));
    std::memcpy(copy, text, length + 1);
    return copy;
}

void Assign(char** owned, const char* text) {
    MemoryManager_Free(*owned);
    *owned = text ? CopyText(text) : nullptr;
}

void ClearArguments() {
    for (int32_t i = 0; i < g_ArgumentCount; ++i) MemoryManager_Free(g_Arguments[i]);
    g_ArgumentCount = 0;
}

// Past the list's capacity further tokens are still parsed, just not listed.
void AddArgument(const char* token) {
    if (g_ArgumentCount < kMaxArguments) g_Arguments[g_ArgumentCount++] = CopyText(token);
}

int32_t ParseInt(const char* text) {
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The rest of a tsplayer: token after its prefix, less one trailing '/'.
bool TakeLaunchUrl(const char* token) {
    static const char* const kPrefixes[] = {"tsplayer://", "tsplayer:"};
    for (const char* prefix : kPrefixes) {
        const size_t length = std::strlen(prefix);
        if (std::strncmp(token, prefix, length) != 0) continue;
        Assign(&g_CommandLineOptions.launchUrlPath, token + length);
        char* path = g_CommandLineOptions.launchUrlPath;
        const size_t pathLength = std::strlen(path);
        if (pathLength > 0 && path[pathLength - 1] == '/') path[pathLength - 1] = '\0';
        return true;
    }
    return false;
}

}  // namespace

size_t NextCommandLineToken(size_t position, const char* text, char* token) {
    const auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    while (at(position) != 0 && at(position) < '!') ++position;
    size_t length = 0;
    bool quoted = false;
    for (; at(position) != 0; ++position) {
        const unsigned char c = at(position);
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (c < '!' && !quoted) break;
        if (length < kCommandLineTokenSize - 1) token[length++] = static_cast<char>(c);
    }
    token[length] = '\0';
    return position;
}

char* CommandLine_Join(int32_t count, const char* const* arguments) {
    const auto quoted = [](const char* argument) {
        bool blank = *argument == '\0';
        for (const char* c = argument; *c && !blank; ++c) blank = static_cast<unsigned char>(*c) < '!';
        return blank;
    };
    size_t length = 0;
    for (int32_t i = 0; i < count; ++i) length += std::strlen(arguments[i]) + 3;  // a blank, two quotes
    char* line = static_cast<char*>(MemoryManager_Alloc(length + 1, kTag, __LINE__, false));
    char* end = line;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) *end++ = ' ';
        const bool quote = quoted(arguments[i]);
        if (quote) *end++ = '"';
        const size_t size = std::strlen(arguments[i]);
        std::memcpy(end, arguments[i], size);
        end += size;
        if (quote) *end++ = '"';
    }
    *end = '\0';
    return line;
}

void ParseCommandLine(const char* commandLine, int32_t count, const char* const* arguments) {
    CommandLineOptions& o = g_CommandLineOptions;
    o.extensionTrace = false;
    o.recording = false;
    o.playback = false;
    o.oldExecution = true;
    o.audio = true;
    g_CommandLineChoices.inAWindow = false;
    g_EngineSettings.debugFlags = 0;
    if (count <= 0) return;
    ClearArguments();

    // The list scripts read; tokens past its capacity are not needed.
    static char listed[kCommandLineTokenSize];
    for (size_t position = 0; commandLine && g_ArgumentCount < kMaxArguments;) {
        while (commandLine[position] != '\0' && static_cast<unsigned char>(commandLine[position]) < '!') ++position;
        if (commandLine[position] == '\0') break;
        position = NextCommandLineToken(position, commandLine, listed);
        AddArgument(listed);
    }

    int32_t next = 0;
    // The option's value: the next argument, or "" after the last.
    const auto value = [&]() -> const char* { return next < count ? arguments[next++] : ""; };
    while (next < count) {
        const char* token = arguments[next++];
        const auto is = [&](const char* option) { return std::strcmp(token, option) == 0; };
        if (is("-debug")) {
            // A game already known (beside the program or an earlier -game) keeps its own setting.
            if (!g_GameFile) g_EngineSettings.debugFlags = 2;
        } else if (is("-trace")) {
            g_EngineSettings.trace = true;
        } else if (is("-ext")) {
            o.extensionTrace = true;
        } else if (is("-noerrors")) {
            g_EngineOptions.showErrors = false;
        } else if (is("-oldexec")) {
            o.oldExecution = false;
        } else if (is("-noaudio")) {
            o.audio = false;
        } else if (is("-inawindow")) {
            g_CommandLineChoices.inAWindow = true;
        } else if (is("-game")) {
            Assign(&g_GameFile, value());
        } else if (is("-exit")) {
            Assign(&o.exitGame, value());
        } else if (is("-dir")) {
            Assign(&o.directory, value());
        } else if (is("-zqdebugpath")) {
            Assign(&o.debugPath, value());
        } else if (is("-record")) {
            o.recording = true;
            Assign(&o.recordFile, value());
        } else if (is("-playback")) {
            o.playback = true;
            Assign(&o.playbackFile, value());
        } else if (is("-steam")) {
            g_CommandLineChoices.steam = true;
        } else if (is("-vmtrace") || is("-software") || is("-intel") || is("-vanillaGFX") ||
                   is("-compresstextures")) {
            // Accepted for compatibility; nothing depends on them.
        } else if (is("-audiodebug")) {
            g_EngineSettings.debugFlags |= 0x10;
        } else if (is("-networkdebug")) {
            o.networkDebug = true;
        } else if (is("-output")) {
            Assign(&g_OutputFile, value());
        } else if (is("-debugoutput")) {
            Assign(&g_DebugOutputFile, value());
        } else if (is("-headless")) {
            g_Headless = true;
            g_HeadlessExit = true;
        } else if (is("-profiledump")) {
            char* file = CopyText(value());
            Profiler_SetDumpRequest(file, ParseInt(value()));
            MemoryManager_Free(file);
        } else if (TakeLaunchUrl(token)) {
        } else if (is("-sleepmargin")) {
            g_EngineSettings.sleepMarginMs = ParseInt(value());
            Timing_SetSleepMargin(g_EngineSettings.sleepMarginMs);
            g_CommandLineChoices.sleepMargin = true;
        } else if (is("-multivb")) {
            g_EngineSettings.vertexBufferMethod = VERTEX_BUFFER_MULTIPLE;
            g_CommandLineChoices.vertexBufferMethod = true;
        } else if (is("-novb")) {
            g_EngineSettings.vertexBufferMethod = VERTEX_BUFFER_NONE;
            g_CommandLineChoices.vertexBufferMethod = true;
        } else if (is("-manualvsync")) {
            g_EngineSettings.alternateSyncMethod = true;
            g_CommandLineChoices.manualVsync = true;
        } else if (is("-nodirectinput")) {
            o.noDirectInput = true;
        }
    }
}

void CommandLine_Free() {
    ClearArguments();
    CommandLineOptions& o = g_CommandLineOptions;
    for (char** text : {&o.recordFile, &o.playbackFile, &o.exitGame, &o.directory, &o.debugPath, &o.launchUrlPath}) {
        Assign(text, nullptr);
    }
}
