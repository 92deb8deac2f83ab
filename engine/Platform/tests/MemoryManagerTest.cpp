#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "engine/Platform/Bucket.h"
#include "engine/Platform/MemoryManager.h"

namespace {

#define MM_ALLOC(size) MemoryManager_Alloc((size), "Platform/tests/MemoryManagerTest", __LINE__, false)
#define MM_ALLOC_CLEAR(size) MemoryManager_Alloc((size), "Platform/tests/MemoryManagerTest", __LINE__, true)

bool AllBytes(const void* p, size_t n, unsigned char value) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
        if (b[i] != value) return false;
    }
    return true;
}

uint32_t WordBefore(const void* p, int index) {
    uint32_t w;
    std::memcpy(&w, static_cast<const char*>(p) - 4 * index, sizeof w);
    return w;
}

// Records what the fatal hook receives; heap statistics are compared against the state at the
// start of each test, since other tests may hold allocations of their own.
class MemoryManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_messages.clear();
        MemoryManager_SetFatalHook(&Record);
        m_before = MemoryManager_GetStats();
    }
    void TearDown() override { MemoryManager_SetFatalHook(nullptr); }

    void ExpectStatsRestored() {
        MemoryManagerStats now = MemoryManager_GetStats();
        EXPECT_EQ(now.heapBytes, m_before.heapBytes);
        EXPECT_EQ(now.heapBlocks, m_before.heapBlocks);
    }

    static void Record(const char* text, bool fatal) {
        s_messages.push_back(text);
        EXPECT_TRUE(fatal);
    }

    static inline std::vector<std::string> s_messages;
    MemoryManagerStats m_before{};
};

TEST_F(MemoryManagerTest, StartHookRanBeforeMain) {
    EXPECT_NE(std::get_new_handler(), nullptr);
    void* p = MM_ALLOC(8);
    EXPECT_EQ(MemoryManager_PoolCellSize(p), 8u);
    MemoryManager_Free(p);
}

TEST_F(MemoryManagerTest, ZeroSizeGivesNullAndReportsNothing) {
    EXPECT_EQ(MM_ALLOC(0), nullptr);
    EXPECT_EQ(MM_ALLOC_CLEAR(0), nullptr);
    EXPECT_EQ(MemoryManager_AllocAligned(0, 64, "t", 1, false), nullptr);
    EXPECT_TRUE(s_messages.empty());
    ExpectStatsRestored();
}

TEST_F(MemoryManagerTest, RequestSizeChoosesPoolOrHeap) {
    struct Case {
        size_t size;
        size_t cell;  // 0: heap block
    };
    const Case cases[] = {
        {1, 8},     {8, 8},       {9, 16},          {16, 16}, {17, 32},       {33, 64},   {65, 128},
        {129, 256}, {257, 512},   {512, 512},       {513, 0}, {16383, 0},     {16384, 16384}, {16385, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        void* p = MM_ALLOC(c.size);
        ASSERT_NE(p, nullptr);
        std::memset(p, 0xA5, c.size);
        EXPECT_EQ(MemoryManager_PoolCellSize(p), c.cell);
        EXPECT_EQ(MemoryManager_IsManaged(p), c.cell == 0);
        MemoryManagerStats held = MemoryManager_GetStats();
        if (c.cell != 0) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.cell, 0u);
            EXPECT_EQ(held.heapBlocks, m_before.heapBlocks);
        } else {
            EXPECT_EQ(held.heapBlocks, m_before.heapBlocks + 1);
            EXPECT_EQ(held.heapBytes, m_before.heapBytes + c.size);
            EXPECT_EQ(WordBefore(p, 8), 0u);
            EXPECT_EQ(WordBefore(p, 7), c.size);
            EXPECT_EQ(WordBefore(p, 6), 0xDEADC0DEu);
            EXPECT_EQ(WordBefore(p, 5), 0xBAADB00Bu);
        }
        MemoryManager_Free(p);
        ExpectStatsRestored();
    }
}

