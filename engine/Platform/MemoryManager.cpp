// Placeholder: plain heap allocation until the pooled manager lands.
#include "engine/Platform/MemoryManager.h"

#include <cstdlib>
#include <cstring>

void* MemoryManager_Alloc(size_t size, const char*, int, bool clear) {
    if (size == 0) return nullptr;
    return clear ? std::calloc(1, size) : std::malloc(size);
}
void MemoryManager_Free(void* p) { std::free(p); }
void* MemoryManager_Realloc(void* p, size_t n, const char*, int) { return std::realloc(p, n); }
void MemoryManager_Lock() {}
void MemoryManager_Unlock() {}
