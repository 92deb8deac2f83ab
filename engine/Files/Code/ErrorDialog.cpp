#include "engine/Files/Code/ErrorDialog.h"

#include <string>

#include "engine/Files/Support/Support.h"
#include "engine/Host/Window/HostWindow.h"

namespace {

ErrorDialogHandler g_handler = nullptr;

// The request the dialog shows; its text stays valid until the next report.
std::string g_requestText;
ErrorDialogRequest g_request = {"", false};

int ShowCodeErrorBox(const ErrorDialogRequest* request) {
    // Let the window settle (a full-screen game may be switching modes) before the box opens.
    Thread_SleepMs(100);
    Platform_PumpMessages();
    Thread_SleepMs(100);
    Platform_PumpMessages();

    enum { kCopy, kClear, kAbort, kIgnore };
    static const char* const kButtons[] = {"Copy", "Clear", "Abort", "Ignore"};
    std::string shown = request->text ? request->text : "";
    for (;;) {
        switch (HostWindow_ShowMessageBox("Code Error", shown.c_str(), kButtons, request->mayIgnore ? 4 : 3)) {
            case kCopy:
                HostWindow_SetClipboardText(shown.c_str());
                break;
            case kClear:
                shown.clear();
                break;
            case kAbort:
                return 1;
            case kIgnore:
                return 0;
            default:
                return -1;  // no display
        }
    }
}

}  // namespace

bool ErrorDialog_Prepare(const char* text, bool mayIgnore) {
    if (!text) text = "";
    std::string& out = g_requestText;
    out.assign("\r\n");
    out.append(43, '_');
    out.append("\r\n");
    // Sized for the text, so a report of tabs cannot outgrow it.
    for (const char* p = text; *p; ++p) {
        if (*p == '\r' || *p == '\n') {
            if ((p[1] == '\r' || p[1] == '\n') && p[1] != *p) ++p;  // CR-LF or LF-CR: one break
            out.append("\r\n");
        } else if (*p == '\t') {
            out.append(7, ' ');
        } else {
            out.push_back(*p);
        }
    }
    g_request = {g_requestText.c_str(), mayIgnore};
    // No remote debugger is ever connected, so the dialog always answers.
    return ErrorDialog_Show(&g_request) == 1;
}

int ErrorDialog_Show(const ErrorDialogRequest* request) {
    if (g_handler) return g_handler(request);
    return ShowCodeErrorBox(request);
}

ErrorDialogHandler ErrorDialog_SetHandler(ErrorDialogHandler handler) {
    ErrorDialogHandler previous = g_handler;
    g_handler = handler;
    return previous;
}
