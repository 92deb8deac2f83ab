#include "engine/Files/Room/RoomTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/Files/Background/Background.h"
#include "engine/Files/Code/Compiled/Code.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Graphics/View/Camera.h"
#include "engine/Files/Room/Layer.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Room/RoomRuntime.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Runner/ChunkReader.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Runner/ResourceTable.h"
#include "engine/Platform/MemoryManager.h"
#include "engine/Platform/NumberConvert.h"

namespace {

constexpr const char* kTag = "Files/Room/RoomTable";
constexpr const char* kDamaged = "a room record lies outside the file";

constexpr uint32_t kRecordSizeBefore6 = 56;  // up to the tile list
constexpr uint32_t kRecordSize = 92;         // with physics and the layer list
constexpr uint32_t kBackgroundSize = 40;
constexpr uint32_t kViewSize = 56;
constexpr uint32_t kInstanceSize = 48;
constexpr uint32_t kTileSize = 48;
constexpr int32_t kGenerationWithLayers = 2;

// A name finds the lowest index that has it.
CResourceTable g_rooms{kTag, RESOURCE_NAME_FIRST, [](void* room) { delete static_cast<CRoom*>(room); }};

bool HasVersion6Fields() { return g_GameHeader.formatVersion >= 6; }

// What reading the chunk relied on, and the words it patches afterwards. The code words of
// instance records are rewritten in place once every room is read, so a word another check
// relied on (a count, an offset, a text's end) would change after that check: records that
// overlap like that are damage.
struct RoomLoad {
    struct Span {
        uint32_t begin, end;
    };
    struct Patch {
        uint32_t at;     // file offset of the word
        int32_t room;    // whose record asks for it
        bool code;       // a code id that becomes a code-table position, else an offset set to 0
    };
    const uint8_t* image = nullptr;
    std::vector<Span> read;
    std::vector<Patch> patches;  // in record order, creation code first

    void Read(const uint8_t* at, uint64_t bytes) {
        if (!at) return;
        const auto begin = static_cast<uint32_t>(at - image);
        read.push_back({begin, static_cast<uint32_t>(begin + bytes)});
    }
    void Read(const CChunkList& list, uint32_t stride) {
        if (list.Data()) Read(list.Data() - 4, 4 + uint64_t{list.Count()} * stride);
    }
    void ReadText(const char* text) {
        if (text) Read(reinterpret_cast<const uint8_t*>(text), std::strlen(text) + 1);
    }
    void ReadRecords(const CChunkList& list, const RoomRecordList& records, uint32_t bytes) {
        Read(list, 4);
        for (int32_t i = 0; i < records.count; ++i) Read(records.items[i], bytes);
    }
};

// The records a list of offsets points at, each `bytes` long (a layer record only has to
// start inside the file); null for offset 0.
RoomRecordList PointerList(const CChunkList& list, uint32_t bytes) {
    RoomRecordList records;
    records.count = static_cast<int32_t>(list.Count());
    if (records.count == 0) return records;
    records.items = static_cast<const uint8_t**>(
        MemoryManager_Alloc(sizeof(uint8_t*) * static_cast<size_t>(records.count), kTag, __LINE__, true));
    for (uint32_t i = 0; i < list.Count(); ++i) records.items[i] = list.Record(i, bytes, kDamaged).Data();
    return records;
}

// Background slots {visible, foreground, background, x, y, htiled, vtiled, hspeed, vspeed,
// stretched}; the room has eight, and every record of the list must lie inside the file.
void ReadBackgrounds(CRoom* room, const CChunkList& list, RoomLoad& load) {
    load.Read(list, 4);
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const CChunkRecord b = list.Record(i, kBackgroundSize, kDamaged);
        load.Read(b.Data(), kBackgroundSize);
        if (!b || i >= ROOM_BACKGROUND_COUNT) continue;
        RoomBackground& slot = room->backgrounds[i];
        slot.visible = b.Bool(0);
        slot.foreground = b.Bool(4);
        slot.index = b.I32(8);
        slot.x = static_cast<float>(b.I32(12));
        slot.y = static_cast<float>(b.I32(16));
        slot.htiled = b.Bool(20);
        slot.vtiled = b.Bool(24);
        slot.hspeed = static_cast<float>(b.I32(28));
        slot.vspeed = static_cast<float>(b.I32(32));
        slot.blend = 0xFFFFFF;
        slot.alpha = 1;
        const CBackground* shown = b.Bool(36) ? Background_Get(slot.index) : nullptr;
        if (shown && shown->width > 0) slot.xscale = static_cast<float>(room->width) / static_cast<float>(shown->width);
        if (shown && shown->height > 0) {
            slot.yscale = static_cast<float>(room->height) / static_cast<float>(shown->height);
        }
    }
}

