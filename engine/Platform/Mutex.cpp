#include "engine/Platform/Mutex.h"

#include <mutex>

Mutex::Mutex(const char* name) { Init(name); }

Mutex::~Mutex() { delete static_cast<std::recursive_mutex*>(m_lock); }

void Mutex::Init(const char*) {
    if (!m_lock) m_lock = new std::recursive_mutex;
}

void Mutex::Lock() { static_cast<std::recursive_mutex*>(m_lock)->lock(); }

void Mutex::Unlock() { static_cast<std::recursive_mutex*>(m_lock)->unlock(); }
