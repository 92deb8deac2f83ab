#include "engine/Files/Code/Error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

bool g_ErrorSuppress = false;
bool g_ErrorSuppressed = false;

namespace {
void DefaultReport(const char* message) {
    std::fprintf(stderr, "ERROR!!! :: %s\n", message);
    std::fflush(stderr);
    std::exit(1);
}
ErrorReportHandler g_reportHandler = DefaultReport;
}  // namespace

ErrorReportHandler Error_SetReportHandler(ErrorReportHandler handler) {
    ErrorReportHandler previous = g_reportHandler;
    g_reportHandler = handler ? handler : DefaultReport;
    return previous;
}

void Error_Raise(const char* format, ...) {
    if (g_ErrorSuppress) {
        g_ErrorSuppressed = true;
        return;
    }
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (g_ErrorSuppress) return;
    g_reportHandler(message);
}
