// The memory manager: every engine allocation that names its origin goes through here.
// Requests of 1..512 bytes (and exactly 16,384) come from fixed-cell pools; the rest from the
// C heap behind a 32-byte header. Frees find their way back by address.
#pragma once

#include <cstddef>
#include <cstdint>

// Sizes are size_t so that no caller can truncate a large request; a request whose size plus
// the heap header does not fit in 32 bits fails, as the allocator's header records 32-bit sizes.
void* MemoryManager_Alloc(size_t size, const char* file, int line, bool clear);
void* MemoryManager_AllocAligned(size_t size, size_t alignment, const char* file, int line, bool clear);
void MemoryManager_Free(void* p);
void* MemoryManager_Realloc(void* p, size_t newSize, const char* file, int line);
void* MemoryManager_ReallocPtr(void** pp, size_t newSize, const char* file, int line);
bool MemoryManager_IsManaged(const void* p);

void MemoryManager_EnablePools();
void MemoryManager_ReportTotal();
void MemoryManager_BeginTag(const char* tag);
void MemoryManager_EndTag();
void MemoryManager_DumpStats();
void MemoryManager_FrameTick();
void MemoryManager_Shutdown();
void MemoryManager_NoOp();
void MemoryManager_FlagCorruption(void* cell, size_t blockBytes, size_t cellSize);
void MemoryManager_EventLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The value lock ("MemoryManagerMutex" of the value layer): held around reference-count
// releases of strings and arrays. Separate from the allocator's own lock; re-entrant.
void MemoryManager_InitMutex();
void MemoryManager_Lock();
void MemoryManager_Unlock();

// Called with the out-of-memory text and fatal = true when an allocation fails. Start-up
// installs one that raises the runtime error; null leaves failures silent (null returned).
using MemoryManagerFatalHook = void (*)(const char* text, bool fatal);
void MemoryManager_SetFatalHook(MemoryManagerFatalHook hook);

// Where the allocator's own messages go once the consoles and the window exist (this library
// cannot see them). A null member keeps the stand-in: standard error, standard output, no box.
struct MemoryManagerMessageSinks {
    void (*debugConsole)(const char* text);
    void (*outputConsole)(const char* text);
    void (*outOfMemoryBox)();  // "Out of Memory!" / "Fatal Memory Error"
};
void MemoryManager_SetMessageSinks(const MemoryManagerMessageSinks* sinks);

struct MemoryManagerStats {
    uint64_t heapBytes;   // sum of the requested sizes of live heap blocks
    int64_t heapBlocks;   // number of live heap blocks
    bool corrupt;         // sticky corruption flag
};
MemoryManagerStats MemoryManager_GetStats();

// Cell size of the pool that owns p, or 0 when no pool does (heap block, foreign or null).
size_t MemoryManager_PoolCellSize(const void* p);
// Number of blocks the pool with this cell size has grown (0 for an unknown size).
int MemoryManager_PoolBlockCount(size_t cellSize);

// Out-of-memory handler of the process: reports "Out of Memory!" and ends the process with
// exit code -1. Does not return.
[[noreturn]] void Engine_OutOfMemoryHandler(size_t size);

// Run before the engine's static constructors and at process exit; both return 0.
int Engine_ProcessStartHook();
int Engine_ProcessExitHook();

// Allocation with the caller's file and line as the tag.
#define MEM_ALLOC(size) MemoryManager_Alloc((size), __FILE__, __LINE__, false)
#define MEM_ALLOC_CLEAR(size) MemoryManager_Alloc((size), __FILE__, __LINE__, true)
#define MEM_REALLOC(p, size) MemoryManager_Realloc((p), (size), __FILE__, __LINE__)
