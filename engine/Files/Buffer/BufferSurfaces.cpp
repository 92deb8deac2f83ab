#include "engine/Files/Buffer/BufferSurfaces.h"

namespace {

const BufferSurfaceAccess* g_access = nullptr;

}  // namespace

void Buffer_SetSurfaceAccess(const BufferSurfaceAccess* access) { g_access = access; }

bool Buffer_SurfaceSize(int32_t surface, int32_t* width, int32_t* height) {
    return g_access && g_access->size && g_access->size(surface, width, height);
}

uint8_t* Buffer_SurfaceReadPixels(int32_t surface) {
    return g_access && g_access->readPixels ? g_access->readPixels(surface) : nullptr;
}

void Buffer_SurfaceWritePixels(int32_t surface, const uint8_t* pixels) {
    if (g_access && g_access->writePixels) g_access->writePixels(surface, pixels);
}
