// The loaded game data file: the header values and where the loader's tables sit in the image.
// Everything here points into the one image in memory; nothing is copied out of it.
#pragma once

#include <cstddef>
#include <cstdint>

class IniFile;

// Header flag bits.
enum : uint32_t {
    HEADER_FLAG_FULL_SCREEN = 0x1,
    HEADER_FLAG_STEAM = 0x1000,
    HEADER_FLAG_ROAMING_SAVES = 0x2000,
    HEADER_FLAG_OBJECT_RUNTIME = 0x8000,
};

struct GameHeader {
    bool loaded = false;  // the dispatcher has read the header
    uint8_t debuggerDisabled = 0;
    int32_t formatVersion = 0;
    const char* configName = nullptr;  // null when the file names none
    int32_t firstFreeInstanceId = 0;
    int32_t firstFreeTileId = 0;
    int32_t gameId = 0;
    uint8_t guid[16] = {};
    const char* projectName = nullptr;
    bool version2 = false;  // the word at 44 is 2 or more
    int32_t windowWidth = 0;  // versions 8 and later
    int32_t windowHeight = 0;
    uint32_t flags = 0;
    const char* displayName = nullptr;  // versions 10 and later
    uint64_t optionMaskA = 0;
    uint64_t optionMaskB = ~0ull;  // -1 below version 12
    int32_t steamAppId = 0;
    int32_t debuggerPort = 6502;
    int32_t roomOrderCount = 0;
    const uint8_t* roomOrder = nullptr;  // roomOrderCount little-endian int32 room indexes
    float gameFrameRate = 0;  // versions 14 and later
    bool steamSupport = false;
};
extern GameHeader g_GameHeader;

// Room index n of the play order; -1 outside it.
int32_t GameHeader_RoomOrder(int32_t n);

// A chunk kept for a reader that comes later: its payload in the image and its length.
struct KeptChunk {
    uint32_t tag;  // the four tag bytes read as a little-endian word
    const uint8_t* payload;
    uint32_t length;
};

struct LoadedGameFile {
    uint8_t* image;      // the data file, owned; bytecode operands are patched in place
    size_t imageSize;
    const uint8_t* imageBase;  // the image the last pre-pass or dispatch read; offsets resolve here
    size_t imageBaseSize;
    const uint8_t* headerPayload;
    int32_t formatGeneration;  // 800 for GEN8, 700 for GEN7 and GENL
    bool formatVersion15;
    bool codePresent;
    uint32_t stringCount;
    const uint8_t* stringOffsets;  // stringCount words
    uint32_t globalScriptCount;
    const uint8_t* globalScripts;  // code indexes
    uint32_t gameEndScriptCount;
    const uint8_t* gameEndScripts;
    const uint8_t* texturePagePayload;
    uint32_t texturePageLength;
    int32_t codeCount;
    const uint8_t* codeList;  // codeCount entry offsets (CODE chunk)
    const uint8_t* variablePayload;
    uint32_t variableWordCount;
    uint8_t* debugImage;  // the .zqdebug file, owned; null when absent
    size_t debugImageSize;
    const uint8_t* debugInfo;  // DBGI section
    const uint8_t* debugScripts;  // SCPT section
    const uint8_t* debugInstances;  // INST: count, then the entries
    IniFile* optionsFile;  // options.ini beside the game file, or null
    KeptChunk* kept;
    int32_t keptCount;
};
extern LoadedGameFile g_LoadedFile;

// The chunk kept under tag ("SPRT"); null when the file had none.
const KeptChunk* DataFile_FindKeptChunk(const char tag[4]);

// True when code records can be made: the data file carries code, or the game's code is
// compiled in.
bool DataFile_CodeAvailable();

// The name of CODE entry index; null outside the chunk or for an entry without a name.
const char* DataFile_CodeName(int32_t index);

// The string of STRG entry index: its text, null outside the table.
const char* DataFile_String(uint32_t index);
