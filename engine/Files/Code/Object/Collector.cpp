#include "engine/Files/Code/Object/Collector.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Object/ContextStack.h"
#include "engine/Files/Code/Object/HashMap.h"
#include "engine/Files/Code/Object/ObjectTable.h"
#include "engine/Files/Code/Object/ScriptRef.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Code/Object/ObjectRuntime.h"
#include "engine/Files/Support/Support.h"
#include "engine/Platform/MemoryManager.h"

bool gcEnabled = false;
uint32_t gcCounter = 0;
bool disposeAllowed = true;
int32_t gcGeneration = 0;
int32_t gcFrame = 0;
int32_t collectedGeneration = 4;
bool forceMark = true;
int32_t markedCount = 0;

namespace {

// Remembered sets start empty; ObjectSet_Insert gives them their first entries.
ObjectSet g_rememberedSets[GC_GENERATION_COUNT];

constexpr GenerationRecord FreshRecord(ObjectSet* set, int32_t number) {
    return GenerationRecord{set, GCRootList{nullptr, 0, 0, nullptr, 0, 0}, number, INT32_MAX, -1, -1, 0, 0, 0,
                            4096.0f, 0, 0, 0, 0};
}

}  // namespace

GenerationRecord g_Generations[GC_GENERATION_COUNT] = {
    FreshRecord(&g_rememberedSets[0], 0),
    FreshRecord(&g_rememberedSets[1], 1),
    FreshRecord(&g_rememberedSets[2], 2),
    FreshRecord(&g_rememberedSets[3], 3),
};

