#include "engine/Files/Code/Error/Console.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/Files/Code/Error/ErrorDialog.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Support/DebugOutput.h"
#include "engine/Files/Support/Support.h"
#include "engine/Host/System/HostFile.h"
#include "engine/Host/System/HostProcess.h"
#include "engine/Platform/MemoryManager.h"

namespace {

constexpr size_t kLineBytes = 4096;
constexpr size_t kStreamWriteBytes = 16384;
constexpr int32_t kStreamStartBytes = 102400;
constexpr const char* kStreamTag = "Files/Code/VM_Exec";

constinit TConsole g_debugConsole(true);
constinit TConsole g_outputConsole(false);
constinit DummyConsole g_dummyConsole;

std::atomic<ConsoleStdoutSink> g_stdoutSink{nullptr};

// Unbuffered: a line is out as soon as it is written, whatever ends the process next.
void WriteStdout(const char* text, size_t length) {
    if (auto sink = g_stdoutSink.load()) {
        sink(text, length);
    } else {
        HostSystem_WriteStdout(text, length);
    }
}

// CR-LF and LF-CR pairs become one LF, in place; returns the new length.
size_t ReducePairs(char* text, size_t length) {
    size_t out = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if ((c == '\r' || c == '\n') && i + 1 < length && (text[i + 1] == '\r' || text[i + 1] == '\n') &&
            text[i + 1] != c) {
            text[out++] = '\n';
            ++i;
        } else {
            text[out++] = c;
        }
    }
    text[out] = '\0';
    return out;
}

void DebugConsoleSink(const char* text) { g_DebugConsole->Output("%s", text); }
void OutputConsoleSink(const char* text) { g_OutputConsole->Output("%s", text); }

void OutOfMemoryBox() {
    if (g_Headless) return;
    static const char* const kButtons[] = {"OK"};
    ErrorDialog_Host().showMessageBox("Fatal Memory Error", "Out of Memory!", kButtons, 1);
}

}  // namespace

tagIConsole* g_DebugConsole = &g_debugConsole;
tagIConsole* g_OutputConsole = &g_outputConsole;
tagIConsole* g_StartupConsole = &g_dummyConsole;

void TConsole::Output(const char* format, ...) {
    if (!format) return;
    char line[kLineBytes];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int written = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (written < 0) {
        va_end(again);
        return;
    }
    const bool version2 = Text_IsVersion2();
    const size_t full = static_cast<size_t>(written);
    if (!version2) {
        // Standard output gets the whole text; the files and version-2 output get the line cut
        // to the buffer.
        if (full < sizeof line) {
            WriteStdout(line, full);
        } else {
            std::string whole(full, '\0');
            std::vsnprintf(whole.data(), full + 1, format, again);
            WriteStdout(whole.data(), full);
        }
    }
    va_end(again);
    size_t length = std::min(full, sizeof line - 1);

    // No remote debugger is ever connected, so nothing is forwarded to one.
    const char* file = m_debug ? g_DebugOutputFile : g_OutputFile;
    // Opened, written and closed for every line, so nothing is lost when the process ends
    // abruptly.
    if (file) HostFile_Append(file, line, length);

    if (version2) {
        length = ReducePairs(line, length);
        WriteStdout(line, length);
    }
}

TErrStreamConsole::TErrStreamConsole()
    : m_capacity(kStreamStartBytes),
      m_text(static_cast<char*>(MemoryManager_Alloc(kStreamStartBytes, kStreamTag, 518, false))) {
    if (m_text) {
        m_text[0] = '\0';
    } else {
        m_capacity = 0;
    }
}

TErrStreamConsole::~TErrStreamConsole() { MemoryManager_Free(m_text); }

void TErrStreamConsole::Output(const char* format, ...) {
    if (!format) return;
    // One buffer shared by every stream console: reports are built on the main thread only.
    static char s_buffer[kStreamWriteBytes];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(s_buffer, sizeof s_buffer, format, args);
    va_end(args);
    if (written < 0) return;
    const size_t added = std::min(static_cast<size_t>(written), sizeof s_buffer - 1);
    const size_t used = m_text ? std::strlen(m_text) : 0;
    if (used + added + 2 >= static_cast<size_t>(m_capacity)) {
        const size_t grown = static_cast<size_t>(m_capacity) + added + 1024;
        if (grown > INT32_MAX) return;
        if (!MemoryManager_ReallocPtr(reinterpret_cast<void**>(&m_text), grown, kStreamTag, 533)) return;
        m_capacity = static_cast<int32_t>(grown);
    }
    std::memcpy(m_text + used, s_buffer, added + 1);
}

void Console_Init() {
    g_StartupConsole = g_DebugOutputFile ? g_DebugConsole : static_cast<tagIConsole*>(&g_dummyConsole);
    static const MemoryManagerMessageSinks kSinks = {DebugConsoleSink, OutputConsoleSink, OutOfMemoryBox};
    MemoryManager_SetMessageSinks(&kSinks);
    Platform_SetDebugOutputSink(DebugConsoleSink);
}

ConsoleStdoutSink Console_SetStdoutSink(ConsoleStdoutSink sink) { return g_stdoutSink.exchange(sink); }
