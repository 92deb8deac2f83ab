// Arbitrary text as json_decode and load_csv read it: each must give a structure or -1, never
// crash, read out of bounds or leave anything behind. A decoded map is encoded again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/FatalExit.h"
#include "engine/Files/Function/Csv.h"
#include "engine/Files/Function/Json.h"
#include "engine/Files/Support/DataStructures/DsTables.h"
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
    std::string text(reinterpret_cast<const char*>(data), size);
    const int32_t map = Json_Decode(text.c_str());
    MemoryManager_Free(Json_EncodeMap(map));
    Csv_GridFromText(text.data());
    DS_DestroyAll();
    return 0;
}
