// Sources of the device's own programs, and the wrapping that script vertex programs get.
#pragma once

#include <string>

#include "engine/Host/GPU/GPUDevice.h"

const char* GLPrograms_VertexSource(GPUBuiltinProgram which);
const char* GLPrograms_FragmentSource(GPUBuiltinProgram which);
// A script vertex program with the engine's clip conventions applied after its own main:
// clip z from 0..1 to -1..1, and y mirrored while drawing into a texture (texture rows are
// kept top first, as the engine's images are).
std::string GLPrograms_WrapVertex(const char* source);
// Makes sure a fragment source starts with a version line.
std::string GLPrograms_WrapFragment(const char* source);
