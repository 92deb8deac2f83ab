// Worker threads. The entry routine receives the Thread record itself; the record's running
// flag is set by Start and cleared when the entry returns.
#pragma once

#include <atomic>

#include "engine/Platform/Mutex.h"

class Thread {
public:
    using Entry = int (*)(Thread* self);

    Thread();
    ~Thread();  // joins a thread that is still attached
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // priority: 0 below normal, 1 normal, 2 time-critical, anything else the default.
    // Returns false (and records the error) when the thread cannot be created.
    bool Start(Entry entry, void* argument, const char* name, int priority);
    // Waits without limit for the thread to end.
    void Join();

    bool IsRunning() const;
    void* Argument() const { return m_argument; }
    int LastError() const { return m_lastError; }
    int EntryResult() const { return m_result; }
    Mutex& TermMutex() { return m_termMutex; }

private:
    static void Run(Thread* self);

    void* m_handle = nullptr;  // std::thread
    int m_lastError = 0;
    std::atomic<bool> m_running{false};
    void* m_argument = nullptr;
    Entry m_entry = nullptr;
    int m_result = 0;
    Mutex m_termMutex{"TermMutex"};
};

// The main thread is marked once at start-up; worker threads started through Thread are not.
void Thread_MarkMainThread();
bool Thread_IsMainThread();
