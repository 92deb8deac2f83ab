// The recording fuzzer's input: this header, then the recording's bytes.
#pragma once

#include <cstdint>

struct RecordingFuzzHeader {
    float port[4];  // x, y, width, height
    float view[4];  // x, y, width, height
    float angle;
    uint16_t clientWidth, clientHeight;
    uint8_t keepAspect;
    uint8_t unused[3];
};
static_assert(sizeof(RecordingFuzzHeader) == 44, "the seeds and the fuzzer share this layout");
