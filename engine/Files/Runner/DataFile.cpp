#include "engine/Files/Runner/DataFile.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Option/Options.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Runner/ChunkReader.h"
#include "engine/Files/Runner/ChunkTable.h"
#include "engine/Files/Runner/DataFileChunks.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Script/JSObject.h"
#include "engine/Files/Support/Support.h"
#include "engine/Platform/MemoryManager.h"

GameHeader g_GameHeader;
LoadedGameFile g_LoadedFile;

namespace {

constexpr const char* kKeptTag = "Files/Runner/DataFile";

uint32_t U32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

bool Fail(const char* format, unsigned long long a, unsigned long long b = 0) {
    char message[256];
    std::snprintf(message, sizeof message, format, a, b);
    return GameLink_FailLoad(message);
}

// The container and every chunk frame must agree with the file before any chunk is read.
bool CheckFrames(const uint8_t* image, size_t size) {
    if (size < 8) return Fail("Failed to load the game data: the file is too short (%llu bytes)\n", size);
    const uint32_t length = U32(image + 4);
    if (static_cast<uint64_t>(length) + 8 != size) {
        return Fail("Failed to load the game data: the container length %llu does not match the file size %llu\n",
                    length, size);
    }
    for (size_t at = 8; at < size;) {
        if (size - at < 8) return Fail("Failed to load the game data: truncated chunk header at %llu\n", at);
        const uint32_t chunkLength = U32(image + at + 4);
        if (chunkLength > size - at - 8) {
            return Fail("Failed to load the game data: the chunk at %llu runs past the end of the file (%llu bytes)\n",
                        at, chunkLength);
        }
        at += 8 + static_cast<size_t>(chunkLength);
    }
    return true;
}

// Calls visit(kind, reader) for every chunk with a payload, in file order (kind null for an
// unknown tag). A visit that returns false ends the walk, reporting the reader's load error.
template <typename Visit>
bool WalkChunks(uint8_t* image, size_t size, Visit visit) {
    for (size_t at = 8; at + 8 <= size;) {
        const uint32_t tag = U32(image + at);
        const uint32_t length = U32(image + at + 4);
        const uint32_t payload = static_cast<uint32_t>(at + 8);
        at += 8 + static_cast<size_t>(length);
        if (length == 0) continue;
        CChunkReader reader(image, size, tag, payload, length);
        if (!visit(ChunkTable_Find(tag), reader)) {
            if (!reader.Ok()) GameLink_FailLoad(reader.FailureMessage());
            return false;
        }
    }
    return true;
}

// ---- Header -----------------------------------------------------------------------------------

// Where the room-order count sits for a format version.
uint32_t RoomOrderAt(int32_t version) {
    if (version <= 7) return 36;
    if (version <= 9) return 100;
    if (version == 10) return 104;
    if (version == 11) return 112;
    if (version == 12) return 120;
    if (version == 13) return 124;
    return 128;
}

void ResetHeader() {
    g_GameHeader = GameHeader{};
    g_LayerRuntime = false;
}

bool ReadHeader(CChunkReader& r) {
    const CChunkRecord p = r.Payload();
    if (p.Size() < 48) return r.Damaged("header too short");
    const int32_t version = p.U8(1);
    uint32_t need = 48;
    if (version >= 8) need = 72;
    if (version >= 10) need = 104;
    if (version >= 11) need = 112;
    if (version >= 12) need = 120;
    if (version >= 13) need = 124;
    const uint32_t orderAt = RoomOrderAt(version);
    if (p.Size() < need || p.Size() - 4 < orderAt) return r.Damaged("header too short for its version");
    const uint32_t orderCount = p.U32(orderAt);
    if (orderCount > (p.Size() - orderAt - 4) / 4) return r.Damaged("room order runs past the chunk");
    const uint32_t afterOrder = orderAt + 4 + 4 * orderCount;
    if (version >= 14 && p.Size() - afterOrder < 44) return r.Damaged("frame rate missing");
    const char* configName = p.Text(8, "text outside the file");
    const char* displayName = version >= 10 ? p.Text(100, "text outside the file") : nullptr;
    // Up to version 7 the word at 40 is also the first room of the play order, so it need not
    // be a text at all.
    const char* projectName = p.Text(40, version > 7 ? "text outside the file" : CHUNK_OPTIONAL);
    if (!r.Ok()) return false;

    GameHeader& h = g_GameHeader;
    h.debuggerDisabled = p.U8(0);
    h.formatVersion = version;
    h.configName = configName;
    h.firstFreeInstanceId = p.I32(12);
    h.firstFreeTileId = p.I32(16);
    h.gameId = p.I32(20);
    std::memcpy(h.guid, p.Data() + 24, 16);
    h.projectName = projectName;
    h.version2 = p.I32(44) >= 2;
    g_LayerRuntime = h.version2;
    Instance_SetLastId(h.firstFreeInstanceId);
    if (version >= 8) {
        h.windowWidth = p.I32(60);
        h.windowHeight = p.I32(64);
        h.flags = p.U32(68);
        if (g_CommandLineChoices.inAWindow) h.flags &= ~HEADER_FLAG_FULL_SCREEN;
    }
    if (version >= 10) h.displayName = displayName;
    if (version >= 11) h.optionMaskA = p.U64(104);
    h.optionMaskB = version >= 12 ? p.U64(112) : ~0ull;
    if (version >= 13) h.steamAppId = p.I32(120);
    if (version >= 14) h.debuggerPort = p.I32(124);
    h.roomOrderCount = static_cast<int32_t>(orderCount);
    h.roomOrder = p.Data() + orderAt + 4;
    if (version >= 14) h.gameFrameRate = p.F32(afterOrder + 40);
    h.steamSupport = g_CommandLineChoices.steam || (h.flags & HEADER_FLAG_STEAM) != 0 || g_LaunchedFromGame;
    return true;
}

// ---- Occurrence chains ------------------------------------------------------------------------

enum class Patch { Variable, VariableOld, Function };

int32_t SignExtend(uint32_t value, int bits) {
    const uint32_t sign = 1u << (bits - 1);
    const uint32_t mask = (bits == 32) ? ~0u : ((1u << bits) - 1);
    value &= mask;
    return static_cast<int32_t>((value ^ sign) - sign);
}

// Every occurrence is an instruction of at least 8 bytes whose operand word holds the distance
// to the next one.
bool PatchChain(CChunkReader& r, uint32_t first, uint32_t count, int32_t id, Patch kind) {
    if (count > r.Size() / 8) return r.Damaged("occurrence count larger than the file");
    int64_t at = first;
    for (uint32_t i = 0; i < count; ++i) {
        if (at < 0) return r.Damaged("occurrence outside the file");
        const CChunkRecord occurrence = r.At(static_cast<uint64_t>(at), 8, "occurrence outside the file");
        if (!occurrence) return false;
        const uint32_t old = occurrence.U32(4);
        if (kind == Patch::Function) {
            occurrence.PutU32(4, static_cast<uint32_t>(id));
            at += static_cast<int32_t>(old);
        } else {
            occurrence.PutU32(4, (old & 0xF0000000u) | (static_cast<uint32_t>(id) & 0x0FFFFFFFu));
            at += SignExtend(old, kind == Patch::Variable ? 28 : 29);
        }
    }
    return true;
}

// ---- Variables --------------------------------------------------------------------------------

constexpr int32_t kArgumentsId = 10000000;
// Far more slots than any game has; larger counts only come from a damaged file.
constexpr uint32_t kMaxVariableCount = 1u << 20;

bool FailVariable(CChunkReader& r, const char* name) {
    char message[512];
    std::snprintf(message, sizeof message, "Error on load\nUnable to find variable %s\n", name ? name : "(null)");
    return r.FailLoad(message);
}

// Entries of 20 bytes {name, scope kind, id, occurrence count, first occurrence} after three
// counts, until a zero name or the chunk's end.
bool ReadVariableSlots(CChunkReader& r, const CChunkRecord& p) {
    const uint32_t globals = p.U32(0);
    uint32_t instances = p.U32(4);
    const uint32_t locals = p.U32(8);
    if (instances == 0) instances = 2;
    if (globals > kMaxVariableCount || instances > kMaxVariableCount || locals > kMaxVariableCount) {
        return r.Damaged("variable count out of range");
    }
    g_GlobalVariableCount = static_cast<int32_t>(globals);
    g_InstanceSlotCount = static_cast<int32_t>(instances);
    Variable_InitNameTables(static_cast<int32_t>(globals), static_cast<int32_t>(instances));
    g_StartupConsole->Output("got %d global variables\n", static_cast<int32_t>(globals));
    g_StartupConsole->Output("got %d instance variables\n", static_cast<int32_t>(instances));
    g_StartupConsole->Output("got %d local variables\n", static_cast<int32_t>(locals));
    const bool objectRuntime = (g_GameHeader.flags & HEADER_FLAG_OBJECT_RUNTIME) != 0;
    if (objectRuntime) Variable_BindName("arguments", VARIABLE_SCOPE_INSTANCE, kArgumentsId);
    for (uint32_t at = 12; p.Size() - at >= 20; at += 20) {
        const CChunkRecord e = p.Part(at, 20, "variable entry outside the chunk");
        if (e.U32(0) == 0) break;
        const char* name = e.Text(0, "variable name outside the file");
        if (!r.Ok()) return false;
        int32_t kind = e.I32(4);
        int32_t id = e.I32(8);
        if (kind == VARIABLE_SCOPE_BUILTIN && objectRuntime && std::strcmp(name, "arguments") == 0) {
            kind = VARIABLE_SCOPE_INSTANCE;
            id = kArgumentsId;
        }
        // Slot ids become 100,000 + id.
        if (kind != VARIABLE_SCOPE_BUILTIN && id > INT32_MAX - 100000) return r.Damaged("variable id out of range");
        const int32_t bound = Variable_BindName(name, kind, id);
        if (bound < 0) return FailVariable(r, name);
        if (!PatchChain(r, e.U32(16), e.U32(12), bound, Patch::Variable)) return false;
    }
    return true;
}

// Before version 15: entries of 12 bytes {name, occurrence count, first occurrence}.
bool ReadVariableCodeNames(CChunkReader& r, const CChunkRecord& p) {
    for (uint32_t at = 0; p.Size() - at >= 12; at += 12) {
        const CChunkRecord e = p.Part(at, 12, "variable entry outside the chunk");
        const char* name = e.Text(0, "variable name outside the file");
        if (!r.Ok()) return false;
        if (!name || !*name) return FailVariable(r, name);
        const int32_t bound = Variable_FindOrAddCodeName(name);
        if (bound < 0) return FailVariable(r, name);
        if (!PatchChain(r, e.U32(8), e.U32(4), bound, Patch::VariableOld)) return false;
    }
    return true;
}

// ---- Code -------------------------------------------------------------------------------------

int32_t OperandSize(uint32_t type) {
    switch (type & 0xF) {
        case 0: case 3: return 8;
        case 1: case 2: case 4: case 5: case 6: return 4;
        default: return 0;
    }
}

constexpr uint8_t kOldOpcodes[32] = {0,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                     20, 21, 21, 21, 21, 21, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31};

// Walks the instructions, converting old opcodes to the current numbering in place.
void ConvertBytecode(const CChunkRecord& code, int32_t version) {
    for (uint32_t pc = 0; code.Size() - pc >= 4;) {
        uint32_t word = code.U32(pc);
        if (version < 15) {
            const uint32_t old = word >> 24 & 0x1F;
            if (old >= 17 && old <= 22) word = (word & ~0xFF00u) | (old - 16) << 8;
            word = (word & ~(0x1Fu << 24)) | static_cast<uint32_t>(kOldOpcodes[old]) << 24;
            code.PutU32(pc, word);
        }
        pc += 4;
        if (word >> 24 & 0x40) pc += static_cast<uint32_t>(OperandSize(word >> 16));
        if (pc > code.Size()) break;
    }
}

void Keep(uint32_t tag, const uint8_t* payload, uint32_t length) {
    LoadedGameFile& f = g_LoadedFile;
    const size_t bytes = sizeof(KeptChunk) * static_cast<size_t>(f.keptCount + 1);
    f.kept = static_cast<KeptChunk*>(MemoryManager_Realloc(f.kept, bytes, kKeptTag, __LINE__));
    f.kept[f.keptCount++] = KeptChunk{tag, payload, length};
}

void ClearKept() {
    MemoryManager_Free(g_LoadedFile.kept);
    g_LoadedFile.kept = nullptr;
    g_LoadedFile.keptCount = 0;
}

void ResetLoadedTables(uint8_t* image, size_t size) {
    LoadedGameFile& f = g_LoadedFile;
    f.imageBase = image;
    f.imageBaseSize = size;
    f.headerPayload = nullptr;
    f.stringCount = 0;
    f.stringOffsets = nullptr;
    f.globalScriptCount = 0;
    f.globalScripts = nullptr;
    f.gameEndScriptCount = 0;
    f.gameEndScripts = nullptr;
    f.texturePagePayload = nullptr;
    f.texturePageLength = 0;
    f.codeList = nullptr;
    f.variablePayload = nullptr;
    f.variableWordCount = 0;
}

}  // namespace

