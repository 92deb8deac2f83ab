#include <gtest/gtest.h>

#include <cstdlib>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Compiled/ScriptTable.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Error/FatalExit.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Option/Options.h"
#include "engine/Files/Run/EngineHooks.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Runner/ChunkTable.h"
#include "engine/Files/Runner/DataFile.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Support/Support.h"
#include "engine/Files/Variable/BuiltinVariables.h"
#include "engine/Platform/MemoryManager.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Le32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Tag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }
uint32_t ReadLe32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

void BuiltinNoop(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {}
bool GetX(CInstance*, int32_t, ScriptValue*) { return true; }

struct Capture {
    static inline std::vector<int> exits;
    static inline std::string out;
    static inline std::string messages;
    static void Exit(int code) { exits.push_back(code); }
    static void Stdout(const char* text, size_t length) { out.append(text, length); }
    static int Message(const char*, const char* text) {
        messages += text;
        return 1;
    }
};

// A minimal file worked out by hand: FORM, a version-14 GEN8 header and a one-string STRG.
//   GEN8 payload at 16, 188 bytes; STRG at 204, payload at 212 (count, one offset, the record
//   {4, "Demo", 0} at 220, its text at 224); file size 229, container length 221.
Bytes GoldenFile() {
    Bytes b;
    Tag(b, "FORM");
    Le32(b, 221);
    Tag(b, "GEN8");
    Le32(b, 188);
    b.push_back(1);   // debugger disabled
    b.push_back(14);  // format version
    b.insert(b.end(), 6, 0);
    Le32(b, 0);         // 8: no configuration name
    Le32(b, 100100);    // 12: first free instance id
    Le32(b, 10000000);  // 16: first free tile id
    Le32(b, 0x1234);    // 20: game id
    for (uint8_t i = 0; i < 16; ++i) b.push_back(i);  // 24: GUID
    Le32(b, 224);       // 40: project name
    Le32(b, 2);         // 44: version-2 flag
    b.insert(b.end(), 12, 0);
    Le32(b, 640);       // 60: window width
    Le32(b, 480);       // 64: window height
    Le32(b, 0x1000);    // 68: flags (Steam support)
    b.insert(b.end(), 28, 0);
    Le32(b, 0);         // 100: no display name
    Le32(b, 7);         // 104: mask A
    Le32(b, 0);
    Le32(b, 5);         // 112: mask B
    Le32(b, 0);
    Le32(b, 480);       // 120: Steam application id
    Le32(b, 6510);      // 124: debugger port
    Le32(b, 3);         // 128: room order 2, 0, 1
    Le32(b, 2);
    Le32(b, 0);
    Le32(b, 1);
    b.insert(b.end(), 40, 0);
    Le32(b, 0x42700000);  // 184: frame rate 60.0f
    EXPECT_EQ(b.size(), 204u);
    Tag(b, "STRG");
    Le32(b, 17);
    Le32(b, 1);
    Le32(b, 220);
    Le32(b, 4);
    for (char c : std::string("Demo")) b.push_back(static_cast<uint8_t>(c));
    b.push_back(0);
    EXPECT_EQ(b.size(), 229u);
    return b;
}

// A GEN8 header chunk of the given version (14 or later: no room order) through the writer.
void WriteHeader(datafile::DataFileWriter& w, const char* tag, uint8_t version, uint32_t flags = 0,
                 uint32_t version2 = 0) {
    w.BeginChunk(tag);
    w.U8(0);
    w.U8(version);
    w.Zeros(6);
    w.StringRef("Default");
    w.U32(0);
    w.U32(0);
    w.U32(7);
    w.Zeros(16);
    w.StringRef("Game");
    w.U32(version2);
    w.Zeros(12);
    w.U32(320);
    w.U32(240);
    w.U32(flags);
    w.Zeros(28);
    w.StringRef("Caption");
    w.U64(0);
    w.U64(0);
    w.U32(0);
    w.U32(6502);
    w.U32(0);  // no rooms in the play order
    w.Zeros(40);
    w.F32(30.0f);
    w.EndChunk();
}

class DataFileTest : public testing::Test {
protected:
    void SetUp() override {
        Startup_InstallHooks();
        Reset();
        FatalExit_SetExitFunction(Capture::Exit);
        Console_SetStdoutSink(Capture::Stdout);
        Platform_SetMessageHandler(Capture::Message);
        g_Headless = true;
        BuiltinVar_Shutdown();  // a table of our own names only
        BuiltinVar_Add("x", GetX, nullptr);
        Variable_InitNameTables(4, 4);
    }
    void TearDown() override {
        Reset();
        FatalExit_SetExitFunction(nullptr);
        Console_SetStdoutSink(nullptr);
        Platform_SetMessageHandler(nullptr);
        g_Headless = false;
    }
    static void Reset() {
        FreeGameData();
        EngineOptions_SetDefaults();
        g_EngineSettings = EngineSettings{};
        g_CommandLineChoices = CommandLineChoices{};
        Builtin_Shutdown();
        Script_Reset();
        BuiltinVar_Shutdown();
        if (g_GlobalObject) ZQObjectBase_Free(g_GlobalObject, false);
        g_GlobalObject = nullptr;
        ZQObjectBase_FreePool();
        g_GameLink = nullptr;
        g_GlobalVariableCount = 0;
        g_InstanceSlotCount = 0;
        g_ErrorGameEnding = false;
        g_ErrorOccurred = false;
        if (g_ErrorLastText) ScriptString_Release(g_ErrorLastText);
        g_ErrorLastText = nullptr;
        g_LaunchedFromGame = false;
        g_ExitCode = 0;
        g_NewRoomRequest = ROOM_REQUEST_NONE;
        g_QuitPosted = false;
        MemoryManager_Free(g_GameFile);
        g_GameFile = nullptr;
        Capture::exits.clear();
        Capture::out.clear();
        Capture::messages.clear();
    }
    // After a failed load the error path is armed again for the next case.
    static void ClearFailure() {
        g_ErrorGameEnding = false;
        g_NewRoomRequest = ROOM_REQUEST_NONE;
        g_QuitPosted = false;
        g_ExitCode = 0;
        Capture::exits.clear();
    }
    static std::string LastError() { return g_ErrorLastText ? g_ErrorLastText->text : ""; }

    // Loads bytes as the game file's image, then runs the pre-pass and the dispatch.
    static bool Load(const Bytes& file, bool* dispatched = nullptr) {
        DataFile_SetImage(file.data(), file.size());
        const bool pre = PreloadChunks(g_LoadedFile.image, g_LoadedFile.imageSize);
        const bool dispatch = pre && LoadGameData();
        if (dispatched) *dispatched = dispatch;
        return pre;
    }
};

TEST_F(DataFileTest, GoldenFileGivesTheHeaderAndStrings) {
    bool dispatched = false;
    ASSERT_TRUE(Load(GoldenFile(), &dispatched));
    EXPECT_TRUE(dispatched);
    EXPECT_TRUE(Capture::exits.empty());

    const GameHeader& h = g_GameHeader;
    EXPECT_TRUE(h.loaded);
    EXPECT_EQ(h.debuggerDisabled, 1);
    EXPECT_EQ(h.formatVersion, 14);
    EXPECT_EQ(h.configName, nullptr);
    EXPECT_EQ(h.firstFreeInstanceId, 100100);
    EXPECT_EQ(h.firstFreeTileId, 10000000);
    EXPECT_EQ(h.gameId, 0x1234);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(h.guid[i], i);
    EXPECT_STREQ(h.projectName, "Demo");
    EXPECT_TRUE(h.version2);
    EXPECT_TRUE(Text_IsVersion2());
    EXPECT_EQ(h.windowWidth, 640);
    EXPECT_EQ(h.windowHeight, 480);
    EXPECT_EQ(h.flags, 0x1000u);
    EXPECT_TRUE(h.steamSupport);
    EXPECT_EQ(h.displayName, nullptr);
    EXPECT_EQ(h.optionMaskA, 7u);
    EXPECT_EQ(h.optionMaskB, 5u);
    EXPECT_EQ(h.steamAppId, 480);
    EXPECT_EQ(h.debuggerPort, 6510);
    ASSERT_EQ(h.roomOrderCount, 3);
    EXPECT_EQ(GameHeader_RoomOrder(0), 2);
    EXPECT_EQ(GameHeader_RoomOrder(1), 0);
    EXPECT_EQ(GameHeader_RoomOrder(2), 1);
    EXPECT_EQ(GameHeader_RoomOrder(3), -1);
    EXPECT_FLOAT_EQ(h.gameFrameRate, 60.0f);

    EXPECT_EQ(g_LoadedFile.formatGeneration, 800);
    EXPECT_FALSE(g_LoadedFile.formatVersion15);
    EXPECT_EQ(g_LoadedFile.headerPayload, g_LoadedFile.image + 16);
    ASSERT_EQ(g_LoadedFile.stringCount, 1u);
    EXPECT_STREQ(DataFile_String(0), "Demo");
    EXPECT_EQ(DataFile_String(1), nullptr);
}

TEST_F(DataFileTest, HeaderVersionsPlaceTheRoomOrderAndOptionalFields) {
    struct Case {
        uint8_t version;
        uint32_t orderAt;
        bool hasDisplayName;
        uint64_t maskB;
    };
    const Case cases[] = {{7, 36, false, ~0ull}, {9, 100, false, ~0ull}, {10, 104, true, ~0ull},
                          {11, 112, true, ~0ull}, {12, 120, true, 0x99}, {13, 124, true, 0x99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.version));
        datafile::DataFileWriter w;
        w.BeginChunk("GEN8");
        const uint32_t start = w.Position();
        w.Zeros(std::max(c.orderAt + 8, 48u));
        w.EndChunk();
        Bytes file = w.Finish();
        uint8_t* p = file.data() + start;
        p[1] = c.version;
        if (c.version >= 12) std::memcpy(p + 112, &c.maskB, 8);
        // Up to version 7 the first room is also read as the project name's offset.
        const uint32_t one = 1, room = c.version <= 7 ? 0x7FFFFFF0u : 9u;
        std::memcpy(p + c.orderAt, &one, 4);
        std::memcpy(p + c.orderAt + 4, &room, 4);
        ASSERT_TRUE(Load(file));
        EXPECT_EQ(g_GameHeader.formatVersion, c.version);
        EXPECT_EQ(g_GameHeader.roomOrderCount, 1);
        EXPECT_EQ(static_cast<uint32_t>(GameHeader_RoomOrder(0)), room);
        EXPECT_EQ(g_GameHeader.optionMaskB, c.maskB);
        EXPECT_EQ(g_GameHeader.debuggerPort, 6502);
        FreeGameData();
        Builtin_Shutdown();
    }
}