TEST_F(MemoryManagerTest, ClearZeroFillsReusedMemory) {
    for (size_t size : {24u, 700u, 16384u}) {
        SCOPED_TRACE(size);
        void* dirty = MM_ALLOC(size);
        std::memset(dirty, 0xCD, size);
        MemoryManager_Free(dirty);
        void* p = MM_ALLOC_CLEAR(size);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(AllBytes(p, size, 0));
        MemoryManager_Free(p);
    }
}

TEST_F(MemoryManagerTest, OversizeRequestFailsThroughFatalHook) {
    const size_t sizes[] = {0xFFFFFFDFu, 0xFFFFFFFFu, size_t{1} << 40, SIZE_MAX};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        s_messages.clear();
        EXPECT_EQ(MM_ALLOC(size), nullptr);
        ASSERT_EQ(s_messages.size(), 1u);
        EXPECT_EQ(s_messages[0], "Memory allocation failed: Attempting to allocate " + std::to_string(size) + " bytes\n");
        // The aligned path fails without a message.
        s_messages.clear();
        EXPECT_EQ(MemoryManager_AllocAligned(size, 64, "t", 1, false), nullptr);
        EXPECT_TRUE(s_messages.empty());
    }
    MemoryManager_SetFatalHook(nullptr);
    EXPECT_EQ(MM_ALLOC(SIZE_MAX), nullptr);
    ExpectStatsRestored();
}

TEST_F(MemoryManagerTest, ReallocWithinCellKeepsPointer) {
    void* p = MM_ALLOC(20);
    EXPECT_EQ(MemoryManager_Realloc(p, 30, "t", 1), p);
    MemoryManager_Free(p);
}

TEST_F(MemoryManagerTest, ReallocPastCellCopiesWholeCellAndZeroFills) {
    void* p = MM_ALLOC(20);
    std::memset(p, 0x5A, 32);  // the whole 32-byte cell
    void* q = MemoryManager_Realloc(p, 40, "t", 1);
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q, p);
    EXPECT_EQ(MemoryManager_PoolCellSize(q), 64u);
    EXPECT_TRUE(AllBytes(q, 32, 0x5A));
    EXPECT_TRUE(AllBytes(static_cast<char*>(q) + 32, 32, 0));
    void* reuse = MM_ALLOC(20);  // the old cell went back to its pool
    EXPECT_EQ(reuse, p);
    MemoryManager_Free(reuse);
    MemoryManager_Free(q);
}

TEST_F(MemoryManagerTest, ReallocHeapBlockMovesAndKeepsStatistics) {
    char* p = static_cast<char*>(MM_ALLOC(1000));
    std::memset(p, 0x11, 1000);
    char* q = static_cast<char*>(MemoryManager_Realloc(p, 3000, "t", 1));
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(AllBytes(q, 1000, 0x11));
    EXPECT_TRUE(AllBytes(q + 1000, 2000, 0));
    MemoryManagerStats held = MemoryManager_GetStats();
    EXPECT_EQ(held.heapBlocks, m_before.heapBlocks + 1);
    EXPECT_EQ(held.heapBytes, m_before.heapBytes + 3000);
    MemoryManager_Free(q);
    ExpectStatsRestored();
}

TEST_F(MemoryManagerTest, ReallocToSmallerOrZeroReturnsBlockUnchanged) {
    struct Case {
        size_t size, newSize;
    };
    const Case cases[] = {{20, 10}, {20, 0}, {32, 32}, {1000, 600}, {1000, 0}, {16384, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size * 100000 + c.newSize);
        void* p = MM_ALLOC(c.size);
        MemoryManagerStats held = MemoryManager_GetStats();
        EXPECT_EQ(MemoryManager_Realloc(p, c.newSize, "t", 1), p);
        MemoryManagerStats after = MemoryManager_GetStats();
        EXPECT_EQ(after.heapBytes, held.heapBytes);
        EXPECT_EQ(after.heapBlocks, held.heapBlocks);
        MemoryManager_Free(p);
    }
    ExpectStatsRestored();
}

TEST_F(MemoryManagerTest, ReallocOfNullAllocatesClear) {
    void* p = MemoryManager_Realloc(nullptr, 100, "t", 1);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllBytes(p, 100, 0));
    MemoryManager_Free(p);
    EXPECT_EQ(MemoryManager_Realloc(nullptr, 0, "t", 1), nullptr);
}

