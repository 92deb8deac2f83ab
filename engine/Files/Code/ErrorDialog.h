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