// View slots {visible, view x, y, w, h, port x, y, w, h, borders h, v, speeds h, v, object}.
void ReadViews(CRoom* room, const CChunkList& list, RoomLoad& load) {
    load.Read(list, 4);
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const CChunkRecord v = list.Record(i, kViewSize, kDamaged);
        load.Read(v.Data(), kViewSize);
        if (!v || i >= ROOM_VIEW_COUNT) continue;
        RoomView& slot = room->views[i];
        slot.visible = v.Bool(0);
        slot.xview = static_cast<float>(v.I32(4));
        slot.yview = static_cast<float>(v.I32(8));
        slot.wview = static_cast<float>(v.I32(12));
        slot.hview = static_cast<float>(v.I32(16));
        slot.xport = v.I32(20);
        slot.yport = v.I32(24);
        slot.wport = v.I32(28);
        slot.hport = v.I32(32);
        slot.hborder = v.I32(36);
        slot.vborder = v.I32(40);
        slot.hspeed = v.I32(44);
        slot.vspeed = v.I32(48);
        slot.object = v.I32(52);
        slot.angle = 0;
        if (g_LayerRuntime) slot.cameraId = g_CameraManager.CreateFromRoomView(slot)->GetID();
    }
}

// Instance records {x, y, object, id, creation code, x scale, y scale, image speed, image
// index, colour, angle, pre-create code}; their code words are patched later, so only the
// rest counts as read.
void ReadInstances(CRoom* room, int32_t index, const CChunkRecord& record, RoomLoad& load) {
    const CChunkList list = record.List(48, 4, kDamaged);
    room->instanceRecords = PointerList(list, kInstanceSize);
    load.Read(list, 4);
    if (list.Count() == 0 && record.U32(48) != 0) load.patches.push_back({record.Offset() + 48, index, false});
    for (int32_t i = 0; i < room->instanceRecords.count; ++i) {
        const uint8_t* r = room->instanceRecords.items[i];
        if (!r) continue;
        load.Read(r, 16);
        load.Read(r + 20, 24);
        const auto at = static_cast<uint32_t>(r - load.image);
        if (DataFile_CodeAvailable()) {
            load.patches.push_back({at + 16, index, true});
            load.patches.push_back({at + 44, index, true});
        }
    }
}

// The room record: name, caption, width, height, speed, persistent, background colour, show
// the colour, creation code, flags (bit 0 views enabled, bit 1 clear the window with views,
// bit 2 keep the display buffer, the layout generation in the top 16 bits), the lists of
// backgrounds, views, instances and tiles; from format version 6 physics enabled, then at 76
// gravity x, y and pixels to metres, and at 88 the layer list.
void ReadRoom(CRoom* room, int32_t index, const CChunkRecord& record, RoomLoad& load) {
    room->record = record.Data();
    const char* caption = record.Text(4, kDamaged);
    load.ReadText(caption);
    Room_SetCaption(room, caption);
    room->width = record.I32(8);
    room->height = record.I32(12);
    room->speed = record.I32(16);
    room->persistent = record.Bool(20);
    room->backgroundColour = record.I32(24);
    room->showBackgroundColour = record.Bool(28);
    room->creationCodeId = record.I32(32);
    const uint32_t flags = record.U32(36);
    room->viewsEnabled = (flags & 1) != 0;
    room->clearWindowWithViews = (flags & 2) != 0;
    room->clearDisplayBuffer = (flags & 4) == 0;
    room->layoutGeneration = static_cast<int32_t>(flags >> 16);
    if (HasVersion6Fields()) {
        room->physicsEnabled = record.Bool(56);
        room->gravityX = Number_TruncToInt32(record.F32(76));
        room->gravityY = Number_TruncToInt32(record.F32(80));
        room->pixelsToMetres = record.F32(84);
    }
    ReadBackgrounds(room, record.List(40, 4, kDamaged), load);
    ReadViews(room, record.List(44, 4, kDamaged), load);
    ReadInstances(room, index, record, load);
    const CChunkList tiles = record.List(52, 4, kDamaged);
    room->tileRecords = PointerList(tiles, kTileSize);
    load.ReadRecords(tiles, room->tileRecords, kTileSize);
    if (HasVersion6Fields() && room->layoutGeneration >= kGenerationWithLayers) {
        // Layer records are read once every word is patched (Room_BuildLayers checks them).
        const CChunkList layers = record.List(88, 4, kDamaged);
        room->layerRecords = PointerList(layers, 1);
        load.Read(layers, 4);
    }
    // The record itself, but for an instance-list offset that is set to 0 later.
    const bool emptied = room->instanceRecords.count == 0 && record.U32(48) != 0;
    load.Read(record.Data(), 48);
    if (!emptied) load.Read(record.Data() + 48, 4);
    load.Read(record.Data() + 52, record.Size() - 52);
}

