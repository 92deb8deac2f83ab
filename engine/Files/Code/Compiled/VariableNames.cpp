#include "engine/Files/Code/Compiled/VariableNames.h"

#include <cstdio>
#include <cstring>

#include "engine/Files/Code/Compiled/BuiltinVarTable.h"
#include "engine/Files/Code/Compiled/ScriptTable.h"
#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Object/RobinHood.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Platform/MemoryManager.h"

NameList GlobalNameList = {0, nullptr, 0};
NameList InstanceNameList = {0, nullptr, 0};
NameMap* InstanceNameMap = nullptr;

namespace {

inline uint32_t Rotl(uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }

void* AllocOrDie(size_t bytes) {
    void* p = MemoryManager_Alloc(bytes, __FILE__, __LINE__, true);
    if (!p) Engine_OutOfMemoryHandler(bytes);
    return p;
}

char* CopyName(const char* name) {
    char* copy = String_Duplicate(name);
    if (!copy) Engine_OutOfMemoryHandler(std::strlen(name) + 1);
    return copy;
}

uint32_t NameHash(const char* key) { return robin_hood::StoredHash(Hash_String(key) & 0x7FFFFFFFu); }

// Places an entry whose key copy the map already owns.
void PlaceName(NameMap* map, const NameMapEntry& entry) {
    robin_hood::Place(map->entries, map->capacity, map->mask, entry,
                      [](NameMapEntry&, const NameMapEntry&) { return false; });
}

void ListReset(NameList* list, int32_t capacity) {
    for (int32_t i = 0; i < list->count; ++i) MemoryManager_Free(list->names[i]);
    MemoryManager_Free(list->names);
    list->count = 0;
    list->capacity = capacity > 0 ? capacity : 0;
    const size_t bytes = sizeof(char*) * static_cast<size_t>(list->capacity);
    list->names = bytes ? static_cast<char**>(AllocOrDie(bytes)) : nullptr;
}

int32_t ListAppend(NameList* list, const char* name) {
    if (list->count >= list->capacity) {
        const int32_t capacity = list->capacity < 16 ? 16 : list->capacity * 2;
        const size_t bytes = sizeof(char*) * static_cast<size_t>(capacity);
        void* p = MemoryManager_Realloc(list->names, bytes, __FILE__, __LINE__);
        if (!p) Engine_OutOfMemoryHandler(bytes);
        list->names = static_cast<char**>(p);
        const size_t added = static_cast<size_t>(capacity - list->capacity);
        std::memset(list->names + list->capacity, 0, sizeof(char*) * added);
        list->capacity = capacity;
    }
    list->names[list->count] = CopyName(name);
    return list->count++;
}

NameMap& InstanceMap() {
    if (!InstanceNameMap) InstanceNameMap = new NameMap(NAME_MAP_INITIAL_CAPACITY);
    return *InstanceNameMap;
}

bool UsesGlobalNames(const ZQObjectBase* object) { return object == g_GlobalObject && !gcEnabled; }

const char* OrEmpty(const char* name) { return name ? name : ""; }

}  // namespace

// ---- Hash_String ----------------------------------------------------------------------------

