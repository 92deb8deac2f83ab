// On-screen rectangles that act as a key or a mouse button while a pointer touches them.
#pragma once

#include <cstdint>

class IniFile;

constexpr int32_t IO_VIRTUAL_KEY_COUNT = 128;

struct VirtualKey {
    uint16_t flags;  // bit 0 in use, bit 1 visible
    int16_t index;   // own slot; the script handle is index + 1
    int32_t left, top, right, bottom;  // GUI units; right and bottom exclusive
    int32_t width, height;
    int32_t u, v;
    int32_t key;     // 1..255, 0 none
    int32_t button;  // mouse button 1..3 when key is 0
};

enum : uint16_t {
    VIRTUAL_KEY_IN_USE = 1,
    VIRTUAL_KEY_VISIBLE = 2,
};

// Null before VirtualKeys_Init and after VirtualKeys_Shutdown.
VirtualKey* IO_GetVirtualKeys();
void VirtualKeys_Init();
void VirtualKeys_Shutdown();

VirtualKey* IO_FindFreeVirtualKey();
void IO_DeleteVirtualKey(int32_t slot);
// Reads the IO_VIRTUAL_BUTTONS section and its IO_BUTTON_<n> sections.
void IO_LoadVirtualKeys(const IniFile* ini);
// Hit-tests the previous pointer table against the keys and feeds the key and button flags.
void IO_UpdateVirtualKeys();

// Six vertices per visible key, in back-buffer pixels.
struct VirtualKeyVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// Fills at most capacity vertices; returns how many the visible keys need.
int32_t IO_BuildVirtualKeyVertices(VirtualKeyVertex* out, int32_t capacity);
// The drawing takes the vertices as an untextured triangle list through this.
extern void (*g_VirtualKeyDrawSink)(const VirtualKeyVertex* vertices, int32_t count);
