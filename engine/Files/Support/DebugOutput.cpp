#include "engine/Files/Support/DebugOutput.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/Host/System/HostProcess.h"

namespace {

constinit std::atomic<DebugOutputSink> g_sink{nullptr};

}  // namespace

void Platform_DebugOutput(const char* format, ...) {
    char line[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (DebugOutputSink sink = g_sink.load()) {
        sink(line);
    } else {
        HostSystem_WriteStderr(line, std::strlen(line));
    }
}

DebugOutputSink Platform_SetDebugOutputSink(DebugOutputSink sink) { return g_sink.exchange(sink); }