TEST_F(DataFileTest, ContainerOneByteShortFailsTheLoad) {
    Bytes file = GoldenFile();
    file[4] = 220;  // one byte short
    EXPECT_FALSE(Load(file));
    EXPECT_EQ(Capture::exits, std::vector<int>{1});
    EXPECT_EQ(g_ExitCode, 1);
    EXPECT_NE(LastError().find("container length 220 does not match the file size 229"), std::string::npos)
        << LastError();
    EXPECT_FALSE(g_GameHeader.loaded);
    EXPECT_EQ(Builtin_Count(), 0);  // no chunk was read

    ClearFailure();
    EXPECT_FALSE(Chunk_Dispatch(g_LoadedFile.image, g_LoadedFile.imageSize));
    EXPECT_EQ(Capture::exits, std::vector<int>{1});
}

TEST_F(DataFileTest, ByteReversedContainerTagIsAccepted) {
    Bytes file = GoldenFile();
    std::memcpy(file.data(), "MROF", 4);
    EXPECT_TRUE(Load(file));
    EXPECT_STREQ(g_GameHeader.projectName, "Demo");
}

TEST_F(DataFileTest, ZeroLengthChunkIsSkippedAndTheNextFollowsEightBytesLater) {
    datafile::DataFileWriter w;
    WriteHeader(w, "GEN8", 14);
    w.BeginChunk("QQQQ");  // unknown, but never read
    w.EndChunk();
    w.BeginChunk("GLOB");
    w.U32(2);
    w.U32(5);
    w.U32(6);
    w.EndChunk();
    bool dispatched = false;
    ASSERT_TRUE(Load(w.Finish(), &dispatched));
    EXPECT_TRUE(dispatched);
    EXPECT_EQ(Capture::out.find("unknown Chunk"), std::string::npos);
    ASSERT_EQ(g_LoadedFile.globalScriptCount, 2u);
    EXPECT_EQ(ReadLe32(g_LoadedFile.globalScripts + 4), 6u);
}

