// The engine's run-time options (command line, options.ini and the data file's options).
#pragma once

#include <cstddef>
#include <cstdint>

class IniFile;

enum VertexBufferMethod : int32_t {
    VERTEX_BUFFER_SINGLE = 0,
    VERTEX_BUFFER_MULTIPLE = 1,
    VERTEX_BUFFER_NONE = 2,
};

struct EngineOptions {
    bool showErrors;         // off: runtime errors are logged but no dialog is shown
    bool errorsAlwaysFatal;  // every runtime error ends the game, even one that may be ignored
    bool newAudioSystem = false;
    bool showCursor = true;
    bool displayModeSwitch = false;
    int32_t colourDepthCode = 0;  // 1: 16 bits, 2: 32 bits
    int32_t resolutionCode = 0;   // 1..6
    int32_t frequencyCode = 0;    // 1..5
    bool fullScreenSwitch = true;  // Alt+Enter
    bool freezeWhenInactive = false;
    bool fileSandboxOff = false;  // read from the options chunk, never obeyed
    bool fullScreen = false;  // kept from the options chunk; the header's flag decides
    uint64_t flags = 0;       // the options chunk's flag word as read
    // Read and kept; nothing in the engine uses them.
    int32_t legacyValueA = 100;
    int32_t legacyValueB = 0;
    int32_t legacyValueC = 0;
    uint32_t windowColour = 0xFFFFFF;
    const char* legacyText = nullptr;  // points into the data-file image
    bool legacySwitchD = true;         // 255 in the file, stored as on
    uint32_t legacySwitches = 0;       // bit n: legacy switch n
};
extern EngineOptions g_EngineOptions;

// Options that outlive EngineOptions_SetDefaults: set from the command line and options.ini
// before the data file is dispatched, and by the options chunk's constants.
struct EngineSettings {
    int32_t sleepMarginMs = 10;
    uint32_t drawColour = 0xFF000000;   // opaque black
    int64_t drawColourSaved = -1;        // -1 until the options chunk sets it
    int32_t versionMajor = 0;
    int32_t versionMinor = 0;
    int32_t vertexBufferMethod = VERTEX_BUFFER_SINGLE;
    bool alternateSyncMethod = false;
    int32_t debugFlags = 0;  // bit 1: debug overlay; bit 4 (0x10): audio debug output
    bool trace = false;
    // Images with more pixels are refused before they are decoded (options.ini [Windows]
    // ImageMaxPixels): a small damaged or hostile file must not claim gigabytes.
    int64_t imageMaxPixels = 64 * 1024 * 1024;
    // HTTP responses: a body above this many bytes fails its request (an announced length is
    // checked before anything is kept; options.ini [Windows] HttpMaxBodyBytes); no connection,
    // or no byte moving, for the timeout fails it too.
    int64_t httpMaxBodyBytes = 256 * 1024 * 1024;
    int32_t httpTimeoutMs = 60000;
    // Left unchanged by the defaults; forced on by the header's version-2 flag.
    bool boundingBoxModeA = false;
    bool boundingBoxModeB = false;
};
extern EngineSettings g_EngineSettings;

// What the command line already decided, so that options.ini and the data file leave it.
struct CommandLineChoices {
    bool inAWindow = false;        // -inawindow: full-screen bits are ignored
    bool steam = false;            // -steam
    bool sleepMargin = false;      // -sleepmargin
    bool vertexBufferMethod = false;  // -multivb or -novb
    bool manualVsync = false;      // -manualvsync
};
extern CommandLineChoices g_CommandLineChoices;

// The option constants of the options chunk, defined for scripts by the constant prepare step.
struct OptionConstants {
    char** names;
    char** values;
    int32_t count;
};
extern OptionConstants g_OptionConstants;

void EngineOptions_SetDefaults();

// Result of reading the options chunk.
enum OptnResult : int32_t {
    OPTN_READ = 0,
    OPTN_REJECTED = 1,  // a flags layout whose version is not 2: nothing changes
    OPTN_DAMAGED = 2,   // a field, count or text offset lies outside the payload or the image
};

// Reads the options chunk (payload of length bytes; text offsets are absolute in image).
// formatVersion is the header's format version; version2 its version-2 flag.
OptnResult EngineOptions_ReadOPTN(const uint8_t* payload, size_t length, const uint8_t* image,
                                  size_t imageSize, int32_t formatVersion, bool version2);

// Reads the engine's keys of options.ini: its "DEFAULT" section, then the "Windows" one.
void EngineOptions_ReadIni(const IniFile* ini);
void EngineOptions_ReadWindowsKeys(const IniFile* ini);