// ---- Chunk readers ------------------------------------------------------------------------------

bool DataFile_PreloadHeader(CChunkReader& r) {
    g_StartupConsole->Output("Get Header Information\n");
    ResetHeader();
    if (!ReadHeader(r)) return false;
    g_LoadedFile.headerPayload = r.Payload().Data();
    g_LoadedFile.formatGeneration = 800;
    g_LoadedFile.formatVersion15 = g_GameHeader.formatVersion >= 15;
    g_StartupConsole->Output("InitTSLFunctions\n");
    Text_SetVersion2(g_GameHeader.version2);
    Variable_SetCodeVersion(g_GameHeader.formatVersion);
    InitTSLFunctions();
    return true;
}

bool DataFile_ReadHeader(CChunkReader& r) {
    if (std::strcmp(r.TagText(), "GEN8") != 0) g_LoadedFile.formatGeneration = 700;
    if (!ReadHeader(r)) return false;
    g_GameHeader.loaded = true;
    // The header switches the object runtime on: its prototypes exist before any chunk is read.
    if (g_GameHeader.flags & HEADER_FLAG_OBJECT_RUNTIME) {
        JS_Runtime_Start();
    } else {
        JS_Runtime_Stop();
    }
    return true;
}

bool DataFile_PreloadCode(CChunkReader&) {
    g_StartupConsole->Output("Code_Load()\n");
    g_LoadedFile.codePresent = true;  // the code itself is the compiled game's
    return true;
}

