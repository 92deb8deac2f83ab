// Helpers both back ends share: reading program declarations and naming inputs.
#pragma once

#include <cstdint>

#include "engine/Host/GPU/GPUDevice.h"

// The usage code and semantic index of a vertex program input named like "in_TEXCOORD1" or
// "NORMAL": an optional "in_" prefix, the semantic (any case), then an optional index.
// Unknown semantics count as texture coordinates.
GPUProgramInput GPU_InputFromName(const char* name);

// Bytes per pixel of a device format (0 for unknown).
int32_t GPU_BytesPerPixel(GPUPixelFormat format);

// Reads the uniform and input declarations of GLSL sources (what a compiler would report),
// for the recording device. Appends uniforms to info (allocating with new[]); false with a
// message when the source is not a program (no main function).
bool GPU_ScanProgramSource(const char* vertexSource, const char* fragmentSource, GPUProgramInfo* info, char* error,
                           size_t errorSize);
