#include "engine/Files/IO/VirtualKeys.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/Files/Base/IniFile.h"
#include "engine/Files/Code/Compiled/Constants.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/IO/GuiLayer.h"
#include "engine/Files/IO/IOStep.h"
#include "engine/Files/IO/InputState.h"
#include "engine/Files/IO/Window.h"
#include "engine/Files/Support/Support.h"
#include "engine/Platform/MemoryManager.h"

void (*g_VirtualKeyDrawSink)(const VirtualKeyVertex* vertices, int32_t count) = nullptr;

namespace {

VirtualKey* g_keys = nullptr;
uint32_t g_touchMask = 0;

int32_t ConstantByte(const char* name) {
    const ScriptValue* value = Code_Constant_Find(name);
    if (!value) return 0;
    return static_cast<int32_t>(static_cast<uint8_t>(ScriptValue_AsInt32(value)));
}

}  // namespace

VirtualKey* IO_GetVirtualKeys() { return g_keys; }

void VirtualKeys_Init() {
    if (!g_keys) {
        const size_t bytes = sizeof(VirtualKey) * IO_VIRTUAL_KEY_COUNT;
        g_keys = static_cast<VirtualKey*>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, true));
        if (!g_keys) return;
    }
    std::memset(g_keys, 0, sizeof(VirtualKey) * IO_VIRTUAL_KEY_COUNT);
    for (int16_t i = 0; i < IO_VIRTUAL_KEY_COUNT; ++i) g_keys[i].index = i;
    g_touchMask = 0;
}

void VirtualKeys_Shutdown() {
    MemoryManager_Free(g_keys);
    g_keys = nullptr;
    g_touchMask = 0;
}

VirtualKey* IO_FindFreeVirtualKey() {
    if (!g_keys) return nullptr;
    for (int32_t i = 0; i < IO_VIRTUAL_KEY_COUNT; ++i) {
        if (g_keys[i].flags == 0) return &g_keys[i];
    }
    return nullptr;
}

void IO_ClearVirtualKeys() {
    if (!g_keys) return;
    for (int32_t i = 0; i < IO_VIRTUAL_KEY_COUNT; ++i) g_keys[i].flags = 0;
}

void IO_DeleteVirtualKey(int32_t slot) {
    if (g_keys && slot >= 0 && slot < IO_VIRTUAL_KEY_COUNT) g_keys[slot].flags = 0;
}

void IO_LoadVirtualKeys(const IniFile* ini) {
    if (!ini) return;
    const int32_t count = ini->ReadInteger("IO_VIRTUAL_BUTTONS", "NUM_BUTTONS", 0);
    for (int32_t n = 0; n < count; ++n) {
        VirtualKey* key = IO_FindFreeVirtualKey();
        if (!key) break;  // every later button would find none either
        char section[32];
        std::snprintf(section, sizeof section, "IO_BUTTON_%d", n);
        key->left = ini->ReadInteger(section, "X", 0);
        key->top = ini->ReadInteger(section, "Y", 0);
        key->width = ini->ReadInteger(section, "W", 0);
        key->height = ini->ReadInteger(section, "H", 0);
        key->u = ini->ReadInteger(section, "U", 0);
        key->v = ini->ReadInteger(section, "V", 0);
        // Wrapping sums: the file is outside input.
        key->right = static_cast<int32_t>(static_cast<uint32_t>(key->left) + static_cast<uint32_t>(key->width));
        key->bottom = static_cast<int32_t>(static_cast<uint32_t>(key->top) + static_cast<uint32_t>(key->height));
        key->key = 0;
        key->button = 0;
        const char* keyText = ini->ReadString(section, "KEY", nullptr);
        if (keyText && keyText[0] != '\0') {
            if (Text_CompareNoCaseN(keyText, "VK_", 3) == 0) {
                key->key = ConstantByte(keyText);
            } else if (Text_CompareNoCaseN(keyText, "MB_", 3) == 0 || std::isspace(static_cast<unsigned char>(keyText[0]))) {
                key->key = 0;
            } else {
                key->key = static_cast<unsigned char>(keyText[0]);
            }
        }
        const char* buttonText = ini->ReadString(section, "BUTTON", nullptr);
        if (buttonText && Text_CompareNoCaseN(buttonText, "MB_", 3) == 0) {
            const ScriptValue* value = Code_Constant_Find(buttonText);
            key->button = value ? ScriptValue_AsInt32(value) : 0;
        }
        key->flags = VIRTUAL_KEY_IN_USE;
    }
}