namespace {

// Doubles a memory-manager array from 1 until it holds need items.
template <class T>
void Reserve(T*& items, int32_t& capacity, int32_t need) {
    if (need <= capacity) return;
    int32_t grown = capacity > 0 ? capacity : 1;
    while (grown < need) grown *= 2;
    const size_t bytes = sizeof(T) * static_cast<size_t>(grown);
    void* p = MemoryManager_Realloc(items, bytes, __FILE__, __LINE__);
    if (!p) Engine_OutOfMemoryHandler(bytes);
    items = static_cast<T*>(p);
    capacity = grown;
}

template <class T>
struct Buffer {
    T* items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    void Append(T item) {
        Reserve(items, capacity, count + 1);
        items[count++] = item;
    }
};

// Marking walks an explicit stack, so a chain of any length costs no native stack.
enum : uint32_t { kItemArray = 1, kItemForced = 2 };
struct MarkItem {
    void* target;
    uint32_t tag;
};
Buffer<MarkItem> g_markStack;

// One bit per table entry, kept between collections and cleared at each.
uint32_t* g_markBitmap = nullptr;
int32_t g_bitmapWords = 0;
int32_t g_bitCount = 0;

// Arrays are visited once per mark: their stamp holds (epoch << 1) | forced. The epoch skips
// 0, which every new array carries.
uint32_t g_arrayEpoch = 0;

Buffer<ZQObjectBase*> g_unreachable;
Buffer<ZQObjectBase*> g_disposePending;

struct ProviderEntry {
    GCRootProvider provider;
    void* context;
};
Buffer<ProviderEntry> g_providers;

GCRootList g_fullCollectRoots = {nullptr, 0, 0, nullptr, 0, 0};

// Set while objects reached only from a pending dispose are kept: they were not reached from a
// root, so a dispose already called on one of them stays called.
bool g_keepingForDispose = false;

// Set while a collection runs, dispose calls included: a collection asked for from inside
// one (a dispose method can reach anything) returns at once.
bool g_collecting = false;

inline ObjectSet* SetOf(int32_t generation) { return g_Generations[generation].rememberedSet; }

inline bool SkipObject(const ZQObjectBase* o, bool forced) {
    return (!forced && o->generation > collectedGeneration) || o->markStamp == gcCounter;
}

inline void PushObject(ZQObjectBase* o, bool forced) {
    if (!o || SkipObject(o, forced)) return;
    g_markStack.Append(MarkItem{o, forced ? kItemForced : 0u});
}

inline void PushValue(const ScriptValue* v, bool forced) {
    switch (v->Kind()) {
        case VALUE_OBJECT:
        case VALUE_ACCESSOR:
            PushObject(v->obj, forced);
            break;
        case VALUE_ARRAY:
            if (v->arr) g_markStack.Append(MarkItem{v->arr, kItemArray | (forced ? kItemForced : 0u)});
            break;
        default:
            break;
    }
}

void VisitObject(ZQObjectBase* o, bool forced, uint32_t* bitmap, int32_t bitCount) {
    if (SkipObject(o, forced)) return;
    o->markStamp = gcCounter;
    ++markedCount;
    if (!g_keepingForDispose) o->flags &= ~static_cast<uint32_t>(OBJECT_FLAG_DISPOSE_CALLED);
    if (o->objectKind == OBJECT_KIND_METHOD) {
        if (auto* ref = dynamic_cast<CScriptRef*>(o)) {
            PushValue(&ref->boundSelf, false);
            PushValue(&ref->boundThis, false);
        }
    }
    const int32_t index = o->tableIndex;
    if (bitmap && index >= 0 && index < bitCount) bitmap[index >> 5] |= 1u << (index & 31);
    PushObject(o->prototype, false);
    if (const HashMap* map = o->slotMap) {
        if (map->entries && map->count > 0) {
            for (int32_t i = 0; i < map->capacity; ++i) {
                if (map->entries[i].hash != 0) PushValue(map->entries[i].value, false);
            }
        }
    }
    if (o->slots) {
        for (uint32_t i = 0; i < o->slotCapacity; ++i) PushValue(&o->slots[i], false);
    }
}

void VisitArray(ScriptArray* a, bool forced) {
    const uint32_t seen = a->markStamp;
    if ((seen >> 1) == g_arrayEpoch && ((seen & 1) || !forced)) return;
    a->markStamp = (g_arrayEpoch << 1) | (forced ? 1u : 0u);
    if (!a->rows) return;
    for (int32_t r = 0; r < a->rowCount; ++r) {
        const ArrayRow& row = a->rows[r];
        if (!row.values) continue;
        for (int32_t i = 0; i < row.length; ++i) PushValue(&row.values[i], forced);
    }
}

void Drain(uint32_t* bitmap, int32_t bitCount) {
    while (g_markStack.count > 0) {
        const MarkItem item = g_markStack.items[--g_markStack.count];
        const bool forced = (item.tag & kItemForced) != 0;
        if (item.tag & kItemArray) {
            VisitArray(static_cast<ScriptArray*>(item.target), forced);
        } else {
            VisitObject(static_cast<ZQObjectBase*>(item.target), forced, bitmap, bitCount);
        }
    }
}

// A new mark: counter, array epoch and a cleared bitmap sized to the table.
void BeginMark() {
    ++gcCounter;
    g_arrayEpoch = (g_arrayEpoch + 1) & 0x7FFFFFFFu;
    if (g_arrayEpoch == 0) g_arrayEpoch = 1;
    const int32_t capacity = g_ObjectTable.capacity > 0 ? g_ObjectTable.capacity : 0;
    const int32_t words = (capacity + 31) / 32;
    if (words != g_bitmapWords) {
        const size_t bytes = sizeof(uint32_t) * static_cast<size_t>(words > 0 ? words : 1);
        void* p = MemoryManager_Realloc(g_markBitmap, bytes, __FILE__, __LINE__);
        if (!p) Engine_OutOfMemoryHandler(bytes);
        g_markBitmap = static_cast<uint32_t*>(p);
        g_bitmapWords = words;
    }
    if (words > 0) std::memset(g_markBitmap, 0, sizeof(uint32_t) * static_cast<size_t>(words));
    g_bitCount = capacity;
}

void MarkForced(ZQObjectBase* o) {
    if (!o) return;
    forceMark = true;
    GC_Mark(o, g_markBitmap, g_bitCount);
}

void GatherProviderRoots(GCRootList* roots) {
    for (int32_t i = 0; i < g_providers.count; ++i) g_providers.items[i].provider(roots, g_providers.items[i].context);
}

// The context stack's owners (a store may be in progress) and the gathered roots.
void MarkContextStackAndRoots(const GCRootList* roots) {
    for (int32_t i = 0; i < g_ContextStack.count; ++i) MarkForced(g_ContextStack.entries[i]);
    for (int32_t i = 0; i < roots->count; ++i) MarkForced(roots->objects[i]);
    for (int32_t i = 0; i < roots->arrayCount; ++i) {
        g_markStack.Append(MarkItem{roots->arrays[i], kItemArray | kItemForced});
        Drain(g_markBitmap, g_bitCount);
    }
}

void ClearRootList(GCRootList* roots) {
    roots->count = 0;
    roots->arrayCount = 0;
}

// Walks the bitmap over [lo, hi] and lists the present, unmarked objects of generations up to
// row; nothing is freed while the table is walked.
void Sweep(int32_t row, int32_t lo, int32_t hi) {
    g_unreachable.count = 0;
    ObjectTable& t = g_ObjectTable;
    if (!t.entries) return;
    if (lo < 0) lo = 0;
    if (hi >= t.capacity) hi = t.capacity - 1;
    if (hi >= g_bitCount) hi = g_bitCount - 1;
    if (hi < lo) return;
    const int32_t countAtStart = t.count;
    int32_t visited = 0;
    for (int32_t w = lo >> 5; w <= (hi >> 5); ++w) {
        const uint32_t bits = g_markBitmap[w];
        if (bits == 0xFFFFFFFFu) {
            visited += 32;
        } else {
            for (int32_t b = 0; b < 32; ++b) {
                const int32_t i = (w << 5) + b;
                if (i >= t.capacity) break;
                if (bits & (1u << b)) {
                    ++visited;
                    continue;
                }
                ZQObjectBase* o = t.entries[i];
                if (!o) continue;
                ++visited;
                if (o->generation > row) continue;
                if (o->tableIndex != i) {
                    // The stray entry goes; the object itself is released where it is
                    // registered, so it can never be freed twice.
                    g_DebugConsole->Output("Entry in wrong slot - entry = %d, actual = %d\n", i, o->tableIndex);
                    ObjectTable_Remove(i);
                    continue;
                }
                g_unreachable.Append(o);
            }
        }
        if (visited >= countAtStart) break;
    }
}

// Releases the listed objects. An object whose dispose is due stays registered for a later
// collection, and so does everything it reaches, so that dispose finds its members intact.
// Returns how many objects were found unreachable.
int32_t ReleaseUnreachable(int32_t markLimit) {
    g_disposePending.count = 0;
    if (disposeAllowed) {
        for (int32_t i = 0; i < g_unreachable.count; ++i) {
            ZQObjectBase* o = g_unreachable.items[i];
            if (o->objectKind == OBJECT_KIND_METHOD) continue;
            if (o->GetDisposeMethod().Kind() == VALUE_OBJECT) g_disposePending.Append(o);
        }
    }
    if (g_disposePending.count > 0) {
        const int32_t saved = markedCount;
        collectedGeneration = markLimit;
        g_keepingForDispose = true;
        for (int32_t i = 0; i < g_disposePending.count; ++i) MarkForced(g_disposePending.items[i]);
        g_keepingForDispose = false;
        collectedGeneration = 4;
        markedCount = saved;
        for (int32_t i = 0; i < g_disposePending.count; ++i) GC_ForgetObject(g_disposePending.items[i]);
    }
    int32_t found = g_disposePending.count;
    // Whatever dispose was due is in the pending list; the rest is freed without a look.
    const bool savedDispose = disposeAllowed;
    disposeAllowed = false;
    for (int32_t i = 0; i < g_unreachable.count; ++i) {
        ZQObjectBase* o = g_unreachable.items[i];
        if (o->markStamp == gcCounter) continue;  // pending dispose, or reached from one
        ++found;
        // Leaving the table takes the object out of the remembered sets (GC_ForgetObject).
        ZQObjectBase_Free(o, false);
    }
    disposeAllowed = savedDispose;
    g_unreachable.count = 0;
    return found;
}

bool IsRegistered(const ZQObjectBase* o) {
    const int32_t i = o->tableIndex;
    return i >= 0 && i < g_ObjectTable.capacity && g_ObjectTable.entries[i] == o;
}

// Dispose calls, once the collector's own work is done.
void RunDisposes() {
    for (int32_t i = 0; i < g_disposePending.count; ++i) {
        ZQObjectBase* o = g_disposePending.items[i];
        if (!IsRegistered(o)) continue;  // freed by an earlier dispose
        ScriptValue method = o->GetDisposeMethod();
        if (method.Kind() != VALUE_OBJECT) continue;
        o->flags |= OBJECT_FLAG_DISPOSE_CALLED;
        ScriptValue result;
        ScriptValue_InitUnset(&result);
        JS_CallIfFunction(o, &result, &method, 0, nullptr);
        ScriptValue_Free(&result);
    }
    g_disposePending.count = 0;
}

// Members of generation g's set move to g + 1's, for g = row - 2 down to 0.
void ShiftRememberedSets(int32_t row) {
    for (int32_t g = row - 2; g >= 0; --g) {
        ObjectSet* from = SetOf(g);
        ObjectSet* to = SetOf(g + 1);
        if (from->count == 0) continue;
        // Only the union counts: the smaller set is the one walked.
        if (from->count > to->count) std::swap(*from, *to);
        for (int32_t i = 0; i < from->capacity; ++i) {
            if (from->entries[i].hash != 0) ObjectSet_Insert(to, from->entries[i].object);
        }
        ObjectSet_Clear(from);
    }
}

void ResetRanges() {
    for (GenerationRecord& g : g_Generations) {
        g.lowestIndex = INT32_MAX;
        g.highestIndex = -1;
    }
}

// Survivors younger than row - 1 move up a generation; the table closes its gaps.
void PromoteAndCompact(int32_t row) {
    ResetRanges();
    ObjectTable& t = g_ObjectTable;
    int32_t to = 0;
    for (int32_t from = 0; from < t.capacity; ++from) {
        ZQObjectBase* o = t.entries[from];
        if (!o) continue;
        if (o->generation < row - 1) ++o->generation;
        if (from != to) {
            t.entries[to] = o;
            t.entries[from] = nullptr;
        }
        o->tableIndex = to;
        GC_WidenGenerationRange(o->generation, to);
        ++to;
    }
    t.searchHint = to < t.capacity ? to : 0;
}

void UpdateStatistics(GenerationRecord& G, int32_t row, int32_t frame, int32_t freed, int32_t maxAge) {
    if (G.lastFrame == -1) {
        G.refMarked = markedCount;
        G.refGeneration = row;
    } else if (frame > G.lastFrame + 1) {
        G.refGeneration = row;
        for (int32_t g = row + 1; g < GC_GENERATION_COUNT; ++g) {
            if (g_Generations[g].lastFrame <= G.lastFrame) continue;
            G.refMarked = markedCount;
            G.survivalRatio = markedCount != 0 ? static_cast<float>(freed) / static_cast<float>(markedCount) : 4096.0f;
            G.prevMaxAge = G.maxAge;
            G.refGeneration = g;
        }
    }
    G.maxAge = maxAge;
    G.lastFrame = frame;
    G.marked = markedCount;
    G.freed = freed;
}

}  // namespace