TEST_F(MemoryManagerTest, ReallocOfForeignPointerComplainsAndLeavesIt) {
    char* foreign = static_cast<char*>(std::malloc(64));
    std::memset(foreign, 7, 64);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MemoryManager_Realloc(foreign, 128, "t", 1), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Why are we reallocing a block that we didn't alloc?!\n");
    EXPECT_TRUE(AllBytes(foreign, 64, 7));
    std::free(foreign);
}

TEST_F(MemoryManagerTest, FailedReallocLeavesOldBlock) {
    for (size_t size : {24u, 1000u}) {
        SCOPED_TRACE(size);
        s_messages.clear();
        void* p = MM_ALLOC(size);
        std::memset(p, 0x33, size);
        EXPECT_EQ(MemoryManager_Realloc(p, size_t{1} << 40, "t", 1), nullptr);
        EXPECT_EQ(s_messages.size(), 1u);
        EXPECT_TRUE(AllBytes(p, size, 0x33));
        MemoryManager_Free(p);
    }
    ExpectStatsRestored();
}

TEST_F(MemoryManagerTest, ReallocPtrStoresResult) {
    void* v = MM_ALLOC(20);
    void* r = MemoryManager_ReallocPtr(&v, 100, "t", 1);
    EXPECT_EQ(r, v);
    EXPECT_EQ(MemoryManager_PoolCellSize(v), 128u);

    // A failed reallocation keeps the caller's pointer to the block that is still allocated.
    void* kept = v;
    EXPECT_EQ(MemoryManager_ReallocPtr(&v, size_t{1} << 40, "t", 1), nullptr);
    EXPECT_EQ(v, kept);
    MemoryManager_Free(v);
}

TEST_F(MemoryManagerTest, AlignedAllocation) {
    struct Case {
        size_t size, alignment;
        size_t cell;  // pool that serves size + alignment - 1; 0: heap
    };
    const Case cases[] = {
        {16, 8, 32}, {100, 64, 256}, {300, 128, 512}, {16384 - 63, 64, 16384}, {600, 32, 0}, {1000, 4096, 0}, {5, 1, 8},
    };
    for (const Case& c : cases) {
        for (bool clear : {false, true}) {
            SCOPED_TRACE(c.size * 10000 + c.alignment);
            char* p = static_cast<char*>(MemoryManager_AllocAligned(c.size, c.alignment, "t", 1, clear));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.alignment, 0u);
            if (clear) {
                EXPECT_TRUE(AllBytes(p, c.size, 0));
            }
            std::memset(p, 0xEE, c.size);
            EXPECT_EQ(MemoryManager_PoolCellSize(p), c.cell);
            EXPECT_EQ(MemoryManager_IsManaged(p), c.cell == 0);
            if (c.cell == 0) {
                EXPECT_EQ(MemoryManager_GetStats().heapBlocks, m_before.heapBlocks + 1);
            }
            MemoryManager_Free(p);
            ExpectStatsRestored();
        }
    }
}

TEST_F(MemoryManagerTest, AlignedAllocationRejectsAlignmentNotPowerOfTwo) {
    EXPECT_EQ(MemoryManager_AllocAligned(100, 48, "t", 1, false), nullptr);
    ExpectStatsRestored();
}

// A heap block that had to move forward carries the back link; the block is still one heap
// block, found again by Free, IsManaged and Realloc.
TEST_F(MemoryManagerTest, AlignedHeapBlockBackLink) {
    std::vector<char*> unmoved;
    char* p = nullptr;
    for (int tries = 0; tries < 8 && !p; ++tries) {
        char* q = static_cast<char*>(MemoryManager_AllocAligned(1000, 4096, "t", 1, false));
        if (WordBefore(q, 2) == 0x1234ABCDu) p = q;
        else unmoved.push_back(q);
    }
    ASSERT_NE(p, nullptr) << "no aligned block needed a move";
    uint32_t link = WordBefore(p, 1);
    EXPECT_NE(link & 0x80000000u, 0u);
    uint32_t distance = link & 0x7FFFFFFFu;
    EXPECT_GT(distance, 0u);
    EXPECT_LT(distance, 4096u);
    EXPECT_EQ(WordBefore(p - distance, 6), 0xDEADC0DEu);  // the underlying block's header
    EXPECT_TRUE(MemoryManager_IsManaged(p));

    // Growing keeps the bytes that were usable behind the aligned pointer.
    std::memset(p, 0x42, 1000);
    char* grown = static_cast<char*>(MemoryManager_Realloc(p, 8000, "t", 1));
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(AllBytes(grown, 1000, 0x42));
    EXPECT_EQ(MemoryManager_GetStats().heapBlocks, m_before.heapBlocks + 1 + static_cast<int64_t>(unmoved.size()));
    MemoryManager_Free(grown);
    for (char* q : unmoved) MemoryManager_Free(q);
    ExpectStatsRestored();
}

