// Background resources of the game data: the images the rooms' legacy background layers
// show. The data file loader adds one per record.
#pragma once

#include <cstdint>

struct CBackground {
    int32_t width;
    int32_t height;
};

// The new resource's index.
int32_t Background_Add(int32_t width, int32_t height);
bool Background_Exists(int32_t index);
// Null when the index names no background.
const CBackground* Background_Get(int32_t index);
// Forgets every background.
void Background_Clear();
