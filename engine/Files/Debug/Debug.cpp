#include "engine/Files/Debug/Debug.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Debug/Profiler.h"
#include "engine/Files/Support/Support.h"
#include "engine/Platform/MemoryManager.h"
#include "engine/Platform/Thread.h"

bool g_DebugFrameWaitOff = false;

namespace {

constexpr int32_t kQueueStart = 64;
constexpr int32_t kQueueLimit = 4096;
constexpr int kMessageBytes = 512;
constexpr int kServiceSleepMs = 16;

struct DebugMessage {
    int32_t kind;
    char* text;
};

struct MessageQueue {
    DebugMessage* entries = nullptr;
    uint16_t count = 0;
    uint16_t capacity = 0;
    uint8_t overflow = 0;
};
MessageQueue g_queue;

bool g_connected = false;
bool g_paused = false;
int32_t g_pickedInstance = -1;
Thread* g_serviceThread = nullptr;
bool g_serviceStop = false;

int ServiceThreadMain(Thread* self) {
    for (;;) {
        bool stop;
        {
            MutexGuard guard(self->TermMutex());
            stop = g_serviceStop;
        }
        if (stop) return 0;
        Thread_SleepMs(kServiceSleepMs);
    }
}

}  // namespace

int32_t Debug_AddMessage(int32_t kind, const char* format, ...) {
    MessageQueue& q = g_queue;
    if (q.count >= kQueueLimit) {
        q.overflow = 1;
        return kind;
    }
    if (!q.entries) {
        q.entries = static_cast<DebugMessage*>(MEM_ALLOC_CLEAR(sizeof(DebugMessage) * kQueueStart));
        q.capacity = kQueueStart;
    } else if (q.count + 1 >= q.capacity) {
        uint16_t capacity = static_cast<uint16_t>(q.capacity * 2);
        auto* entries = static_cast<DebugMessage*>(MEM_ALLOC_CLEAR(sizeof(DebugMessage) * capacity));
        std::memcpy(entries, q.entries, sizeof(DebugMessage) * q.count);
        MemoryManager_Free(q.entries);
        q.entries = entries;
        q.capacity = capacity;
    }
    char buffer[kMessageBytes];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0) buffer[0] = '\0';
    size_t size = std::strlen(buffer);
    char* copy = static_cast<char*>(MEM_ALLOC(size + 1));
    std::memcpy(copy, buffer, size + 1);
    q.entries[q.count++] = DebugMessage{kind, copy};
    return kind;
}

int32_t Debug_MessageCount() { return g_queue.count; }

const char* Debug_Message(int32_t index, int32_t* kind) {
    if (index < 0 || index >= g_queue.count) return nullptr;
    if (kind) *kind = g_queue.entries[index].kind;
    return g_queue.entries[index].text;
}

bool Debug_MessageOverflow() { return g_queue.overflow != 0; }

void Debug_FreeMessages() {
    for (int32_t i = 0; i < g_queue.count; ++i) MemoryManager_Free(g_queue.entries[i].text);
    MemoryManager_Free(g_queue.entries);
    g_queue = MessageQueue{};
}

bool Debug_IsConnected() { return g_connected; }

void Debug_SetConnected(bool connected) {
    g_connected = connected;
    if (connected) {
        g_OutputConsole->Output("Debugger connected\n");
    } else {
        g_OutputConsole->Output("Debugger disconnected\n");
        Profiler::TurnOff();
        g_DebugFrameWaitOff = false;
    }
}

void Debug_Tick() {
    // Without a debugger server there is nothing to serve and nothing changes.
}

void Debug_StartServiceThread() {
    Profiler::Suspend();
    if (g_serviceThread) return;
    g_serviceStop = false;
    void* memory = MEM_ALLOC(sizeof(Thread));
    g_serviceThread = new (memory) Thread();
    if (!g_serviceThread->Start(ServiceThreadMain, nullptr, "Debugger Thread", 1)) {
        g_serviceThread->~Thread();
        MemoryManager_Free(memory);
        g_serviceThread = nullptr;
    }
}

void Debug_StopServiceThread() {
    Profiler::Resume();
    if (!g_serviceThread) return;
    {
        MutexGuard guard(g_serviceThread->TermMutex());
        g_serviceStop = true;
    }
    g_serviceThread->Join();
    g_serviceThread->~Thread();
    MemoryManager_Free(g_serviceThread);
    g_serviceThread = nullptr;
}

bool Debug_ServiceThreadRunning() { return g_serviceThread != nullptr; }

bool Debug_WaitWhilePaused() {
    // Only a debugger server can end a pause or ask for a step; there is none, so waiting
    // would never end: the pause ends at once.
    g_paused = false;
    return false;
}

bool Debug_IsPaused() { return g_paused; }
int32_t Debug_PickedInstance() { return g_pickedInstance; }