// A count, then the offsets of records {uint32 length, text, 0}.
bool DataFile_ReadStrings(CChunkReader& r) {
    g_StartupConsole->Output("ID_STRG\n");
    const CChunkList strings = r.PayloadList();
    for (uint32_t i = 0; i < strings.Count(); ++i) {
        const CChunkRecord record = r.At(strings.Word(i), 4, "string outside the file");
        const CChunkRecord text = record.Part(4, record.U32(0) + 1ull, "string outside the file");
        if (text && text.U8(text.Size() - 1) != 0) return r.Damaged("string outside the file");
    }
    if (!r.Ok()) return false;
    g_LoadedFile.stringCount = strings.Count();
    g_LoadedFile.stringOffsets = r.Payload().Data() + 4;
    return true;
}

bool DataFile_ReadVariables(CChunkReader& r) {
    g_StartupConsole->Output("VARI_Load()\n");
    const CChunkRecord p = r.Payload();
    if (g_GameHeader.formatVersion >= 15) {
        if (p.Size() < 32) return true;  // too short to hold the counts: not read
        if (!ReadVariableSlots(r, p)) return false;
    } else if (!ReadVariableCodeNames(r, p)) {
        return false;
    }
    g_LoadedFile.variablePayload = p.Data();
    g_LoadedFile.variableWordCount = p.Size() / 4;
    return true;
}

