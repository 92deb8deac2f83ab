#include "engine/Files/Room/RoomTable.h"

#include <cstring>

#include "engine/Files/Background/Background.h"
#include "engine/Files/Code/Compiled/Code.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Graphics/Room/Camera.h"
#include "engine/Files/Room/Layer.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Room/RoomRuntime.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Runner/GameLink.h"
#include "engine/Platform/MemoryManager.h"
#include "engine/Platform/NumberConvert.h"

namespace {

constexpr const char* kTag = "Files/Room/RoomTable";

constexpr uint32_t kRecordSizeBefore6 = 56;  // up to the tile list
constexpr uint32_t kRecordSize = 92;         // with physics and the layer list
constexpr uint32_t kBackgroundSize = 40;
constexpr uint32_t kViewSize = 56;
constexpr uint32_t kInstanceSize = 48;
constexpr uint32_t kTileSize = 48;
constexpr uint32_t kGenerationWithLayers = 2;

CRoom** g_RoomTable = nullptr;
char** g_RoomNames = nullptr;
int32_t g_RoomTableCount = 0;

uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }
float F32(const uint8_t* p) {
    const uint32_t bits = U32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
void PutI32(uint8_t* p, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Bounds checks against the image; offsets come from the file.
struct Image {
    const uint8_t* base;
    size_t size;

    bool Holds(uint32_t offset, uint64_t bytes) const { return offset <= size && bytes <= size - offset; }
    bool Text(uint32_t offset) const {
        return offset == 0 || (offset < size && std::memchr(base + offset, 0, size - offset) != nullptr);
    }
    // A list (count, then count record offsets) whose non-zero entries each hold recordSize
    // bytes; recordSize 0 checks only that the entries start inside the image.
    bool List(uint32_t offset, uint32_t recordSize) const {
        if (offset == 0) return true;
        if (!Holds(offset, 4)) return false;
        const uint32_t count = U32(base + offset);
        if (!Holds(offset + 4, 4ull * count)) return false;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t at = U32(base + offset + 4 + 4 * i);
            if (at != 0 && !(recordSize ? Holds(at, recordSize) : at < size)) return false;
        }
        return true;
    }
    uint32_t Count(uint32_t listOffset) const { return listOffset ? U32(base + listOffset) : 0; }
    uint32_t Entry(uint32_t listOffset, uint32_t i) const { return U32(base + listOffset + 4 + 4 * i); }
};

bool HasVersion6Fields() { return g_GameHeader.formatVersion >= 6; }

bool RecordIsSound(const Image& image, uint32_t at) {
    const uint32_t recordSize = HasVersion6Fields() ? kRecordSize : kRecordSizeBefore6;
    if (!image.Holds(at, recordSize)) return false;
    const uint8_t* r = image.base + at;
    if (!image.Text(U32(r)) || !image.Text(U32(r + 4))) return false;
    if (!image.List(U32(r + 40), kBackgroundSize) || !image.List(U32(r + 44), kViewSize) ||
        !image.List(U32(r + 48), kInstanceSize) || !image.List(U32(r + 52), kTileSize)) {
        return false;
    }
    const uint32_t generation = U32(r + 36) >> 16;
    return !HasVersion6Fields() || generation < kGenerationWithLayers || image.List(U32(r + 88), 0);
}

const char* TextAt(const Image& image, uint32_t offset) {
    return offset ? reinterpret_cast<const char*>(image.base + offset) : nullptr;
}

RoomRecordList PointerList(const Image& image, uint32_t listOffset) {
    RoomRecordList list;
    list.count = static_cast<int32_t>(image.Count(listOffset));
    if (list.count == 0) return list;
    list.items = static_cast<const uint8_t**>(
        MemoryManager_Alloc(sizeof(uint8_t*) * static_cast<size_t>(list.count), kTag, __LINE__, true));
    for (int32_t i = 0; i < list.count; ++i) {
        const uint32_t at = image.Entry(listOffset, static_cast<uint32_t>(i));
        list.items[i] = at ? image.base + at : nullptr;
    }
    return list;
}

// Fills room from its checked record.
void LoadFromRecord(CRoom* room, const Image& image, uint8_t* record) {
    room->record = record;
    room->dataBase = image.base;
    Room_SetCaption(room, TextAt(image, U32(record + 4)));
    room->width = I32(record + 8);
    room->height = I32(record + 12);
    room->speed = I32(record + 16);
    room->persistent = U32(record + 20) != 0;
    room->backgroundColour = I32(record + 24);
    room->showBackgroundColour = U32(record + 28) != 0;
    room->creationCodeId = I32(record + 32);
    const uint32_t flags = U32(record + 36);
    room->viewsEnabled = (flags & 1) != 0;
    room->clearWindowWithViews = (flags & 2) != 0;
    room->clearDisplayBuffer = (flags & 4) == 0;
    room->layoutGeneration = static_cast<int32_t>(flags >> 16);
    if (HasVersion6Fields()) {
        room->physicsEnabled = U32(record + 56) != 0;
        room->gravityX = Number_TruncToInt32(F32(record + 76));
        room->gravityY = Number_TruncToInt32(F32(record + 80));
        room->pixelsToMetres = F32(record + 84);
    }

    const uint32_t backgrounds = U32(record + 40);
    for (uint32_t i = 0; i < image.Count(backgrounds) && i < ROOM_BACKGROUND_COUNT; ++i) {
        const uint32_t at = image.Entry(backgrounds, i);
        if (at == 0) continue;
        const uint8_t* b = image.base + at;
        RoomBackground& slot = room->backgrounds[i];
        slot.visible = U32(b) != 0;
        slot.foreground = U32(b + 4) != 0;
        slot.index = I32(b + 8);
        slot.x = static_cast<float>(I32(b + 12));
        slot.y = static_cast<float>(I32(b + 16));
        slot.htiled = U32(b + 20) != 0;
        slot.vtiled = U32(b + 24) != 0;
        slot.hspeed = static_cast<float>(I32(b + 28));
        slot.vspeed = static_cast<float>(I32(b + 32));
        slot.blend = 0xFFFFFF;
        slot.alpha = 1;
        const CBackground* shown = U32(b + 36) != 0 ? Background_Get(slot.index) : nullptr;
        if (shown && shown->width > 0) slot.xscale = static_cast<float>(room->width) / static_cast<float>(shown->width);
        if (shown && shown->height > 0) {
            slot.yscale = static_cast<float>(room->height) / static_cast<float>(shown->height);
        }
    }

    const uint32_t views = U32(record + 44);
    for (uint32_t i = 0; i < image.Count(views) && i < ROOM_VIEW_COUNT; ++i) {
        const uint32_t at = image.Entry(views, i);
        if (at == 0) continue;
        const uint8_t* v = image.base + at;
        RoomView& slot = room->views[i];
        slot.visible = U32(v) != 0;
        slot.xview = static_cast<float>(I32(v + 4));
        slot.yview = static_cast<float>(I32(v + 8));
        slot.wview = static_cast<float>(I32(v + 12));
        slot.hview = static_cast<float>(I32(v + 16));
        slot.xport = I32(v + 20);
        slot.yport = I32(v + 24);
        slot.wport = I32(v + 28);
        slot.hport = I32(v + 32);
        slot.hborder = I32(v + 36);
        slot.vborder = I32(v + 40);
        slot.hspeed = I32(v + 44);
        slot.vspeed = I32(v + 48);
        slot.object = I32(v + 52);
        slot.angle = 0;
        if (g_LayerRuntime) slot.cameraId = g_CameraManager.CreateFromRoomView(slot)->GetID();
    }

    const uint32_t instances = U32(record + 48);
    if (image.Count(instances) == 0) {
        PutI32(record + 48, 0);
    } else {
        room->instanceRecords = PointerList(image, instances);
        if (DataFile_CodeAvailable()) {
            // Each code word becomes a code-table position of its own, creation code first.
            for (int32_t i = 0; i < room->instanceRecords.count; ++i) {
                uint8_t* inst = const_cast<uint8_t*>(room->instanceRecords.items[i]);
                if (!inst) continue;
                PutI32(inst + 16, Code_Add(I32(inst + 16), 0));
                PutI32(inst + 44, Code_Add(I32(inst + 44), 0));
            }
        }
    }
    room->tileRecords = PointerList(image, U32(record + 52));
    if (HasVersion6Fields() && room->layoutGeneration >= static_cast<int32_t>(kGenerationWithLayers)) {
        room->layerRecords = PointerList(image, U32(record + 88));
        Room_BuildLayers(room, &room->layerRecords, image.base, image.size);
    }
}

}  // namespace

