// The generational garbage collector of script objects: one collection per frame, the write
// barrier that records older-to-younger references, and the roots other subsystems report.
#pragma once

#include <cstdint>

class ZQObjectBase;
struct ObjectSet;
struct ScriptArray;
struct ScriptValue;

// Collector on; set at load from the data file.
extern bool gcEnabled;
// Incremented at each collection; objects keep it as their mark and creation stamps.
extern uint32_t gcCounter;
// Whether "dispose" methods may run; off only while everything is freed at exit.
extern bool disposeAllowed;
// Generation that the next GC_FrameStep collects.
extern int32_t gcGeneration;
// Number of GC_FrameStep calls.
extern int32_t gcFrame;
// Generation being collected while marking; 4 (no limit) otherwise.
extern int32_t collectedGeneration;
// Lets the next object given to GC_Mark be marked whatever its generation.
extern bool forceMark;
// Objects marked by the current collection.
extern int32_t markedCount;

// Roots gathered for one collection. Arrays stand for the objects they hold at any depth.
struct GCRootList {
    ZQObjectBase** objects;
    int32_t count;
    int32_t capacity;
    ScriptArray** arrays;
    int32_t arrayCount;
    int32_t arrayCapacity;
};

struct GenerationRecord {
    // Objects of this generation or younger that an older object refers to, the older
    // owners when this generation lies between the two, and permanent roots.
    ObjectSet* rememberedSet;
    GCRootList rootList;
    int32_t number;
    int32_t lowestIndex;   // range of the members' object-table indexes
    int32_t highestIndex;
    int32_t lastFrame;     // gcFrame of its last collection, -1 never
    int32_t refMarked;     // marked count at the last re-basing
    int32_t marked;        // marked by its last collection
    int32_t freed;         // found unreachable by its last collection
    float survivalRatio;   // freed / marked at the last re-basing
    int32_t prevMaxAge;
    int32_t maxAge;        // oldest own member of the remembered set, in collections
    int32_t refGeneration;
    int64_t duration;      // microseconds of its last collection
};

constexpr int32_t GC_GENERATION_COUNT = 4;
extern GenerationRecord g_Generations[GC_GENERATION_COUNT];

// Generation 3 is collected at least this often, so that no unreachable object outlives a
// bounded number of frames whatever the pacing chooses.
constexpr int32_t GC_FULL_COLLECTION_FRAMES = 300;

// One collection per frame, then the choice of the generation for the next frame.
void GC_FrameStep();
// Collects the generation and every younger one.
void GC_Collect(int32_t generation, int32_t frame, bool gatherRoots);
// Marks from the global object and the roots without generation limits. With an object:
// whether it is unreachable (nothing is freed). With null: frees what is unreachable, false.
bool GC_FullCollect(ZQObjectBase* object);
// The pacing rule after a collection of the generation: the generation to collect next.
int32_t GC_ChooseNextGeneration(int32_t collected);

// Records an older-to-younger reference when an object is stored into a value owned by
// another object. Either pointer may be null.
void GC_WriteBarrier(ZQObjectBase* owner, ZQObjectBase* stored);

// Marks an object and everything it reaches (slots, prototype, bound values, arrays at any
// depth) within the generation being collected.
void GC_Mark(ZQObjectBase* object, uint32_t* bitmap, int32_t bitCount);
// Marks the object of an object or accessor value, or the objects an array value holds.
void GC_MarkValueObject(const ScriptValue* value, uint32_t* bitmap, int32_t bitCount);
// Appends the object of an object or accessor value, or an array value's array, to roots.
void GC_CollectValueObject(const ScriptValue* value, GCRootList* roots);
void GC_RootList_Add(GCRootList* roots, ZQObjectBase* object);  // null is ignored
// Appends to the record's root list when forced or of the record's own generation.
void GC_AddRoot(GenerationRecord* record, ZQObjectBase* object, bool force);
// Inserts into the record's remembered set; null is ignored.
void GC_AddToGeneration(GenerationRecord* record, ZQObjectBase* object);
// Removes the object from the remembered sets it can be in; done whenever it leaves the table.
void GC_ForgetObject(ZQObjectBase* object);

// Frees every registered object at exit, then resets the collector's state.
void GC_Shutdown();
void GC_Reset();

// Roots owned by other subsystems (the room's instance lists, the engine-held instances,
// persistent rooms' instances, data structures). A provider appends what it holds with
// GC_RootList_Add or GC_CollectValueObject; it takes its own locks and creates no objects.
// Every appended object is a forced root of the collection. Registering the same pair twice
// keeps one.
using GCRootProvider = void (*)(GCRootList* roots, void* context);
void GC_AddRootProvider(GCRootProvider provider, void* context);
void GC_RemoveRootProvider(GCRootProvider provider, void* context);

// Object-table hooks: a registered object's index widens its generation's range, and the
// global object becomes a permanent root of generation 3.
void GC_WidenGenerationRange(int32_t generation, int32_t tableIndex);
void GC_AddPermanentRoot(ZQObjectBase* object);
