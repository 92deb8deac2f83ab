#include "engine/Files/IO/Gamepad.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/Files/Base/LoadSave.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/IO/InputEvents.h"
#include "engine/Files/IO/Window.h"
#include "engine/Files/Object/AsyncEvents.h"
#include "engine/Files/Support/DataStructures/DsTables.h"
#include "engine/Files/IO/IO.h"
#include "engine/Files/Runner/DataFile.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Support/Support.h"
#include "engine/Host/Window/HostGamepad.h"
#include "engine/Platform/MemoryManager.h"

const char* const GamepadControlNames[GAMEPAD_CONTROL_COUNT] = {
    "a",      "b",      "x",      "y",       "leftshoulder", "rightshoulder", "lefttrigger",
    "righttrigger", "guide", "start", "leftstick", "rightstick", "dpup", "dpdown",
    "dpleft", "dpright", "leftx", "lefty", "rightx", "righty", "back",
};

namespace {

// A pad came or went: the system event (75) with its map.
void PostGamepadSystemEvent(const char* eventType, int32_t padIndex) {
    const DsMapPair pairs[] = {{"event_type", 0.0, eventType}, {"pad_index", static_cast<double>(padIndex), nullptr}};
    Async_PostEvent(DsMap_CreateWithPairs(2, pairs), kSystemEvent);
}

}  // namespace

void (*g_GamepadSystemEventSink)(const char* eventType, int32_t padIndex) = PostGamepadSystemEvent;

