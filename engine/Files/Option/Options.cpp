#include "engine/Files/Option/Options.h"

#include <cstdlib>
#include <initializer_list>
#include <cstring>

#include "engine/Files/Base/IniFile.h"
#include "engine/Files/Support/DebugOutput.h"
#include "engine/Files/Support/Support.h"
#include "engine/Platform/MemoryManager.h"

EngineOptions g_EngineOptions = {true, false};
EngineSettings g_EngineSettings;
CommandLineChoices g_CommandLineChoices;
OptionConstants g_OptionConstants = {nullptr, nullptr, 0};

namespace {

constexpr const char* kOptionTag = "Files/Option/Option_Main";

uint32_t U32At(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A text offset of the image: the text, "" for offset 0, null when it does not lie wholly
// inside the image.
const char* TextAt(const uint8_t* image, size_t imageSize, uint32_t offset) {
    if (offset == 0) return "";
    if (!image || offset >= imageSize) return nullptr;
    if (!std::memchr(image + offset, 0, imageSize - offset)) return nullptr;
    return reinterpret_cast<const char*>(image + offset);
}

int32_t DecimalInt(const char* text) {
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

char* CopyText(const char* text) {
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(MemoryManager_Alloc(length + 1, kOptionTag, __LINE__, false));
    std::memcpy(copy, text, length + 1);
    return copy;
}

void FreeConstants() {
    for (int32_t i = 0; i < g_OptionConstants.count; ++i) {
        MemoryManager_Free(g_OptionConstants.names[i]);
        MemoryManager_Free(g_OptionConstants.values[i]);
    }
    MemoryManager_Free(g_OptionConstants.names);
    MemoryManager_Free(g_OptionConstants.values);
    g_OptionConstants = {nullptr, nullptr, 0};
}

void SetSleepMargin(int32_t margin) {
    g_EngineSettings.sleepMarginMs = margin;
    Timing_SetSleepMargin(margin);
}

// Checks the whole constant list first, so a damaged list changes nothing.
bool ReadConstants(const uint8_t* entries, size_t available, uint32_t count, const uint8_t* image, size_t imageSize) {
    if (count > available / 8) return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (!TextAt(image, imageSize, U32At(entries + 8 * i)) || !TextAt(image, imageSize, U32At(entries + 8 * i + 4))) {
            return false;
        }
    }
    FreeConstants();
    int32_t remaining = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        const char* name = TextAt(image, imageSize, U32At(entries + 8 * i));
        if (std::strcmp(name, "@@SleepMargin") == 0 || std::strcmp(name, "@@DrawColour") == 0) --remaining;
    }
    if (remaining > 0) {
        const size_t bytes = sizeof(char*) * static_cast<size_t>(remaining);
        g_OptionConstants.names = static_cast<char**>(MemoryManager_Alloc(bytes, kOptionTag, __LINE__, true));
        g_OptionConstants.values = static_cast<char**>(MemoryManager_Alloc(bytes, kOptionTag, __LINE__, true));
    }
    for (uint32_t i = 0; i < count; ++i) {
        const char* name = TextAt(image, imageSize, U32At(entries + 8 * i));
        const char* value = TextAt(image, imageSize, U32At(entries + 8 * i + 4));
        if (std::strcmp(name, "@@SleepMargin") == 0) {
            SetSleepMargin(DecimalInt(value));
            continue;
        }
        if (std::strcmp(name, "@@DrawColour") == 0) {
            const uint32_t colour = static_cast<uint32_t>(std::strtoul(value, nullptr, 0));
            g_EngineSettings.drawColour = colour;
            g_EngineSettings.drawColourSaved = colour;
            continue;
        }
        const int32_t at = g_OptionConstants.count++;
        g_OptionConstants.names[at] = CopyText(name);
        g_OptionConstants.values[at] = CopyText(value);
        if (std::strcmp(name, "VersionMajor") == 0) g_EngineSettings.versionMajor = DecimalInt(value);
        if (std::strcmp(name, "VersionMinor") == 0) g_EngineSettings.versionMinor = DecimalInt(value);
    }
    return true;
}

void SetLegacySwitch(int bit, bool on) {
    const uint32_t mask = 1u << bit;
    g_EngineOptions.legacySwitches = on ? (g_EngineOptions.legacySwitches | mask) : (g_EngineOptions.legacySwitches & ~mask);
}

constexpr size_t kFlagsFixedBytes = 64;
constexpr size_t kLegacyFixedBytes = 144;

OptnResult ReadFlagsLayout(const uint8_t* p, size_t length, const uint8_t* image, size_t imageSize, int32_t formatVersion) {
    if (length < 8) return OPTN_DAMAGED;
    if (U32At(p + 4) != 2) return OPTN_REJECTED;
    if (length < kFlagsFixedBytes) return OPTN_DAMAGED;
    const uint32_t count = U32At(p + 60);
    if (count > (length - kFlagsFixedBytes) / 8) return OPTN_DAMAGED;
    const uint64_t flags = U32At(p + 8) | static_cast<uint64_t>(U32At(p + 12)) << 32;
    const char* legacyText = TextAt(image, imageSize, U32At(p + 52));
    if (!legacyText) return OPTN_DAMAGED;
    EngineOptions& o = g_EngineOptions;
    o.flags = flags;
    auto bit = [flags](int n) { return (flags >> n & 1) != 0; };
    if (!g_CommandLineChoices.inAWindow) o.fullScreen = bit(0);
    o.newAudioSystem = bit(2);
    o.showCursor = bit(4);
    o.displayModeSwitch = bit(7);
    o.fullScreenSwitch = bit(9);
    o.freezeWhenInactive = bit(15);
    o.errorsAlwaysFatal = bit(21);
    // Kept as the file says, but the file sandbox never turns off: a data file must not open
    // the whole disk to its scripts.
    o.fileSandboxOff = bit(28);
    if (o.fileSandboxOff) Platform_DebugOutput("The game asks for the file sandbox to be off; it stays on\n");
    g_EngineSettings.boundingBoxModeA = bit(26);
    g_EngineSettings.boundingBoxModeB = bit(27);
    for (int n : {1, 3, 5, 6, 8, 10, 11, 12, 13, 14, 16, 17, 18, 20, 22, 24, 25}) SetLegacySwitch(n, bit(n));
    if (formatVersion >= 5) SetLegacySwitch(23, bit(23));
    o.legacyValueA = static_cast<int32_t>(U32At(p + 16));
    o.windowColour = U32At(p + 20);
    o.colourDepthCode = static_cast<int32_t>(U32At(p + 24));
    o.resolutionCode = static_cast<int32_t>(U32At(p + 28));
    o.frequencyCode = static_cast<int32_t>(U32At(p + 32));
    o.legacyValueB = static_cast<int32_t>(U32At(p + 36));
    o.legacyValueC = static_cast<int32_t>(U32At(p + 40));
    o.legacyText = legacyText;
    o.legacySwitchD = U32At(p + 56) != 0;
    return ReadConstants(p + kFlagsFixedBytes, length - kFlagsFixedBytes, count, image, imageSize) ? OPTN_READ : OPTN_DAMAGED;
}

OptnResult ReadLegacyLayout(const uint8_t* p, size_t length, const uint8_t* image, size_t imageSize, int32_t formatVersion) {
    if (length < kLegacyFixedBytes) return OPTN_DAMAGED;
    const uint32_t count = U32At(p + 140);
    if (count > (length - kLegacyFixedBytes) / 8) return OPTN_DAMAGED;
    const char* legacyText = TextAt(image, imageSize, U32At(p + 104));
    if (!legacyText) return OPTN_DAMAGED;
    auto on = [p](size_t at) { return U32At(p + at) != 0; };
    EngineOptions& o = g_EngineOptions;
    if (!g_CommandLineChoices.inAWindow) o.fullScreen = on(0);
    SetLegacySwitch(1, on(4));
    o.newAudioSystem = on(8);
    SetLegacySwitch(3, on(12));
    o.showCursor = on(16);
    o.legacyValueA = static_cast<int32_t>(U32At(p + 20));
    SetLegacySwitch(5, on(24));
    SetLegacySwitch(6, on(28));
    o.windowColour = U32At(p + 32);
    o.displayModeSwitch = on(36);
    o.colourDepthCode = static_cast<int32_t>(U32At(p + 40));
    o.resolutionCode = static_cast<int32_t>(U32At(p + 44));
    o.frequencyCode = static_cast<int32_t>(U32At(p + 48));
    SetLegacySwitch(8, on(52));
    o.legacyValueB = static_cast<int32_t>(U32At(p + 56));
    o.fullScreenSwitch = on(60);
    for (int n = 10; n <= 14; ++n) SetLegacySwitch(n, on(64 + 4 * static_cast<size_t>(n - 10)));
    o.legacyValueC = static_cast<int32_t>(U32At(p + 84));
    o.freezeWhenInactive = on(88);
    SetLegacySwitch(24, false);
    SetLegacySwitch(25, false);
    SetLegacySwitch(16, on(92));
    o.legacyText = legacyText;
    SetLegacySwitch(17, on(108));
    o.legacySwitchD = on(112);
    SetLegacySwitch(18, on(116));
    SetLegacySwitch(20, on(124));
    o.errorsAlwaysFatal = on(128);
    SetLegacySwitch(22, on(132));
    if (formatVersion >= 5) SetLegacySwitch(23, on(136));
    return ReadConstants(p + kLegacyFixedBytes, length - kLegacyFixedBytes, count, image, imageSize) ? OPTN_READ : OPTN_DAMAGED;
}

// A limit of the [Windows] section: only a positive value replaces it.
void ReadLimit(const IniFile* ini, const char* key, int64_t* limit) {
    if (!ini->FindKey("Windows", key)) return;
    const int32_t value = ini->ReadInteger("Windows", key, 0);
    if (value > 0) *limit = value;
}

}  // namespace

