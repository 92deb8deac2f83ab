// What buffers need of surfaces, which live in a higher layer: the drawing side installs it.
// Until it does, no surface exists.
#pragma once

#include <cstdint>

struct BufferSurfaceAccess {
    // The surface's size; false when it does not exist.
    bool (*size)(int32_t surface, int32_t* width, int32_t* height);
    // width x height pixels, 4 bytes each (R, G, B, A), rows top to bottom, in a new block from
    // the memory manager; null when they cannot be read.
    uint8_t* (*readPixels)(int32_t surface);
    // Replaces every pixel with width x height x 4 bytes in the same order.
    void (*writePixels)(int32_t surface, const uint8_t* pixels);
};
void Buffer_SetSurfaceAccess(const BufferSurfaceAccess* access);

bool Buffer_SurfaceSize(int32_t surface, int32_t* width, int32_t* height);
uint8_t* Buffer_SurfaceReadPixels(int32_t surface);
void Buffer_SurfaceWritePixels(int32_t surface, const uint8_t* pixels);