// ---- Collections ----------------------------------------------------------------------------

void GC_Collect(int32_t row, int32_t frame, bool gatherRoots) {
    if (!gcEnabled || row < 0 || row >= GC_GENERATION_COUNT || g_collecting) return;
    g_collecting = true;
    const int64_t start = Timing_GetMicroseconds();
    BeginMark();
    GenerationRecord& G = g_Generations[row];
    ClearRootList(&G.rootList);
    if (gatherRoots) GatherProviderRoots(&G.rootList);

    collectedGeneration = row;
    markedCount = 0;
    int32_t maxAge = 0;
    const ObjectSet* set = G.rememberedSet;
    for (int32_t i = 0; set->count > 0 && i < set->capacity; ++i) {
        if (set->entries[i].hash == 0) continue;
        ZQObjectBase* o = set->entries[i].object;
        if (o->generation == row) {
            const int32_t age = static_cast<int32_t>(gcCounter - o->createStamp);
            if (age > maxAge) maxAge = age;
        }
        MarkForced(o);
    }
    MarkContextStackAndRoots(&G.rootList);
    collectedGeneration = 4;

    int32_t lo = INT32_MAX, hi = -1;
    for (int32_t g = 0; g <= row; ++g) {
        if (g_Generations[g].lowestIndex < lo) lo = g_Generations[g].lowestIndex;
        if (g_Generations[g].highestIndex > hi) hi = g_Generations[g].highestIndex;
    }
    Sweep(row, lo, hi);
    const int32_t freed = ReleaseUnreachable(row);

    ShiftRememberedSets(row);
    if (row > 1) PromoteAndCompact(row);
    UpdateStatistics(G, row, frame, freed, maxAge);
    G.duration = Timing_GetMicroseconds() - start;

    RunDisposes();
    g_collecting = false;
}