void EngineOptions_SetDefaults() {
    g_EngineOptions = {true, false};
    FreeConstants();
}

OptnResult EngineOptions_ReadOPTN(const uint8_t* payload, size_t length, const uint8_t* image, size_t imageSize,
                                  int32_t formatVersion, bool version2) {
    if (!payload || length < 4) return OPTN_DAMAGED;
    const bool flagsLayout = static_cast<int32_t>(U32At(payload)) < 0;
    const OptnResult result = flagsLayout ? ReadFlagsLayout(payload, length, image, imageSize, formatVersion)
                                          : ReadLegacyLayout(payload, length, image, imageSize, formatVersion);
    if (result == OPTN_READ && version2) {
        g_EngineSettings.boundingBoxModeA = true;
        g_EngineSettings.boundingBoxModeB = true;
    }
    return result;
}

void EngineOptions_ReadIni(const IniFile* ini) {
    if (!ini) return;
    // The orientation keys only reach a display setting that does nothing on this platform.
    if (ini->ReadInteger("DEFAULT", "Debug", 0) != 0) g_EngineSettings.debugFlags = 2;
    g_EngineSettings.trace = ini->ReadInteger("DEFAULT", "Trace", 0) != 0;
    EngineOptions_ReadWindowsKeys(ini);
}

