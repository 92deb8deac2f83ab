// The device the graphics code draws through (null before start-up makes one), and the
// back end's matrix store.
#pragma once

#include <cstdint>

class IGPUDevice;

extern IGPUDevice* g_GPU;

// Matrices are 16 floats, row-major, points as row vectors (p' = p x M; A x B applies A
// first). Indexes in the back end's get and set: 0 view, 1 projection, 2 world.
enum : int32_t { MATRIX_VIEW = 0, MATRIX_PROJECTION = 1, MATRIX_WORLD = 2 };
void Matrix_Multiply(const float* a, const float* b, float* out);  // out = a x b; out may alias
void GR_D3D_SetMatrix(int32_t which, const float* m);
void GR_D3D_SetViewProjection(const float* view, const float* projection);
void GR_D3D_GetMatrix(int32_t which, float* out);