void Room_InitTables() {
    for (int32_t i = 0; i < g_RoomTableCount; ++i) {
        delete g_RoomTable[i];
        MemoryManager_Free(g_RoomNames[i]);
    }
    MemoryManager_Free(g_RoomTable);
    MemoryManager_Free(g_RoomNames);
    g_RoomTable = nullptr;
    g_RoomNames = nullptr;
    g_RoomTableCount = 0;
}

void Room_FreeAll() { Room_InitTables(); }

bool Room_Prepare() { return true; }

bool Room_Load(uint8_t* chunk, uint32_t length, uint8_t* base, size_t size) {
    Room_InitTables();
    const Image image{base, size};
    if (!chunk || length < 4) return false;
    const uint32_t count = U32(chunk);
    if (count > (length - 4) / 4) return false;
    // Checked whole first, so a damaged chunk changes nothing in the image (code words).
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = U32(chunk + 4 + 4 * i);
        if (at != 0 && !RecordIsSound(image, at)) return false;
    }
    if (count == 0) return true;
    g_RoomTable = static_cast<CRoom**>(MemoryManager_Alloc(sizeof(CRoom*) * count, kTag, __LINE__, true));
    g_RoomNames = static_cast<char**>(MemoryManager_Alloc(sizeof(char*) * count, kTag, __LINE__, true));
    g_RoomTableCount = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = U32(chunk + 4 + 4 * i);
        if (at == 0) continue;
        auto* room = new CRoom();
        LoadFromRecord(room, image, base + at);
        g_RoomTable[i] = room;
        const char* name = TextAt(image, U32(base + at));
        g_RoomNames[i] = name ? String_Duplicate(name) : nullptr;
    }
    g_CameraManager.StartSearchAtLastCreated();
    return true;
}

int32_t Room_Count() { return g_RoomTableCount; }

CRoom* Room_Get(int32_t index) {
    return index >= 0 && index < g_RoomTableCount ? g_RoomTable[index] : nullptr;
}

bool Room_Exists(int32_t index) { return Room_Get(index) != nullptr; }

const char* Room_GetName(int32_t index) {
    if (!Room_Exists(index) || !g_RoomNames[index]) return "<undefined>";
    return g_RoomNames[index];
}

int32_t Room_Find(const char* name) {
    if (!name) return -1;
    for (int32_t i = 0; i < g_RoomTableCount; ++i) {
        if (g_RoomTable[i] && g_RoomNames[i] && std::strcmp(g_RoomNames[i], name) == 0) return i;
    }
    return -1;
}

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