TEST_F(DataFileTest, GenerationFollowsTheHeaderTag) {
    const std::pair<const char*, int32_t> cases[] = {{"GEN8", 800}, {"GEN7", 700}, {"GENL", 700}};
    for (const auto& [tag, generation] : cases) {
        datafile::DataFileWriter w;
        WriteHeader(w, tag, 14);
        ASSERT_TRUE(Load(w.Finish()));
        EXPECT_EQ(g_LoadedFile.formatGeneration, generation) << tag;
        EXPECT_EQ(g_GameHeader.windowWidth, 320) << tag;
        EXPECT_STREQ(g_GameHeader.displayName, "Caption") << tag;
        FreeGameData();
        Builtin_Shutdown();
    }
}

TEST_F(DataFileTest, UnknownTagIsReportedAndTheWalkGoesOn) {
    datafile::DataFileWriter w;
    WriteHeader(w, "GEN8", 14);
    w.BeginChunk("ZZZZ");
    w.U32(1);
    w.EndChunk();
    w.BeginChunk("TSEN");
    w.U32(1);
    w.U32(3);
    w.EndChunk();
    bool dispatched = true;
    ASSERT_TRUE(Load(w.Finish(), &dispatched));
    EXPECT_FALSE(dispatched);
    const uint32_t tag = 'Z' | 'Z' << 8 | 'Z' << 16 | static_cast<uint32_t>('Z') << 24;
    EXPECT_NE(Capture::out.find("unknown Chunk ZZZZ:" + std::to_string(static_cast<int32_t>(tag)) + "\n"),
              std::string::npos);
    EXPECT_EQ(g_LoadedFile.gameEndScriptCount, 1u);
    EXPECT_TRUE(Capture::exits.empty());
}