// A count, then the offsets of entries {name, bytecode length, ...}: from version 15 a
// relative offset of the bytecode at 12 (counted from there) and at 16 a non-zero word for an
// entry that shares another's; before, the bytecode follows at 8.
bool DataFile_ReadCode(CChunkReader& r) {
    const CChunkList entries = r.PayloadList();
    const int32_t version = g_GameHeader.formatVersion;
    for (uint32_t i = 0; i < entries.Count(); ++i) {
        const CChunkRecord entry = r.At(entries.Word(i), version >= 15 ? 20 : 8, "code entry outside the file");
        entry.Text(0, "code name outside the file");
        const uint32_t length = entry.U32(4);
        if (version >= 15 && entry.U32(16) != 0) continue;
        const int64_t start = version >= 15 ? 12 + static_cast<int64_t>(entry.I32(12)) : 8;
        ConvertBytecode(entry.Part(start, length, "bytecode outside the file"), version);
    }
    if (!r.Ok()) return false;
    g_LoadedFile.codeList = r.Payload().Data() + 4;
    g_LoadedFile.codeCount = static_cast<int32_t>(entries.Count());
    // The compiled bodies of the loaded file's code entries, bound by their names.
    std::vector<const char*> names(entries.Count());
    for (size_t i = 0; i < names.size(); ++i) names[i] = DataFile_CodeName(static_cast<int32_t>(i));
    return GameLink_BindCode(names.data(), static_cast<int32_t>(names.size()));
}