TEST_F(MemoryManagerTest, IsManagedOnlyForHeapBlocks) {
    int onStack = 0;
    void* cell = MM_ALLOC(40);
    void* heap = MM_ALLOC(2000);
    void* foreign = std::malloc(40);
    EXPECT_FALSE(MemoryManager_IsManaged(nullptr));
    EXPECT_FALSE(MemoryManager_IsManaged(cell));
    EXPECT_TRUE(MemoryManager_IsManaged(heap));
    EXPECT_FALSE(MemoryManager_IsManaged(static_cast<char*>(heap) + 16));
    EXPECT_FALSE(MemoryManager_IsManaged(foreign));
    EXPECT_FALSE(MemoryManager_IsManaged(&onStack));
    MemoryManager_Free(cell);
    MemoryManager_Free(heap);
    std::free(foreign);
}

// ASan and LeakSanitizer check that these go to free() whole and unread.
TEST_F(MemoryManagerTest, FreeOfForeignPointerGoesToFree) {
    for (size_t size : {8u, 40u, 5000u}) {
        MemoryManager_Free(std::malloc(size));
    }
    MemoryManager_Free(nullptr);
    ExpectStatsRestored();
}

TEST_F(MemoryManagerTest, EightBytePoolServesWholeBlockBeforeGrowingAgain) {
    std::vector<void*> cells;
    int blocks = MemoryManager_PoolBlockCount(8);
    while (MemoryManager_PoolBlockCount(8) == blocks) cells.push_back(MM_ALLOC(8));
    // The last allocation grew the pool: its block has 16,383 cells, one of them already out.
    for (int i = 1; i < 16383; ++i) cells.push_back(MM_ALLOC(8));
    EXPECT_EQ(MemoryManager_PoolBlockCount(8), blocks + 1);
    cells.push_back(MM_ALLOC(8));
    EXPECT_EQ(MemoryManager_PoolBlockCount(8), blocks + 2);
    for (void* p : cells) MemoryManager_Free(p);
    EXPECT_EQ(MemoryManager_PoolBlockCount(8), blocks + 2);  // blocks are kept
}

// Blocks of several pools interleave in the address space; every cell must still map back to
// its own pool after the table has been grown and shifted many times.
TEST_F(MemoryManagerTest, EveryCellMapsBackAfterManyGrowths) {
    const size_t sizes[] = {8, 64, 512, 16384};
    int target[4];
    for (int i = 0; i < 4; ++i) target[i] = MemoryManager_PoolBlockCount(sizes[i]) + 3;
    std::vector<std::pair<void*, size_t>> cells;
    for (bool growing = true; growing;) {
        growing = false;
        for (int i = 0; i < 4; ++i) {
            if (MemoryManager_PoolBlockCount(sizes[i]) >= target[i]) continue;
            growing = true;
            for (int n = 0; n < 64; ++n) cells.emplace_back(MM_ALLOC(sizes[i]), sizes[i]);
        }
    }
    for (auto& [p, size] : cells) ASSERT_EQ(MemoryManager_PoolCellSize(p), size);
    for (auto& [p, size] : cells) MemoryManager_Free(p);
    for (auto& [p, size] : cells) ASSERT_EQ(MemoryManager_PoolCellSize(p), size);
    ExpectStatsRestored();
}

