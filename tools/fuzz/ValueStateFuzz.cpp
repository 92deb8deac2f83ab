// Arbitrary bytes as saved values and as the saved globals of a game: a load either builds
// values that save back to the very bytes it read, or fails having built nothing; everything
// loaded is freed again, whatever the bytes were.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/Files/Buffer/IBuffer.h"
#include "engine/Files/Buffer/ValueState.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Compiled/Variables.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Platform/MemoryManager.h"

namespace {

// As many globals as the seed program saves.
constexpr int32_t kGlobals = 3;

void Discard(const char*, size_t) {}
void Ignore(const char*) {}

// A fixed buffer over a copy of the bytes, so that a read past them is caught.
IBuffer* Over(const uint8_t* data, size_t size) {
    auto* copy = static_cast<uint8_t*>(MemoryManager_Alloc(size ? size : 1, __FILE__, __LINE__, false));
    if (size) std::memcpy(copy, data, size);
    return new Buffer_Standard(copy, static_cast<int32_t>(size), BUFFER_FIXED, 1, true);
}

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void LoadOneValue(const uint8_t* data, size_t size) {
    const uint64_t before = MemoryManager_GetStats().heapBytes;
    IBuffer* in = Over(data, size);
    ScriptValue v;
    v.flags = 0;
    if (ScriptValue_LoadState(&v, in)) {
        IBuffer out(0, BUFFER_GROW, 1);
        if (!ScriptValue_SaveState(&v, &out)) Fail("a loaded value does not save");
        if (out.position != in->position || std::memcmp(out.data, data, static_cast<size_t>(out.position)) != 0)
            Fail("a loaded value saves to other bytes than it was read from");
    } else if (v.Kind() != VALUE_UNDEFINED || v.i64 != 0) {
        Fail("a failed load leaves a value behind");
    }
    ScriptValue_Free(&v);
    delete in;
    if (MemoryManager_GetStats().heapBytes != before) Fail("loading and freeing a value leaks");
}

void LoadGlobals(const uint8_t* data, size_t size) {
    IBuffer* in = Over(data, size);
    Globals_LoadState(in);
    delete in;
    for (int32_t i = 0; i < kGlobals; ++i) ScriptValue_FreeAndReset(g_GlobalObject->SlotAt(i));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Console_SetStdoutSink(Discard);
    Error_SetReportHandler(Ignore);  // "Save game format has changed" is reported and the load goes on
    GlobalObject_Create(kGlobals);
    g_GlobalVariableCount = kGlobals;
    GlobalVarFlags_Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > INT32_MAX) return 0;
    LoadOneValue(data, size);
    LoadGlobals(data, size);
    return 0;
}
