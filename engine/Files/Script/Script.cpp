#include "engine/Files/Script/Script.h"

#include <cstdio>
#include <cstring>

#include "engine/Files/Code/Compiled/Code.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Compiled/ScriptTable.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Platform/MemoryManager.h"

namespace {

constexpr const char* kTag = "Files/Script/Script_Main";

ScriptResource* g_slots = nullptr;
int32_t g_slotCount = 0;

uint32_t Word(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

bool Fail(const char** damage, const char* why) {
    if (damage) *damage = why;
    return false;
}

}  // namespace

bool Script_Load(const uint8_t* payload, size_t payloadSize, const uint8_t* image, size_t imageSize,
                 const char** damage) {
    Script_Free();
    if (payloadSize < 4) return Fail(damage, "no script count");
    const uint32_t count = Word(payload);
    if (count > (payloadSize - 4) / 4) return Fail(damage, "script count larger than the chunk");
    auto* slots = static_cast<ScriptResource*>(
        MemoryManager_Alloc(sizeof(ScriptResource) * (count > 0 ? count : 1), kTag, __LINE__, true));
    if (!slots) Engine_OutOfMemoryHandler(sizeof(ScriptResource) * count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = Word(payload + 4 + 4 * static_cast<size_t>(i));
        slots[i] = ScriptResource{nullptr, -1, entry != 0};
        if (entry == 0) continue;
        if (entry > imageSize || imageSize - entry < 8) {
            MemoryManager_Free(slots);
            return Fail(damage, "script entry outside the file");
        }
        const uint32_t name = Word(image + entry);
        if (name != 0) {
            if (name >= imageSize || String_LengthBounded(reinterpret_cast<const char*>(image + name), imageSize - name) ==
                                         imageSize - name) {
                MemoryManager_Free(slots);
                return Fail(damage, "script name outside the file");
            }
            slots[i].name = reinterpret_cast<const char*>(image + name);
        }
        slots[i].codeIndex = static_cast<int32_t>(Word(image + entry + 4));
    }
    g_slots = slots;
    g_slotCount = static_cast<int32_t>(count);
    return true;
}

int32_t Script_ResourceCount() { return g_slotCount; }

const ScriptResource* Script_Resource(int32_t index) {
    return index >= 0 && index < g_slotCount ? &g_slots[index] : nullptr;
}

void Script_Free() {
    Script_Reset();
    MemoryManager_Free(g_slots);
    g_slots = nullptr;
    g_slotCount = 0;
}

bool Script_Prepare() {
    for (int32_t i = 0; i < g_slotCount; ++i) {
        const ScriptResource& slot = g_slots[i];
        if (!slot.present) continue;
        const char* name = slot.name ? slot.name : "";
        const ScriptTableEntry* body = Code_BoundBody(slot.codeIndex);
        if (!body || !body->function) {
            char message[1024];
            std::snprintf(message, sizeof message, "COMPILATION ERROR in Script: %s\n%s", name,
                          "no compiled script for its code entry");
            Error_Display(message, true);
            return false;
        }
        // Called by the data file's name too, where the body's own name differs.
        if (Script_Find(name) < 0) Script_Add(name, body, slot.codeIndex);
    }
    return true;
}
