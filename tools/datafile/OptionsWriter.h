// The engine options chunk (OPTN), in either of its two layouts.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace datafile {

class DataFileWriter;

// Option bits of the flags layout; the legacy layout writes the same switches as words.
enum OptionBit : unsigned {
    kOptFullScreen = 0,
    kOptNewAudio = 2,
    kOptShowCursor = 4,
    kOptDisplayModeSwitch = 7,
    kOptFullScreenSwitch = 9,
    kOptFreezeWhenInactive = 15,
    kOptErrorsAlwaysFatal = 21,
    kOptBoundingBoxA = 26,
    kOptBoundingBoxB = 27,
    kOptFileSandboxOff = 28,
};

struct OptionsDef {
    bool legacyLayout = false;
    uint32_t layoutVersion = 2;  // flags layout only; the engine accepts 2
    uint64_t flags = (1ull << kOptShowCursor) | (1ull << kOptFullScreenSwitch);  // engine defaults
    uint32_t legacyValueA = 100;
    uint32_t windowColour = 0xFFFFFF;
    int32_t colourDepth = 0;
    int32_t resolution = 0;
    int32_t frequency = 0;
    uint32_t legacyValueB = 0;
    uint32_t legacyValueC = 0;
    std::string legacyText;  // empty: no text
    uint32_t legacySwitchD = 255;
    // (name, value) texts; "@@SleepMargin" and "@@DrawColour" set engine values.
    std::vector<std::pair<std::string, std::string>> constants;

    bool Has(unsigned bit) const { return (flags >> bit) & 1u; }
};

void WriteOptions(DataFileWriter& w, const OptionsDef& options);

}  // namespace datafile
