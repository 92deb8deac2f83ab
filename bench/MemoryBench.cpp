// Pooled allocation through the memory manager against the C allocator, for the pool sizes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "engine/Platform/MemoryManager.h"

namespace {

constexpr int kBatch = 1000;

struct Pooled {
    static void* Alloc(size_t n) { return MemoryManager_Alloc(n, "bench/MemoryBench", __LINE__, false); }
    static void Free(void* p) { MemoryManager_Free(p); }
};

struct CHeap {
    static void* Alloc(size_t n) { return std::malloc(n); }
    static void Free(void* p) { std::free(p); }
};

// Per-operation time: one alloc/free pair per item.
void SetPerPair(benchmark::State& state, int64_t pairsPerIteration) {
    state.counters["per_pair"] = benchmark::Counter(static_cast<double>(state.iterations() * pairsPerIteration),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class A>
void BM_Pair(benchmark::State& state) {
    size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* p = A::Alloc(size);
        benchmark::DoNotOptimize(p);
        A::Free(p);
    }
    SetPerPair(state, 1);
}

// Allocate a batch, then free it: the pool hands cells out in a run and takes them back.
template <class A>
void BM_Batch(benchmark::State& state) {
    size_t size = static_cast<size_t>(state.range(0));
    std::vector<void*> blocks(kBatch);
    for (auto _ : state) {
        for (void*& p : blocks) p = A::Alloc(size);
        benchmark::DoNotOptimize(blocks.data());
        for (void* p : blocks) A::Free(p);
    }
    SetPerPair(state, kBatch);
}

#define WL_SIZES RangeMultiplier(2)->Range(8, 512)

BENCHMARK_TEMPLATE(BM_Pair, Pooled)->WL_SIZES;
BENCHMARK_TEMPLATE(BM_Pair, CHeap)->WL_SIZES;
BENCHMARK_TEMPLATE(BM_Batch, Pooled)->WL_SIZES;
BENCHMARK_TEMPLATE(BM_Batch, CHeap)->WL_SIZES;

}  // namespace
