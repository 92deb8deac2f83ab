// The runtime-error path: every error of the value layer, compiled code and built-ins is
// raised here, reported with the failing event and the script call stack, and shown in the
// "Code Error" dialog.
#pragma once

#include <cstdint>

struct ScriptString;

// Reports a fatal runtime error, then ends the process with exit code 1 (or the game, when
// this run was launched from another game). Returns only while errors are suppressed, for a
// launched run, when the installed report handler returns, or when a test replaced the exit.
void Error_Raise(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Builds the report for message (the event, object, action and call stack), sets the exit
// code to 1 and shows the report unless the game is already ending after an error.
void Error_Report(const char* message, bool fatal);

// Logs, remembers and shows a report; ends the game when it is fatal, when errors are always
// fatal, or when the user chose Abort.
void Error_Display(const char* text, bool fatal);

// The object's name as messages give it: "<undefined>" when there is no such object or it has
// no name.
const char* Error_ObjectName(int32_t objectIndex);

// While set, Error_Raise only sets the suppressed-error flag.
extern bool g_ErrorSuppress;
extern bool g_ErrorSuppressed;

// Set once an error ended the game; later reports are built but reach no one.
extern bool g_ErrorGameEnding;
// The last shown report (error_last; null before the first) and error_occurred.
extern ScriptString* g_ErrorLastText;
extern bool g_ErrorOccurred;

// Where the running bytecode stands, for the report. The interpreter installs the query; it
// answers false outside bytecode. Without debug information only codeName is known.
struct ErrorCodePosition {
    const char* codeName;
    bool hasDebugInfo;
    const char* fileName;    // from the line table; null when it names none
    int32_t line;
    const char* sourceLine;
};
using ErrorCodePositionQuery = bool (*)(ErrorCodePosition* position);
void Error_SetCodePositionQuery(ErrorCodePositionQuery query);

// Test hook: while installed, Error_Raise hands the formatted message to the handler and
// returns, skipping the report. Null (the default) restores the real path.
using ErrorReportHandler = void (*)(const char* message);
ErrorReportHandler Error_SetReportHandler(ErrorReportHandler handler);