namespace {

constexpr int32_t kSlotCapacity = GAMEPAD_STANDARD_SLOTS + GAMEPAD_POOL_SIZE;

CGamepadMapping* g_database = nullptr;
Gamepad* g_slots[kSlotCapacity] = {};
int32_t g_slotCount = 0;
Gamepad* g_pool[GAMEPAD_POOL_SIZE] = {};
Gamepad* g_standard[GAMEPAD_STANDARD_SLOTS] = {};
// Free pool records: the top is the last entry.
int32_t g_freeStack[GAMEPAD_POOL_SIZE];
int32_t g_freeCount = 0;
bool g_loaded = false;  // the host controller layer started
bool g_warned = false;

const GamepadBackend kHostBackend = {HostGamepad_Init,         HostGamepad_Enumerate, HostGamepad_Open,
                                     HostGamepad_Close,        HostGamepad_ReadStandard, HostGamepad_RawCounts,
                                     HostGamepad_ReadRaw,      HostGamepad_Rumble};
GamepadBackend g_backend = kHostBackend;

char* CopyText(const char* text, size_t length) {
    char* copy = static_cast<char*>(MemoryManager_Alloc(length + 1, __FILE__, __LINE__, true));
    if (!copy) return nullptr;
    if (length) std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

void GuidText(const uint8_t guid[16], char out[33]) {
    for (int i = 0; i < 16; ++i) std::snprintf(out + 2 * i, 3, "%02x", guid[i]);
}

Gamepad* NewGamepad(int32_t buttons, int32_t axes) {
    Gamepad* pad = static_cast<Gamepad*>(MemoryManager_Alloc(sizeof(Gamepad), __FILE__, __LINE__, true));
    if (!pad) return nullptr;
    std::memset(pad, 0, sizeof(Gamepad));
    pad->buttonCount = buttons;
    pad->axisCount = axes;
    pad->threshold = 0.5f;
    pad->deviceId = -1;
    return pad;
}

void FreeGamepad(Gamepad* pad) {
    if (!pad) return;
    if (pad->mapping && !pad->mapping->inDatabase) GamepadMapping_Free(pad->mapping);
    MemoryManager_Free(pad->guid);
    MemoryManager_Free(pad);
}

int32_t SlotIndexOf(const Gamepad* pad) {
    for (int32_t i = 0; i < g_slotCount; ++i) {
        if (g_slots[i] == pad) return i;
    }
    return -1;
}

// Reads a bounded decimal number; false when there is none.
bool ReadNumber(const char*& p, const char* end, int32_t* out) {
    if (p >= end || *p < '0' || *p > '9') return false;
    int32_t value = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        if (value > 100000) return false;  // no control index is that large
        value = value * 10 + (*p - '0');
        ++p;
    }
    *out = value;
    return true;
}

void ParseValue(GamepadMappingControl* control, const char* value, const char* end) {
    GamepadMappingControl parsed = {GAMEPAD_SOURCE_NONE, -1, -1, 0};
    const char* p = value;
    if (p < end && (*p == '+' || *p == '-')) {
        parsed.markers |= *p == '+' ? 1 : 2;
        ++p;
    }
    if (p >= end) return;
    const char kind = *p++;
    if (kind == 'a') {
        const char* digits = p;
        if (!ReadNumber(p, end, &parsed.index)) return;
        if (p < end && *p == '~' && p - digits == 1) parsed.markers |= 4;
        parsed.kind = GAMEPAD_SOURCE_AXIS;
    } else if (kind == 'b') {
        if (!ReadNumber(p, end, &parsed.index)) return;
        parsed.kind = GAMEPAD_SOURCE_BUTTON;
    } else if (kind == 'h') {
        // One hat digit, a point, then the mask.
        if (end - p < 3 || p[0] < '0' || p[0] > '9') return;
        parsed.index = p[0] - '0';
        p += 2;
        if (!ReadNumber(p, end, &parsed.hatMask)) return;
        parsed.kind = GAMEPAD_SOURCE_HAT;
    } else {
        return;
    }
    *control = parsed;
}

int32_t PlatformOf(const char* value, size_t length) {
    const auto is = [&](const char* name) { return std::strlen(name) == length && Text_CompareNoCaseN(value, name, length) == 0; };
    if (is("mac os x")) return GAMEPAD_PLATFORM_MACOS;
    if (is("linux")) return GAMEPAD_PLATFORM_LINUX;
    if (is("android")) return GAMEPAD_PLATFORM_ANDROID;
    return GAMEPAD_PLATFORM_WINDOWS;
}

// Parses the line [text, end); null without two commas.
CGamepadMapping* ParseLine(const char* text, const char* end) {
    const char* comma1 = static_cast<const char*>(std::memchr(text, ',', static_cast<size_t>(end - text)));
    if (!comma1) return nullptr;
    const char* comma2 = static_cast<const char*>(std::memchr(comma1 + 1, ',', static_cast<size_t>(end - comma1 - 1)));
    if (!comma2) return nullptr;
    CGamepadMapping* m = static_cast<CGamepadMapping*>(MemoryManager_Alloc(sizeof(CGamepadMapping), __FILE__, __LINE__, true));
    if (!m) return nullptr;
    std::memset(m, 0, sizeof *m);
    m->guid = CopyText(text, static_cast<size_t>(comma1 - text));
    m->name = CopyText(comma1 + 1, static_cast<size_t>(comma2 - comma1 - 1));
    m->platform = GAMEPAD_PLATFORM_WINDOWS;
    for (GamepadMappingControl& c : m->controls) c = {GAMEPAD_SOURCE_NONE, -1, -1, 0};
    const char* field = comma2 + 1;
    while (field < end) {
        const char* fieldEnd = static_cast<const char*>(std::memchr(field, ',', static_cast<size_t>(end - field)));
        if (!fieldEnd) fieldEnd = end;
        const char* colon = static_cast<const char*>(std::memchr(field, ':', static_cast<size_t>(fieldEnd - field)));
        if (!colon) break;  // a field without a colon ends the line
        const size_t keyLength = static_cast<size_t>(colon - field);
        const char* value = colon + 1;
        const size_t valueLength = static_cast<size_t>(fieldEnd - value);
        if (valueLength > 0) {
            if (keyLength == 8 && Text_CompareNoCaseN(field, "platform", 8) == 0) {
                m->platform = PlatformOf(value, valueLength);
            } else {
                for (int32_t i = 0; i < GAMEPAD_CONTROL_COUNT; ++i) {
                    if (std::strlen(GamepadControlNames[i]) == keyLength &&
                        Text_CompareNoCaseN(field, GamepadControlNames[i], keyLength) == 0) {
                        ParseValue(&m->controls[i], value, fieldEnd);
                        break;
                    }
                }
            }
        }
        if (fieldEnd == end) break;
        field = fieldEnd + 1;
    }
    return m;
}

void LogUnparsable(const char* text, size_t length) {
    char* copy = CopyText(text, length);
    g_DebugConsole->Output("Unable to parse mapping string - %s\n", copy ? copy : "");
    MemoryManager_Free(copy);
}

// Bit of a hat direction; DirectInput-style hats give one of eight directions.
float HatSource(const int32_t* hats, int32_t count, int32_t index, int32_t mask) {
    if (index < 0 || index >= count) return 0.0f;
    return (hats[index] & mask) != 0 ? 1.0f : 0.0f;
}

void PostConnection(const Gamepad* pad, bool connected) {
    if (g_GamepadSystemEventSink) g_GamepadSystemEventSink(connected ? "gamepad discovered" : "gamepad lost", SlotIndexOf(pad));
}

int32_t PopFree() { return g_freeCount > 0 ? g_freeStack[--g_freeCount] : -1; }
void PushFree(int32_t record) {
    if (g_freeCount < GAMEPAD_POOL_SIZE) g_freeStack[g_freeCount++] = record;
}

int32_t PoolIndexOf(const Gamepad* pad) {
    for (int32_t i = 0; i < GAMEPAD_POOL_SIZE; ++i) {
        if (g_pool[i] == pad) return i;
    }
    return -1;
}

void ReleaseDevice(Gamepad* pad) {
    if (pad->deviceId >= 0) g_backend.close(pad->deviceId);
    pad->deviceId = -1;
    pad->SetDescription("");
    pad->SetConnected(false);
}

bool OptionBit2() { return (g_GameHeader.optionMaskB & 4u) != 0; }

void PollStandard() {
    if (!g_loaded || !OptionBit2() || !g_MainWindowActive) return;
    for (int32_t i = 0; i < GAMEPAD_STANDARD_SLOTS && i < g_slotCount; ++i) {
        Gamepad* pad = g_slots[i];
        if (!pad || !pad->connected || pad->deviceId < 0) continue;
        float buttons[16], axes[4];
        if (!g_backend.readStandard(pad->deviceId, buttons, axes)) {
            ReleaseDevice(pad);
            continue;
        }
        pad->Update(buttons, 16, axes, 4);
        g_backend.rumble(pad->deviceId, pad->vibrationLeft, pad->vibrationRight);
    }
}

void PollRaw() {
    if (g_IONoDirectInput) return;
    for (int32_t i = GAMEPAD_STANDARD_SLOTS; i < g_slotCount; ++i) {
        Gamepad* pad = g_slots[i];
        if (!pad || pad->deviceId < 0) continue;
        int32_t nb = 0, na = 0, nh = 0;
        float buttons[GAMEPAD_RAW_BUTTONS] = {};
        float axes[GAMEPAD_RAW_AXES] = {};
        int32_t hats[GAMEPAD_MAX_HATS] = {};
        if (!g_backend.rawCounts(pad->deviceId, &nb, &na, &nh) ||
            !g_backend.readRaw(pad->deviceId, buttons, nb < GAMEPAD_RAW_BUTTONS ? nb : GAMEPAD_RAW_BUTTONS, axes,
                               na < GAMEPAD_RAW_AXES ? na : GAMEPAD_RAW_AXES, hats, nh < GAMEPAD_MAX_HATS ? nh : GAMEPAD_MAX_HATS)) {
            if (pad->connected) g_DebugConsole->Output("Lost device -> %s - %08x\n", pad->description, 0u);
            pad->SetConnected(false);
            continue;
        }
        if (nb > GAMEPAD_RAW_BUTTONS) nb = GAMEPAD_RAW_BUTTONS;
        if (na > GAMEPAD_RAW_AXES) na = GAMEPAD_RAW_AXES;
        if (nh > GAMEPAD_MAX_HATS) nh = GAMEPAD_MAX_HATS;
        if (pad->mapping) {
            CGamepadMapping_Apply(pad, pad->mapping, buttons, nb, axes, na, hats, nh);
        } else {
            pad->UpdateWithHats(buttons, nb, axes, na, hats, nh);
        }
        pad->SetConnected(true);
    }
}

}  // namespace

