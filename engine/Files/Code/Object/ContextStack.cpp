#include "engine/Files/Code/Object/ContextStack.h"

#include "engine/Files/Code/Object/Collector.h"
#include "engine/Platform/MemoryManager.h"

ContextStack g_ContextStack = {nullptr, 0, 0};

void ContextStack_Push(ZQObjectBase* object) {
    if (!gcEnabled) return;
    ContextStack& s = g_ContextStack;
    if (s.count == s.capacity) {
        const int32_t capacity = s.capacity == 0 ? 1 : s.capacity * 2;
        const size_t bytes = sizeof(ZQObjectBase*) * static_cast<size_t>(capacity);
        void* p = MemoryManager_Realloc(s.entries, bytes, __FILE__, __LINE__);
        if (!p) Engine_OutOfMemoryHandler(bytes);
        s.entries = static_cast<ZQObjectBase**>(p);
        s.capacity = capacity;
    }
    s.entries[s.count++] = object;
}

int32_t ContextStack_Pop() {
    if (g_ContextStack.count > 0) --g_ContextStack.count;
    return g_ContextStack.count;
}

ZQObjectBase* ContextStack_Top() {
    return g_ContextStack.count > 0 ? g_ContextStack.entries[g_ContextStack.count - 1] : nullptr;
}