uint32_t Hash_String(const char* text) {
    const auto* data = reinterpret_cast<const uint8_t*>(OrEmpty(text));
    const size_t length = std::strlen(OrEmpty(text));
    const uint32_t c1 = 0xCC9E2D51u, c2 = 0x1B873593u;
    uint32_t h = 0;
    const size_t blocks = length / 4;
    for (size_t i = 0; i < blocks; ++i) {
        const uint8_t* b = data + i * 4;
        uint32_t k = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        k *= c1;
        k = Rotl(k, 15);
        k *= c2;
        h ^= k;
        h = Rotl(h, 13);
        h = h * 5 + 0xE6546B64u;
    }
    const uint8_t* tail = data + blocks * 4;
    uint32_t k = 0;
    switch (length & 3) {
        case 3: k ^= uint32_t(tail[2]) << 16; [[fallthrough]];
        case 2: k ^= uint32_t(tail[1]) << 8; [[fallthrough]];
        case 1:
            k ^= tail[0];
            k *= c1;
            k = Rotl(k, 15);
            k *= c2;
            h ^= k;
    }
    h ^= static_cast<uint32_t>(length);
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

// ---- NameMap --------------------------------------------------------------------------------

NameMap::NameMap(int32_t requested) : count(0) {
    capacity = robin_hood::RoundCapacity(requested);
    mask = static_cast<uint32_t>(capacity - 1);
    threshold = robin_hood::GrowThreshold(capacity);
    entries = static_cast<NameMapEntry*>(AllocOrDie(sizeof(NameMapEntry) * static_cast<size_t>(capacity)));
}

NameMap::~NameMap() {
    for (int32_t i = 0; i < capacity; ++i) {
        if (entries[i].hash != 0) MemoryManager_Free(entries[i].key);
    }
    MemoryManager_Free(entries);
}

int32_t NameMap::Find(const char* key) const {
    key = OrEmpty(key);
    return robin_hood::FindIndex(entries, capacity, mask, NameHash(key),
                                 [key](const NameMapEntry& e) { return std::strcmp(e.key, key) == 0; });
}

NameMapEntry* NameMap::GetNth(int32_t n, const char** outKey) const {
    if (n < 0 || n >= count) return nullptr;
    for (int32_t i = 0; i < capacity; ++i) {
        if (entries[i].hash == 0) continue;
        if (n-- == 0) {
            if (outKey) *outKey = entries[i].key;
            return &entries[i];
        }
    }
    return nullptr;
}

void NameMap::Insert(const char* key, int32_t slot) {
    key = OrEmpty(key);
    if (count > threshold) Grow();
    const int32_t existing = Find(key);
    if (existing >= 0) {
        entries[existing].slot = slot;
        return;
    }
    ++count;
    PlaceName(this, NameMapEntry{slot, CopyName(key), NameHash(key)});
}

void NameMap::Remove(const char* key) {
    const int32_t found = Find(key);
    if (found < 0) return;
    MemoryManager_Free(entries[found].key);
    uint32_t last = static_cast<uint32_t>(found);
    for (;;) {
        const uint32_t next = (last + 1) & mask;
        const NameMapEntry& e = entries[next];
        if (e.hash == 0 || robin_hood::ProbeDistance(e.hash, next, static_cast<uint32_t>(capacity), mask) == 0) break;
        entries[last] = e;
        last = next;
    }
    entries[last] = NameMapEntry{};
    --count;
}

void NameMap::Grow() {
    NameMapEntry* old = entries;
    const int32_t oldCapacity = capacity;
    capacity = oldCapacity * 2;
    mask = static_cast<uint32_t>(capacity - 1);
    threshold = robin_hood::GrowThreshold(capacity);
    entries = static_cast<NameMapEntry*>(AllocOrDie(sizeof(NameMapEntry) * static_cast<size_t>(capacity)));
    for (int32_t i = 0; i < oldCapacity; ++i) {
        if (old[i].hash != 0) PlaceName(this, old[i]);
    }
    MemoryManager_Free(old);
}

// ---- Name tables ----------------------------------------------------------------------------

void Variable_InitNameTables(int32_t globalCapacity, int32_t instanceCapacity) {
    ListReset(&GlobalNameList, globalCapacity);
    ListReset(&InstanceNameList, instanceCapacity);
    delete InstanceNameMap;
    InstanceNameMap = new NameMap(NAME_MAP_INITIAL_CAPACITY);
}

int32_t Variable_FindGlobalSlot(const char* name) {
    name = OrEmpty(name);
    for (int32_t i = 0; i < GlobalNameList.count; ++i) {
        const char* n = GlobalNameList.names[i];
        if (n && std::strcmp(n, name) == 0) return i;
    }
    return -1;
}

int32_t Variable_FindInstanceSlot(const char* name) {
    if (!InstanceNameMap) return -1;
    const int32_t i = InstanceNameMap->Find(name);
    return i < 0 ? -1 : InstanceNameMap->entries[i].slot;
}

int32_t Variable_FindSlot(ZQObjectBase* object, const char* name) {
    if (UsesGlobalNames(object)) return Variable_FindGlobalSlot(name);
    const int32_t slot = Variable_FindInstanceSlot(name);
    return slot >= 0 ? slot : -1;
}

int32_t Variable_SlotForName(ZQObjectBase* object, const char* name) {
    name = OrEmpty(name);
    if (UsesGlobalNames(object)) {
        const int32_t slot = Variable_FindGlobalSlot(name);
        return slot >= 0 ? slot : ListAppend(&GlobalNameList, name);
    }
    NameMap& map = InstanceMap();
    const int32_t i = map.Find(name);
    if (i >= 0 && map.entries[i].slot >= 0) return map.entries[i].slot;
    const int32_t slot = ListAppend(&InstanceNameList, name);
    map.Insert(name, slot);
    return slot;
}

// ---- Binding names at load ------------------------------------------------------------------

NameList CodeNameList = {0, nullptr, 0};

namespace {

constexpr const char* kUnknownVariable = "<unknown variable>";
constexpr int32_t kNewestCodeVersion = 15;

int32_t g_codeVersion = kNewestCodeVersion;
// Finds CodeNameList positions by text; the list stays the record of the ids.
NameMap* g_codeNameIndex = nullptr;

struct LocalNameEntry {
    char* functionName;
    int32_t count;
    char** names;
};

struct LocalNameTable {
    LocalNameEntry* entries;
    int32_t count;
};

LocalNameTable g_localNames = {nullptr, 0};

// Stores a copy of name at position slot, which lies inside the list's capacity.
void ListSet(NameList* list, int32_t slot, const char* name) {
    MemoryManager_Free(list->names[slot]);
    list->names[slot] = CopyName(name);
    if (list->count < slot + 1) list->count = slot + 1;
}

void FreeLocalNames() {
    for (int32_t i = 0; i < g_localNames.count; ++i) {
        LocalNameEntry& e = g_localNames.entries[i];
        for (int32_t j = 0; j < e.count; ++j) MemoryManager_Free(e.names[j]);
        MemoryManager_Free(e.names);
        MemoryManager_Free(e.functionName);
    }
    MemoryManager_Free(g_localNames.entries);
    g_localNames = {nullptr, 0};
}

const LocalNameEntry* FindLocals(const char* functionName) {
    if (!functionName) return nullptr;
    for (int32_t i = 0; i < g_localNames.count; ++i) {
        if (std::strcmp(g_localNames.entries[i].functionName, functionName) == 0) return &g_localNames.entries[i];
    }
    return nullptr;
}

const char* LocalName(const char* functionName, int32_t n) {
    const LocalNameEntry* locals = FindLocals(functionName);
    if (!locals && gcEnabled) {
        const int32_t script = Script_Find(functionName);
        if (const CScript* s = Script_Get(script); s && s->name) {
            char name[4096];
            std::snprintf(name, sizeof name, "tsl_Script_%s", s->name);
            locals = FindLocals(name);
        }
    }
    if (!locals || n >= locals->count) return kUnknownVariable;
    return locals->names[n];
}

const char* InstanceName(int32_t n) {
    if (n < InstanceNameList.count) {
        const char* name = InstanceNameList.names[n];
        if (name) return name;
    }
    if (InstanceNameMap) {
        for (int32_t i = InstanceNameMap->capacity - 1; i >= 0; --i) {
            const NameMapEntry& e = InstanceNameMap->entries[i];
            if (e.hash != 0 && e.slot == n) return e.key;
        }
    }
    return kUnknownVariable;
}

// ---- Reading the locals block ----

struct BlockReader {
    const uint8_t* data;
    size_t size;
    size_t position;

    bool U32(uint32_t* out) {
        if (position > size || size - position < 4) return false;
        const uint8_t* b = data + position;
        *out = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        position += 4;
        return true;
    }
};

// The NUL-terminated text at offset in the image, or null when it runs outside it.
const char* ImageText(const uint8_t* image, size_t imageSize, uint32_t offset) {
    if (!image || offset >= imageSize) return nullptr;
    const char* text = reinterpret_cast<const char*>(image) + offset;
    const size_t left = imageSize - offset;
    return String_LengthBounded(text, left) < left ? text : nullptr;
}

}  // namespace

void Variable_SetCodeVersion(int32_t version) { g_codeVersion = version; }

int32_t Variable_FindOrAddCodeName(const char* name) {
    name = OrEmpty(name);
    const int32_t builtin = BuiltinVar_Find(name);
    if (builtin >= 0) return builtin;
    if (!g_codeNameIndex) g_codeNameIndex = new NameMap(NAME_MAP_INITIAL_CAPACITY);
    const int32_t i = g_codeNameIndex->Find(name);
    if (i >= 0) return 100000 + g_codeNameIndex->entries[i].slot;
    const int32_t position = ListAppend(&CodeNameList, name);
    g_codeNameIndex->Insert(name, position);
    return 100000 + position;
}

int32_t Variable_BindName(const char* name, int32_t kind, int32_t slot) {
    name = OrEmpty(name);
    switch (kind) {
        case VARIABLE_SCOPE_BUILTIN: {
            const int32_t global = Variable_FindGlobalSlot(name);
            if (global >= 0) return 100000 + global;
            const int32_t instance = Variable_FindInstanceSlot(name);
            if (instance >= 0) return 100000 + instance;
            return BuiltinVar_Find(name);
        }
        case VARIABLE_SCOPE_GLOBAL:
            // Slots come from the data file; the list was sized to its global count.
            if (slot >= 0 && slot < GlobalNameList.capacity) ListSet(&GlobalNameList, slot, name);
            break;
        case VARIABLE_SCOPE_INSTANCE:
            if (slot >= 0 && slot < InstanceNameList.capacity) ListSet(&InstanceNameList, slot, name);
            InstanceMap().Insert(name, slot);
            break;
        default:
            break;
    }
    return 100000 + slot;
}

const char* GlobalNameList_Get(int32_t slot) {
    if (slot < 0 || slot >= GlobalNameList.count) return nullptr;
    return GlobalNameList.names[slot];
}

const char* Variable_GetName(const char* functionName, int32_t kind, int32_t id) {
    if (id < 100000) return BuiltinVar_GetName(id);
    const int32_t n = id - 100000;
    if (g_codeVersion <= 14) return n < CodeNameList.count && CodeNameList.names[n] ? CodeNameList.names[n] : kUnknownVariable;
    switch (kind) {
        case VARIABLE_SCOPE_GLOBAL:
            if (n >= GlobalNameList.capacity) return nullptr;
            if (n >= GlobalNameList.count) return kUnknownVariable;
            return GlobalNameList.names[n];
        case VARIABLE_SCOPE_LOCAL:
        case -12:
            return LocalName(functionName, n);
        case VARIABLE_SCOPE_INSTANCE:
        case -9:
        case -11:
            return InstanceName(n);
        default:
            return kind > 100000 ? InstanceName(n) : kUnknownVariable;
    }
}

int32_t Variable_FindIdByName(const char* name, int32_t kind) {
    const int32_t builtin = BuiltinVar_Find(name);
    if (builtin >= 0) return builtin;
    int32_t slot = -1;
    if (kind == 1 || kind == 3) slot = Variable_FindInstanceSlot(name);
    if (slot < 0 && (kind == 0 || kind == 3)) slot = Variable_FindGlobalSlot(name);
    // Locals are found through the running interpreter frame, and bytecode never runs here.
    return slot >= 0 ? 100000 + slot : -1;
}

bool LocalNames_Load(const uint8_t* block, size_t blockSize, const uint8_t* image, size_t imageSize) {
    FreeLocalNames();
    BlockReader in{block, block ? blockSize : 0, 0};
    uint32_t functionCount;
    if (!in.U32(&functionCount)) return false;
    // Every function takes at least eight bytes, so a forged count fails before it allocates.
    if (functionCount > (in.size - in.position) / 8) return false;
    if (functionCount == 0) return true;
    const size_t bytes = sizeof(LocalNameEntry) * functionCount;
    g_localNames.entries = static_cast<LocalNameEntry*>(AllocOrDie(bytes));
    for (uint32_t f = 0; f < functionCount; ++f) {
        uint32_t nameOffset, localCount;
        const char* functionName = nullptr;
        bool ok = in.U32(&nameOffset) && in.U32(&localCount) &&
                  (functionName = ImageText(image, imageSize, nameOffset)) != nullptr &&
                  localCount <= (in.size - in.position) / 4;
        if (!ok) {
            FreeLocalNames();
            return false;
        }
        LocalNameEntry& e = g_localNames.entries[g_localNames.count++];
        e.functionName = CopyName(functionName);
        e.count = 0;
        e.names = localCount ? static_cast<char**>(AllocOrDie(sizeof(char*) * localCount)) : nullptr;
        for (uint32_t j = 0; j < localCount; ++j) {
            uint32_t offset;
            const char* local = in.U32(&offset) ? ImageText(image, imageSize, offset) : nullptr;
            if (!local) {
                FreeLocalNames();
                return false;
            }
            e.names[e.count++] = CopyName(local);
        }
    }
    return true;
}
