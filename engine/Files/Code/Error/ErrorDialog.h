// The "Code Error" dialog that shows runtime-error reports.
#pragma once

struct ErrorDialogRequest {
    const char* text;
    bool mayIgnore;  // offer "Ignore"; without it the only way on is "Abort"
};

// Reformats the report for the dialog (CR-LF line breaks, tabs as spaces, a rule on top) and
// shows it; true when the user chose Abort.
bool ErrorDialog_Prepare(const char* text, bool mayIgnore);

// Shows the dialog: 1 for Abort, 0 for Ignore, -1 when no dialog could be shown.
int ErrorDialog_Show(const ErrorDialogRequest* request);

// Replaces the dialog (tests record the request and answer). Null restores the real one.
using ErrorDialogHandler = int (*)(const ErrorDialogRequest* request);
ErrorDialogHandler ErrorDialog_SetHandler(ErrorDialogHandler handler);

// Set by debug_event: the dialog first stops in an attached debugger.
extern bool g_BreakOnError;

// The window calls behind the engine's own boxes (this dialog and the out-of-memory box).
// Tests replace them so that no real box opens and the clipboard is left alone.
struct ErrorDialogHost {
    int (*showMessageBox)(const char* caption, const char* text, const char* const* buttons, int count);
    bool (*setClipboardText)(const char* text);
    void (*debugBreak)();
};
// Null restores the window's and the system's calls.
void ErrorDialog_SetHost(const ErrorDialogHost* host);
const ErrorDialogHost& ErrorDialog_Host();