void IO_UpdateVirtualKeys() {
    if (!g_keys) return;
    uint32_t mask = 0;
    for (int32_t p = 0; p < IO_POINTER_COUNT; ++p) {
        PointerRecord& record = g_PreviousPointerTable[p];
        if (record.state >= 0) continue;
        float gx = 0, gy = 0;
        GUI_MapWindowPoint(static_cast<float>(record.x), static_cast<float>(record.y), &gx, &gy);
        const double X = std::trunc(static_cast<double>(gx));
        const double Y = std::trunc(static_cast<double>(gy));
        for (int32_t i = 0; i < 32; ++i) {
            const VirtualKey& key = g_keys[i];
            if (!(key.flags & VIRTUAL_KEY_IN_USE)) continue;
            if (key.left <= X && X < key.right && key.top <= Y && Y < key.bottom) mask |= 1u << i;
        }
        record.state = 0;  // each touch record is used once
    }
    const uint32_t changed = mask ^ g_touchMask;
    for (int32_t i = 0; i < 32; ++i) {
        const VirtualKey& key = g_keys[i];
        if (!(key.flags & VIRTUAL_KEY_IN_USE)) continue;
        const uint8_t down = (mask >> i) & 1u;
        const uint8_t edge = (changed >> i) & 1u;
        uint8_t* pressed = nullptr;
        uint8_t* held = nullptr;
        uint8_t* released = nullptr;
        if (key.key != 0) {
            if (key.key < 0 || key.key > 255) continue;
            pressed = &g_IOState.keyPressed[key.key];
            held = &g_IOState.keyDown[key.key];
            released = &g_IOState.keyReleased[key.key];
        } else {
            if (key.button < 1 || key.button > 3) continue;
            pressed = &g_IOState.buttonPressed[0][key.button - 1];
            held = &g_IOState.buttonDown[0][key.button - 1];
            released = &g_IOState.buttonReleased[0][key.button - 1];
        }
        *pressed |= down & edge;
        *held |= down & (edge ^ 1u);
        *released |= (down ^ 1u) & edge;
    }
    g_touchMask = mask;
}

int32_t IO_BuildVirtualKeyVertices(VirtualKeyVertex* out, int32_t capacity) {
    if (!g_keys) return 0;
    int32_t backWidth = 0, backHeight = 0;
    Window_GetBackBufferSize(&backWidth, &backHeight);
    const float guiWidth = static_cast<float>(g_GuiLayer.width >= 0 ? g_GuiLayer.width : backWidth);
    const float guiHeight = static_cast<float>(g_GuiLayer.height >= 0 ? g_GuiLayer.height : backHeight);
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Window_GetDisplayRect(&x0, &y0, &x1, &y1);
    int32_t count = 0;
    for (int32_t i = 0; i < IO_VIRTUAL_KEY_COUNT; ++i) {
        const VirtualKey& key = g_keys[i];
        if (!(key.flags & VIRTUAL_KEY_VISIBLE)) continue;
        const int32_t corners[6][2] = {{key.left, key.top},     {key.right, key.top},    {key.right, key.bottom},
                                       {key.right, key.bottom}, {key.left, key.bottom}, {key.left, key.top}};
        for (const auto& c : corners) {
            if (count < capacity && out) {
                VirtualKeyVertex& v = out[count];
                v.x = static_cast<float>(c[0]) / guiWidth * static_cast<float>(backWidth - 2 * x0) + static_cast<float>(x0);
                v.y = static_cast<float>(c[1]) / guiHeight * static_cast<float>(backHeight - 2 * y0) + static_cast<float>(y0);
                v.z = 0.5f;
                v.colour = 0xFFFFFFFFu;
                v.u = v.v = 0.0f;
            }
            ++count;
        }
    }
    return count;
}

void IO_DrawVirtualKeys() {
    if (!g_VirtualKeyDrawSink) return;
    static VirtualKeyVertex vertices[IO_VIRTUAL_KEY_COUNT * 6];
    const int32_t count = IO_BuildVirtualKeyVertices(vertices, IO_VIRTUAL_KEY_COUNT * 6);
    if (count > 0) g_VirtualKeyDrawSink(vertices, count);
}
