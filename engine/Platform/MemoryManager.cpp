#include "engine/Platform/MemoryManager.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/Host/System/HostProcess.h"
#include "engine/Platform/Bucket.h"
#include "engine/Platform/Mutex.h"

// Everything here is constant-initialised: allocations can arrive from any static
// constructor, including those that run before this file's own.
namespace {

constexpr uint32_t kHeapMarkerA = 0xDEADC0DE;
constexpr uint32_t kHeapMarkerB = 0xBAADB00B;
constexpr uint32_t kAlignMarker = 0x1234ABCD;
constexpr uint32_t kBackLinkBit = 0x80000000;

struct HeapHeader {
    uint32_t zero;
    uint32_t size;  // requested size
    uint32_t markerA;
    uint32_t markerB;
    uint8_t unused[16];
};
constexpr size_t kHeapHeaderBytes = sizeof(HeapHeader);
static_assert(kHeapHeaderBytes == 32);
// Largest request: the block with its header must stay below 0xFFFFFFFF bytes.
constexpr size_t kMaxHeapRequest = 0xFFFFFFFEu - kHeapHeaderBytes;

uintptr_t Key(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Live heap blocks and moved aligned pointers, so that a pointer's header is only read when we
// know we wrote it. Open addressing with linear probing; keys are never 0.
class AddressSet {
public:
    constexpr AddressSet() = default;

    bool Contains(uintptr_t key) const {
        if (!m_slots) return false;
        for (size_t i = Hash(key) & m_mask;; i = (i + 1) & m_mask) {
            if (m_slots[i] == key) return true;
            if (m_slots[i] == 0) return false;
        }
    }

    // False when the table cannot grow.
    bool Insert(uintptr_t key) {
        if ((m_count + 1) * 2 > Capacity() && !Rehash(m_slots ? Capacity() * 2 : 256)) return false;
        size_t i = Hash(key) & m_mask;
        while (m_slots[i] != 0) {
            if (m_slots[i] == key) return true;
            i = (i + 1) & m_mask;
        }
        m_slots[i] = key;
        ++m_count;
        return true;
    }

    void Erase(uintptr_t key) {
        if (!m_slots) return;
        size_t i = Hash(key) & m_mask;
        while (m_slots[i] != key) {
            if (m_slots[i] == 0) return;
            i = (i + 1) & m_mask;
        }
        // Backward-shift deletion keeps every later key reachable from its home slot.
        for (size_t j = (i + 1) & m_mask; m_slots[j] != 0; j = (j + 1) & m_mask) {
            size_t home = Hash(m_slots[j]) & m_mask;
            bool stays = (i <= j) ? (i < home && home <= j) : (i < home || home <= j);
            if (!stays) {
                m_slots[i] = m_slots[j];
                i = j;
            }
        }
        m_slots[i] = 0;
        --m_count;
    }

private:
    size_t Capacity() const { return m_slots ? m_mask + 1 : 0; }

    static size_t Hash(uintptr_t k) {
        k ^= k >> 33;
        k *= 0xFF51AFD7ED558CCDull;
        k ^= k >> 33;
        return k;
    }

    bool Rehash(size_t capacity) {
        uintptr_t* slots = static_cast<uintptr_t*>(std::calloc(capacity, sizeof(uintptr_t)));
        if (!slots) return false;
        uintptr_t* old = m_slots;
        size_t oldCapacity = Capacity();
        m_slots = slots;
        m_mask = capacity - 1;
        for (size_t i = 0; i < oldCapacity; ++i) {
            if (old[i] == 0) continue;
            size_t j = Hash(old[i]) & m_mask;
            while (m_slots[j] != 0) j = (j + 1) & m_mask;
            m_slots[j] = old[i];
        }
        std::free(old);
        return true;
    }

    uintptr_t* m_slots = nullptr;
    size_t m_mask = 0;
    size_t m_count = 0;
};

constinit CBucket<8, 131072, true> g_pool8;
constinit CBucket<16, 262144, true> g_pool16;
constinit CBucket<32, 262144, true> g_pool32;
constinit CBucket<64, 524288, true> g_pool64;
constinit CBucket<128, 524288, true> g_pool128;
constinit CBucket<256, 1048576, true> g_pool256;
constinit CBucket<512, 2097152, true> g_pool512;
constinit CBucket<16384, 262144, true> g_pool16k;

constinit bool g_poolsEnabled = false;
constinit bool g_poolsInitialised = false;

// Range table: sorted (first byte, last byte) pairs, one per registered pool block, stored
// flat so that the lookup is one binary search over first0, last0, first1, last1, ...
constinit uintptr_t* g_ranges = nullptr;
constinit int g_rangeCount = 0;
constinit int g_rangeCapacity = 0;

constinit AddressSet g_heapBlocks;     // pointers handed out for heap blocks
constinit AddressSet g_alignedBlocks;  // aligned pointers that carry a back link

constinit uint64_t g_heapBytes = 0;
constinit int64_t g_heapBlockCount = 0;
constinit std::atomic<bool> g_corrupt{false};
constinit std::atomic<MemoryManagerFatalHook> g_fatalHook{nullptr};

// Both locks live in static storage and are never destroyed: frees may arrive from exit-time
// destructors after this file's own would have run.
alignas(Mutex) unsigned char g_allocLockStorage[sizeof(Mutex)];
alignas(Mutex) unsigned char g_valueLockStorage[sizeof(Mutex)];

Mutex& AllocLock() {
    static Mutex* const lock = new (g_allocLockStorage) Mutex("MemoryManagerMutex");
    return *lock;
}

Mutex& ValueLock() {
    static Mutex* const lock = new (g_valueLockStorage) Mutex("MemoryManagerMutex");
    return *lock;
}

constinit std::atomic<void (*)(const char*)> g_debugConsoleSink{nullptr};
constinit std::atomic<void (*)(const char*)> g_outputConsoleSink{nullptr};
constinit std::atomic<void (*)()> g_outOfMemoryBoxSink{nullptr};

// Debug console, standard error until the consoles take over.
void WriteDebugConsole(const char* text) {
    if (auto sink = g_debugConsoleSink.load()) {
        sink(text);
    } else {
        HostSystem_WriteStderr(text, std::strlen(text));
    }
}

// Output console, standard output until the consoles take over.
void WriteOutputConsole(const char* text) {
    if (auto sink = g_outputConsoleSink.load()) {
        sink(text);
    } else {
        HostSystem_WriteStdout(text, std::strlen(text));
    }
}

// "Out of Memory!" / "Fatal Memory Error" once the window layer can show it.
void ShowOutOfMemoryMessageBox() {
    if (auto sink = g_outOfMemoryBoxSink.load()) sink();
}

void InitPools() {
    g_rangeCapacity = 16;
    g_ranges = static_cast<uintptr_t*>(std::malloc(2 * sizeof(uintptr_t) * g_rangeCapacity));
    if (!g_ranges) Engine_OutOfMemoryHandler(2 * sizeof(uintptr_t) * g_rangeCapacity);
    g_poolsInitialised = true;
}

void* PoolTake(size_t size, bool clear) {
    if (!g_poolsInitialised) {
        if (!g_poolsEnabled) return nullptr;
        InitPools();
    }
    if (size <= 8) return g_pool8.Take(clear);
    if (size <= 16) return g_pool16.Take(clear);
    if (size <= 32) return g_pool32.Take(clear);
    if (size <= 64) return g_pool64.Take(clear);
    if (size <= 128) return g_pool128.Take(clear);
    if (size <= 256) return g_pool256.Take(clear);
    if (size <= 512) return g_pool512.Take(clear);
    if (size == 16384) return g_pool16k.Take(clear);
    return nullptr;
}

CBucketBase* FindPool(const void* p) {
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    size_t lo = 0, hi = 2 * static_cast<size_t>(g_rangeCount);
    while (lo < hi) {  // first position whose address is not below p
        size_t mid = (lo + hi) / 2;
        if (g_ranges[mid] < a) lo = mid + 1;
        else hi = mid;
    }
    if (lo == 2 * static_cast<size_t>(g_rangeCount) || (lo & 1) == 0) return nullptr;
    return reinterpret_cast<CBucketBase**>(g_ranges[lo - 1])[1];
}

HeapHeader* HeaderOf(const void* p) {
    return reinterpret_cast<HeapHeader*>(const_cast<char*>(static_cast<const char*>(p)) - kHeapHeaderBytes);
}

// The header of a heap block we handed out, or null when p is not one (or its markers are gone).
HeapHeader* HeapHeaderOf(const void* p) {
    if (!g_heapBlocks.Contains(Key(p))) return nullptr;
    HeapHeader* h = HeaderOf(p);
    if (h->markerA != kHeapMarkerA || h->markerB != kHeapMarkerB) {
        MemoryManager_FlagCorruption(const_cast<void*>(p), 0, 0);
        return nullptr;
    }
    return h;
}

// The underlying heap block of a moved aligned pointer, or null when p is not one.
char* AlignedBaseOf(const void* p) {
    if (!g_alignedBlocks.Contains(Key(p))) return nullptr;
    const uint32_t* words = static_cast<const uint32_t*>(p);
    uint32_t link = words[-1];
    if ((link & kBackLinkBit) == 0 || words[-2] != kAlignMarker) {
        MemoryManager_FlagCorruption(const_cast<void*>(p), 0, 0);
        return nullptr;
    }
    char* base = const_cast<char*>(static_cast<const char*>(p)) - (link & ~kBackLinkBit);
    return HeapHeaderOf(base) ? base : nullptr;
}

void* HeapAlloc(size_t size) {
    if (size > kMaxHeapRequest) return nullptr;
    HeapHeader* h = static_cast<HeapHeader*>(std::malloc(size + kHeapHeaderBytes));
    if (!h) return nullptr;
    void* p = reinterpret_cast<char*>(h) + kHeapHeaderBytes;
    if (!g_heapBlocks.Insert(Key(p))) {
        std::free(h);
        return nullptr;
    }
    h->zero = 0;
    h->size = static_cast<uint32_t>(size);
    h->markerA = kHeapMarkerA;
    h->markerB = kHeapMarkerB;
    g_heapBytes += size;
    ++g_heapBlockCount;
    return p;
}

void HeapRelease(void* p, HeapHeader* h) {
    g_heapBytes -= h->size;
    --g_heapBlockCount;
    g_heapBlocks.Erase(Key(p));
    std::free(h);
}

void ReportAllocFailure(size_t size) {
    MemoryManagerFatalHook hook = g_fatalHook.load(std::memory_order_relaxed);
    if (!hook) return;
    char text[1024];
    std::snprintf(text, sizeof text, "Memory allocation failed: Attempting to allocate %llu bytes\n",
                  static_cast<unsigned long long>(size));
    hook(text, true);
}

void OutOfMemoryNewHandler() {
    // operator new does not tell its handler the size.
    Engine_OutOfMemoryHandler(0);
}

}  // namespace

void MemoryManager_AddPoolBlock(void* first, void* last) {
    if (g_rangeCount + 1 >= g_rangeCapacity) {
        int capacity = g_rangeCapacity * 3 / 2;
        size_t bytes = 2 * sizeof(uintptr_t) * static_cast<size_t>(capacity);
        uintptr_t* grown = static_cast<uintptr_t*>(std::realloc(g_ranges, bytes));
        if (!grown) Engine_OutOfMemoryHandler(bytes);
        g_ranges = grown;
        g_rangeCapacity = capacity;
    }
    uintptr_t lo = reinterpret_cast<uintptr_t>(first);
    int at = 0;
    while (at < g_rangeCount && g_ranges[2 * at] <= lo) ++at;
    std::memmove(&g_ranges[2 * at + 2], &g_ranges[2 * at], 2 * sizeof(uintptr_t) * static_cast<size_t>(g_rangeCount - at));
    g_ranges[2 * at] = lo;
    g_ranges[2 * at + 1] = reinterpret_cast<uintptr_t>(last);
    ++g_rangeCount;
}

void* MemoryManager_Alloc(size_t size, const char*, int, bool clear) {
    if (size == 0) return nullptr;
    void* p;
    bool pooled;
    {
        MutexGuard guard(AllocLock());
        p = PoolTake(size, clear);
        pooled = p != nullptr;
        if (!pooled) p = HeapAlloc(size);
    }
    if (!p) {
        ReportAllocFailure(size);
        return nullptr;
    }
    if (clear && !pooled) std::memset(p, 0, size);
    return p;
}

void* MemoryManager_AllocAligned(size_t size, size_t alignment, const char*, int, bool clear) {
    if (size == 0) return nullptr;
    if (alignment == 0) alignment = 1;
    if ((alignment & (alignment - 1)) != 0 || size > SIZE_MAX - (alignment - 1)) return nullptr;
    size_t request = size + alignment - 1;
    char* aligned;
    {
        MutexGuard guard(AllocLock());
        char* block = static_cast<char*>(PoolTake(request, clear));
        if (!block) block = static_cast<char*>(HeapAlloc(request));
        if (!block) return nullptr;
        uintptr_t at = (reinterpret_cast<uintptr_t>(block) + alignment - 1) & ~(alignment - 1);
        aligned = block + (at - reinterpret_cast<uintptr_t>(block));
        if (aligned != block) {
            // Only heap blocks move (pool cells are aligned to their size), and malloc's blocks
            // are at least 8-byte aligned, so a move leaves room for the two words.
            uint32_t* words = reinterpret_cast<uint32_t*>(aligned);
            words[-1] = static_cast<uint32_t>(aligned - block) | kBackLinkBit;
            words[-2] = kAlignMarker;
            if (!g_alignedBlocks.Insert(Key(aligned))) {
                HeapRelease(block, HeaderOf(block));
                return nullptr;
            }
        }
    }
    if (clear) std::memset(aligned, 0, size);
    return aligned;
}

void MemoryManager_Free(void* p) {
    if (!p) return;
    {
        MutexGuard guard(AllocLock());
        if (CBucketBase* owner = FindPool(p)) {
            if (owner->Release(p)) return;
        }
        if (g_heapBlocks.Contains(Key(p))) {
            // A block whose markers were overwritten is left alone: its size can't be trusted.
            if (HeapHeader* h = HeapHeaderOf(p)) HeapRelease(p, h);
            return;
        }
        if (g_alignedBlocks.Contains(Key(p))) {
            if (char* base = AlignedBaseOf(p)) {
                g_alignedBlocks.Erase(Key(p));
                HeapRelease(base, HeaderOf(base));
            }
            return;
        }
    }
    std::free(p);  // not ours
}

void* MemoryManager_Realloc(void* p, size_t newSize, const char* file, int line) {
    if (!p) return MemoryManager_Alloc(newSize, file, line, true);
    MutexGuard guard(AllocLock());
    size_t oldSize;
    if (CBucketBase* owner = FindPool(p)) {
        oldSize = owner->CellSize();
    } else if (HeapHeader* h = HeapHeaderOf(p)) {
        oldSize = h->size;
    } else if (char* base = AlignedBaseOf(p)) {
        // What remains of the underlying block from the aligned pointer on.
        oldSize = HeaderOf(base)->size - static_cast<size_t>(static_cast<char*>(p) - base);
    } else {
        // No debugger is ever attached, so there is no break to raise.
        WriteDebugConsole("Why are we reallocing a block that we didn't alloc?!\n");
        return nullptr;
    }
    if (oldSize >= newSize) return p;  // blocks never shrink
    void* q = MemoryManager_Alloc(newSize, file, line, true);
    if (!q) return nullptr;
    std::memcpy(q, p, oldSize);
    MemoryManager_Free(p);
    return q;
}

void* MemoryManager_ReallocPtr(void** pp, size_t newSize, const char* file, int line) {
    void* p = MemoryManager_Realloc(*pp, newSize, file, line);
    // A failed reallocation leaves the old block allocated: keep the caller's pointer to it.
    if (p) *pp = p;
    return p;
}

bool MemoryManager_IsManaged(const void* p) {
    if (!p) return false;
    MutexGuard guard(AllocLock());
    return HeapHeaderOf(p) != nullptr || AlignedBaseOf(p) != nullptr;
}

void MemoryManager_EnablePools() {
    MutexGuard guard(AllocLock());
    g_poolsEnabled = true;
}

void MemoryManager_ReportTotal() {
    long total;
    {
        MutexGuard guard(AllocLock());
        total = static_cast<long>(g_heapBytes);
    }
    char text[64];
    std::snprintf(text, sizeof text, "Total memory used = %ld(0x%08lx) bytes\n", total, static_cast<unsigned long>(total));
    WriteOutputConsole(text);
}

// Allocation tracking, statistics dumps and the frame tick have nothing to do here.
void MemoryManager_BeginTag(const char*) {}
void MemoryManager_EndTag() {}
void MemoryManager_DumpStats() {}
void MemoryManager_FrameTick() {}
void MemoryManager_Shutdown() {}
void MemoryManager_NoOp() {}

void MemoryManager_FlagCorruption(void*, size_t, size_t) {
    g_corrupt.store(true, std::memory_order_relaxed);
}

// No event-log writer is ever attached, so there is nothing to write to.
void MemoryManager_EventLog(const char*, ...) {}

void MemoryManager_InitMutex() { ValueLock(); }
void MemoryManager_Lock() { ValueLock().Lock(); }
void MemoryManager_Unlock() { ValueLock().Unlock(); }

void MemoryManager_SetFatalHook(MemoryManagerFatalHook hook) { g_fatalHook.store(hook, std::memory_order_relaxed); }

void MemoryManager_SetMessageSinks(const MemoryManagerMessageSinks* sinks) {
    g_debugConsoleSink.store(sinks ? sinks->debugConsole : nullptr);
    g_outputConsoleSink.store(sinks ? sinks->outputConsole : nullptr);
    g_outOfMemoryBoxSink.store(sinks ? sinks->outOfMemoryBox : nullptr);
}

MemoryManagerStats MemoryManager_GetStats() {
    MutexGuard guard(AllocLock());
    return {g_heapBytes, g_heapBlockCount, g_corrupt.load(std::memory_order_relaxed)};
}

size_t MemoryManager_PoolCellSize(const void* p) {
    if (!p) return 0;
    MutexGuard guard(AllocLock());
    CBucketBase* owner = FindPool(p);
    return owner ? owner->CellSize() : 0;
}

int MemoryManager_PoolBlockCount(size_t cellSize) {
    CBucketBase* pools[] = {&g_pool8, &g_pool16, &g_pool32, &g_pool64, &g_pool128, &g_pool256, &g_pool512, &g_pool16k};
    MutexGuard guard(AllocLock());
    for (CBucketBase* pool : pools) {
        if (pool->CellSize() != cellSize) continue;
        int blocks = 0;
        for (int i = 0; i < g_rangeCount; ++i) {
            if (reinterpret_cast<CBucketBase**>(g_ranges[2 * i])[1] == pool) ++blocks;
        }
        return blocks;
    }
    return 0;
}

[[noreturn]] void Engine_OutOfMemoryHandler(size_t size) {
    ShowOutOfMemoryMessageBox();
    HostSystem_FlushStdio();  // what others printed comes first
    // Formatted on the stack and written unbuffered: nothing may be allocated here.
    char line[64];
    const int length = std::snprintf(line, sizeof line, "Out of Memory allocating %zu bytes\n", size);
    if (length > 0) HostSystem_WriteStdout(line, std::min(static_cast<size_t>(length), sizeof line - 1));
    std::_Exit(-1);
}

int Engine_ProcessStartHook() {
    std::set_new_handler(OutOfMemoryNewHandler);
    MemoryManager_EnablePools();
    return 0;
}

int Engine_ProcessExitHook() {
    MemoryManager_Shutdown();
    return 0;
}

// Priority 101 runs ahead of every default-priority static constructor (and, as a destructor,
// after the default-priority ones at exit).
__attribute__((constructor(101))) static void RunProcessStartHook() { Engine_ProcessStartHook(); }
__attribute__((destructor(101))) static void RunProcessExitHook() { Engine_ProcessExitHook(); }
