#include "engine/Files/Run/State/ScriptCallQueue.h"

#include <utility>
#include <vector>

#include "engine/Platform/Mutex.h"

namespace {

struct ScriptCall {
    ScriptCallFn fn;
    void* data;
};

Mutex& QueueLock() {
    static Mutex lock("ScriptCallQueue");
    return lock;
}

std::vector<ScriptCall>& Queue() {
    static std::vector<ScriptCall> queue;
    return queue;
}

}  // namespace

void ScriptCallQueue_Post(ScriptCallFn fn, void* data) {
    if (!fn) return;
    MutexGuard guard(QueueLock());
    Queue().push_back(ScriptCall{fn, data});
}

void ScriptCallQueue_Run() {
    std::vector<ScriptCall> taken;
    {
        // The calls run outside the lock, so one may post another without waiting on itself.
        MutexGuard guard(QueueLock());
        taken.swap(Queue());
    }
    for (const ScriptCall& call : taken) call.fn(call.data);
}

void ScriptCallQueue_Clear() {
    MutexGuard guard(QueueLock());
    Queue().clear();
}
