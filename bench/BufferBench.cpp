// Buffers: typed writes and reads per item on grow, fixed and wrap buffers, and the transforms
// over large blocks (zlib both ways, Base64, MD5, SHA-1) in bytes per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/Files/Buffer/IBuffer.h"
#include "engine/Platform/MemoryManager.h"

namespace {

const bool g_poolsOn = [] {
    MemoryManager_EnablePools();
    return true;
}();

constexpr int32_t kItems = 4096;

ScriptValue ValueFor(int32_t type) {
    ScriptValue v;
    if (type == BUFFER_STRING) {
        ScriptValue_SetString(&v, "sixteen bytes..");
    } else {
        ScriptValue_SetReal(&v, 200.25);
    }
    return v;
}

// A buffer that takes kItems items of the type: grow from empty, fixed and wrap of the size
// that holds them exactly.
IBuffer* Target(int32_t kind, int32_t type) {
    const int32_t itemSize = type == BUFFER_STRING ? 16 : Buffer_SizeOfType(type);
    return new Buffer_Standard(kind == BUFFER_GROW ? 0 : kItems * itemSize, kind, 1);
}

void BM_BufferWrite(benchmark::State& state) {
    const int32_t kind = static_cast<int32_t>(state.range(0));
    const int32_t type = static_cast<int32_t>(state.range(1));
    ScriptValue v = ValueFor(type);
    IBuffer* b = Target(kind, type);
    for (auto _ : state) {
        b->Seek(BUFFER_SEEK_START, 0);
        for (int32_t i = 0; i < kItems; ++i) benchmark::DoNotOptimize(b->Write(type, &v));
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    delete b;
    ScriptValue_Free(&v);
}

void BM_BufferRead(benchmark::State& state) {
    const int32_t kind = static_cast<int32_t>(state.range(0));
    const int32_t type = static_cast<int32_t>(state.range(1));
    ScriptValue v = ValueFor(type);
    IBuffer* b = Target(kind, type);
    for (int32_t i = 0; i < kItems; ++i) b->Write(type, &v);
    ScriptValue out;
    ScriptValue_SetReal(&out, 0);
    for (auto _ : state) {
        b->Seek(BUFFER_SEEK_START, 0);
        for (int32_t i = 0; i < kItems; ++i) {
            b->Read(type, &out);
            ScriptValue_Free(&out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    delete b;
    ScriptValue_Free(&v);
}

void ItemArgs(benchmark::internal::Benchmark* bench) {
    for (int32_t kind : {BUFFER_GROW, BUFFER_FIXED, BUFFER_WRAP}) {
        for (int32_t type : {BUFFER_U8, BUFFER_U32, BUFFER_F64, BUFFER_STRING}) bench->Args({kind, type});
    }
    bench->ArgNames({"kind", "type"});
}
BENCHMARK(BM_BufferWrite)->Apply(ItemArgs);
BENCHMARK(BM_BufferRead)->Apply(ItemArgs);

// Bytes like a save file's: runs of small numbers and repeated texts, so zlib has work to do.
IBuffer* Block(int64_t bytes) {
    auto* b = new Buffer_Standard(static_cast<int32_t>(bytes), BUFFER_FIXED, 1);
    uint32_t x = 12345;
    for (int64_t i = 0; i < bytes; ++i) {
        x = x * 1103515245u + 12345u;
        b->data[i] = static_cast<uint8_t>((x >> 16) % 23 + (i % 64 < 16 ? 'a' : 0));
    }
    b->usedSize = b->size;
    return b;
}

void BM_BufferCompress(benchmark::State& state) {
    IBuffer* b = Block(state.range(0));
    for (auto _ : state) {
        int32_t n = 0;
        MemoryManager_Free(b->Compress(0, -1, &n));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    delete b;
}

void BM_BufferDecompress(benchmark::State& state) {
    IBuffer* b = Block(state.range(0));
    int32_t n = 0;
    uint8_t* packed = b->Compress(0, -1, &n);
    Buffer_Standard source(packed, n, BUFFER_FIXED, 1, true);
    source.usedSize = n;
    for (auto _ : state) {
        int32_t out = 0;
        MemoryManager_Free(source.Decompress(&out));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    delete b;
}

// Base64, MD5 and SHA-1: a text made from the whole block.
template <void (IBuffer::*Text)(ScriptValue*, int32_t, int32_t)>
void BM_BufferToText(benchmark::State& state) {
    IBuffer* b = Block(state.range(0));
    ScriptValue text;
    ScriptValue_SetReal(&text, 0);
    for (auto _ : state) (b->*Text)(&text, 0, -1);
    state.SetBytesProcessed(state.iterations() * state.range(0));
    ScriptValue_Free(&text);
    delete b;
}
void BM_BufferBase64(benchmark::State& state) { BM_BufferToText<&IBuffer::Base64Encode>(state); }
void BM_BufferMD5(benchmark::State& state) { BM_BufferToText<&IBuffer::MD5>(state); }
void BM_BufferSHA1(benchmark::State& state) { BM_BufferToText<&IBuffer::SHA1>(state); }

constexpr int64_t kMB = 1 << 20;
BENCHMARK(BM_BufferCompress)->Arg(kMB)->Arg(16 * kMB)->Arg(64 * kMB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BufferDecompress)->Arg(kMB)->Arg(16 * kMB)->Arg(64 * kMB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BufferBase64)->Arg(kMB)->Arg(16 * kMB)->Arg(64 * kMB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BufferMD5)->Arg(kMB)->Arg(16 * kMB)->Arg(64 * kMB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BufferSHA1)->Arg(kMB)->Arg(16 * kMB)->Arg(64 * kMB)->Unit(benchmark::kMillisecond);

}  // namespace
