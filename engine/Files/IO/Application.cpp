#include "engine/Files/IO/Application.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/Platform/MemoryManager.h"

bool (*g_HighScoreWriter)(const char* path) = nullptr;

namespace {

HighScoreEntry g_table[HIGHSCORE_COUNT] = {};
int32_t g_lastPosition = -1;
bool g_changed = false;

char* Copy(const char* text) {
    const char* source = text ? text : "";
    const size_t length = std::strlen(source);
    char* copy = static_cast<char*>(MemoryManager_Alloc(length + 1, __FILE__, __LINE__, true));
    if (copy) std::memcpy(copy, source, length + 1);
    return copy;
}

}  // namespace

void HighScore_Add(const char* name, int32_t score) {
    int32_t at = 0;
    while (at < HIGHSCORE_COUNT && g_table[at].score >= score) ++at;
    if (at >= HIGHSCORE_COUNT) return;
    MemoryManager_Free(g_table[HIGHSCORE_COUNT - 1].name);
    for (int32_t i = HIGHSCORE_COUNT - 1; i > at; --i) g_table[i] = g_table[i - 1];
    g_table[at].name = Copy(name);
    g_table[at].score = score;
    g_lastPosition = at;
    g_changed = true;
}

const HighScoreEntry* HighScore_Get(int32_t index) {
    return index >= 0 && index < HIGHSCORE_COUNT ? &g_table[index] : nullptr;
}

int32_t HighScore_LastPosition() { return g_lastPosition; }
bool HighScore_Changed() { return g_changed; }

void HighScore_SaveIfChanged(const char* saveDirectory) {
    if (!g_changed || !g_HighScoreWriter) return;
    char path[1024];
    const int written = std::snprintf(path, sizeof path, "%s%shiscore.dat", saveDirectory ? saveDirectory : "",
                                      saveDirectory && *saveDirectory ? "/" : "");
    if (written < 0 || static_cast<size_t>(written) >= sizeof path) return;  // no cut-off path
    if (g_HighScoreWriter(path)) g_changed = false;
}

void HighScore_CreateForm() {}

void HighScore_Clear() {
    for (HighScoreEntry& e : g_table) {
        MemoryManager_Free(e.name);
        e = HighScoreEntry{nullptr, 0};
    }
    g_lastPosition = -1;
    g_changed = false;
}

void Colour_RGBToHSV(uint32_t colour, float* hue, float* saturation, float* value) {
    const float r = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    const float g = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    const float b = static_cast<float>(colour & 0xFF) / 255.0f;
    const float v = std::max(r, std::max(g, b));
    const float smallest = std::min(r, std::min(g, b));
    float h = 0.0f, s = 0.0f;
    if (v != 0.0f) {
        s = (v - smallest) / v;
        if (s != 0.0f) {
            const float range = v - smallest;
            if (r == v) h = (g - b) * 60.0f / range;
            else if (g == v) h = (b - r) * 60.0f / range + 120.0f;
            else h = (r - g) * 60.0f / range + 240.0f;
            if (h < 0.0f) h += 360.0f;
        }
    }
    const auto clamp = [](float x) { return std::min(255.0f, std::max(0.0f, x)); };
    *hue = clamp(h * 255.0f / 360.0f);
    *saturation = clamp(s * 255.0f);
    *value = clamp(v * 255.0f);
}
