// Gamepad slots and the mapping database. Slots 0..3 hold controllers whose layout the system
// knows (read in the standard layout); slots 4..11 hold other game controllers, whose raw
// controls a mapping of the database may rearrange into the standard layout. Main thread only.
#pragma once

#include <cstdint>

#include "engine/Files/Code/Value/ScriptValue.h"

struct HostPadDevice;

constexpr int32_t GAMEPAD_STANDARD_SLOTS = 4;
constexpr int32_t GAMEPAD_POOL_SIZE = 8;
constexpr int32_t GAMEPAD_MAX_BUTTONS = 160;
constexpr int32_t GAMEPAD_MAX_AXES = 48;
constexpr int32_t GAMEPAD_MAX_HATS = 8;
// Raw controls beyond these are not read.
constexpr int32_t GAMEPAD_RAW_BUTTONS = 128;
constexpr int32_t GAMEPAD_RAW_AXES = 40;

// ---- Mapping database -----------------------------------------------------------------------

enum GamepadControlKind : int32_t {
    GAMEPAD_SOURCE_NONE = 0,
    GAMEPAD_SOURCE_AXIS = 1,
    GAMEPAD_SOURCE_BUTTON = 2,
    GAMEPAD_SOURCE_HAT = 3,
};
constexpr int32_t GAMEPAD_CONTROL_COUNT = 21;
extern const char* const GamepadControlNames[GAMEPAD_CONTROL_COUNT];

enum GamepadPlatform : int32_t {
    GAMEPAD_PLATFORM_WINDOWS = 0,
    GAMEPAD_PLATFORM_MACOS = 1,
    GAMEPAD_PLATFORM_ANDROID = 4,
    GAMEPAD_PLATFORM_LINUX = 6,
};

struct GamepadMappingControl {
    int32_t kind;
    int32_t index;    // source index, -1 at start
    int32_t hatMask;  // -1 at start
    int32_t markers;  // 1 leading "+", 2 leading "-", 4 trailing "~"; kept, not used
};

struct CGamepadMapping {
    CGamepadMapping* next;
    char* guid;  // memory-manager texts
    char* name;
    int32_t platform;
    bool inDatabase;
    GamepadMappingControl controls[GAMEPAD_CONTROL_COUNT];
};

// Parses one mapping line; null when it has fewer than two commas. Not in the database.
CGamepadMapping* Gamepad_ParseMapping(const char* text);
// Parses a database text (lines end at CR or LF; "#" starts a comment line); every mapping is
// pushed at the head, at most 65536 of one text. Returns how many were added.
int32_t Gamepad_ParseMappingText(const char* text, int32_t length);
// Reads and parses a mapping file; 0 when it does not exist.
int32_t Gamepad_AddMappingsFromFile(const char* fileName);
// Pushes a mapping at the head of the database.
void Gamepad_AddMapping(CGamepadMapping* mapping);
CGamepadMapping* Gamepad_FindMapping(const uint8_t guid[16]);
// A new memory-manager text.
char* GamepadMapping_ToString(const CGamepadMapping* mapping);
void GamepadMapping_Free(CGamepadMapping* mapping);
// Frees every database mapping.
void Gamepad_ClearDatabase();
CGamepadMapping* Gamepad_DatabaseHead();
// Parses our built-in database text, then gamecontrollerdb.txt, then SDL_GAMECONTROLLERCONFIG.
void Gamepad_LoadDatabases();
// The built-in database text.
extern const char* const kGamepadBuiltinMappings;

// ---- Slots ----------------------------------------------------------------------------------