void EngineOptions_ReadWindowsKeys(const IniFile* ini) {
    if (!ini) return;
    if (!g_CommandLineChoices.vertexBufferMethod) {
        switch (ini->ReadInteger("Windows", "VertexBufferMethod", -1)) {
            case 0: g_EngineSettings.vertexBufferMethod = VERTEX_BUFFER_SINGLE; break;
            case 1: g_EngineSettings.vertexBufferMethod = VERTEX_BUFFER_MULTIPLE; break;
            case 2: g_EngineSettings.vertexBufferMethod = VERTEX_BUFFER_NONE; break;
            default: break;
        }
    }
    if (!g_CommandLineChoices.manualVsync && ini->ReadInteger("Windows", "AlternateSyncMethod", 0) != 0) {
        g_EngineSettings.alternateSyncMethod = true;
    }
    if (!g_CommandLineChoices.sleepMargin && ini->FindKey("Windows", "SleepMargin")) {
        const int32_t margin = ini->ReadInteger("Windows", "SleepMargin", 0);
        SetSleepMargin(margin > 0 ? margin : 0);
    }
    ReadLimit(ini, "ImageMaxPixels", &g_EngineSettings.imageMaxPixels);
    ReadLimit(ini, "HttpMaxBodyBytes", &g_EngineSettings.httpMaxBodyBytes);
}