// A patched word must lie in the chunk (texts of other chunks point into the file too), in
// no other patched word and in nothing the checks read; the first room asking for one that
// does not is named.
bool CheckPatches(CChunkReader& r, RoomLoad& load) {
    const CChunkRecord payload = r.Payload();
    std::vector<RoomLoad::Patch> words = load.patches;
    std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
    std::vector<RoomLoad::Span>& read = load.read;
    std::sort(read.begin(), read.end(), [](const auto& a, const auto& b) { return a.begin < b.begin; });
    // furthest[i]: the furthest end of spans 0..i.
    std::vector<uint32_t> furthest(read.size());
    for (size_t i = 0; i < read.size(); ++i) furthest[i] = std::max(read[i].end, i ? furthest[i - 1] : 0u);
    int32_t bad = -1;
    for (size_t i = 0; i < words.size(); ++i) {
        const uint32_t at = words[i].at;
        bool overlaps = at < payload.Offset() || at - payload.Offset() > payload.Size() - 4;
        if (i + 1 < words.size() && words[i + 1].at < at + 4) overlaps = true;
        if (i > 0 && words[i - 1].at + 4 > at) overlaps = true;
        // Spans that begin before the word ends; one of them reaching past its start overlaps.
        const auto before = std::lower_bound(read.begin(), read.end(), at + 4,
                                             [](const RoomLoad::Span& s, uint32_t end) { return s.begin < end; });
        if (before != read.begin() && furthest[static_cast<size_t>(before - read.begin()) - 1] > at) overlaps = true;
        if (overlaps && (bad < 0 || words[i].room < bad)) bad = words[i].room;
    }
    if (bad < 0) return true;
    char why[200];
    std::snprintf(why, sizeof why, "the instance records of room %s overlap other room data", Room_GetName(bad));
    return r.Damaged(why);
}

// An empty instance list is dropped from the record, and with code present each instance's
// two code words become code-table positions of their own, in record order.
void Patch(uint8_t* image, const RoomLoad& load) {
    for (const RoomLoad::Patch& p : load.patches) {
        int32_t value = 0;
        if (p.code) {
            std::memcpy(&value, image + p.at, 4);
            value = Code_Add(value, 0);
        }
        std::memcpy(image + p.at, &value, 4);
    }
}

}  // namespace

void Room_InitTables() { g_rooms.Clear(); }

void Room_FreeAll() { Room_InitTables(); }

bool Room_Prepare() { return true; }

// A count, then the offsets of room records; offset 0 leaves the slot empty. The chunk is
// read and checked whole before anything in it is patched, so a damaged one changes nothing.
bool Room_LoadChunk(CChunkReader& r) {
    Room_InitTables();
    const uint32_t recordSize = HasVersion6Fields() ? kRecordSize : kRecordSizeBefore6;
    if (r.Payload().Size() < 4) return r.Damaged(kDamaged);
    const CChunkList rooms = r.PayloadList(0, 4, kDamaged);
    g_rooms.Grow(static_cast<int32_t>(rooms.Count()));
    RoomLoad load;
    load.image = r.Image();
    load.Read(rooms, 4);
    for (uint32_t i = 0; i < rooms.Count() && r.Ok(); ++i) {
        const CChunkRecord record = rooms.Record(i, recordSize, kDamaged);
        if (!record) continue;
        const char* name = record.Text(0, kDamaged);
        load.ReadText(name);
        auto* room = new CRoom();
        g_rooms.Set(static_cast<int32_t>(i), room, name);
        room->dataBase = r.Image();
        ReadRoom(room, static_cast<int32_t>(i), record, load);
    }
    if (!r.Ok() || !CheckPatches(r, load)) {
        Room_InitTables();
        return false;
    }
    Patch(r.Image(), load);
    for (uint32_t i = 0; i < rooms.Count(); ++i) {
        CRoom* room = Room_Get(static_cast<int32_t>(i));
        if (room && HasVersion6Fields() && room->layoutGeneration >= kGenerationWithLayers) {
            Room_BuildLayers(room, &room->layerRecords, r.Image(), r.Size());
        }
    }
    g_CameraManager.StartSearchAtLastCreated();
    return true;
}

int32_t Room_Count() { return g_rooms.Count(); }

CRoom* Room_Get(int32_t index) { return static_cast<CRoom*>(g_rooms.Get(index)); }

bool Room_Exists(int32_t index) { return Room_Get(index) != nullptr; }

const char* Room_GetName(int32_t index) {
    const char* name = Room_Exists(index) ? g_rooms.GetName(index) : nullptr;
    return name ? name : "<undefined>";
}

int32_t Room_Find(const char* name) { return g_rooms.Find(name); }

int32_t Room_First() { return GameHeader_RoomOrder(0); }

int32_t Room_Next(int32_t room) {
    const int32_t count = g_GameHeader.roomOrderCount;
    if (count < 2) return -1;
    // The last occurrence before the end counts.
    for (int32_t i = count - 2; i >= 0; --i) {
        if (GameHeader_RoomOrder(i) == room) return GameHeader_RoomOrder(i + 1);
    }
    return GameHeader_RoomOrder(1);
}

int32_t Room_Previous(int32_t room) {
    const int32_t count = g_GameHeader.roomOrderCount;
    if (count < 2) return -1;
    for (int32_t i = 1; i < count; ++i) {
        if (GameHeader_RoomOrder(i) == room) return GameHeader_RoomOrder(i - 1);
    }
    return GameHeader_RoomOrder(count - 2);
}
