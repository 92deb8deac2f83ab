#include "engine/Files/Code/Error/Error.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/Files/Code/CodeHooks.h"
#include "engine/Files/Code/Error/CallStack.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/ErrorDialog.h"
#include "engine/Files/Code/Error/FatalExit.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Option/Options.h"
#include "engine/Files/Run/State/EventContext.h"
#include "engine/Files/Run/State/RunState.h"

bool g_ErrorSuppress = false;
bool g_ErrorSuppressed = false;
bool g_ErrorGameEnding = false;
ScriptString* g_ErrorLastText = nullptr;
bool g_ErrorOccurred = false;

namespace {

constexpr size_t kMessageBytes = 1024;
constexpr size_t kReportBytes = 32768;
constexpr int kRuleLength = 92;

ErrorReportHandler g_reportHandler = nullptr;
ErrorCodePositionQuery g_positionQuery = nullptr;

const char* Text(const char* text) { return text ? text : ""; }

void Rule(tagIConsole& console, char c) {
    char line[kRuleLength + 2];
    std::memset(line, c, kRuleLength);
    line[kRuleLength] = '\n';
    line[kRuleLength + 1] = '\0';
    console.Output("%s", line);
}

// The decimal number a code name ends in, 0 when it ends in no digit. Names come from the data
// file, so an absurdly long run of digits saturates instead of overflowing.
int32_t TrailingNumber(const char* name) {
    size_t start = std::strlen(name);
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
    int64_t value = 0;
    for (const char* p = name + start; *p; ++p) {
        value = value * 10 + (*p - '0');
        if (value > INT32_MAX) return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

// Every record after the head (the code that failed), newest first: its callers.
void WriteCallStack(tagIConsole& console) {
    Rule(console, '-');
    for (const CallstackRecord* r = g_CallstackHead ? g_CallstackHead->previous : nullptr; r; r = r->previous) {
        if (r->line < 0) {
            console.Output("called from - %s\n", Text(r->name));
        } else {
            console.Output("called from - %s (line %d)\n", Text(r->name), r->line);
        }
    }
}

void FormatHeader(char* report, const char* message, bool fatal, int32_t action) {
    const EventContext& context = g_EventContext;
    const char* prefix = fatal ? "FATAL " : "";
    switch (context.eventType) {
        case EVENT_ROOM_CREATION_CODE:
            std::snprintf(report, kReportBytes, "%sFATAL ERROR in Room Creation Code for room %s\n\n\n%s\n", prefix,
                          g_CodeHooks.roomName(context.roomIndex), message);
            break;
        case EVENT_SHADER_COMPILATION:
            prefix = context.fragmentShader ? "FATAL ERROR in Fragment Shader compilation\n\nShaderName: "
                                            : "FATAL ERROR in Vertex Shader compilation\n\nShaderName: ";
            std::snprintf(report, kReportBytes, "%s%s\n\n\n%s\n", prefix, Text(context.shaderName), message);
            break;
        case EVENT_TIMELINE:
            std::snprintf(report, kReportBytes, "%sERROR in\naction number %d\nat time step%d\nof time line %s:\n\n\n%s",
                          prefix, action, context.eventSubtype, g_CodeHooks.timelineName(context.objectIndex),
                          message);
            break;
        default:
            std::snprintf(report, kReportBytes, "%sERROR in\naction number %d\nof %s\nfor object %s:\n\n\n%s", prefix,
                          action, g_CodeHooks.eventName(context.eventType, context.eventSubtype),
                          Error_ObjectName(context.objectIndex), message);
            break;
    }
}

}  // namespace

const char* Error_ObjectName(int32_t objectIndex) {
    const char* name = g_CodeHooks.objectName(objectIndex);
    return name ? name : "<undefined>";
}

ErrorReportHandler Error_SetReportHandler(ErrorReportHandler handler) {
    ErrorReportHandler previous = g_reportHandler;
    g_reportHandler = handler;
    return previous;
}

void Error_SetCodePositionQuery(ErrorCodePositionQuery query) { g_positionQuery = query; }

void Error_Raise(const char* format, ...) {
    if (g_ErrorSuppress) {
        g_ErrorSuppressed = true;
        return;
    }
    char message[kMessageBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (g_ErrorSuppress) return;
    if (g_reportHandler) {
        g_reportHandler(message);
        return;
    }
    Error_Report(message, true);
    FatalExit_EndRun(1);
}

void Error_Report(const char* message, bool fatal) {
    static char report[kReportBytes];
    report[0] = '\0';
    g_ExitCode = 1;
    message = Text(message);

    int32_t action = g_EventContext.actionIndex + 1;
    ErrorCodePosition position = {};
    const bool inCode = g_positionQuery && g_positionQuery(&position);
    if (inCode && position.hasDebugInfo && position.fileName && std::strncmp(position.fileName, "tsl_Object", 10) == 0) {
        action = TrailingNumber(position.fileName);
    }

    TErrStreamConsole callStack;
    WriteCallStack(callStack);

    FormatHeader(report, message, fatal, action);

    TErrStreamConsole full;
    Rule(full, '#');
    full.Output("%s\n", report);
    if (inCode) {
        if (position.hasDebugInfo) {
            full.Output(" at %s (line %d) - %s\n", Text(position.fileName ? position.fileName : position.codeName),
                        position.line, Text(position.sourceLine));
        } else {
            full.Output("at %s\n", Text(position.codeName));
        }
    }
    Rule(full, '#');
    full.Output("%s", callStack.Text());

    if (!g_ErrorGameEnding) Error_Display(full.Text(), fatal);
}

void Error_Display(const char* text, bool fatal) {
    if (g_ErrorGameEnding) return;
    text = Text(text);
    bool abort = fatal || g_EngineOptions.errorsAlwaysFatal;
    if (!g_Headless && g_EngineOptions.showErrors) {
        // An error that must end the game offers no Ignore, and its answer changes nothing.
        const bool chosenAbort = ErrorDialog_Prepare(text, !abort);
        if (!abort) abort = chosenAbort;
    }
    g_CodeHooks.clearInput();

    ScriptString* previous = g_ErrorLastText;
    g_ErrorLastText = ScriptString_Create(text);
    if (previous) ScriptString_Release(previous);

    if (!g_ErrorSuppress) g_OutputConsole->Output("ERROR!!! :: %s\n", text);
    g_ErrorOccurred = true;
    if (abort) {
        g_ErrorGameEnding = true;
        g_NewRoomRequest = ROOM_REQUEST_LAUNCH_GAME;
        PostQuitToMainWindow();
    }
}
