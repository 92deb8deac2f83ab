// The engine's one lock type. Re-entrant: the same thread may lock it again (the memory
// manager's reallocation and array destruction both rely on that).
#pragma once

class Mutex {
public:
    explicit Mutex(const char* name = nullptr);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Creates the lock when it does not exist yet; the name is for readers of the code only.
    void Init(const char* name);
    void Lock();
    void Unlock();

private:
    void* m_lock = nullptr;  // std::recursive_mutex, kept out of this header
};

// Scoped lock for the engine's Mutex.
class MutexGuard {
public:
    explicit MutexGuard(Mutex& m) : m_mutex(m) { m_mutex.Lock(); }
    ~MutexGuard() { m_mutex.Unlock(); }
    MutexGuard(const MutexGuard&) = delete;
    MutexGuard& operator=(const MutexGuard&) = delete;

private:
    Mutex& m_mutex;
};
