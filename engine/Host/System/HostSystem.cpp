#include "engine/Host/System/HostSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>
#include <thread>

#include "engine/Host/System/HostPath.h"

extern char** environ;

int64_t HostSystem_MonotonicMicros() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void HostSystem_SleepMicros(int64_t microseconds) {
    if (microseconds <= 0) return;
    // An absolute deadline lets an interrupted sleep resume without drifting.
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += static_cast<time_t>(microseconds / 1000000);
    deadline.tv_nsec += static_cast<long>(microseconds % 1000000) * 1000;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

int64_t HostSystem_WallClockMicros() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

bool HostSystem_BreakDownTime(int64_t seconds, bool local, struct tm* out) {
    const time_t t = static_cast<time_t>(seconds);
    return (local ? localtime_r(&t, out) : gmtime_r(&t, out)) != nullptr;
}

bool HostSystem_MakeDirectory(const char* path) {
    return path && mkdir(HostPath_ToSystem(path).c_str(), 0777) == 0;
}

bool HostSystem_RemoveDirectory(const char* path) {
    return path && rmdir(HostPath_ToSystem(path).c_str()) == 0;
}

bool HostSystem_DeleteFile(const char* path) {
    return path && unlink(HostPath_ToSystem(path).c_str()) == 0;
}

bool HostSystem_MakeWritable(const char* path) {
    if (!path) return false;
    const std::string p = HostPath_ToSystem(path);
    struct stat st{};
    if (stat(p.c_str(), &st) != 0) return false;
    if (st.st_mode & S_IWUSR) return true;
    return chmod(p.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool HostSystem_ListDirectory(const char* path, HostListVisitor visit, void* context) {
    if (!path || !visit) return false;
    const std::string dirPath = HostPath_ToSystem(path);
    DIR* dir = opendir(dirPath.c_str());
    if (!dir) return false;
    const int dirFd = dirfd(dir);
    bool complete = true;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (!entry) {
            complete = (errno == 0);
            break;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat st{};
        HostFileKind kind = HostFileKind::None;
        if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            kind = S_ISLNK(st.st_mode) ? HostFileKind::Other : HostPath_KindOf(st.st_mode);
        }
        if (!visit(context, name, kind)) {
            complete = false;
            break;
        }
    }
    closedir(dir);
    return complete;
}

bool HostSystem_GetCurrentDirectory(char* buffer, size_t bufferSize) {
    if (!buffer || bufferSize == 0) return false;
    if (getcwd(buffer, bufferSize)) return true;
    buffer[0] = '\0';
    return false;
}

const char* HostSystem_GetEnvironment(const char* name) { return name ? std::getenv(name) : nullptr; }

int64_t HostSystem_Spawn(const char* program, const char* const* argv, const char* workingDirectory) {
    if (!program || !*program || !argv) return -1;
    const std::string prog = HostPath_ToSystem(program);
    const std::string dir = HostPath_ToSystem(workingDirectory);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    bool ready = true;
    if (!dir.empty()) ready = posix_spawn_file_actions_addchdir_np(&actions, dir.c_str()) == 0;

    // The child starts with default signal handling and nothing blocked, whatever the engine
    // has set for itself (an ignored SIGPIPE would otherwise be inherited across exec).
    sigset_t noSignals;
    sigset_t defaults;
    sigemptyset(&noSignals);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    ready = ready && posix_spawnattr_setsigmask(&attr, &noSignals) == 0 &&
            posix_spawnattr_setsigdefault(&attr, &defaults) == 0 &&
            posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;

    pid_t pid = -1;
    int rc = -1;
    if (ready) rc = posix_spawnp(&pid, prog.c_str(), &actions, &attr, const_cast<char* const*>(argv), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? static_cast<int64_t>(pid) : -1;
}

bool HostSystem_HasExited(int64_t process) {
    if (process <= 0) return true;
    int status = 0;
    for (;;) {
        const pid_t r = waitpid(static_cast<pid_t>(process), &status, WNOHANG);
        if (r == 0) return false;
        if (r < 0 && errno == EINTR) continue;
        return true;  // ended, or not ours to wait for: either way nothing more to wait on
    }
}

void HostSystem_Detach(int64_t process) {
    if (process <= 0) return;
    const pid_t pid = static_cast<pid_t>(process);
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread for the reaper: collect it now if it has already ended.
        HostSystem_HasExited(process);
    }
}

void HostSystem_SetThreadPriority(uintptr_t thread, int priority) {
    const auto handle = static_cast<pthread_t>(thread);
    sched_param param{};
    switch (priority) {
        case 0:
            pthread_setschedparam(handle, SCHED_BATCH, &param);
            break;
        case 2:
            param.sched_priority = sched_get_priority_max(SCHED_RR);
            pthread_setschedparam(handle, SCHED_RR, &param);
            break;
        default:
            break;
    }
}

void HostSystem_DebugBreak() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return;
    char line[256];
    long tracer = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            tracer = std::strtol(line + 10, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    if (tracer > 0) std::raise(SIGTRAP);
}
