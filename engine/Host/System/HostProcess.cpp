#include "engine/Host/System/HostProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace {

CrashHandler g_crashHandler = nullptr;

void OnSignal(int signalNumber, siginfo_t* info, void*) {
    if (g_crashHandler) g_crashHandler(signalNumber, info ? info->si_addr : nullptr);
    _exit(1);
}

void WriteDescriptor(int fd, const char* text, size_t length) {
    while (length > 0) {
        const ssize_t written = write(fd, text, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

}  // namespace

const char* HostSystem_ExecutablePath() {
    static char path[4096];
    static bool read = false;
    if (!read) {
        const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
        path[length > 0 ? length : 0] = '\0';
        read = true;
    }
    return path;
}

bool HostSystem_MoveFile(const char* from, const char* to) {
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0;
}

bool HostSystem_IsWritable(const char* path) { return access(path, W_OK) == 0; }

void HostSystem_InstallCrashHandler(CrashHandler handler) {
    g_crashHandler = handler;
    struct sigaction action = {};
    action.sa_sigaction = OnSignal;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(signalNumber, &action, nullptr);
}

void HostSystem_WriteStdout(const char* text, size_t length) { WriteDescriptor(STDOUT_FILENO, text, length); }
void HostSystem_WriteStderr(const char* text, size_t length) { WriteDescriptor(STDERR_FILENO, text, length); }

void HostSystem_FlushStdio() { std::fflush(nullptr); }

void HostSystem_ExitNow(int code) { _exit(code); }

void HostSystem_Exec(const char* program, const char* const* argv) {
    std::fflush(nullptr);
    execv(program, const_cast<char* const*>(argv));
}

bool HostSystem_SetEnvironment(const char* name, const char* value) {
    return (value ? setenv(name, value, 1) : unsetenv(name)) == 0;
}
