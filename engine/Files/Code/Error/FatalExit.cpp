#include "engine/Files/Code/Error/FatalExit.h"

#include <cstdlib>

#include "engine/Files/Code/CodeHooks.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Host/System/HostProcess.h"

namespace {

constexpr int kMaxHooks = 16;
FatalExitHook g_hooks[kMaxHooks];
int g_hookCount = 0;
bool g_exiting = false;
FatalExitFunction g_exit = nullptr;

}  // namespace

bool FatalExit_AddHook(FatalExitHook hook) {
    if (!hook || g_hookCount == kMaxHooks) return false;
    g_hooks[g_hookCount++] = hook;
    return true;
}

void FatalExit_Exit(int code) {
    // A hook or exit-time destructor that fails fatally comes back here: no hooks again.
    const bool nested = g_exiting;
    g_exiting = true;
    if (!nested) {
        for (int i = g_hookCount; i > 0; --i) g_hooks[i - 1]();
    }
    HostSystem_FlushStdio();
    if (g_exit) {
        g_exit(code);
        if (!nested) g_exiting = false;
        return;
    }
    if (nested) std::_Exit(code);  // exit is already under way
    std::exit(code);
}

void FatalExit_EndRun(int code) {
    if (g_LaunchedFromGame) {
        g_CodeHooks.endGame();
    } else {
        FatalExit_Exit(code);
    }
}

FatalExitFunction FatalExit_SetExitFunction(FatalExitFunction exit) {
    FatalExitFunction previous = g_exit;
    g_exit = exit;
    return previous;
}