// ---- Mapping database -----------------------------------------------------------------------

CGamepadMapping* Gamepad_ParseMapping(const char* text) {
    if (!text) return nullptr;
    return ParseLine(text, text + std::strlen(text));
}

namespace {

// A real database holds a few thousand mappings. Each costs a few hundred bytes, so a file of
// three-byte lines would cost a hundred times its size without a bound.
constexpr int32_t kMaxMappingsPerText = 65536;

}  // namespace

int32_t Gamepad_ParseMappingText(const char* text, int32_t length) {
    if (!text || length <= 0) return 0;
    int32_t added = 0;
    const char* p = text;
    const char* end = text + length;
    while (p < end) {
        if (added == kMaxMappingsPerText) {
            g_DebugConsole->Output("Gamepad mappings: only the first %d of a text are read\n", kMaxMappingsPerText);
            break;
        }
        while (p < end && (*p == '\r' || *p == '\n')) ++p;
        if (p >= end) break;
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n' && *lineEnd != '\0') ++lineEnd;
        if (*p != '#') {
            if (CGamepadMapping* m = ParseLine(p, lineEnd)) {
                Gamepad_AddMapping(m);
                ++added;
            } else {
                LogUnparsable(p, static_cast<size_t>(lineEnd - p));
            }
        }
        if (lineEnd < end && *lineEnd == '\0') break;
        p = lineEnd;
    }
    return added;
}