int32_t GC_ChooseNextGeneration(int32_t g) {
    if (g < 0 || g >= GC_GENERATION_COUNT) return 0;
    GenerationRecord& G = g_Generations[g];
    int32_t next = 0;
    if (G.refMarked != 0 && G.marked > 200) {
        if (static_cast<float>(G.marked) / static_cast<float>(G.refMarked) > 2.0f) {
            next = 1;
        } else {
            if (G.survivalRatio > 0) {
                const float r = static_cast<float>(G.freed) / static_cast<float>(G.marked);
                if (r < 4.0f && r / G.survivalRatio < 0.5f) next = 1;
                G.survivalRatio *= 1.1f;
            }
            if (next == 0 && g == 1) {
                const int64_t d0 = g_Generations[0].duration;
                if (d0 > 0 && static_cast<double>(g_Generations[1].duration) / static_cast<double>(d0) > 2.0) next = 1;
            }
        }
        if (g < 2 && G.maxAge > 30) {
            next = 1;
            if (G.refGeneration > g && G.maxAge >= G.prevMaxAge) next = G.refGeneration - g + 1;
        }
        if (next > 2) next = 2;
    }
    if (next <= 0) return 0;
    if (g + next >= GC_GENERATION_COUNT) {
        g_Generations[3].refMarked = g_Generations[3].marked;
        return 0;
    }
    return g + next;
}

