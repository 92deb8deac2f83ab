// The small in-memory high-score table and the colour conversion of the HSV colour functions.
#pragma once

#include <cstdint>

constexpr int32_t HIGHSCORE_COUNT = 10;

struct HighScoreEntry {
    char* name;  // memory-manager text, null when empty
    int32_t score;
};

// Inserts after the entries with an equal score; a score not above the tenth changes nothing.
void HighScore_Add(const char* name, int32_t score);
const HighScoreEntry* HighScore_Get(int32_t index);  // null outside 0..9
int32_t HighScore_LastPosition();                    // -1 before the first insertion
bool HighScore_Changed();
// The file writer (the world runtime's); it writes the table to the path and returns success.
extern bool (*g_HighScoreWriter)(const char* path);
// Writes "hiscore.dat" through the writer when the table changed since the last write.
void HighScore_SaveIfChanged(const char* saveDirectory);
void HighScore_CreateForm();
void HighScore_Clear();

// Red in bits 16-23, green 8-15, blue 0-7 to hue, saturation and value, each 0..255.
void Colour_RGBToHSV(uint32_t colour, float* hue, float* saturation, float* value);
