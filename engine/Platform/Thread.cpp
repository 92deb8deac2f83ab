#include "engine/Platform/Thread.h"

#include <cstdint>
#include <system_error>
#include <thread>

#include "engine/Host/System/HostSystem.h"

namespace {
// 1 on the main thread once marked; worker threads store 0 when they start.
thread_local int t_isMainThread = 0;
}  // namespace

void Thread_MarkMainThread() { t_isMainThread = 1; }
bool Thread_IsMainThread() { return t_isMainThread == 1; }

Thread::Thread() = default;

Thread::~Thread() { Join(); }

void Thread::Run(Thread* self) {
    t_isMainThread = 0;
    self->m_result = self->m_entry(self);
    self->m_running.store(false);
}

bool Thread::Start(Entry entry, void* argument, const char*, int priority) {
    Join();  // a record runs one thread at a time
    m_entry = entry;
    m_argument = argument;
    m_running.store(true);
    try {
        auto* thread = new std::thread(Run, this);
        m_handle = thread;
        HostSystem_SetThreadPriority(static_cast<uintptr_t>(thread->native_handle()), priority);
    } catch (const std::system_error& e) {
        m_lastError = e.code().value();
        m_running.store(false);
        return false;
    }
    return true;
}

void Thread::Join() {
    auto* thread = static_cast<std::thread*>(m_handle);
    if (!thread) return;
    if (thread->joinable()) thread->join();
    delete thread;
    m_handle = nullptr;
}

bool Thread::IsRunning() const { return m_running.load(); }