// Entries of 12 bytes {name, occurrence count, first occurrence}: from version 15 counted and
// followed by the code locals, before that the whole chunk.
bool DataFile_ReadFunctions(CChunkReader& r) {
    const CChunkRecord p = r.Payload();
    const bool version15 = g_GameHeader.formatVersion >= 15;
    uint32_t count = p.Size() / 12;
    uint32_t first = 0;
    if (version15) {
        count = r.PayloadList(0, 12).Count();
        first = 4;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const CChunkRecord e = p.Part(first + 12ull * i, 12, "function entry outside the chunk");
        const char* name = e.Text(0, "function name outside the file");
        if (!r.Ok()) return false;
        int32_t id = -1;
        if (!name || !Code_FindFunction(name, &id)) {
            char message[512];
            std::snprintf(message, sizeof message, "Error on load\nUnable to find function %s\n", name ? name : "(null)");
            return r.FailLoad(message);
        }
        if (!PatchChain(r, e.U32(8), e.U32(4), id, Patch::Function)) return false;
    }
    if (version15) {
        const uint32_t used = first + 12 * count;
        const CChunkRecord locals = p.Part(used, p.Size() - used, "code locals");
        if (locals.Size() >= 4 && !LocalNames_Load(locals.Data(), locals.Size(), r.Image(), r.Size())) {
            return r.Damaged("code locals");
        }
    }
    return r.Ok();
}

bool DataFile_ReadGlobalScripts(CChunkReader& r) {
    const CChunkList scripts = r.PayloadList();
    if (!r.Ok()) return false;
    g_LoadedFile.globalScriptCount = scripts.Count();
    g_LoadedFile.globalScripts = r.Payload().Data() + 4;
    return true;
}

bool DataFile_ReadGameEndScripts(CChunkReader& r) {
    const CChunkList scripts = r.PayloadList();
    if (!r.Ok()) return false;
    g_LoadedFile.gameEndScriptCount = scripts.Count();
    g_LoadedFile.gameEndScripts = r.Payload().Data() + 4;
    return true;
}

