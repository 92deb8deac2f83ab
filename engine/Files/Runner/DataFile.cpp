#include "engine/Files/Runner/DataFile.h"

#include <cstdio>
#include <cstring>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Graphics/Image/TextureTable.h"
#include "engine/Files/Graphics/Room/Camera.h"
#include "engine/Files/Graphics/Room/RoomDraw.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Option/Options.h"
#include "engine/Files/Run/RunState.h"
#include "engine/Files/Room/RoomTable.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Runner/GameLink.h"
#include "engine/Files/Script/Script.h"
#include "engine/Files/Sprite/Sprite.h"
#include "engine/Files/Support/Support.h"
#include "engine/Platform/MemoryManager.h"

GameHeader g_GameHeader;
bool g_LayerRuntime = false;
LoadedGameFile g_LoadedFile;

namespace {

constexpr const char* kKeptTag = "Files/Runner/DataFile";

constexpr uint32_t MakeTag(const char (&t)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) | static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(t[3])) << 24;
}


uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }
void PutU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// A tag as printable text: bytes outside printable ASCII show as '?'.
struct TagText {
    char text[5];
    explicit TagText(uint32_t tag) {
        for (int i = 0; i < 4; ++i) {
            const char c = static_cast<char>(tag >> (8 * i));
            text[i] = (c >= 0x20 && c < 0x7F) ? c : '?';
        }
        text[4] = '\0';
    }
};

// The image being read and the chunk being read from it; every offset taken from the file is
// checked against these before use.
struct Reader {
    uint8_t* image;
    size_t size;
    uint32_t tag;

    bool Has(uint64_t offset, uint64_t bytes) const { return offset <= size && bytes <= size - offset; }
    // Text at an absolute offset: null for offset 0; false when it does not end inside the file.
    bool Text(uint32_t offset, const char** text) const {
        *text = nullptr;
        if (offset == 0) return true;
        if (offset >= size || !std::memchr(image + offset, 0, size - offset)) return false;
        *text = reinterpret_cast<const char*>(image + offset);
        return true;
    }
    bool Damaged(const char* what) const {
        char message[256];
        std::snprintf(message, sizeof message, "Failed to load the game data: the %s chunk is damaged (%s)\n",
                      TagText(tag).text, what);
        return GameLink_FailLoad(message);
    }
};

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