TEST_F(MemoryManagerTest, ReportTotalWritesHeapByteTotal) {
    void* p = MM_ALLOC(4000);
    long total = static_cast<long>(MemoryManager_GetStats().heapBytes);
    char expected[80];
    std::snprintf(expected, sizeof expected, "Total memory used = %ld(0x%08lx) bytes\n", total, static_cast<unsigned long>(total));
    testing::internal::CaptureStdout();
    MemoryManager_ReportTotal();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    MemoryManager_Free(p);
}

TEST_F(MemoryManagerTest, ValueLockIsReentrantAndSeparateFromAllocatorLock) {
    MemoryManager_InitMutex();
    MemoryManager_Lock();
    MemoryManager_Lock();
    // Another thread can still allocate while this one holds the value lock.
    std::thread allocator([] { MemoryManager_Free(MM_ALLOC(64)); });
    allocator.join();
    MemoryManager_Unlock();
    MemoryManager_Unlock();
    std::thread other([] {
        MemoryManager_Lock();
        MemoryManager_Unlock();
    });
    other.join();
}

TEST_F(MemoryManagerTest, ThreadsShareTheAllocator) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 4000;
    bool ok[kThreads] = {};
    auto work = [](int id, bool* result) {
        const size_t sizes[] = {3, 8, 24, 60, 100, 200, 512, 700, 16384, 20000};
        struct Live {
            unsigned char* p;
            size_t size;
        };
        std::vector<Live> live;
        unsigned seed = 12345u + static_cast<unsigned>(id);
        bool good = true;
        for (int i = 0; i < kRounds; ++i) {
            seed = seed * 1103515245u + 12345u;
            size_t size = sizes[(seed >> 16) % 10];
            if (live.size() < 32 && (seed & 1)) {
                unsigned char* p = static_cast<unsigned char*>(
                    (seed & 2) ? MemoryManager_AllocAligned(size, 64, "t", 1, false) : MM_ALLOC(size));
                std::memset(p, id + 1, size);
                live.push_back({p, size});
            } else if (!live.empty()) {
                Live l = live[(seed >> 8) % live.size()];
                good = good && AllBytes(l.p, l.size, static_cast<unsigned char>(id + 1));
                MemoryManager_Free(l.p);
                live.erase(std::find_if(live.begin(), live.end(), [&](const Live& x) { return x.p == l.p; }));
            }
        }
        for (Live& l : live) MemoryManager_Free(l.p);
        *result = good;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t, &ok[t]);
    for (std::thread& t : threads) t.join();
    for (bool good : ok) EXPECT_TRUE(good);
    ExpectStatsRestored();
}

TEST(MemoryManagerDeathTest, OutOfMemoryHandlerReportsAndExits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            Engine_OutOfMemoryHandler(123);
        },
        testing::ExitedWithCode(255), "Out of Memory allocating 123 bytes\n");
}

// A heap block whose markers were overwritten is not trusted: flagged, left in place.
TEST(MemoryManagerDeathTest, OverwrittenHeaderSetsStickyCorruptionFlag) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            char* p = static_cast<char*>(MM_ALLOC(1000));
            std::memset(p - 24, 0, 8);
            MemoryManager_Free(p);
            bool flagged = MemoryManager_GetStats().corrupt && !MemoryManager_IsManaged(p);
            MM_ALLOC(8);
            std::_Exit(flagged && MemoryManager_GetStats().corrupt ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

#if defined(WL_BUCKET_ASAN)
TEST(MemoryManagerDeathTest, FreedPoolCellIsPoisoned) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            volatile char* p = static_cast<volatile char*>(MM_ALLOC(24));
            MemoryManager_Free(const_cast<char*>(p));
            p[4] = 1;
        },
        "use-after-poison");
}
#endif

// The unregistered pools stand alone. Their blocks are never given back, so each test's pool
// is kept reachable for the leak checker.
using ValueCellPool = CBucket<16, 1048576, false>;
using StackPool = CBucket<32768, 1048576, false>;

void KeepReachable(void* p) {
    static std::vector<void*>* kept = new std::vector<void*>;
    kept->push_back(p);
}

template <class Pool>
Pool& FreshPool() {
    Pool* pool = new Pool;
    KeepReachable(pool);
    return *pool;
}