void Gamepad_AddMapping(CGamepadMapping* mapping) {
    if (!mapping) return;
    mapping->inDatabase = true;
    mapping->next = g_database;
    g_database = mapping;
}

int32_t Gamepad_AddMappingsFromFile(const char* fileName) {
    if (!fileName || !*fileName) return 0;
    constexpr size_t kMaxBytes = size_t{16} << 20;  // far above any real database
    size_t size = 0;
    // The save area's file, else the bundle's (a pipe or device is refused at once); one that
    // is there but cannot be read says why.
    HostFileStatus status = HostFileStatus::Ok;
    uint8_t* text = LoadSave_ReadFile(fileName, &size, &status, kMaxBytes);
    if (!text && status != HostFileStatus::NotFound) {
        g_DebugConsole->Output("Unable to read %s: %s\n", fileName, HostFile_StatusText(status));
    }
    const int32_t added = text ? Gamepad_ParseMappingText(reinterpret_cast<char*>(text), static_cast<int32_t>(size)) : 0;
    MemoryManager_Free(text);
    return added;
}

CGamepadMapping* Gamepad_FindMapping(const uint8_t guid[16]) {
    char text[33];
    GuidText(guid, text);
    for (CGamepadMapping* m = g_database; m; m = m->next) {
        if (m->platform == GAMEPAD_PLATFORM_WINDOWS && m->guid && Text_CompareNoCase(m->guid, text) == 0) return m;
    }
    return nullptr;
}

char* GamepadMapping_ToString(const CGamepadMapping* m) {
    if (!m) return nullptr;
    const char* platform = m->platform == GAMEPAD_PLATFORM_MACOS     ? "Mac OS X"
                           : m->platform == GAMEPAD_PLATFORM_ANDROID ? "android"
                           : m->platform == GAMEPAD_PLATFORM_LINUX   ? "linux"
                                                                     : "Windows";
    const size_t capacity = std::strlen(m->guid ? m->guid : "") + std::strlen(m->name ? m->name : "") + 64 +
                            GAMEPAD_CONTROL_COUNT * 48;
    char* out = static_cast<char*>(MemoryManager_Alloc(capacity, __FILE__, __LINE__, true));
    if (!out) return nullptr;
    int at = std::snprintf(out, capacity, "%s,%s,platform:%s,", m->guid ? m->guid : "", m->name ? m->name : "", platform);
    for (int32_t i = 0; i < GAMEPAD_CONTROL_COUNT && at >= 0 && static_cast<size_t>(at) < capacity; ++i) {
        const GamepadMappingControl& c = m->controls[i];
        const size_t room = capacity - static_cast<size_t>(at);
        if (c.kind == GAMEPAD_SOURCE_AXIS) at += std::snprintf(out + at, room, "%s:a%d,", GamepadControlNames[i], c.index);
        else if (c.kind == GAMEPAD_SOURCE_BUTTON) at += std::snprintf(out + at, room, "%s:b%d,", GamepadControlNames[i], c.index);
        else if (c.kind == GAMEPAD_SOURCE_HAT)
            at += std::snprintf(out + at, room, "%s:h%d.%d,", GamepadControlNames[i], c.index, c.hatMask);
    }
    return out;
}

void GamepadMapping_Free(CGamepadMapping* m) {
    if (!m) return;
    MemoryManager_Free(m->guid);
    MemoryManager_Free(m->name);
    MemoryManager_Free(m);
}

