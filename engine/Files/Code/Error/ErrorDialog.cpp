#include "engine/Files/Code/Error/ErrorDialog.h"

#include <string>

#include "engine/Files/Support/Support.h"
#include "engine/Host/System/HostSystem.h"
#include "engine/Host/Window/HostWindow.h"

bool g_BreakOnError = false;

namespace {

ErrorDialogHandler g_handler = nullptr;

constexpr ErrorDialogHost kSystemHost = {HostWindow_ShowMessageBox, HostWindow_SetClipboardText, HostSystem_DebugBreak};
const ErrorDialogHost* g_host = &kSystemHost;

// The request the dialog shows; its text stays valid until the next report.
std::string g_requestText;
ErrorDialogRequest g_request = {"", false};

int ShowCodeErrorBox(const ErrorDialogRequest* request) {
    if (!request) return -1;
    if (g_BreakOnError) g_host->debugBreak();
    // Let the window settle (a full-screen game may be switching modes) before the box opens.
    Thread_SleepMs(100);
    Platform_PumpMessages();
    Thread_SleepMs(100);
    Platform_PumpMessages();

    enum { kCopy, kClear, kAbort, kIgnore };
    static const char* const kButtons[] = {"Copy", "Clear", "Abort", "Ignore"};
    // Clear drops the report: the box then shows a single space and Copy leaves the clipboard
    // as it was.
    const char* text = request->text;
    for (;;) {
        switch (g_host->showMessageBox("Code Error", text ? text : " ", kButtons, request->mayIgnore ? 4 : 3)) {
            case kCopy:
                if (text) g_host->setClipboardText(text);
                break;
            case kClear:
                text = nullptr;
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

void ErrorDialog_SetHost(const ErrorDialogHost* host) { g_host = host ? host : &kSystemHost; }

const ErrorDialogHost& ErrorDialog_Host() { return *g_host; }

ErrorDialogHandler ErrorDialog_SetHandler(ErrorDialogHandler handler) {
    ErrorDialogHandler previous = g_handler;
    g_handler = handler;
    return previous;
}