TEST(ChunkTable, EveryTagOfTheFormatHasARowAndNoOtherDoes) {
    const char* const known[] = {"GEN8", "GEN7", "GENL", "OPTN", "LANG", "EXTN", "SOND", "AGRP", "SPRT",
                                 "BGND", "PATH", "SCPT", "GLOB", "TSEN", "SHDR", "FONT", "TMLN", "OBJT",
                                 "ROOM", "TPAG", "TGIN", "CODE", "FUNC", "VARI", "STRG", "TXTR", "AUDO",
                                 "EMBI", "DAFL", "HELP", "RASP", "PSPS", "STAT"};
    for (const char* tag : known) {
        uint32_t word;
        std::memcpy(&word, tag, 4);
        ASSERT_NE(ChunkTable_Find(word), nullptr) << tag;
        EXPECT_EQ(std::string(ChunkTable_Find(word)->tag), tag);
    }
    for (const char* tag : {"gen8", "GEN9", "FORM", "TAGS"}) {
        uint32_t word;
        std::memcpy(&word, tag, 4);
        EXPECT_EQ(ChunkTable_Find(word), nullptr) << tag;
    }
}

TEST_F(DataFileTest, EveryTruncationFailsCleanly) {
    datafile::DataFileWriter w;
    WriteHeader(w, "GEN8", 15);
    w.BeginChunk("TPAG");
    std::vector<datafile::Label> pages = w.OffsetList(1);
    w.Bind(pages[0]);
    w.Zeros(22);
    w.EndChunk();
    const Bytes whole = w.Finish();
    for (size_t size = 1; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        // As cut, and with the container length made to agree with the cut.
        for (bool fixLength : {false, true}) {
            Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
            if (fixLength && size >= 8) {
                const uint32_t length = static_cast<uint32_t>(size - 8);
                std::memcpy(cut.data() + 4, &length, 4);
            }
            // Nothing but the empty chunk list is a sound file.
            if (fixLength && size == 8) continue;
            EXPECT_FALSE(Load(cut));
            EXPECT_EQ(Capture::exits, std::vector<int>{1});
            ClearFailure();
            FreeGameData();
            Builtin_Shutdown();
        }
    }
}