void Gamepad_ClearDatabase() {
    for (int32_t i = 0; i < kSlotCapacity; ++i) {
        if (g_slots[i] && g_slots[i]->mapping && g_slots[i]->mapping->inDatabase) g_slots[i]->mapping = nullptr;
    }
    for (Gamepad* pad : g_pool) {
        if (pad && pad->mapping && pad->mapping->inDatabase) pad->mapping = nullptr;
    }
    while (g_database) {
        CGamepadMapping* next = g_database->next;
        GamepadMapping_Free(g_database);
        g_database = next;
    }
}

CGamepadMapping* Gamepad_DatabaseHead() { return g_database; }

void Gamepad_LoadDatabases() {
    Gamepad_ClearDatabase();
    Gamepad_ParseMappingText(kGamepadBuiltinMappings, static_cast<int32_t>(std::strlen(kGamepadBuiltinMappings)));
    Gamepad_AddMappingsFromFile("gamecontrollerdb.txt");
    if (char* value = Platform_GetEnvironmentVariable("SDL_GAMECONTROLLERCONFIG")) {
        if (CGamepadMapping* m = Gamepad_ParseMapping(value)) Gamepad_AddMapping(m);
        MemoryManager_Free(value);
    }
}

void CGamepadMapping_Apply(Gamepad* pad, const CGamepadMapping* m, const float* rawButtons, int32_t buttonCount,
                           const float* rawAxes, int32_t axisCount, const int32_t* rawHats, int32_t hatCount) {
    bool usedButton[GAMEPAD_RAW_BUTTONS] = {};
    bool usedAxis[GAMEPAD_RAW_AXES] = {};
    if (buttonCount > GAMEPAD_RAW_BUTTONS) buttonCount = GAMEPAD_RAW_BUTTONS;
    if (axisCount > GAMEPAD_RAW_AXES) axisCount = GAMEPAD_RAW_AXES;
    float buttons[GAMEPAD_MAX_BUTTONS] = {};
    float axes[GAMEPAD_MAX_AXES] = {};
    const auto source = [&](const GamepadMappingControl& c, bool forAxis) -> float {
        switch (c.kind) {
            case GAMEPAD_SOURCE_BUTTON:
                if (c.index < 0 || c.index >= buttonCount) return 0.0f;
                if (!forAxis) usedButton[c.index] = true;
                return rawButtons[c.index];
            case GAMEPAD_SOURCE_AXIS:
                if (c.index < 0 || c.index >= axisCount) return 0.0f;
                if (forAxis) {
                    usedAxis[c.index] = true;
                    return rawAxes[c.index];
                }
                return (rawAxes[c.index] + 1.0f) / 2.0f;
            case GAMEPAD_SOURCE_HAT: return HatSource(rawHats, hatCount, c.index, c.hatMask);
            default: return 0.0f;
        }
    };
    for (int32_t i = 0; i < 16; ++i) buttons[i] = source(m->controls[i], false);
    buttons[16] = source(m->controls[20], false);
    for (int32_t i = 0; i < 4; ++i) axes[i] = source(m->controls[16 + i], true);
    int32_t nb = 17, na = 4;
    for (int32_t i = 0; i < buttonCount; ++i) {
        if (!usedButton[i]) buttons[nb++] = rawButtons[i];
    }
    for (int32_t i = 0; i < axisCount; ++i) {
        if (!usedAxis[i]) axes[na++] = rawAxes[i];
    }
    pad->buttonCount = nb;
    pad->axisCount = na;
    pad->Update(buttons, nb, axes, na);
}

// ---- Gamepad --------------------------------------------------------------------------------

float Gamepad::Value(int32_t code, bool previous) const {
    if (code < 0) return 0.0f;
    const float* b = previous ? previousButtons : buttons;
    const float* a = previous ? previousAxes : axes;
    if (code & 0x1000) {
        const int32_t n = code & ~(0x1000 | 0x2000 | 0x4000);
        if (n >= axisCount) return 0.0f;
        const float v = a[n];
        if (code & 0x2000) return v < -deadZone ? std::fabs(v) : 0.0f;
        return v > deadZone ? v : 0.0f;
    }
    if (code >= buttonCount) return 0.0f;
    return b[code];
}

