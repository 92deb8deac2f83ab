// The one place that knows every area's chunk reader; the loader itself reads only this table.
#include "engine/Files/Runner/ChunkTable.h"

#include <cstring>

#include "engine/Files/Graphics/Image/TextureTable.h"
#include "engine/Files/Graphics/View/Camera.h"
#include "engine/Files/Graphics/Room/RoomDraw.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Option/Options.h"
#include "engine/Files/Room/RoomTable.h"
#include "engine/Files/Runner/ChunkReader.h"
#include "engine/Files/Runner/DataFileChunks.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Script/Script.h"
#include "engine/Files/Sprite/Sprite.h"

namespace {

bool ReadOptions(CChunkReader& r) {
    const CChunkRecord p = r.Payload();
    const OptnResult read = EngineOptions_ReadOPTN(p.Data(), p.Size(), r.Image(), r.Size(),
                                                   g_GameHeader.formatVersion, g_GameHeader.version2);
    return read != OPTN_DAMAGED || r.Damaged("options outside the chunk or the file");
}

bool ReadScripts(CChunkReader& r) {
    const CChunkRecord p = r.Payload();
    const char* damage = nullptr;
    return Script_Load(p.Data(), p.Size(), r.Image(), r.Size(), &damage) || r.Damaged(damage);
}

constexpr bool kKeep = true;

// In the order of the file; the resets run in this order too.
constexpr ChunkKind kChunks[] = {
    // tag    pre-pass                 dispatch                     reset                     keep
    {"GEN8", DataFile_PreloadHeader, DataFile_ReadHeader,         nullptr,                  false},
    {"GEN7", DataFile_PreloadHeader, DataFile_ReadHeader,         nullptr,                  false},
    {"GENL", DataFile_PreloadHeader, DataFile_ReadHeader,         nullptr,                  false},
    {"OPTN", nullptr,                ReadOptions,                 EngineOptions_SetDefaults, false},
    {"LANG", nullptr,                nullptr,                     nullptr,                  kKeep},
    {"EXTN", nullptr,                nullptr,                     nullptr,                  kKeep},
    {"SOND", nullptr,                nullptr,                     nullptr,                  kKeep},
    {"AGRP", nullptr,                nullptr,                     nullptr,                  kKeep},
    {"SPRT", nullptr,                Sprite_LoadChunk,            nullptr,                  kKeep},
    {"BGND", nullptr,                nullptr,                     nullptr,                  kKeep},
    {"PATH", nullptr,                nullptr,                     nullptr,                  kKeep},
    {"SCPT", nullptr,                ReadScripts,                 Script_Free,              false},
    {"GLOB", nullptr,                DataFile_ReadGlobalScripts,  nullptr,                  false},
    {"TSEN", nullptr,                DataFile_ReadGameEndScripts, nullptr,                  false},
    {"SHDR", nullptr,                nullptr,                     nullptr,                  kKeep},
    {"FONT", nullptr,                nullptr,                     nullptr,                  kKeep},
    {"TMLN", nullptr,                nullptr,                     nullptr,                  kKeep},
    {"OBJT", nullptr,                Object_LoadChunk,            nullptr,                  false},
    {"ROOM", nullptr,                Room_LoadChunk,              Room_InitTables,          kKeep},
    {"TPAG", nullptr,                DataFile_ReadTexturePages,   nullptr,                  false},
    {"TGIN", nullptr,                TextureGroup_LoadChunk,      nullptr,                  kKeep},
    {"CODE", DataFile_PreloadCode,   DataFile_ReadCode,           nullptr,                  false},
    {"VARI", DataFile_ReadVariables, nullptr,                     nullptr,                  false},
    {"FUNC", nullptr,                DataFile_ReadFunctions,      nullptr,                  false},
    {"STRG", DataFile_ReadStrings,   nullptr,                     nullptr,                  false},
    {"TXTR", nullptr,                Texture_LoadChunk,           nullptr,                  kKeep},
    {"AUDO", nullptr,                nullptr,                     nullptr,                  kKeep},
    {"EMBI", nullptr,                EmbeddedImage_LoadChunk,     nullptr,                  kKeep},
    // Known and never read.
    {"DAFL", nullptr,                nullptr,                     nullptr,                  false},
    {"HELP", nullptr,                nullptr,                     nullptr,                  false},
    {"RASP", nullptr,                nullptr,                     nullptr,                  false},
    {"PSPS", nullptr,                nullptr,                     nullptr,                  false},
    {"STAT", nullptr,                nullptr,                     nullptr,                  false},
};

}  // namespace

const ChunkKind* ChunkTable_Find(uint32_t tag) {
    for (const ChunkKind& kind : kChunks) {
        if (std::memcmp(kind.tag, &tag, 4) == 0) return &kind;
    }
    return nullptr;
}

void ChunkTable_ResetReaders() {
    for (const ChunkKind& kind : kChunks) {
        if (kind.reset) kind.reset();
    }
    // No chunk owns the cameras: the layer runtime starts every load with one default camera,
    // and the room reader adds one per view.
    if (g_GameHeader.version2) {
        g_CameraManager.DeleteAll();
        GR_Camera_CreateDefault();
    }
}

void ChunkTable_ReleaseReaders() {
    // The room table points into the image.
    Room_FreeAll();
    // So do the scripts' names, the sprites, the texture pages, groups and embedded images.
    Script_Free();
    Sprite_Shutdown();
    TextureTable_ResetChunks();
}
