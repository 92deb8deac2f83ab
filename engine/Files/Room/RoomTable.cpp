#include "engine/Files/Room/RoomTable.h"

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
void ReadBackgrounds(CRoom* room, const CChunkList& list) {
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const CChunkRecord b = list.Record(i, kBackgroundSize, kDamaged);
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
void ReadViews(CRoom* room, const CChunkList& list) {
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const CChunkRecord v = list.Record(i, kViewSize, kDamaged);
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

// The room record: name, caption, width, height, speed, persistent, background colour, show
// the colour, creation code, flags (bit 0 views enabled, bit 1 clear the window with views,
// bit 2 keep the display buffer, the layout generation in the top 16 bits), the lists of
// backgrounds, views, instances and tiles; from format version 6 physics enabled, then at 76
// gravity x, y and pixels to metres, and at 88 the layer list.
void ReadRoom(CRoom* room, const CChunkRecord& record) {
    room->record = record.Data();
    Room_SetCaption(room, record.Text(4, kDamaged));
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
    ReadBackgrounds(room, record.List(40, 4, kDamaged));
    ReadViews(room, record.List(44, 4, kDamaged));
    room->instanceRecords = PointerList(record.List(48, 4, kDamaged), kInstanceSize);
    room->tileRecords = PointerList(record.List(52, 4, kDamaged), kTileSize);
    if (HasVersion6Fields() && room->layoutGeneration >= kGenerationWithLayers) {
        room->layerRecords = PointerList(record.List(88, 4, kDamaged), 1);
    }
}

// Once the whole chunk has been read: an empty instance list is dropped from the record, and
// with code present each instance's two code words become code-table positions of their
// own, creation code first.
void PatchInstanceRecords(const CChunkRecord& record) {
    const CChunkList instances = record.List(48, 4, kDamaged);
    if (instances.Count() == 0) record.PutU32(48, 0);
    if (!DataFile_CodeAvailable()) return;
    for (uint32_t i = 0; i < instances.Count(); ++i) {
        const CChunkRecord instance = instances.Record(i, kInstanceSize, kDamaged);
        if (!instance) continue;
        instance.PutU32(16, static_cast<uint32_t>(Code_Add(instance.I32(16), 0)));
        instance.PutU32(44, static_cast<uint32_t>(Code_Add(instance.I32(44), 0)));
    }
}

}  // namespace

void Room_InitTables() { g_rooms.Clear(); }

void Room_FreeAll() { Room_InitTables(); }

bool Room_Prepare() { return true; }

// A count, then the offsets of room records; offset 0 leaves the slot empty. The chunk is
// read whole before anything in it is patched, so a damaged one changes nothing.
bool Room_LoadChunk(CChunkReader& r) {
    Room_InitTables();
    const uint32_t recordSize = HasVersion6Fields() ? kRecordSize : kRecordSizeBefore6;
    if (r.Payload().Size() < 4) return r.Damaged(kDamaged);
    const CChunkList rooms = r.PayloadList(0, 4, kDamaged);
    g_rooms.Grow(static_cast<int32_t>(rooms.Count()));
    for (uint32_t i = 0; i < rooms.Count() && r.Ok(); ++i) {
        const CChunkRecord record = rooms.Record(i, recordSize, kDamaged);
        if (!record) continue;
        const char* name = record.Text(0, kDamaged);
        auto* room = new CRoom();
        g_rooms.Set(static_cast<int32_t>(i), room, name);
        room->dataBase = r.Image();
        ReadRoom(room, record);
    }
    if (!r.Ok()) {
        Room_InitTables();
        return false;
    }
    for (uint32_t i = 0; i < rooms.Count(); ++i) {
        CRoom* room = Room_Get(static_cast<int32_t>(i));
        if (!room) continue;
        const CChunkRecord record = rooms.Record(i, recordSize, kDamaged);
        PatchInstanceRecords(record);
        if (HasVersion6Fields() && room->layoutGeneration >= kGenerationWithLayers) {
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
