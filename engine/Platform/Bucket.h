// Fixed-cell pools. Registered pools are the memory manager's own: their blocks are entered in
// the manager's range table, so a free finds the owner by address. Unregistered pools stand
// alone (interpreter stacks, value cells) and check their own blocks on release.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/Platform/MemoryManager.h"

#if defined(__SANITIZE_ADDRESS__)
#define WL_BUCKET_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WL_BUCKET_ASAN 1
#endif
#endif
#if defined(WL_BUCKET_ASAN)
#include <sanitizer/asan_interface.h>
#endif

// Enters a registered pool block's whole allocation [first, last] into the range table.
// Called with the allocator lock held.
void MemoryManager_AddPoolBlock(void* first, void* last);

// What the manager calls through the owner pointer stored in a registered block's header.
class CBucketBase {
public:
    virtual void Reset() = 0;
    virtual void Validate() = 0;
    virtual size_t CellSize() const = 0;
    virtual bool Release(void* p) = 0;

protected:
    constexpr CBucketBase() = default;
    ~CBucketBase() = default;
};

template <size_t cellSize, size_t blockBytes, bool registered>
class CBucket : public CBucketBase {
    static_assert(cellSize >= sizeof(void*) && cellSize % alignof(void*) == 0,
                  "a free cell holds the free-list link");
    static_assert(blockBytes / cellSize >= 2, "a block holds at least one cell");

public:
    // Block header: next block, owning pool (registered pools only).
    static constexpr size_t kHeaderBytes = 2 * sizeof(void*);
    // One cell fewer than the block would hold: the first cell is pushed up to its alignment.
    static constexpr size_t kCellsPerBlock = blockBytes / cellSize - 1;
    static constexpr size_t kAllocBytes = kHeaderBytes + blockBytes + cellSize;

    constexpr CBucket() = default;

    void Reset() override {
        m_blocks = nullptr;
        m_freeList = nullptr;
        m_cellsInUse = 0;
    }

    // A free cell outside every block means the list is corrupt: flag it and stop the process.
    void Validate() override {
        for (void* cell = m_freeList; cell; cell = ReadLink(cell)) {
            if (!InBlocks(cell)) {
                MemoryManager_FlagCorruption(cell, blockBytes, cellSize);
                std::abort();
            }
        }
    }

    size_t CellSize() const override { return cellSize; }

    bool Release(void* p) override {
        if constexpr (!registered) {
            if (!InBlocks(p)) return false;
        }
        *static_cast<void**>(p) = m_freeList;
        m_freeList = p;
        ++m_freeCells;
        --m_cellsInUse;
        Poison(p, cellSize);
        return true;
    }

    void* Take(bool clear) {
        if (!m_freeList) Grow();
        void* cell = m_freeList;
        m_freeList = ReadLink(cell);
        Unpoison(cell, cellSize);
        --m_freeCells;
        ++m_cellsInUse;
        if (clear) std::memset(cell, 0, cellSize);
        return cell;
    }

    void Grow() {
        if constexpr (!registered) MemoryManager_NoOp();
        char* block = static_cast<char*>(std::malloc(kAllocBytes));
        if (!block) Engine_OutOfMemoryHandler(kAllocBytes);
        std::memset(block + kHeaderBytes, 'x', kAllocBytes - kHeaderBytes);
        void** header = reinterpret_cast<void**>(block);
        header[0] = m_blocks;
        header[1] = registered ? static_cast<CBucketBase*>(this) : nullptr;
        m_blocks = block;
        if constexpr (registered) MemoryManager_AddPoolBlock(block, block + kAllocBytes - 1);

        // Cells are aligned to their size and start past the header.
        uintptr_t first = (reinterpret_cast<uintptr_t>(block) + kHeaderBytes + cellSize) / cellSize * cellSize;
        char* cell = block + (first - reinterpret_cast<uintptr_t>(block));
        for (size_t i = 0; i < kCellsPerBlock; ++i, cell += cellSize) {
            *reinterpret_cast<void**>(cell) = m_freeList;
            m_freeList = cell;
            ++m_freeCells;
        }
        Poison(block + kHeaderBytes, kAllocBytes - kHeaderBytes);
    }

    int CellsInUse() const { return m_cellsInUse; }
    int FreeCells() const { return m_freeCells; }

protected:
    bool InBlocks(const void* p) const {
        uintptr_t a = reinterpret_cast<uintptr_t>(p);
        for (char* b = m_blocks; b; b = *reinterpret_cast<char**>(b)) {
            uintptr_t lo = reinterpret_cast<uintptr_t>(b) + kHeaderBytes;
            if (a >= lo && a < lo + blockBytes) return true;
        }
        return false;
    }

    // Free cells stay poisoned under ASan; only the link is opened while it is read.
    static void* ReadLink(void* cell) {
        Unpoison(cell, sizeof(void*));
        void* next = *static_cast<void**>(cell);
        Poison(cell, sizeof(void*));
        return next;
    }

#if defined(WL_BUCKET_ASAN)
    static void Poison(void* p, size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
    static void Unpoison(void* p, size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
#else
    static void Poison(void*, size_t) {}
    static void Unpoison(void*, size_t) {}
#endif

    char* m_blocks = nullptr;     // newest first; a block's first word links to the next
    void* m_freeList = nullptr;   // a free cell's first word links to the next free cell
    int32_t m_cellsInUse = 0;
    int32_t m_freeCells = 0;
};
