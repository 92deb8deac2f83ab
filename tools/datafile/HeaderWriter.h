// The header chunk (GEN8): the game's identity, window and run-time settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datafile {

class DataFileWriter;

// Every field of the header; which ones are written depends on the format version. Version 7
// and below end the fixed part at 36 (only the GUID's first 12 bytes; no project name,
// version-2 word or later fields). Empty texts are written as "none" (offset 0).
struct HeaderDef {
    uint8_t debuggerDisabled = 0;
    uint8_t version = 14;          // the format version (the chunk's second byte)
    std::string configName = "Default";
    uint32_t lastInstanceId = 100000;  // the largest placed instance id
    uint32_t lastTileId = 10000000;    // the largest placed tile id
    uint32_t gameId = 0;
    uint8_t guid[16] = {};
    std::string projectName;
    uint32_t major = 2;            // the version-2 word: 2 or more selects the newer runtime
    // version 8 and later
    uint32_t windowWidth = 640;
    uint32_t windowHeight = 480;
    uint32_t flags = 0;
    // version 10 and later
    std::string displayName;
    // version 11 and later
    uint64_t optionMaskA = 0;
    // version 12 and later
    uint64_t optionMaskB = UINT64_MAX;
    // version 13 and later
    uint32_t steamAppId = 0;
    // version 14 and later
    uint32_t debuggerPort = 6502;
    std::vector<int32_t> roomOrder;  // every version, at the place the version puts it
    float frameRate = 30.0f;         // version 14 and later
};

// Header flag bits the engine reads.
enum HeaderFlag : uint32_t {
    kHeaderFullScreen = 1u << 0,
    kHeaderSteam = 1u << 12,
    kHeaderRoamingSaves = 1u << 13,
    kHeaderObjectRuntime = 1u << 15,
};

// Writes the GEN8 chunk.
void WriteHeader(DataFileWriter& w, const HeaderDef& header);

}  // namespace datafile