struct Gamepad {
    bool connected;
    int32_t buttonCount, axisCount, hatCount;
    float previousButtons[GAMEPAD_MAX_BUTTONS];
    float buttons[GAMEPAD_MAX_BUTTONS];
    float axes[GAMEPAD_MAX_AXES];
    float previousAxes[GAMEPAD_MAX_AXES];
    int32_t hats[GAMEPAD_MAX_HATS];
    int32_t previousHats[GAMEPAD_MAX_HATS];
    CGamepadMapping* mapping;
    char* guid;  // 32 hex digits, raw slots only; memory-manager text
    float threshold;
    float deadZone;
    float vibrationLeft, vibrationRight;
    char description[512];
    // Host binding: the device feeding the slot, -1 none.
    int32_t deviceId;
    bool standard;

    bool ButtonDown(int32_t code) const;
    bool ButtonPressed(int32_t code) const;
    bool ButtonReleased(int32_t code) const;
    float ButtonValue(int32_t code) const;
    float AxisValue(int32_t code) const;
    int32_t ButtonCount() const { return connected ? buttonCount : 0; }
    int32_t AxisCount() const { return connected ? axisCount : 0; }
    int32_t HatCount() const { return connected ? hatCount : 0; }
    int32_t HatValue(int32_t index) const;
    void SetConnected(bool flag);
    void Update(const float* newButtons, int32_t nb, const float* newAxes, int32_t na);
    void UpdateWithHats(const float* newButtons, int32_t nb, const float* newAxes, int32_t na, const int32_t* newHats,
                        int32_t nh);
    void Reset();
    void SetDescription(const char* text);
    void SetGUID(const uint8_t guid16[16]);
    void SetVibration(float left, float right);
    void TestMapping(const char* text);
    void RemoveMapping();

private:
    float Value(int32_t code, bool previous) const;
};

// Host access, replaceable by tests.
struct GamepadBackend {
    bool (*init)();
    int32_t (*enumerate)(HostPadDevice* out, int32_t capacity);
    bool (*open)(int32_t id, bool standard);
    void (*close)(int32_t id);
    bool (*readStandard)(int32_t id, float* buttons16, float* axes4);
    bool (*rawCounts)(int32_t id, int32_t* buttons, int32_t* axes, int32_t* hats);
    bool (*readRaw)(int32_t id, float* buttons, int32_t nb, float* axes, int32_t na, int32_t* hats, int32_t nh);
    void (*rumble)(int32_t id, float left, float right);
};
// Null restores the system's controller layer.
void Gamepad_SetBackend(const GamepadBackend* backend);
// Connect and disconnect notices: "gamepad discovered" / "gamepad lost" with the pad index.
// The asynchronous system event is raised through this sink.
extern void (*g_GamepadSystemEventSink)(const char* eventType, int32_t padIndex);

void Gamepad_CreatePool();
// Slot count n + 4; slots 0..3 get fresh records, slots 4.. the pool records.
void Gamepad_Init(int32_t n);
// Starts the host controller layer, then Gamepad_Init(8) (4 slots with -nodirectinput).
void Gamepad_InitDevices();
// Reads every bound device (once per step, from IO_Update).
void Gamepad_Update();
// Attaches new devices and drops lost ones (device change).
void Gamepad_Rescan();
void Gamepad_Shutdown();
bool Gamepad_IsXInputLoaded();
void Gamepad_WarnNoXInput();
int32_t Gamepad_GetSlotCount();
Gamepad* Gamepad_GetSlot(int32_t index);  // null outside the table
// The script's gp_* constants to a slot's codes.
int32_t Gamepad_ButtonCode(int32_t slot, int32_t code);
int32_t Gamepad_AxisCode(int32_t slot, int32_t code);
// Applies a mapping to one poll of raw values and feeds the slot.
void CGamepadMapping_Apply(Gamepad* pad, const CGamepadMapping* mapping, const float* rawButtons, int32_t buttonCount,
                           const float* rawAxes, int32_t axisCount, const int32_t* rawHats, int32_t hatCount);

// Registers the gamepad built-ins and loads the mapping databases.
void InitGamepadFunctions();

struct LegacyJoystick;
// The legacy joystick id (1 or 2) read from the first or second connected slot.
bool Gamepad_ReadLegacyJoystick(int32_t id, LegacyJoystick* out);
