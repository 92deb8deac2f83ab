// Vertex formats scripts build with the vertex_format_* built-ins: ordered elements, each a
// data type and a usage, packed without gaps.
#pragma once

#include <cstdint>

#include "engine/Host/GPU/GPUDevice.h"

struct VertexFormatElement {
    int32_t offset;
    int32_t type;   // 1..6
    int32_t usage;  // 1..14
    uint32_t bit;
};

struct VertexFormat {
    int32_t handle;
    int32_t elementCount;
    VertexFormatElement* elements;
    GPUInputElement* inputDescription;  // one per element, built when the format is ended
    uint32_t elementMask;
    int32_t stride;
    uint32_t usageMask;
};

int32_t VertexFormat_TypeSize(int32_t type);
VertexFormat* VertexFormat_Find(int32_t handle);
void VertexFormat_AddElement(VertexFormat* format, int32_t type, int32_t usage, uint32_t bit);
void VertexFormat_FreeAll();
// Registers the vertex_format_* built-ins.
void InitVertexFormatFunctions();