bool Gamepad::ButtonDown(int32_t code) const { return code >= 0 && Value(code, false) >= threshold; }
bool Gamepad::ButtonPressed(int32_t code) const {
    return code >= 0 && Value(code, false) >= threshold && Value(code, true) < threshold;
}
bool Gamepad::ButtonReleased(int32_t code) const {
    return code >= 0 && Value(code, false) < threshold && Value(code, true) >= threshold;
}
float Gamepad::ButtonValue(int32_t code) const {
    if (code < 0) return 0.0f;
    return Value(code, false);
}

float Gamepad::AxisValue(int32_t code) const {
    if (code < 0) return 0.0f;
    if (code & 0x1000) {
        const int32_t n = code & ~0x1000;
        return n < buttonCount ? buttons[n] : 0.0f;
    }
    const float sign = (code & 0x8000) ? -1.0f : 1.0f;
    const int32_t n = code & ~0x8000;
    if (n >= axisCount) return 0.0f;
    const float v = axes[n];
    const float d = deadZone;
    if (d <= 0.0f) return v * sign;
    if (std::fabs(v) < d) return 0.0f;
    float result;
    if (d >= 1.0f) result = v < 0 ? -1.0f : 1.0f;
    else result = (std::fabs(v) - d) / (1.0f - d) * (v < 0 ? -1.0f : 1.0f);
    return result * sign;
}

int32_t Gamepad::HatValue(int32_t index) const { return index >= 0 && index < hatCount ? hats[index] : 0; }

void Gamepad::SetConnected(bool flag) {
    if (flag != connected) {
        connected = flag;
        PostConnection(this, flag);
    }
    if (!connected) Reset();
}

void Gamepad::Update(const float* newButtons, int32_t nb, const float* newAxes, int32_t na) {
    if (nb > GAMEPAD_MAX_BUTTONS) nb = GAMEPAD_MAX_BUTTONS;
    if (na > GAMEPAD_MAX_AXES) na = GAMEPAD_MAX_AXES;
    std::memcpy(previousButtons, buttons, sizeof buttons);
    std::memcpy(previousAxes, axes, sizeof axes);
    if (newButtons) {
        buttonCount = nb;
        std::memset(buttons, 0, sizeof buttons);
        std::memcpy(buttons, newButtons, sizeof(float) * static_cast<size_t>(nb));
    }
    if (newAxes) {
        axisCount = na;
        std::memset(axes, 0, sizeof axes);
        std::memcpy(axes, newAxes, sizeof(float) * static_cast<size_t>(na));
    }
}

void Gamepad::UpdateWithHats(const float* newButtons, int32_t nb, const float* newAxes, int32_t na,
                             const int32_t* newHats, int32_t nh) {
    if (nh > GAMEPAD_MAX_HATS) nh = GAMEPAD_MAX_HATS;
    Update(newButtons, nb, newAxes, na);
    std::memcpy(previousHats, hats, sizeof hats);
    if (newHats) {
        hatCount = nh;
        std::memset(hats, 0, sizeof hats);
        std::memcpy(hats, newHats, sizeof(int32_t) * static_cast<size_t>(nh));
    }
}

void Gamepad::Reset() {
    std::memset(previousButtons, 0, sizeof previousButtons);
    std::memset(buttons, 0, sizeof buttons);
    std::memset(axes, 0, sizeof axes);
    std::memset(previousAxes, 0, sizeof previousAxes);
    std::memset(hats, 0, sizeof hats);
    std::memset(previousHats, 0, sizeof previousHats);
}

void Gamepad::SetDescription(const char* text) {
    if (!text || std::strncmp(description, text, sizeof description) == 0) return;
    std::strncpy(description, text, sizeof description - 1);
    description[sizeof description - 1] = '\0';
}

void Gamepad::SetGUID(const uint8_t guid16[16]) {
    if (mapping && !mapping->inDatabase) GamepadMapping_Free(mapping);
    mapping = nullptr;
    char text[33];
    GuidText(guid16, text);
    MemoryManager_Free(guid);
    guid = CopyText(text, 32);
    mapping = Gamepad_FindMapping(guid16);
}

void Gamepad::SetVibration(float left, float right) {
    vibrationLeft = left < 0 ? 0 : left > 1 ? 1 : left;
    vibrationRight = right < 0 ? 0 : right > 1 ? 1 : right;
}

void Gamepad::TestMapping(const char* text) {
    RemoveMapping();
    mapping = Gamepad_ParseMapping(text);
}

