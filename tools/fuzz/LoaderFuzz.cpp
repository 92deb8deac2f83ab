// Arbitrary bytes as the game data file, run as the program runs it: start-up loads the file
// (container, pre-pass, dispatch, binding), enters the first room and steps a few frames on
// the headless recording device, so rooms, layers, sprites, textures, views and drawing all
// see the input; then the game ends and every area is freed, as the next input must start
// clean. A damaged file must end in a failed load, never a crash, a read out of bounds or a
// leak.
#include <cstddef>
#include <cstdint>

#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Run/Harness.h"

namespace {

constexpr int32_t kFrames = 3;

ScriptValue* Nothing(CInstance*, CInstance*, ScriptValue* result, int32_t, ScriptValue**) { return result; }

// The bodies the seeds' code entries name, so that loading goes on past binding.
ScriptTableEntry g_bodies[] = {{"tsl_Script_seed", Nothing}, {"tsl_Script_old", Nothing}};
GameLinkRecord g_game = {nullptr, 0, 0, 0, 2, nullptr, nullptr, g_bodies, nullptr};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Harness_SetGame(&g_game);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (Harness_Start(data, size)) Harness_RunFrames(kFrames);
    Harness_Stop();
    return 0;
}