TEST(BucketTest, UnregisteredPoolHandsOutAlignedCellsDownwards) {
    ValueCellPool& pool = FreshPool<ValueCellPool>();
    CBucketBase& base = pool;
    EXPECT_EQ(base.CellSize(), 16u);
    char* a = static_cast<char*>(pool.Take(false));
    char* b = static_cast<char*>(pool.Take(true));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(b, a - 16);
    EXPECT_TRUE(AllBytes(b, 16, 0));
    EXPECT_EQ(pool.CellsInUse(), 2);
    EXPECT_EQ(pool.FreeCells(), 65535 - 2);
    EXPECT_EQ(MemoryManager_PoolCellSize(a), 0u);  // not in the manager's table
    EXPECT_TRUE(pool.Release(a));
    EXPECT_TRUE(pool.Release(b));
    EXPECT_EQ(pool.Take(false), b);  // last released, first taken
    EXPECT_TRUE(pool.Release(b));
}

TEST(BucketTest, ReleaseOfForeignPointerChangesNothing) {
    ValueCellPool& pool = FreshPool<ValueCellPool>();
    ValueCellPool& otherPool = FreshPool<ValueCellPool>();
    void* mine = pool.Take(false);
    ASSERT_TRUE(pool.Release(mine));
    int inUse = pool.CellsInUse(), free = pool.FreeCells();

    long onStack[2] = {};
    void* fromMalloc = std::malloc(16);
    void* fromOther = otherPool.Take(false);
    void* fromManager = MM_ALLOC(16);
    for (void* p : {static_cast<void*>(onStack), fromMalloc, fromOther, fromManager}) {
        EXPECT_FALSE(pool.Release(p));
        EXPECT_EQ(pool.CellsInUse(), inUse);
        EXPECT_EQ(pool.FreeCells(), free);
    }
    EXPECT_EQ(pool.Take(false), mine);  // the free list is as it was
    pool.Release(mine);
    std::free(fromMalloc);
    otherPool.Release(fromOther);
    MemoryManager_Free(fromManager);
}

TEST(BucketTest, StackPoolGrowsAfterThirtyOneCells) {
    StackPool& pool = FreshPool<StackPool>();
    std::vector<void*> stacks;
    while (pool.FreeCells() > 0 || stacks.empty()) stacks.push_back(pool.Take(false));
    for (void* s : stacks) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(s) % 32768, 0u);
        std::memset(s, 0, 32768);
    }
    stacks.push_back(pool.Take(false));  // a new block
    EXPECT_EQ(pool.FreeCells(), 30);
    for (void* s : stacks) EXPECT_TRUE(pool.Release(s));
    pool.Validate();
    EXPECT_FALSE(MemoryManager_GetStats().corrupt);
}

TEST(BucketTest, ResetForgetsBlocks) {
    ValueCellPool& pool = FreshPool<ValueCellPool>();
    void* old = pool.Take(false);
    KeepReachable(old);  // Reset forgets its block
    pool.Reset();
    EXPECT_EQ(pool.CellsInUse(), 0);
    EXPECT_FALSE(pool.Release(old));
    void* fresh = pool.Take(false);
    EXPECT_NE(fresh, old);
    EXPECT_TRUE(pool.Release(fresh));
}

TEST(BucketTest, ValidatePassesOnHealthyPool) {
    ValueCellPool& pool = FreshPool<ValueCellPool>();
    std::vector<void*> cells;
    for (int i = 0; i < 100; ++i) cells.push_back(pool.Take(false));
    for (size_t i = 0; i < cells.size(); i += 2) pool.Release(cells[i]);
    pool.Validate();
    for (size_t i = 1; i < cells.size(); i += 2) pool.Release(cells[i]);
    pool.Validate();
    EXPECT_FALSE(MemoryManager_GetStats().corrupt);
}

// Exposes the free list so that a test can corrupt it.
class CorruptiblePool : public ValueCellPool {
public:
    void PushBogusCell(void* cell) { m_freeList = cell; }
};

TEST(BucketDeathTest, ValidateStopsOnCellOutsideBlocks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            CorruptiblePool& pool = FreshPool<CorruptiblePool>();
            pool.Release(pool.Take(false));
            static void* bogus[2] = {};
            pool.PushBogusCell(bogus);
            pool.Validate();
        },
        "");
}

}  // namespace
