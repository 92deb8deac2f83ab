// Game controllers and joysticks through the system's controller layer. Main thread only.
#pragma once

#include <cstdint>

struct HostPadDevice {
    int32_t instanceId;
    bool standard;            // the system knows its layout: read with HostGamepad_ReadStandard
    uint8_t productGuid[16];  // vendor and product ids (little-endian) then zeros and "PIDVID"
    char name[128];
};

// Starts the controller layer when needed; false when it cannot.
bool HostGamepad_Init();
void HostGamepad_Shutdown();
// The attached devices; returns how many (at most capacity are written).
int32_t HostGamepad_Enumerate(HostPadDevice* out, int32_t capacity);
bool HostGamepad_Open(int32_t instanceId, bool standard);
void HostGamepad_Close(int32_t instanceId);
// The standard layout: 16 buttons in the order d-pad up, down, left, right, start, back, left
// stick, right stick, left shoulder, right shoulder, left trigger, right trigger, a, b, x, y
// (0..1); axes left x, left y, right x, right y in -1..1 with up positive.
bool HostGamepad_ReadStandard(int32_t instanceId, float* buttons16, float* axes4);
bool HostGamepad_RawCounts(int32_t instanceId, int32_t* buttons, int32_t* axes, int32_t* hats);
// Raw controls: buttons 0/1, axes -1..1, hats as bits 1 up, 2 right, 4 down, 8 left.
bool HostGamepad_ReadRaw(int32_t instanceId, float* buttons, int32_t buttonCount, float* axes, int32_t axisCount,
                         int32_t* hats, int32_t hatCount);
void HostGamepad_Rumble(int32_t instanceId, float left, float right);
