// Arbitrary bytes as a mapping database (gamecontrollerdb.txt) and as one mapping string given
// at run time: every line parses or is refused, a parsed mapping reads back from its own text,
// and applying it to a pad stays within the pad's controls.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/IO/Gamepad.h"
#include "engine/Platform/MemoryManager.h"

namespace {

void Discard(const char*, size_t) {}

bool SameText(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

// The text form keeps everything but the markers.
void CheckReadsBack(const CGamepadMapping* m) {
    char* text = GamepadMapping_ToString(m);
    if (!text) std::abort();
    CGamepadMapping* back = Gamepad_ParseMapping(text);
    bool same = back && SameText(m->guid, back->guid) && SameText(m->name, back->name) && m->platform == back->platform;
    for (int32_t i = 0; same && i < GAMEPAD_CONTROL_COUNT; ++i) {
        const GamepadMappingControl& a = m->controls[i];
        const GamepadMappingControl& b = back->controls[i];
        same = a.kind == b.kind && (a.kind == GAMEPAD_SOURCE_NONE || (a.index == b.index && a.hatMask == b.hatMask));
    }
    if (!same) {
        std::fprintf(stderr, "mapping does not read back from its text: %s\n", text);
        std::abort();
    }
    GamepadMapping_Free(back);
    MemoryManager_Free(text);
}

void Apply(const CGamepadMapping* m) {
    static Gamepad pad;
    float buttons[GAMEPAD_RAW_BUTTONS];
    float axes[GAMEPAD_RAW_AXES];
    int32_t hats[GAMEPAD_MAX_HATS];
    for (int32_t i = 0; i < GAMEPAD_RAW_BUTTONS; ++i) buttons[i] = static_cast<float>(i & 1);
    for (int32_t i = 0; i < GAMEPAD_RAW_AXES; ++i) axes[i] = static_cast<float>(i % 3) - 1.0f;
    for (int32_t i = 0; i < GAMEPAD_MAX_HATS; ++i) hats[i] = i;
    CGamepadMapping_Apply(&pad, m, buttons, GAMEPAD_RAW_BUTTONS, axes, GAMEPAD_RAW_AXES, hats, GAMEPAD_MAX_HATS);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Console_SetStdoutSink(Discard);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > INT32_MAX) return 0;
    // A private copy, so that a read past the text is caught.
    char* text = static_cast<char*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(text, data, size);
    Gamepad_ParseMappingText(text, static_cast<int32_t>(size));
    std::free(text);
    for (const CGamepadMapping* m = Gamepad_DatabaseHead(); m; m = m->next) {
        CheckReadsBack(m);
        Apply(m);
    }
    Gamepad_ClearDatabase();

    // The same bytes as one run-time mapping string, which ends at its first NUL.
    const std::string line(reinterpret_cast<const char*>(data), size);
    if (CGamepadMapping* m = Gamepad_ParseMapping(line.c_str())) {
        CheckReadsBack(m);
        Apply(m);
        GamepadMapping_Free(m);
    }
    return 0;
}
