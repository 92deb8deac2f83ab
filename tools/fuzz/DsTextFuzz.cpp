// Arbitrary text as a data structure's saved text (ds_*_read) and as a secure map file: every
// reader must fail or read what is there, never crash, read out of bounds or allocate beyond
// the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/FatalExit.h"
#include "engine/Files/Support/DataStructures/DsGrid.h"
#include "engine/Files/Support/DataStructures/DsList.h"
#include "engine/Files/Support/DataStructures/DsMap.h"
#include "engine/Files/Support/DataStructures/DsSecure.h"
#include "engine/Files/Support/DataStructures/DsSequence.h"
#include "engine/Platform/MemoryManager.h"

namespace {

void KeepRunning(int) {}
void Discard(const char*, size_t) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FatalExit_SetExitFunction(KeepRunning);
    Console_SetStdoutSink(Discard);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the reading mode; the rest is the text.
    const bool legacy = data[0] & 1;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    CDS_List list;
    list.Read(text.c_str(), legacy);
    MemoryManager_Free(list.Write());
    CDS_Stack stack;
    stack.Read(text.c_str(), legacy);
    CDS_Queue queue;
    if (queue.Read(text.c_str(), legacy)) {
        while (queue.Dequeue()) {
        }
    }
    CDS_Priority priority;
    priority.Read(text.c_str(), legacy);
    CDS_Grid grid(0, 0);
    grid.Read(text.c_str(), legacy);
    CDS_Map map;
    map.Read(text.c_str());
    // Each key once: a walk by key never ends where the compact form left duplicates.
    for (const CDS_MapEntry* e = map.FindFirst(); e; e = map.Next(e)) {
        map.FindNext(&e->key);
        map.FindPrevious(&e->key);
    }
    MemoryManager_Free(map.Write());
    MemoryManager_Free(DsSecure_Decode(data, size));
    return 0;
}