// A count, then the offsets of the 22-byte page entries; the texture chunk rewrites their
// page index later.
bool DataFile_ReadTexturePages(CChunkReader& r) {
    const CChunkList pages = r.PayloadList();
    for (uint32_t i = 0; i < pages.Count(); ++i) r.At(pages.Word(i), 22, "texture page entry outside the file");
    if (!r.Ok()) return false;
    g_LoadedFile.texturePagePayload = r.Payload().Data();
    g_LoadedFile.texturePageLength = r.Payload().Size();
    return true;
}

// ---- The loaded file ----------------------------------------------------------------------------

int32_t GameHeader_RoomOrder(int32_t n) {
    if (n < 0 || n >= g_GameHeader.roomOrderCount || !g_GameHeader.roomOrder) return -1;
    return static_cast<int32_t>(U32(g_GameHeader.roomOrder + 4 * n));
}

const KeptChunk* DataFile_FindKeptChunk(const char tag[4]) {
    uint32_t word;
    std::memcpy(&word, tag, 4);
    for (int32_t i = 0; i < g_LoadedFile.keptCount; ++i) {
        if (g_LoadedFile.kept[i].tag == word) return &g_LoadedFile.kept[i];
    }
    return nullptr;
}

const char* DataFile_String(uint32_t index) {
    if (index >= g_LoadedFile.stringCount || !g_LoadedFile.stringOffsets) return nullptr;
    return reinterpret_cast<const char*>(g_LoadedFile.imageBase + U32(g_LoadedFile.stringOffsets + 4 * index) + 4);
}

const char* DataFile_CodeName(int32_t index) {
    // ReadCode checked every entry and its name before keeping the list.
    if (!g_LoadedFile.codeList || index < 0 || index >= g_LoadedFile.codeCount) return nullptr;
    const uint32_t entry = U32(g_LoadedFile.codeList + 4 * static_cast<uint32_t>(index));
    const uint32_t name = U32(g_LoadedFile.imageBase + entry);
    return name ? reinterpret_cast<const char*>(g_LoadedFile.imageBase + name) : nullptr;
}

bool PreloadChunks(uint8_t* image, size_t size) {
    if (!image) return false;
    if (!CheckFrames(image, size)) return false;
    ResetLoadedTables(image, size);
    return WalkChunks(image, size, [](const ChunkKind* kind, CChunkReader& reader) {
        return !kind || !kind->prepass || kind->prepass(reader);
    });
}

bool Chunk_Dispatch(uint8_t* image, size_t size) {
    g_StartupConsole->Output("initialise everything!\n");
    ChunkTable_ResetReaders();
    ClearKept();
    // The compiled game's variables, scripts and function references; its globals object.
    if (g_GameLink && !GameLink_Bind(g_GameLink)) return false;
    if (g_GameLink && !g_GlobalObject) GlobalObject_Create(g_GlobalVariableCount);
    if (!image) return false;
    if (!CheckFrames(image, size)) return false;
    g_LoadedFile.imageBase = image;
    g_LoadedFile.imageBaseSize = size;

    bool known = true;
    const bool walked = WalkChunks(image, size, [&known](const ChunkKind* kind, CChunkReader& reader) {
        const CChunkRecord payload = reader.Payload();
        g_StartupConsole->Output("Process Chunk: %s   %d\n", reader.TagText(), static_cast<int32_t>(payload.Size()));
        if (!kind) {
            // The walk goes on; the load fails at its end.
            g_DebugConsole->Output("unknown Chunk %s:%d\n", reader.TagText(), static_cast<int32_t>(reader.Tag()));
            known = false;
            return true;
        }
        if (kind->read && !kind->read(reader)) return false;
        if (kind->keep) Keep(reader.Tag(), payload.Data(), payload.Size());
        return true;
    });
    return walked && known;
}

bool DataFile_CodeAvailable() { return g_LoadedFile.codePresent || (g_GameLink && g_GameLink->scriptCount > 0); }