// Calls read(tag, payload offset, length) for every chunk with a payload, in file order.
template <typename Read>
bool WalkChunks(const uint8_t* image, size_t size, Read read) {
    for (size_t at = 8; at + 8 <= size;) {
        const uint32_t tag = U32(image + at);
        const uint32_t length = U32(image + at + 4);
        const uint32_t payload = static_cast<uint32_t>(at + 8);
        at += 8 + static_cast<size_t>(length);
        if (length == 0) continue;
        if (!read(tag, payload, length)) return false;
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

bool ReadHeader(const Reader& r, uint32_t at, uint32_t length) {
    const uint8_t* p = r.image + at;
    if (length < 48) return r.Damaged("header too short");
    const int32_t version = p[1];
    uint32_t need = 48;
    if (version >= 8) need = 72;
    if (version >= 10) need = 104;
    if (version >= 11) need = 112;
    if (version >= 12) need = 120;
    if (version >= 13) need = 124;
    const uint32_t orderAt = RoomOrderAt(version);
    if (length < need || length - 4 < orderAt) return r.Damaged("header too short for its version");
    const uint32_t orderCount = U32(p + orderAt);
    if (orderCount > (length - orderAt - 4) / 4) return r.Damaged("room order runs past the chunk");
    const uint32_t afterOrder = orderAt + 4 + 4 * orderCount;
    if (version >= 14 && length - afterOrder < 44) return r.Damaged("frame rate missing");
    const char* configName;
    const char* projectName;
    const char* displayName = nullptr;
    if (!r.Text(U32(p + 8), &configName) || (version >= 10 && !r.Text(U32(p + 100), &displayName))) {
        return r.Damaged("text outside the file");
    }
    // Up to version 7 the word at 40 is also the first room of the play order, so it need not
    // be a text at all.
    if (!r.Text(U32(p + 40), &projectName) && version > 7) return r.Damaged("text outside the file");

    GameHeader& h = g_GameHeader;
    h.debuggerDisabled = p[0];
    h.formatVersion = version;
    h.configName = configName;
    h.firstFreeInstanceId = I32(p + 12);
    h.firstFreeTileId = I32(p + 16);
    h.gameId = I32(p + 20);
    std::memcpy(h.guid, p + 24, 16);
    h.projectName = projectName;
    h.version2 = I32(p + 44) >= 2;
    g_LayerRuntime = h.version2;
    Instance_SetLastId(h.firstFreeInstanceId);
    if (version >= 8) {
        h.windowWidth = I32(p + 60);
        h.windowHeight = I32(p + 64);
        h.flags = U32(p + 68);
        if (g_CommandLineChoices.inAWindow) h.flags &= ~HEADER_FLAG_FULL_SCREEN;
    }
    if (version >= 10) h.displayName = displayName;
    if (version >= 11) h.optionMaskA = U32(p + 104) | static_cast<uint64_t>(U32(p + 108)) << 32;
    h.optionMaskB = version >= 12 ? (U32(p + 112) | static_cast<uint64_t>(U32(p + 116)) << 32) : ~0ull;
    if (version >= 13) h.steamAppId = I32(p + 120);
    if (version >= 14) h.debuggerPort = I32(p + 124);
    h.roomOrderCount = static_cast<int32_t>(orderCount);
    h.roomOrder = p + orderAt + 4;
    if (version >= 14) {
        const uint32_t bits = U32(p + afterOrder + 40);
        std::memcpy(&h.gameFrameRate, &bits, 4);
    }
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

bool PatchChain(const Reader& r, uint32_t first, uint32_t count, int32_t id, Patch kind) {
    // Every occurrence is an instruction of at least 8 bytes.
    if (count > r.size / 8) return r.Damaged("occurrence count larger than the file");
    int64_t at = first;
    for (uint32_t i = 0; i < count; ++i) {
        if (at < 0 || !r.Has(static_cast<uint64_t>(at), 8)) return r.Damaged("occurrence outside the file");
        uint8_t* operand = r.image + at + 4;
        const uint32_t old = U32(operand);
        if (kind == Patch::Function) {
            PutU32(operand, static_cast<uint32_t>(id));
            at += static_cast<int32_t>(old);
        } else {
            PutU32(operand, (old & 0xF0000000u) | (static_cast<uint32_t>(id) & 0x0FFFFFFFu));
            at += SignExtend(old, kind == Patch::Variable ? 28 : 29);
        }
    }
    return true;
}

// ---- Pre-pass chunks ----------------------------------------------------------------------------

constexpr int32_t kArgumentsId = 10000000;
// Far more slots than any game has; larger counts only come from a damaged file.
constexpr uint32_t kMaxVariableCount = 1u << 20;

bool FailVariable(const char* name) {
    char message[512];
    std::snprintf(message, sizeof message, "Error on load\nUnable to find variable %s\n", name ? name : "(null)");
    return GameLink_FailLoad(message);
}

bool ReadVariables(const Reader& r, uint32_t at, uint32_t length) {
    const uint8_t* p = r.image + at;
    const uint8_t* end = p + length;
    if (g_GameHeader.formatVersion >= 15) {
        if (length < 32) return true;  // too short to hold the counts: not read
        const uint32_t globals = U32(p);
        uint32_t instances = U32(p + 4);
        const uint32_t locals = U32(p + 8);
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
        for (const uint8_t* e = p + 12; end - e >= 20 && U32(e) != 0; e += 20) {
            const char* name;
            if (!r.Text(U32(e), &name)) return r.Damaged("variable name outside the file");
            int32_t kind = I32(e + 4);
            int32_t id = I32(e + 8);
            if (kind == VARIABLE_SCOPE_BUILTIN && objectRuntime && std::strcmp(name, "arguments") == 0) {
                kind = VARIABLE_SCOPE_INSTANCE;
                id = kArgumentsId;
            }
            // Slot ids become 100,000 + id.
            if (kind != VARIABLE_SCOPE_BUILTIN && id > INT32_MAX - 100000) return r.Damaged("variable id out of range");
            const int32_t bound = Variable_BindName(name, kind, id);
            if (bound < 0) return FailVariable(name);
            if (!PatchChain(r, U32(e + 16), U32(e + 12), bound, Patch::Variable)) return false;
        }
    } else {
        for (const uint8_t* e = p; end - e >= 12; e += 12) {
            const char* name;
            if (!r.Text(U32(e), &name)) return r.Damaged("variable name outside the file");
            if (!name || !*name) return FailVariable(name);
            const int32_t bound = Variable_FindOrAddCodeName(name);
            if (bound < 0) return FailVariable(name);
            if (!PatchChain(r, U32(e + 8), U32(e + 4), bound, Patch::VariableOld)) return false;
        }
    }
    g_LoadedFile.variablePayload = p;
    g_LoadedFile.variableWordCount = length / 4;
    return true;
}

// A count word followed by count words.
bool ReadCountedWords(const Reader& r, uint32_t at, uint32_t length, uint32_t* count, const uint8_t** words) {
    if (length < 4) return r.Damaged("no count");
    const uint32_t n = U32(r.image + at);
    if (n > (length - 4) / 4) return r.Damaged("count larger than the chunk");
    *count = n;
    *words = r.image + at + 4;
    return true;
}

bool ReadStrings(const Reader& r, uint32_t at, uint32_t length) {
    uint32_t count = 0;
    const uint8_t* offsets = nullptr;
    if (!ReadCountedWords(r, at, length, &count, &offsets)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = U32(offsets + 4 * i);
        if (!r.Has(record, 4)) return r.Damaged("string outside the file");
        const uint32_t textLength = U32(r.image + record);
        if (!r.Has(static_cast<uint64_t>(record) + 4, static_cast<uint64_t>(textLength) + 1) ||
            r.image[static_cast<size_t>(record) + 4 + textLength] != 0) {
            return r.Damaged("string outside the file");
        }
    }
    g_LoadedFile.stringCount = count;
    g_LoadedFile.stringOffsets = offsets;
    return true;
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

// ---- Dispatch chunks ----------------------------------------------------------------------------

int32_t OperandSize(uint32_t type) {
    switch (type & 0xF) {
        case 0: case 3: return 8;
        case 1: case 2: case 4: case 5: case 6: return 4;
        default: return 0;
    }
}

constexpr uint8_t kOldOpcodes[32] = {0,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                     20, 21, 21, 21, 21, 21, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31};

bool ReadCode(const Reader& r, uint32_t at, uint32_t length) {
    uint32_t count = 0;
    const uint8_t* offsets = nullptr;
    if (!ReadCountedWords(r, at, length, &count, &offsets)) return false;
    const int32_t version = g_GameHeader.formatVersion;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = U32(offsets + 4 * i);
        const uint32_t entryBytes = version >= 15 ? 20 : 8;
        if (!r.Has(entry, entryBytes)) return r.Damaged("code entry outside the file");
        const char* name;
        if (!r.Text(U32(r.image + entry), &name)) return r.Damaged("code name outside the file");
        const uint32_t codeLength = U32(r.image + entry + 4);
        int64_t start = static_cast<int64_t>(entry) + 8;
        if (version >= 15) {
            if (U32(r.image + entry + 16) != 0) continue;  // shares another entry's bytecode
            start = static_cast<int64_t>(entry) + 12 + I32(r.image + entry + 12);
        }
        if (start < 0 || !r.Has(static_cast<uint64_t>(start), codeLength)) return r.Damaged("bytecode outside the file");
        uint8_t* code = r.image + start;
        for (uint32_t pc = 0; pc + 4 <= codeLength;) {
            uint32_t word = U32(code + pc);
            if (version < 15) {
                const uint32_t old = word >> 24 & 0x1F;
                if (old >= 17 && old <= 22) word = (word & ~0xFF00u) | (old - 16) << 8;
                word = (word & ~(0x1Fu << 24)) | static_cast<uint32_t>(kOldOpcodes[old]) << 24;
                PutU32(code + pc, word);
            }
            pc += 4;
            if (word >> 24 & 0x40) pc += static_cast<uint32_t>(OperandSize(word >> 16));
        }
    }
    g_LoadedFile.codeList = offsets;
    g_LoadedFile.codeCount = g_GameLink ? g_GameLink->scriptCount : static_cast<int32_t>(count);
    return true;
}

bool ReadFunctions(const Reader& r, uint32_t at, uint32_t length) {
    const uint8_t* p = r.image + at;
    uint32_t count = length / 12;
    const uint8_t* entries = p;
    const bool version15 = g_GameHeader.formatVersion >= 15;
    if (version15) {
        if (length < 4) return r.Damaged("no count");
        count = U32(p);
        if (count > (length - 4) / 12) return r.Damaged("count larger than the chunk");
        entries = p + 4;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = entries + 12 * i;
        const char* name;
        if (!r.Text(U32(e), &name)) return r.Damaged("function name outside the file");
        int32_t id = -1;
        if (!name || !Code_FindFunction(name, &id)) {
            char message[512];
            std::snprintf(message, sizeof message, "Error on load\nUnable to find function %s\n", name ? name : "(null)");
            return GameLink_FailLoad(message);
        }
        if (!PatchChain(r, U32(e + 8), U32(e + 4), id, Patch::Function)) return false;
    }
    if (version15) {
        const size_t used = 4 + 12 * static_cast<size_t>(count);
        if (length - used >= 4 && !LocalNames_Load(p + used, length - used, r.image, r.size)) {
            return r.Damaged("code locals");
        }
    }
    return true;
}

bool CheckTexturePages(const Reader& r, uint32_t at, uint32_t length) {
    uint32_t count = 0;
    const uint8_t* offsets = nullptr;
    if (!ReadCountedWords(r, at, length, &count, &offsets)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (!r.Has(U32(offsets + 4 * i), 22)) return r.Damaged("texture page entry outside the file");
    }
    g_LoadedFile.texturePagePayload = r.image + at;
    g_LoadedFile.texturePageLength = length;
    return true;
}

bool CheckTextures(const Reader& r, uint32_t at, uint32_t length) {
    uint32_t count = 0;
    const uint8_t* offsets = nullptr;
    if (!ReadCountedWords(r, at, length, &count, &offsets)) return false;
    const uint32_t entryBytes = g_GameHeader.version2 ? 12 : 8;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = U32(offsets + 4 * i);
        if (!r.Has(entry, entryBytes)) return r.Damaged("texture entry outside the file");
        if (!r.Has(U32(r.image + entry + entryBytes - 4), 1)) return r.Damaged("texture image outside the file");
    }
    return true;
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

// Chunks whose readers belong to areas that do not read them yet: checked to lie inside the
// file (the frame walk did that) and kept for those readers.
constexpr uint32_t kKeptTags[] = {
    MakeTag("LANG"), MakeTag("EXTN"), MakeTag("SOND"), MakeTag("AGRP"), MakeTag("SPRT"), MakeTag("BGND"),
    MakeTag("PATH"), MakeTag("SCPT"), MakeTag("SHDR"), MakeTag("FONT"), MakeTag("TMLN"),
    MakeTag("ROOM"), MakeTag("TGIN"), MakeTag("AUDO"), MakeTag("EMBI"), MakeTag("TXTR"),
};
constexpr uint32_t kSkippedTags[] = {MakeTag("DAFL"), MakeTag("HELP"), MakeTag("RASP"), MakeTag("PSPS"), MakeTag("STAT")};

template <size_t N>
bool In(const uint32_t (&tags)[N], uint32_t tag) {
    for (uint32_t t : tags) {
        if (t == tag) return true;
    }
    return false;
}

}  // namespace

int32_t GameHeader_RoomOrder(int32_t n) {
    if (n < 0 || n >= g_GameHeader.roomOrderCount || !g_GameHeader.roomOrder) return -1;
    return I32(g_GameHeader.roomOrder + 4 * n);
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

bool PreloadChunks(uint8_t* image, size_t size) {
    if (!image) return false;
    if (!CheckFrames(image, size)) return false;
    ResetLoadedTables(image, size);
    return WalkChunks(image, size, [&](uint32_t tag, uint32_t at, uint32_t length) {
        const Reader r{image, size, tag};
        if (tag == MakeTag("GEN8") || tag == MakeTag("GEN7") || tag == MakeTag("GENL")) {
            g_StartupConsole->Output("Get Header Information\n");
            ResetHeader();
            if (!ReadHeader(r, at, length)) return false;
            g_LoadedFile.headerPayload = image + at;
            g_LoadedFile.formatGeneration = 800;
            g_LoadedFile.formatVersion15 = g_GameHeader.formatVersion >= 15;
            g_StartupConsole->Output("InitTSLFunctions\n");
            Text_SetVersion2(g_GameHeader.version2);
            Variable_SetCodeVersion(g_GameHeader.formatVersion);
            InitTSLFunctions();
        } else if (tag == MakeTag("CODE")) {
            g_StartupConsole->Output("Code_Load()\n");
            g_LoadedFile.codePresent = true;  // the code itself is the compiled game's
        } else if (tag == MakeTag("STRG")) {
            g_StartupConsole->Output("ID_STRG\n");
            return ReadStrings(r, at, length);
        } else if (tag == MakeTag("VARI")) {
            g_StartupConsole->Output("VARI_Load()\n");
            return ReadVariables(r, at, length);
        }
        return true;
    });
}

bool Chunk_Dispatch(uint8_t* image, size_t size) {
    g_StartupConsole->Output("initialise everything!\n");
    Script_Reset();
    EngineOptions_SetDefaults();
    ClearKept();
    Room_InitTables();
    if (g_GameHeader.version2) {
        g_CameraManager.DeleteAll();
        GR_Camera_CreateDefault();
    }
    // The compiled game's variables, scripts and function references; its globals object.
    if (g_GameLink && !GameLink_Bind(g_GameLink)) return false;
    if (g_GameLink && !g_GlobalObject) GlobalObject_Create(g_GlobalVariableCount);
    if (!image) return false;
    if (!CheckFrames(image, size)) return false;
    g_LoadedFile.imageBase = image;
    g_LoadedFile.imageBaseSize = size;

    bool result = true;
    const bool walked = WalkChunks(image, size, [&](uint32_t tag, uint32_t at, uint32_t length) {
        const Reader r{image, size, tag};
        const TagText text(tag);
        g_StartupConsole->Output("Process Chunk: %s   %d\n", text.text, static_cast<int32_t>(length));
        if (tag == MakeTag("GEN8") || tag == MakeTag("GEN7") || tag == MakeTag("GENL")) {
            if (tag != MakeTag("GEN8")) g_LoadedFile.formatGeneration = 700;
            if (!ReadHeader(r, at, length)) return false;
            g_GameHeader.loaded = true;
        } else if (tag == MakeTag("OPTN")) {
            const OptnResult read = EngineOptions_ReadOPTN(image + at, length, image, size, g_GameHeader.formatVersion,
                                                           g_GameHeader.version2);
            if (read == OPTN_DAMAGED) return r.Damaged("options outside the chunk or the file");
        } else if (tag == MakeTag("GLOB")) {
            return ReadCountedWords(r, at, length, &g_LoadedFile.globalScriptCount, &g_LoadedFile.globalScripts);
        } else if (tag == MakeTag("TSEN")) {
            return ReadCountedWords(r, at, length, &g_LoadedFile.gameEndScriptCount, &g_LoadedFile.gameEndScripts);
        } else if (tag == MakeTag("TPAG")) {
            return CheckTexturePages(r, at, length);
        } else if (tag == MakeTag("CODE")) {
            return ReadCode(r, at, length);
        } else if (tag == MakeTag("FUNC")) {
            return ReadFunctions(r, at, length);
        } else if (tag == MakeTag("OBJT")) {
            const char* why = nullptr;
            if (!Object_Load(image, size, at, length, g_GameHeader.formatVersion, &why)) return r.Damaged(why);
        } else if (tag == MakeTag("STRG") || tag == MakeTag("VARI") || In(kSkippedTags, tag)) {
            // read by the pre-pass, or not needed at all
        } else if (In(kKeptTags, tag)) {
            if (tag == MakeTag("TXTR") && !CheckTextures(r, at, length)) return false;
            const char* why = nullptr;  // null with a false result: a refused version, not damage
            if (tag == MakeTag("SPRT") && !Sprite_Load(image, size, at, length, &why)) return r.Damaged(why);
            if (tag == MakeTag("TXTR") && !Texture_LoadChunk(image, size, at, length, g_GameHeader.version2, &why)) {
                return r.Damaged(why);
            }
            if (tag == MakeTag("TGIN") && !TextureGroup_Load(image, size, at, length, &why) && why) return r.Damaged(why);
            if (tag == MakeTag("EMBI") && !EmbeddedImage_Load(image, size, at, length, &why) && why) return r.Damaged(why);
            if (tag == MakeTag("ROOM") && !Room_Load(image + at, length, image, size)) {
                return r.Damaged("a room record lies outside the file");
            }
            Keep(tag, image + at, length);
        } else {
            g_DebugConsole->Output("unknown Chunk %s:%d\n", text.text, static_cast<int32_t>(tag));
            result = false;
        }
        return true;
    });
    return walked && result;
}

bool DataFile_CodeAvailable() { return g_LoadedFile.codePresent || (g_GameLink && g_GameLink->scriptCount > 0); }