void Gamepad::RemoveMapping() {
    if (mapping && !mapping->inDatabase) GamepadMapping_Free(mapping);
    mapping = nullptr;
}

// ---- Slots ----------------------------------------------------------------------------------

void Gamepad_SetBackend(const GamepadBackend* backend) { g_backend = backend ? *backend : kHostBackend; }

void Gamepad_CreatePool() {
    for (int32_t i = 0; i < GAMEPAD_POOL_SIZE; ++i) {
        if (!g_pool[i]) g_pool[i] = NewGamepad(GAMEPAD_RAW_BUTTONS, GAMEPAD_RAW_AXES);
    }
    // Record 0 on top, then 1, 2, ...
    g_freeCount = 0;
    for (int32_t i = GAMEPAD_POOL_SIZE - 1; i >= 0; --i) PushFree(i);
}

void Gamepad_Init(int32_t n) {
    if (n < 0) n = 0;
    if (n > GAMEPAD_POOL_SIZE) n = GAMEPAD_POOL_SIZE;
    g_DebugConsole->Output("Attempting to set gamepadcount to %d\n", n + GAMEPAD_STANDARD_SLOTS);
    for (int32_t i = 0; i < GAMEPAD_STANDARD_SLOTS; ++i) {
        FreeGamepad(g_standard[i]);
        g_standard[i] = NewGamepad(16, 4);
        g_slots[i] = g_standard[i];
        if (g_slots[i]) g_slots[i]->standard = true;
    }
    for (int32_t i = 0; i < n; ++i) g_slots[GAMEPAD_STANDARD_SLOTS + i] = g_pool[i];
    for (int32_t i = n; i < GAMEPAD_POOL_SIZE; ++i) g_slots[GAMEPAD_STANDARD_SLOTS + i] = nullptr;
    g_slotCount = GAMEPAD_STANDARD_SLOTS + n;
    Gamepad_Rescan();
}

void Gamepad_InitDevices() {
    g_loaded = g_backend.init();
    Gamepad_Init(g_IONoDirectInput ? 0 : GAMEPAD_POOL_SIZE);
}

void Gamepad_Rescan() {
    if (!g_loaded) return;
    HostPadDevice devices[32];
    const int32_t count = g_backend.enumerate(devices, 32);
    const auto present = [&](int32_t id, bool standard) {
        for (int32_t i = 0; i < count; ++i) {
            if (devices[i].instanceId == id && devices[i].standard == standard) return true;
        }
        return false;
    };
    // Lost devices first, so their slots can be taken again.
    for (int32_t i = 0; i < g_slotCount; ++i) {
        Gamepad* pad = g_slots[i];
        if (!pad || pad->deviceId < 0 || present(pad->deviceId, pad->standard)) continue;
        ReleaseDevice(pad);
        if (!pad->standard) PushFree(PoolIndexOf(pad));
    }
    for (int32_t d = 0; d < count; ++d) {
        const HostPadDevice& device = devices[d];
        bool bound = false;
        for (int32_t i = 0; i < g_slotCount; ++i) {
            if (g_slots[i] && g_slots[i]->deviceId == device.instanceId && g_slots[i]->standard == device.standard) bound = true;
        }
        if (bound) continue;
        if (device.standard) {
            if (!OptionBit2()) continue;
            for (int32_t i = 0; i < GAMEPAD_STANDARD_SLOTS && i < g_slotCount; ++i) {
                Gamepad* pad = g_slots[i];
                if (!pad || pad->deviceId >= 0) continue;
                if (!g_backend.open(device.instanceId, true)) break;
                pad->deviceId = device.instanceId;
                pad->SetDescription("XInput STANDARD GAMEPAD");
                pad->SetConnected(true);
                break;
            }
        } else {
            if (g_IONoDirectInput || g_slotCount <= GAMEPAD_STANDARD_SLOTS) continue;
            if (!g_backend.open(device.instanceId, false)) continue;
            const int32_t record = PopFree();
            if (record < 0 || !g_pool[record]) {
                g_backend.close(device.instanceId);
                continue;
            }
            Gamepad* pad = g_pool[record];
            pad->deviceId = device.instanceId;
            pad->standard = false;
            pad->SetGUID(device.productGuid);
            pad->SetDescription(pad->mapping && pad->mapping->name ? pad->mapping->name : device.name);
        }
    }
}

void Gamepad_Update() {
    PollRaw();
    PollStandard();
}

