// What instances need to know of a sprite for motion and collision: frames, collision kind,
// bounding box and origin. The sprite table answers through a replaceable look-up.
#pragma once

#include <cstdint>

enum SpriteCollisionKind : int32_t {
    SPRITE_COLLISION_RECTANGLE = 0,
    SPRITE_COLLISION_PRECISE = 1,
    SPRITE_COLLISION_ROTATED_BOX = 2,
};

struct SpriteCollisionInfo {
    int32_t frameCount;
    int32_t collisionKind;  // SpriteCollisionKind; any other value tests the rectangle
    bool skeletal;
    int32_t bboxLeft, bboxTop, bboxRight, bboxBottom;  // inclusive frame pixels
    int32_t originX, originY;
    int32_t width, height;  // frame size in pixels
};

// Fills *out and returns true when the index names a sprite.
using SpriteCollisionLookup = bool (*)(int32_t spriteIndex, SpriteCollisionInfo* out);

bool Sprite_GetCollisionInfo(int32_t spriteIndex, SpriteCollisionInfo* out);
// Null restores the default, under which no index names a sprite.
void Sprite_SetCollisionLookup(SpriteCollisionLookup lookup);
