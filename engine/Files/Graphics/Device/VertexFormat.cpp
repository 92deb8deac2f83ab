#include "engine/Files/Graphics/Device/VertexFormat.h"

#include <cstdio>

#include "engine/Files/Code/Compiled/BuiltinRows.h"
#include "engine/Files/Code/Object/ChainedHash.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Graphics/Device/Batch.h"
#include "engine/Platform/MemoryManager.h"

namespace {

constexpr const char* kTag = "Files/Graphics/VertexFormat";

ChainedHash<VertexFormat> g_formats(128);
VertexFormat* g_cache = nullptr;
VertexFormat* g_building = nullptr;
uint32_t g_nextBit = 0;
int32_t g_nextSerial = 0;

void FreeFormat(VertexFormat* f) {
    GR_VertexFormat_FreeInputDescription(f);
    MemoryManager_Free(f->elements);
    MemoryManager_Free(f);
}

// The named adders: a format must be open and have room.
void Add(const char* name, int32_t type, int32_t usage) {
    char message[128];
    if (!g_building) {
        std::snprintf(message, sizeof message, "%s(): haven't started a new format.", name);
        Error_Report(message, false);
        return;
    }
    if (g_nextBit == 0) {
        std::snprintf(message, sizeof message, "%s(): Too many elements", name);
        Error_Report(message, false);
        return;
    }
    VertexFormat_AddElement(g_building, type, usage, g_nextBit);
    g_nextBit <<= 1;
}

WL_BUILTIN(F_VertexFormatBegin) {
    ScriptValue_SetReal(result, -1);
    if (argc != 0) {
        Error_Report("vertex_format_begin(): Illegal argument count", false);
        return;
    }
    if (g_building) {
        Error_Report("vertex_format_begin(): Can't start a new format, still creating another one.", false);
        return;
    }
    g_building = static_cast<VertexFormat*>(MemoryManager_Alloc(sizeof(VertexFormat), kTag, __LINE__, true));
    g_nextBit = 1;
}

WL_BUILTIN(F_VertexFormatDelete) {
    if (argc < 1) return;
    const int32_t handle = static_cast<int32_t>(Arg_GetUInt32(args, 0));
    GR_Batch_Flush();
    VertexFormat* f = g_formats.Find(handle);
    if (!f) return;
    if (g_cache == f) g_cache = nullptr;
    g_formats.Delete(handle);
    FreeFormat(f);
}

WL_BUILTIN(F_VertexFormatEnd) {
    if (!g_building) {
        Error_Report("vertex_format_end(): Can't end format, you haven't started one yet.", false);
        return;
    }
    VertexFormat* f = g_building;
    f->handle = 0x1000000 | g_nextSerial++;
    g_formats.Insert(f->handle, f);
    GR_VertexFormat_BuildInputDescription(f);
    g_building = nullptr;
    g_nextBit = 0;
    ScriptValue_SetReal(result, f->handle);
}

WL_BUILTIN(F_AddPosition) {
    Add("vertex_format_add_position", 2, 1);
}
WL_BUILTIN(F_AddPosition3D) {
    Add("vertex_format_add_position_3d", 3, 1);
}
WL_BUILTIN(F_AddColour) { Add("vertex_format_add_colour", 5, 2); }
WL_BUILTIN(F_AddNormal) { Add("vertex_format_add_normal", 3, 3); }
WL_BUILTIN(F_AddTexcoord) {
    Add("vertex_format_add_textcoord", 2, 4);
}

WL_BUILTIN(F_AddCustom) {
    if (argc < 2) return;
    const int32_t type = Arg_GetInt32(args, 0);
    int32_t usage = Arg_GetInt32(args, 1);
    if (type < 1 || type > 6) {
        Error_Report("vertex_format_add_custom(): illegal types", false);
        return;
    }
    if (usage < 1 || usage > 14) {
        Error_Report("vertex_format_add_custom(): illegal usage", false);
        return;
    }
    if (usage == 5 || usage == 6) usage = 4;
    // Without an open format, or with all 32 elements used, nothing is added.
    if (!g_building) {
        Error_Report("vertex_format_add_custom(): haven't started a new format.", false);
        return;
    }
    if (g_nextBit == 0) {
        Error_Report("vertex_format_add_custom(): Too many elements", false);
        return;
    }
    VertexFormat_AddElement(g_building, type, usage, g_nextBit);
    g_nextBit <<= 1;
}

}  // namespace

int32_t VertexFormat_TypeSize(int32_t type) {
    switch (type) {
        case 1: return 4;
        case 2: return 8;
        case 3: return 12;
        case 4: return 16;
        case 5: case 6: return 4;
        default: return 0;
    }
}

VertexFormat* VertexFormat_Find(int32_t handle) {
    if (g_cache && g_cache->handle == handle) return g_cache;
    g_cache = g_formats.Find(handle);
    return g_cache;
}

void VertexFormat_AddElement(VertexFormat* f, int32_t type, int32_t usage, uint32_t bit) {
    f->elements = static_cast<VertexFormatElement*>(MemoryManager_Realloc(
        f->elements, sizeof(VertexFormatElement) * static_cast<size_t>(f->elementCount + 1), kTag, __LINE__));
    int32_t offset = 0;
    for (int32_t i = 0; i < f->elementCount; ++i) offset += VertexFormat_TypeSize(f->elements[i].type);
    f->elements[f->elementCount++] = VertexFormatElement{offset, type, usage, bit};
    f->elementMask |= bit;
    f->stride = offset + VertexFormat_TypeSize(type);
    f->usageMask |= 1u << (usage & 31);
}

void VertexFormat_FreeAll() {
    GR_Batch_Flush();
    ChainedHashIterator it{0, nullptr, &g_formats};
    while (VertexFormat* f = static_cast<VertexFormat*>(g_formats.IterNextValue(&it))) FreeFormat(f);
    g_formats.Release();
    g_cache = nullptr;
    if (g_building) FreeFormat(g_building);
    g_building = nullptr;
    g_nextBit = 0;
    g_nextSerial = 0;
}

namespace {
const BuiltinRow kVertexFormatRows[] = {
#include "engine/Files/Graphics/Device/VertexFormatBuiltins.def"
};
}  // namespace

void InitVertexFormatFunctions() { Builtin_RegisterRows(kVertexFormatRows); }