void Gamepad_Shutdown() {
    for (int32_t i = 0; i < kSlotCapacity; ++i) {
        if (g_slots[i] && g_slots[i]->deviceId >= 0 && g_loaded) g_backend.close(g_slots[i]->deviceId);
        g_slots[i] = nullptr;
    }
    for (Gamepad*& pad : g_standard) {
        FreeGamepad(pad);
        pad = nullptr;
    }
    for (Gamepad*& pad : g_pool) {
        FreeGamepad(pad);
        pad = nullptr;
    }
    g_slotCount = 0;
    g_freeCount = 0;
    g_loaded = false;
    g_warned = false;
}

bool Gamepad_IsXInputLoaded() { return g_loaded; }

void Gamepad_WarnNoXInput() {
    if (g_warned) return;
    g_warned = true;
    g_DebugConsole->Output("!!!!! %s not found. Gamepad support disabled\n", "xinput1_3.dll");
}

int32_t Gamepad_GetSlotCount() { return g_slotCount; }
Gamepad* Gamepad_GetSlot(int32_t index) { return index >= 0 && index < g_slotCount ? g_slots[index] : nullptr; }

void Gamepad_PostDiscoveredEvents() {
    for (int32_t i = 0; i < g_slotCount; ++i) {
        if (g_slots[i] && g_slots[i]->connected && g_GamepadSystemEventSink) g_GamepadSystemEventSink("gamepad discovered", i);
    }
}

int32_t Gamepad_ButtonCode(int32_t slot, int32_t code) {
    if (code < 0x8000) return code;
    if (slot < GAMEPAD_STANDARD_SLOTS) {
        static const int32_t kStandard[16] = {12, 13, 14, 15, 8, 9, 10, 11, 5, 4, 6, 7, 0, 1, 2, 3};
        return code >= 32769 && code <= 32784 ? kStandard[code - 32769] : 0;
    }
    return code >= 32769 && code <= 32784 ? code - 32769 : code;
}

int32_t Gamepad_AxisCode(int32_t slot, int32_t code) {
    if (code < 0x8000) return code;
    if (slot < GAMEPAD_STANDARD_SLOTS) {
        switch (code) {
            case 32785: return 0;
            case 32786: return 0x8001;
            case 32787: return 2;
            case 32788: return 0x8003;
            default: return 0;
        }
    }
    return code >= 32785 && code <= 32788 ? code - 32785 : code;
}

bool Gamepad_ReadLegacyJoystick(int32_t id, LegacyJoystick* out) {
    int32_t seen = 0;
    for (int32_t i = 0; i < g_slotCount; ++i) {
        const Gamepad* pad = g_slots[i];
        if (!pad || !pad->connected) continue;
        if (++seen != (id == 2 ? 2 : 1)) continue;
        std::memset(out, 0, sizeof *out);
        const auto raw = [&](int32_t axis) -> uint32_t {
            if (axis >= pad->axisCount) return 32767;
            const float v = pad->axes[axis] < -1 ? -1 : pad->axes[axis] > 1 ? 1 : pad->axes[axis];
            return static_cast<uint32_t>((v + 1.0f) * 32767.5f);
        };
        // Slots count y upwards; the legacy interface counts it downwards.
        out->x = raw(0);
        out->y = 65535u - raw(1);
        out->z = raw(2);
        out->r = raw(3);
        out->u = raw(4);
        out->v = raw(5);
        for (int32_t b = 0; b < 32 && b < pad->buttonCount; ++b) {
            if (pad->buttons[b] >= pad->threshold) out->buttons |= 1u << b;
        }
        out->pov = 65535;
        if (pad->hatCount > 0) {
            static const int32_t kAngle[16] = {-1, 0, 9000, 4500, 18000, -1, 13500, -1, 27000, 31500, -1, -1, 22500, -1, -1, -1};
            const int32_t angle = kAngle[pad->hats[0] & 15];
            if (angle >= 0) out->pov = static_cast<uint32_t>(angle);
        }
        out->axisCount = pad->axisCount;
        out->buttonCount = pad->buttonCount;
        out->hasPov = pad->hatCount > 0;
        const size_t length = strnlen(pad->description, sizeof out->name - 1);
        std::memcpy(out->name, pad->description, length);
        out->name[length] = '\0';
        return true;
    }
    return false;
}
