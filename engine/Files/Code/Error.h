// The runtime-error path: every error of the value layer, compiled code and built-ins is
// raised here.
#pragma once

// Reports a fatal runtime error. Returns only while errors are suppressed or when the
// installed report handler returns (tests, or a run launched from another game).
void Error_Raise(const char* format, ...) __attribute__((format(printf, 1, 2)));

// While set, Error_Raise only sets the suppressed-error flag.
extern bool g_ErrorSuppress;
extern bool g_ErrorSuppressed;

// Receives the formatted message of a raised error. The default writes it to standard error
// and exits with code 1; tests install one that records and returns.
using ErrorReportHandler = void (*)(const char* message);
ErrorReportHandler Error_SetReportHandler(ErrorReportHandler handler);