TEST_F(DataFileTest, OffsetsAndCountsOutsideTheFileFailTheLoad) {
    struct Case {
        const char* name;
        void (*write)(datafile::DataFileWriter&);
    };
    const Case cases[] = {
        {"string count", [](datafile::DataFileWriter& w) { w.BeginChunk("STRG"); w.U32(1000); w.EndChunk(); }},
        {"string record", [](datafile::DataFileWriter& w) { w.BeginChunk("STRG"); w.U32(1); w.U32(0xFFFFFF00u); w.EndChunk(); }},
        {"global scripts", [](datafile::DataFileWriter& w) { w.BeginChunk("GLOB"); w.U32(3); w.U32(1); w.EndChunk(); }},
        {"texture page", [](datafile::DataFileWriter& w) { w.BeginChunk("TPAG"); w.U32(1); w.U32(0x7FFFFFFF); w.EndChunk(); }},
        {"texture", [](datafile::DataFileWriter& w) { w.BeginChunk("TXTR"); w.U32(1); w.U32(0xFFFFFFF0u); w.EndChunk(); }},
        {"code entry", [](datafile::DataFileWriter& w) { w.BeginChunk("CODE"); w.U32(1); w.U32(0xFFFFFFF0u); w.EndChunk(); }},
        {"variable chain", [](datafile::DataFileWriter& w) {
             w.BeginChunk("VARI");
             w.U32(1); w.U32(1); w.U32(0);
             w.StringRef("hp"); w.I32(-1); w.I32(0); w.U32(1); w.U32(0xFFFFFFF0u);
             w.Zeros(8);
             w.EndChunk();
         }},
        {"options constants", [](datafile::DataFileWriter& w) {
             w.BeginChunk("OPTN");
             w.I32(-1); w.U32(2); w.Zeros(52); w.U32(50);
             w.EndChunk();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        datafile::DataFileWriter w;
        WriteHeader(w, "GEN8", 15);
        c.write(w);
        bool dispatched = true;
        Load(w.Finish(), &dispatched);
        EXPECT_FALSE(dispatched);
        EXPECT_EQ(Capture::exits, std::vector<int>{1});
        EXPECT_NE(LastError().find("Failed to load the game data"), std::string::npos) << LastError();
        ClearFailure();
        FreeGameData();
        Builtin_Shutdown();
    }
}

TEST_F(DataFileTest, ChunksOfLaterReadersAreKeptAndSkippedOnesAreNot) {
    datafile::DataFileWriter w;
    WriteHeader(w, "GEN8", 15);
    w.BeginChunk("SPRT");
    w.U32(0);
    w.EndChunk();
    w.BeginChunk("ROOM");
    w.U32(0);
    w.U32(0xABCD);
    w.EndChunk();
    w.BeginChunk("DAFL");
    w.U32(1);
    w.EndChunk();
    bool dispatched = false;
    ASSERT_TRUE(Load(w.Finish(), &dispatched));
    EXPECT_TRUE(dispatched);
    const KeptChunk* room = DataFile_FindKeptChunk("ROOM");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->length, 8u);
    EXPECT_EQ(ReadLe32(room->payload + 4), 0xABCDu);
    EXPECT_GE(room->payload, g_LoadedFile.image);
    ASSERT_NE(DataFile_FindKeptChunk("SPRT"), nullptr);
    EXPECT_EQ(DataFile_FindKeptChunk("SPRT")->length, 4u);
    EXPECT_EQ(DataFile_FindKeptChunk("DAFL"), nullptr);
    EXPECT_EQ(DataFile_FindKeptChunk("OBJT"), nullptr);
}

// Two occurrences of each name, 8-byte instructions whose operand word holds the distance on.
TEST_F(DataFileTest, VariablesAndFunctionsAreBoundAndTheirChainsPatched) {
    datafile::DataFileWriter w;
    WriteHeader(w, "GEN8", 15);
    w.BeginChunk("CODE");  // instructions live in the code chunk
    w.U32(0);
    const uint32_t code = w.Position();
    w.U32(0xC0000000);
    w.U32(0x70000000 | 16);  // next occurrence 16 bytes on; top bits kept
    w.U32(0);
    w.U32(0);
    w.U32(0xC0000000);
    w.U32(0x70000000);
    w.U32(0);  // function occurrences at code + 24 and code + 32
    w.U32(8);
    w.U32(0);
    w.U32(0);
    w.EndChunk();
    w.BeginChunk("VARI");
    w.U32(2);
    w.U32(3);
    w.U32(0);
    w.StringRef("hp");
    w.I32(-1);
    w.I32(1);
    w.U32(2);
    w.U32(code);
    w.StringRef("x");
    w.I32(-6);
    w.I32(0);
    w.U32(0);
    w.U32(0);
    w.EndChunk();
    w.BeginChunk("FUNC");
    w.U32(1);
    w.StringRef("second");
    w.U32(2);
    w.U32(code + 24);
    w.EndChunk();
    Builtin_Register("first", BuiltinNoop, 0);
    Builtin_Register("second", BuiltinNoop, 0);
    bool dispatched = false;
    ASSERT_TRUE(Load(w.Finish(), &dispatched));
    EXPECT_TRUE(dispatched);
    const uint8_t* image = g_LoadedFile.image;
    EXPECT_EQ(ReadLe32(image + code + 4), 0x70000000u | 100001u);
    EXPECT_EQ(ReadLe32(image + code + 20), 0x70000000u | 100001u);
    EXPECT_EQ(Variable_FindInstanceSlot("hp"), 1);
    int32_t id = -1;
    ASSERT_TRUE(Code_FindFunction("second", &id));
    EXPECT_EQ(ReadLe32(image + code + 28), static_cast<uint32_t>(id));
    EXPECT_EQ(ReadLe32(image + code + 36), static_cast<uint32_t>(id));
    EXPECT_EQ(g_LoadedFile.variableWordCount, 13u);  // counts and two entries
}

// Before version 15 variables are code names (id 100,000 + position) and the chain distance
// is the operand's low 29 bits, signed: here the second occurrence lies before the first.
TEST_F(DataFileTest, OldFormatVariablesAreCodeNamesWithA29BitChain) {
    datafile::DataFileWriter w;
    WriteHeader(w, "GEN8", 14);
    w.BeginChunk("CODE");
    w.U32(0);
    const uint32_t code = w.Position();
    w.U32(0);
    w.U32(0xA0000000);                  // the last occurrence
    w.U32(0);
    w.U32(0x10000000 | (0x1FFFFFF8u));  // -8: back to code; bit 28 belongs to the distance
    w.EndChunk();
    w.BeginChunk("VARI");
    w.StringRef("score");
    w.U32(2);
    w.U32(code + 8);
    w.EndChunk();
    ASSERT_TRUE(Load(w.Finish()));
    const int32_t id = Variable_FindOrAddCodeName("score");
    EXPECT_GE(id, 100000);
    const uint8_t* image = g_LoadedFile.image;
    EXPECT_EQ(ReadLe32(image + code + 12), 0x10000000u | static_cast<uint32_t>(id));
    EXPECT_EQ(ReadLe32(image + code + 4), 0xA0000000u | static_cast<uint32_t>(id));
    EXPECT_TRUE(Capture::exits.empty());
}

TEST_F(DataFileTest, UnresolvableNamesFailTheLoadWithTheirMessages) {
    struct Case {
        const char* chunk;
        const char* message;
    };
    const Case cases[] = {{"VARI", "Error on load\nUnable to find variable nosuch\n"},
                          {"FUNC", "Error on load\nUnable to find function nosuch\n"}};
    for (const Case& c : cases) {
        datafile::DataFileWriter w;
        WriteHeader(w, "GEN8", 15);
        w.BeginChunk(c.chunk);
        if (std::string(c.chunk) == "VARI") {
            w.U32(1);
            w.U32(1);
            w.U32(0);
            w.StringRef("nosuch");
            w.I32(-6);
            w.I32(0);
            w.U32(0);
            w.U32(0);
            w.Zeros(4);
        } else {
            w.U32(1);
            w.StringRef("nosuch");
            w.U32(0);
            w.U32(0);
        }
        w.EndChunk();
        Load(w.Finish());
        EXPECT_EQ(LastError(), c.message);
        EXPECT_EQ(Capture::exits, std::vector<int>{1});
        ClearFailure();
        FreeGameData();
        Builtin_Shutdown();
    }
}

TEST_F(DataFileTest, OldFormatCodeIsConvertedToTheCurrentOpcodes) {
    datafile::DataFileWriter w;
    WriteHeader(w, "GEN8", 14);
    w.BeginChunk("CODE");
    std::vector<datafile::Label> entries = w.OffsetList(1);
    w.Bind(entries[0]);
    w.StringRef("tsl_Script_a");
    w.U32(24);
    const uint32_t code = w.Position();
    w.U32(0x01000000);                 // old 1 -> 5
    w.U32(0x13000000);                 // old 19: comparison 21, kind 3
    w.U32(0x41000000 | 3 << 16 | 1);   // old 1 with an 8-byte operand (type 3)...
    w.U32(0x12000000);                 // ...that looks like old opcodes but is operand data
    w.U32(0x01000000);
    w.U32(0x02000000);                 // old 2 -> 6
    w.EndChunk();
    ASSERT_TRUE(Load(w.Finish()));
    const uint8_t* image = g_LoadedFile.image;
    EXPECT_EQ(ReadLe32(image + code), 0x05000000u);
    EXPECT_EQ(ReadLe32(image + code + 4), 0x15000300u);
    EXPECT_EQ(ReadLe32(image + code + 8), 0x45000000u | 3 << 16 | 1);
    EXPECT_EQ(ReadLe32(image + code + 12), 0x12000000u);
    EXPECT_EQ(ReadLe32(image + code + 16), 0x01000000u);
    EXPECT_EQ(ReadLe32(image + code + 20), 0x06000000u);
}

// ---- Engine options from the data file --------------------------------------------------------

void WriteFlagsOptions(datafile::DataFileWriter& w, uint32_t version, uint64_t flags,
                       const std::vector<std::pair<std::string, std::string>>& constants) {
    w.BeginChunk("OPTN");
    w.I32(INT32_MIN);
    w.U32(version);
    w.U64(flags);
    w.U32(11);        // legacy value A
    w.U32(0x123456);  // window colour
    w.U32(2);         // colour depth
    w.U32(3);         // resolution
    w.U32(4);         // frequency
    w.Zeros(16);
    w.StringRef("legacy");
    w.U32(0);  // legacy switch D off
    w.U32(static_cast<uint32_t>(constants.size()));
    for (const auto& [name, value] : constants) {
        w.StringRef(name);
        w.StringRef(value);
    }
    w.EndChunk();
}

TEST_F(DataFileTest, FlagsLayoutOptionsWinOverTheDefaults) {
    datafile::DataFileWriter w;
    WriteHeader(w, "GEN8", 15);
    const uint64_t flags = 1u << 2 | 1u << 7 | 1u << 15 | 1u << 21 | 1u << 28;  // show cursor off, Alt+Enter off
    WriteFlagsOptions(w, 2, flags,
                      {{"@@SleepMargin", "4"}, {"@@DrawColour", "0xFF00FF"}, {"VersionMajor", "3"},
                       {"VersionMinor", "14"}, {"difficulty", "hard"}});
    bool dispatched = false;
    ASSERT_TRUE(Load(w.Finish(), &dispatched));
    EXPECT_TRUE(dispatched);
    const EngineOptions& o = g_EngineOptions;
    EXPECT_TRUE(o.newAudioSystem);
    EXPECT_FALSE(o.showCursor);
    EXPECT_TRUE(o.displayModeSwitch);
    EXPECT_FALSE(o.fullScreenSwitch);
    EXPECT_TRUE(o.freezeWhenInactive);
    EXPECT_TRUE(o.errorsAlwaysFatal);
    EXPECT_TRUE(o.fileSandboxOff);
    EXPECT_TRUE(o.showErrors);
    EXPECT_EQ(o.colourDepthCode, 2);
    EXPECT_EQ(o.resolutionCode, 3);
    EXPECT_EQ(o.frequencyCode, 4);
    EXPECT_EQ(o.windowColour, 0x123456u);
    EXPECT_EQ(o.legacyValueA, 11);
    EXPECT_STREQ(o.legacyText, "legacy");
    EXPECT_FALSE(o.legacySwitchD);
    EXPECT_EQ(g_EngineSettings.sleepMarginMs, 4);
    EXPECT_EQ(Timing_GetSleepMargin(), 4);
    EXPECT_EQ(g_EngineSettings.drawColour, 0xFF00FFu);
    EXPECT_EQ(g_EngineSettings.drawColourSaved, 0xFF00FF);
    EXPECT_EQ(g_EngineSettings.versionMajor, 3);
    EXPECT_EQ(g_EngineSettings.versionMinor, 14);
    // The two engine constants are not defined for scripts.
    ASSERT_EQ(g_OptionConstants.count, 3);
    EXPECT_STREQ(g_OptionConstants.names[0], "VersionMajor");
    EXPECT_STREQ(g_OptionConstants.names[2], "difficulty");
    EXPECT_STREQ(g_OptionConstants.values[2], "hard");
    Timing_SetSleepMargin(10);
}

TEST_F(DataFileTest, FlagsLayoutOfAnotherVersionIsRejected) {
    datafile::DataFileWriter w;
    WriteHeader(w, "GEN8", 15);
    WriteFlagsOptions(w, 3, 1u << 2, {{"VersionMajor", "9"}});
    bool dispatched = false;
    ASSERT_TRUE(Load(w.Finish(), &dispatched));
    EXPECT_TRUE(dispatched);
    EXPECT_FALSE(g_EngineOptions.newAudioSystem);
    EXPECT_TRUE(g_EngineOptions.showCursor);
    EXPECT_EQ(g_EngineSettings.versionMajor, 0);
    EXPECT_EQ(g_OptionConstants.count, 0);
}

TEST_F(DataFileTest, LegacyLayoutOptionsAndTheVersion2BoundingBoxes) {
    datafile::DataFileWriter w;
    WriteHeader(w, "GEN8", 15, 0, 2);
    w.BeginChunk("OPTN");
    const uint32_t start = w.Position();
    w.Zeros(144);
    w.EndChunk();
    Bytes file = w.Finish();
    uint8_t* p = file.data() + start;
    const std::pair<uint32_t, uint32_t> words[] = {{8, 1}, {16, 0}, {36, 1}, {40, 1}, {60, 0}, {88, 1}, {128, 1}};
    for (const auto& [at, value] : words) std::memcpy(p + at, &value, 4);
    ASSERT_TRUE(Load(file));
    const EngineOptions& o = g_EngineOptions;
    EXPECT_TRUE(o.newAudioSystem);
    EXPECT_FALSE(o.showCursor);
    EXPECT_TRUE(o.displayModeSwitch);
    EXPECT_EQ(o.colourDepthCode, 1);
    EXPECT_FALSE(o.fullScreenSwitch);
    EXPECT_TRUE(o.freezeWhenInactive);
    EXPECT_TRUE(o.errorsAlwaysFatal);
    EXPECT_TRUE(g_EngineSettings.boundingBoxModeA);
    EXPECT_TRUE(g_EngineSettings.boundingBoxModeB);
}

// ---- Finding the game ---------------------------------------------------------------------------

class LoadGameTest : public DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        // A folder of its own: CTest runs tests of this fixture in parallel processes.
        std::string pattern = testing::TempDir() + "wl_loadgame_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern + "/";
    }
    void TearDown() override {
        Platform_DeleteDirectoryTree(dir_.c_str());
        DataFileTest::TearDown();
    }
    void Write(const std::string& name, const void* data, size_t size) {
        FILE* f = std::fopen((dir_ + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    void SetGameFile(const std::string& name) {
        const std::string path = dir_ + name;
        g_GameFile = static_cast<char*>(MemoryManager_Alloc(path.size() + 1, "test", __LINE__, false));
        std::memcpy(g_GameFile, path.c_str(), path.size() + 1);
    }
    std::string dir_;
};

TEST_F(LoadGameTest, ReadsTheFileAndTheOptionsBesideIt) {
    const Bytes file = GoldenFile();
    Write("data.win", file.data(), file.size());
    const std::string ini = "[DEFAULT]\nDebug=1\nTrace=1\n[Windows]\nSleepMargin=-3\nVertexBufferMethod=2\n";
    Write("options.ini", ini.data(), ini.size());
    SetGameFile("data.win");
    g_CommandLineChoices.vertexBufferMethod = true;  // -novb decided it already
    RunnerLoadGame();
    EXPECT_TRUE(Capture::exits.empty());
    ASSERT_EQ(g_LoadedFile.imageSize, file.size());
    EXPECT_EQ(std::memcmp(g_LoadedFile.image, file.data(), file.size()), 0);
    ASSERT_NE(g_LoadedFile.optionsFile, nullptr);
    EXPECT_EQ(g_EngineSettings.debugFlags, 2);
    EXPECT_TRUE(g_EngineSettings.trace);
    EXPECT_EQ(g_EngineSettings.sleepMarginMs, 0);
    EXPECT_EQ(g_EngineSettings.vertexBufferMethod, VERTEX_BUFFER_SINGLE);
    EXPECT_STREQ(g_LaunchingGameFile, g_GameFile);
    EXPECT_TRUE(PreloadChunks(g_LoadedFile.image, g_LoadedFile.imageSize));
    Timing_SetSleepMargin(10);
}

// The game's folder is searched without regard to case when an exact name is missing.
TEST_F(LoadGameTest, FilesBesideTheGameAreFoundWhateverTheirCase) {
    const Bytes file = GoldenFile();
    Write("DATA.WIN", file.data(), file.size());
    const std::string ini = "[DEFAULT]\nTrace=1\n";
    Write("Options.INI", ini.data(), ini.size());
    SetGameFile("data.win");
    RunnerLoadGame();
    EXPECT_TRUE(Capture::exits.empty());
    EXPECT_EQ(g_LoadedFile.imageSize, file.size());
    ASSERT_NE(g_LoadedFile.optionsFile, nullptr);
    EXPECT_TRUE(g_EngineSettings.trace);
}

TEST_F(LoadGameTest, SleepMarginFromTheCommandLineKeepsTheIniKeyUnread) {
    const Bytes file = GoldenFile();
    Write("data.win", file.data(), file.size());
    const std::string ini = "[Windows]\nSleepMargin=25\n";
    Write("options.ini", ini.data(), ini.size());
    SetGameFile("data.win");
    g_CommandLineChoices.sleepMargin = true;
    g_EngineSettings.sleepMarginMs = 3;
    RunnerLoadGame();
    EXPECT_EQ(g_EngineSettings.sleepMarginMs, 3);
}

TEST_F(LoadGameTest, DebugInformationSectionsAreFound) {
    const Bytes file = GoldenFile();
    Write("game.win", file.data(), file.size());
    Bytes debug;
    Tag(debug, "FORM");
    Le32(debug, 0);
    Tag(debug, "DBGI");
    Le32(debug, 8);
    Le32(debug, 1);
    Le32(debug, 0xD1);
    Tag(debug, "INST");
    Le32(debug, 4);
    Le32(debug, 0);
    const uint32_t length = static_cast<uint32_t>(debug.size() - 8);
    std::memcpy(debug.data() + 4, &length, 4);
    Write("game.zqdebug", debug.data(), debug.size());
    SetGameFile("game.win");
    RunnerLoadGame();
    ASSERT_NE(g_LoadedFile.debugImage, nullptr);
    ASSERT_NE(g_LoadedFile.debugInfo, nullptr);
    EXPECT_EQ(ReadLe32(g_LoadedFile.debugInfo), 0xD1u);
    EXPECT_NE(g_LoadedFile.debugInstances, nullptr);
    EXPECT_EQ(g_LoadedFile.debugScripts, nullptr);
}

TEST_F(LoadGameTest, DamagedDebugInformationIsDroppedAndTheGameStillLoads) {
    const Bytes file = GoldenFile();
    Write("game.win", file.data(), file.size());
    Bytes debug;
    Tag(debug, "FORM");
    Le32(debug, 12);
    Tag(debug, "DBGI");
    Le32(debug, 100);  // runs past the end
    Le32(debug, 0);
    Write("game.zqdebug", debug.data(), debug.size());
    SetGameFile("game.win");
    RunnerLoadGame();
    EXPECT_EQ(g_LoadedFile.debugImage, nullptr);
    EXPECT_EQ(g_LoadedFile.debugInfo, nullptr);
    EXPECT_EQ(g_LoadedFile.imageSize, file.size());
    EXPECT_TRUE(Capture::exits.empty());
}

TEST_F(LoadGameTest, MissingGameShowsTheMessageAndExits) {
    SetGameFile("absent.win");
    RunnerLoadGame();
    EXPECT_EQ(Capture::messages, "Unable to find game!!: " + dir_ + "absent.win");
    EXPECT_EQ(Capture::exits, std::vector<int>{1});
    EXPECT_EQ(g_ExitCode, 1);
}

TEST_F(LoadGameTest, EmbeddedImageIsUsedWithoutReadingAFile) {
    const Bytes file = GoldenFile();
    GameLinkRecord record{};
    record.embeddedImage = file.data();
    record.embeddedImageSize = file.size();
    g_GameLink = &record;
    SetGameFile("nothing-here.win");
    RunnerLoadGame();
    EXPECT_TRUE(Capture::exits.empty());
    ASSERT_EQ(g_LoadedFile.imageSize, file.size());
    EXPECT_NE(g_LoadedFile.image, file.data());  // a writable copy
    EXPECT_TRUE(PreloadChunks(g_LoadedFile.image, g_LoadedFile.imageSize));
    EXPECT_TRUE(LoadGameData());
    EXPECT_NE(g_GlobalObject, nullptr);
}

}  // namespace