void GC_FrameStep() {
    if (!gcEnabled) return;
    const int32_t g = (gcGeneration >= 0 && gcGeneration < GC_GENERATION_COUNT) ? gcGeneration : 0;
    GC_Collect(g, gcFrame, true);
    gcGeneration = GC_ChooseNextGeneration(g);
    ++gcFrame;
    // Only a collection of generation 3 frees what the remembered sets still hold.
    if (gcGeneration != 3 && gcFrame - g_Generations[3].lastFrame >= GC_FULL_COLLECTION_FRAMES) gcGeneration = 3;
}

bool GC_FullCollect(ZQObjectBase* object) {
    if (!gcEnabled || g_collecting) return false;
    g_collecting = true;
    BeginMark();
    collectedGeneration = 4;
    markedCount = 0;
    ClearRootList(&g_fullCollectRoots);
    GatherProviderRoots(&g_fullCollectRoots);
    MarkForced(g_GlobalObject);
    MarkContextStackAndRoots(&g_fullCollectRoots);
    bool unreachable = false;
    if (object) {
        unreachable = object->markStamp != gcCounter;
    } else {
        Sweep(4, 0, g_ObjectTable.capacity - 1);
        ReleaseUnreachable(4);
        RunDisposes();
    }
    g_collecting = false;
    return unreachable;
}

// ---- Marking and roots ----------------------------------------------------------------------

void GC_Mark(ZQObjectBase* object, uint32_t* bitmap, int32_t bitCount) {
    const bool forced = forceMark;
    forceMark = false;
    if (!object) return;
    PushObject(object, forced);
    Drain(bitmap, bitCount);
}

void GC_MarkValueObject(const ScriptValue* value, uint32_t* bitmap, int32_t bitCount) {
    const bool forced = forceMark;
    forceMark = false;
    if (!value) return;
    PushValue(value, forced);
    Drain(bitmap, bitCount);
}

void GC_RootList_Add(GCRootList* roots, ZQObjectBase* object) {
    if (!roots || !object) return;
    Reserve(roots->objects, roots->capacity, roots->count + 1);
    roots->objects[roots->count++] = object;
}

void GC_CollectValueObject(const ScriptValue* value, GCRootList* roots) {
    if (!value || !roots) return;
    switch (value->Kind()) {
        case VALUE_OBJECT:
        case VALUE_ACCESSOR:
            GC_RootList_Add(roots, value->obj);
            break;
        case VALUE_ARRAY:
            if (value->arr) {
                Reserve(roots->arrays, roots->arrayCapacity, roots->arrayCount + 1);
                roots->arrays[roots->arrayCount++] = value->arr;
            }
            break;
        default:
            break;
    }
}

