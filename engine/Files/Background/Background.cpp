#include "engine/Files/Background/Background.h"

#include "engine/Platform/MemoryManager.h"

namespace {

CBackground* g_backgrounds = nullptr;
int32_t g_count = 0;
int32_t g_capacity = 0;

}  // namespace

int32_t Background_Add(int32_t width, int32_t height) {
    if (g_count == g_capacity) {
        const int32_t capacity = g_capacity ? g_capacity * 2 : 16;
        g_backgrounds = static_cast<CBackground*>(MEM_REALLOC(g_backgrounds, sizeof(CBackground) * capacity));
        g_capacity = capacity;
    }
    g_backgrounds[g_count] = {width, height};
    return g_count++;
}

bool Background_Exists(int32_t index) { return Background_Get(index) != nullptr; }

const CBackground* Background_Get(int32_t index) {
    return index >= 0 && index < g_count ? &g_backgrounds[index] : nullptr;
}

void Background_Clear() {
    MemoryManager_Free(g_backgrounds);
    g_backgrounds = nullptr;
    g_count = g_capacity = 0;
}
