#include "engine/Files/Sprite/Sprite.h"

namespace {
// No sprites are loaded yet: no index names one.
bool NoSprite(int32_t, SpriteCollisionInfo*) { return false; }

SpriteCollisionLookup g_lookup = NoSprite;
}  // namespace

bool Sprite_GetCollisionInfo(int32_t spriteIndex, SpriteCollisionInfo* out) {
    if (spriteIndex < 0 || !out) return false;
    return g_lookup(spriteIndex, out);
}

void Sprite_SetCollisionLookup(SpriteCollisionLookup lookup) { g_lookup = lookup ? lookup : NoSprite; }