void GC_AddRoot(GenerationRecord* record, ZQObjectBase* object, bool force) {
    if (!record || !object) return;
    if (force || object->generation == record->number) GC_RootList_Add(&record->rootList, object);
}

void GC_AddToGeneration(GenerationRecord* record, ZQObjectBase* object) {
    if (!record || !object) return;
    ObjectSet_Insert(record->rememberedSet, object);
}

void GC_AddPermanentRoot(ZQObjectBase* object) { GC_AddToGeneration(&g_Generations[3], object); }

void GC_WidenGenerationRange(int32_t generation, int32_t tableIndex) {
    if (generation < 0 || generation >= GC_GENERATION_COUNT || tableIndex < 0) return;
    GenerationRecord& g = g_Generations[generation];
    if (tableIndex < g.lowestIndex) g.lowestIndex = tableIndex;
    if (tableIndex > g.highestIndex) g.highestIndex = tableIndex;
}

void GC_AddRootProvider(GCRootProvider provider, void* context) {
    if (!provider) return;
    for (int32_t i = 0; i < g_providers.count; ++i) {
        if (g_providers.items[i].provider == provider && g_providers.items[i].context == context) return;
    }
    g_providers.Append(ProviderEntry{provider, context});
}

void GC_RemoveRootProvider(GCRootProvider provider, void* context) {
    for (int32_t i = 0; i < g_providers.count; ++i) {
        if (g_providers.items[i].provider != provider || g_providers.items[i].context != context) continue;
        for (int32_t j = i + 1; j < g_providers.count; ++j) g_providers.items[j - 1] = g_providers.items[j];
        --g_providers.count;
        return;
    }
}

// ---- Write barrier --------------------------------------------------------------------------

void GC_WriteBarrier(ZQObjectBase* owner, ZQObjectBase* stored) {
    if (!gcEnabled || !owner || !stored) return;
    const int32_t young = stored->generation;
    const int32_t old = owner->generation;
    if (young >= old || young < 0 || young >= GC_GENERATION_COUNT) return;
    ObjectSet_Insert(SetOf(young), stored);
    for (int32_t g = young + 1; g < old && g < GC_GENERATION_COUNT; ++g) ObjectSet_Insert(SetOf(g), owner);
}

void GC_ForgetObject(ZQObjectBase* object) {
    if (!object) return;
    // A set only ever holds objects of its own generation or older.
    const int32_t g = object->generation;
    const int32_t last = (g >= 0 && g < GC_GENERATION_COUNT) ? g : GC_GENERATION_COUNT - 1;
    for (int32_t i = 0; i <= last; ++i) {
        if (SetOf(i)->count > 0) ObjectSet_Remove(SetOf(i), object);
    }
}

// ---- Exit -----------------------------------------------------------------------------------

void GC_Shutdown() {
    if (!gcEnabled) return;
    disposeAllowed = false;
    ObjectTable& t = g_ObjectTable;
    bool progress = true;
    while (t.count > 0 && progress) {
        progress = false;
        for (int32_t i = 0; i < t.capacity; ++i) {
            ZQObjectBase* o = t.entries[i];
            if (!o) continue;
            progress = true;
            if (o->tableIndex != i) {
                ObjectTable_Remove(i);  // a stray entry; the object goes where it is registered
                continue;
            }
            ZQObjectBase_Free(o, false);
        }
    }
    g_GlobalObject = nullptr;
    disposeAllowed = true;
}

void GC_Reset() {
    if (!gcEnabled) return;
    gcGeneration = 0;
    gcFrame = 0;
    for (GenerationRecord& g : g_Generations) {
        ObjectSet_Clear(g.rememberedSet);
        ClearRootList(&g.rootList);
        g.lowestIndex = INT32_MAX;
        g.highestIndex = -1;
        g.lastFrame = -1;
        g.refMarked = 0;
        g.marked = 0;
        g.freed = 0;
        g.survivalRatio = 4096.0f;
        g.prevMaxAge = 0;
        g.maxAge = 0;
        g.refGeneration = 0;
        g.duration = 0;
    }
}
