#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Object/ContextStack.h"
#include "engine/Files/Code/Object/HashMap.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Object/ObjectTable.h"
#include "engine/Files/Code/Object/ScriptRef.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Code/Object/ObjectRuntime.h"
#include "engine/Files/Support/Support.h"

namespace {

// The collector runs; each test starts with a fresh global object and ends with everything
// freed by GC_Shutdown. The clock stands still, so the pacing never depends on timing.
class Collector : public testing::Test {
protected:
    void SetUp() override {
        static const TimingSource still = {[]() -> int64_t { return 0; }, nullptr};
        Timing_SetSource(&still);
        gcEnabled = true;
        Variable_InitNameTables(0, 0);
        GC_Reset();
        global = GlobalObject_Create(0);
    }
    void TearDown() override {
        g_ContextStack.count = 0;
        gcEnabled = true;
        GC_Shutdown();
        GC_Reset();
        ZQObjectBase_FreePool();
        EXPECT_EQ(g_ObjectTable.count, 0);
        EXPECT_EQ(g_GlobalObject, nullptr);
        gcEnabled = false;
        Timing_SetSource(nullptr);
    }

    ZQObjectBase* global = nullptr;
};

ZQObjectBase* NewStruct(double tag) {
    ZQObjectBase* o = ZQObjectBase_Create(0, OBJECT_DEFAULT_KIND_UNSET, false);
    o->DefineReal("tag", tag, 7);
    return o;
}

void Link(ZQObjectBase* owner, const char* name, ZQObjectBase* target) { owner->DefineObject(name, target, 7); }
void Unlink(ZQObjectBase* owner, const char* name) { owner->DefineReal(name, 0, 7); }

ScriptValue ObjectValue(ZQObjectBase* o) {
    ScriptValue v;
    v.obj = o;
    v.flags = 0;
    v.kind = VALUE_OBJECT;
    return v;
}

// Stores an object at a packed index of the array in cell, on behalf of owner (as compiled
// code does: the owner is on the context stack while the value is copied).
void StoreElement(ZQObjectBase* owner, ScriptValue* cell, int32_t index, ZQObjectBase* target) {
    const ScriptValue v = ObjectValue(target);
    ContextStack_Push(owner);
    ScriptValue_SetIndexed(cell, &v, index);
    ContextStack_Pop();
}

// Stores a whole value (an array built elsewhere) into a member of owner.
void StoreMember(ZQObjectBase* owner, const char* name, const ScriptValue* value) { owner->DefineValue(name, value, 7); }

double Tag(ZQObjectBase* o) {
    const int32_t slot = Variable_FindSlot(o, "tag");
    if (slot < 0 || !o->slotMap) return -1;
    const HashMapEntry* e = HashMap_Find(o->slotMap, slot);
    return e && e->value->Kind() == VALUE_REAL ? e->value->real : -1;
}

// Looks the pointer up in the table without touching the object (it may be gone).
bool Registered(const ZQObjectBase* o) {
    for (int32_t i = 0; i < g_ObjectTable.capacity; ++i) {
        if (g_ObjectTable.entries[i] == o) return true;
    }
    return false;
}

// The quick form for structs, whose memory stays in the free pool after they are freed.
bool RegisteredStruct(const ZQObjectBase* o) {
    const int32_t i = o->tableIndex;
    return i >= 0 && i < g_ObjectTable.capacity && g_ObjectTable.entries[i] == o;
}

bool InRememberedSet(int32_t generation, const ZQObjectBase* o) {
    return ObjectSet_FindIndex(g_Generations[generation].rememberedSet, o) >= 0;
}

void CollectGeneration(int32_t g) {
    gcGeneration = g;
    GC_FrameStep();
}

void RunFrames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) GC_FrameStep();
}

// Enough frames for the pacing and the periodic full collection to reach every generation.
constexpr int32_t kSettleFrames = GC_FULL_COLLECTION_FRAMES + 1;

// ---- Fake root holders ----------------------------------------------------------------------

// A data structure holding values, and a persistent room holding instances.
struct FakeDataStructure {
    std::vector<ScriptValue> values;
    static void Provide(GCRootList* roots, void* context) {
        for (const ScriptValue& v : static_cast<FakeDataStructure*>(context)->values) GC_CollectValueObject(&v, roots);
    }
    ~FakeDataStructure() {
        for (ScriptValue& v : values) ScriptValue_Free(&v);
    }
};

struct FakePersistentRoom {
    std::vector<CInstance*> instances;
    static void Provide(GCRootList* roots, void* context) {
        for (CInstance* inst : static_cast<FakePersistentRoom*>(context)->instances) GC_RootList_Add(roots, inst);
    }
};

// ---- Reachability ---------------------------------------------------------------------------

struct Graph {
    std::vector<ZQObjectBase*> live;   // reachable throughout
    std::vector<ZQObjectBase*> dead;   // never reachable
    std::vector<ZQObjectBase*> later;  // reachable until release runs
    std::function<void()> release;
};

struct ReachCase {
    const char* what;
    std::function<void(ZQObjectBase* global, Graph& g)> build;
};

void ExpectIntact(const std::vector<ZQObjectBase*>& objects, const std::map<const ZQObjectBase*, double>& tags,
                  const char* when) {
    for (ZQObjectBase* o : objects) {
        ASSERT_TRUE(Registered(o)) << when;
        EXPECT_EQ(Tag(o), tags.at(o)) << when;
    }
}

TEST_F(Collector, ReachableObjectsSurviveAndUnreachableOnesAreFreed) {
    FakeDataStructure ds;
    FakePersistentRoom room;
    double nextTag = 1;
    auto make = [&nextTag]() { return NewStruct(nextTag++); };

    const ReachCase cases[] = {
        {"directly from the global object",
         [&](ZQObjectBase* gl, Graph& g) {
             ZQObjectBase* a = make();
             Link(gl, "a", a);
             g.live = {a};
         }},
        {"through a chain",
         [&](ZQObjectBase* gl, Graph& g) {
             ZQObjectBase *a = make(), *b = make(), *c = make();
             Link(gl, "a", a);
             Link(a, "next", b);
             Link(b, "next", c);
             g.live = {a, b, c};
         }},
        {"through a cycle",
         [&](ZQObjectBase* gl, Graph& g) {
             ZQObjectBase *a = make(), *b = make();
             Link(gl, "a", a);
             Link(a, "next", b);
             Link(b, "next", a);
             g.live = {a, b};
         }},
        {"an unreachable cycle",
         [&](ZQObjectBase*, Graph& g) {
             ZQObjectBase *a = make(), *b = make();
             Link(a, "next", b);
             Link(b, "next", a);
             g.dead = {a, b};
         }},
        {"only in an array member",
         [&](ZQObjectBase* gl, Graph& g) {
             ZQObjectBase *x = make(), *y = make();
             ScriptValue* cell = gl->FindOrAddValue("list");
             StoreElement(gl, cell, 0, x);
             StoreElement(gl, cell, 1 * ARRAY_ROW_STRIDE + 2, y);
             g.live = {x, y};
         }},
        {"in a struct member's array and in nested arrays",
         [&](ZQObjectBase* gl, Graph& g) {
             ZQObjectBase *s = make(), *t = make(), *u = make(), *z = make();
             Link(gl, "s", s);
             ScriptValue* items = s->FindOrAddValue("items");
             StoreElement(s, items, 0, t);
             StoreElement(s, items, 1, u);
             // grid = [[[z]]], built inside out on behalf of s.
             ScriptValue inner, middle;
             ScriptValue_InitUnset(&inner);
             ScriptValue_InitUnset(&middle);
             StoreElement(s, &inner, 0, z);
             ContextStack_Push(s);
             ScriptValue_SetIndexed(&middle, &inner, 0);
             ContextStack_Pop();
             ScriptValue outer;
             ScriptValue_InitUnset(&outer);
             ContextStack_Push(s);
             ScriptValue_SetIndexed(&outer, &middle, 3);
             ContextStack_Pop();
             StoreMember(s, "grid", &outer);
             ScriptValue_Free(&inner);
             ScriptValue_Free(&middle);
             ScriptValue_Free(&outer);
             g.live = {s, t, u, z};
         }},
        {"in an array in a dense slot",
         [&](ZQObjectBase* gl, Graph& g) {
             ZQObjectBase* d = ZQObjectBase_Create(4, OBJECT_DEFAULT_KIND_UNSET, true);
             d->DefineReal("tag", nextTag++, 7);
             ZQObjectBase* w = make();
             Link(gl, "d", d);
             StoreElement(d, &d->slots[2], 0, w);
             g.live = {d, w};
         }},
        {"in a method reference's bound values",
         [&](ZQObjectBase* gl, Graph& g) {
             auto* m = new CScriptRef(0, OBJECT_DEFAULT_KIND_UNSET);
             m->DefineReal("tag", nextTag++, 7);
             ZQObjectBase *p = make(), *q = make();
             Link(gl, "m", m);
             StoreElement(m, &m->boundSelf, 0, p);
             const ScriptValue qv = ObjectValue(q);
             ContextStack_Push(m);
             ScriptValue_Copy(&m->boundThis, &qv);
             ContextStack_Pop();
             g.live = {m, p, q};
         }},
        {"held by a data structure",
         [&](ZQObjectBase*, Graph& g) {
             ZQObjectBase *e = make(), *f = make();
             ds.values.reserve(2);
             ds.values.push_back(ObjectValue(e));
             ScriptValue list;
             ScriptValue_InitUnset(&list);
             ds.values.push_back(list);
             StoreElement(nullptr, &ds.values.back(), 0, f);
             GC_AddRootProvider(&FakeDataStructure::Provide, &ds);
             g.later = {e, f};
             g.release = [&ds]() { GC_RemoveRootProvider(&FakeDataStructure::Provide, &ds); };
         }},
        {"held by a persistent room's instance",
         [&](ZQObjectBase*, Graph& g) {
             auto* inst = new CInstance(0, 0, 100001, 0, false);
             inst->DefineReal("tag", nextTag++, 7);
             ZQObjectBase* s = make();
             Link(inst, "pet", s);
             room.instances.push_back(inst);
             GC_AddRootProvider(&FakePersistentRoom::Provide, &room);
             g.later = {inst, s};
             g.release = [&room]() { GC_RemoveRootProvider(&FakePersistentRoom::Provide, &room); };
         }},
        {"owner on the context stack during a store",
         [&](ZQObjectBase*, Graph& g) {
             ZQObjectBase *owner = make(), *value = make();
             ContextStack_Push(owner);
             Link(owner, "value", value);
             g.later = {owner, value};
             g.release = []() { ContextStack_Pop(); };
         }},
        {"after the last reference is overwritten",
         [&](ZQObjectBase* gl, Graph& g) {
             ZQObjectBase *a = make(), *b = make();
             Link(gl, "a", a);
             Link(a, "b", b);
             g.later = {a, b};
             g.release = [gl]() { Unlink(gl, "a"); };
         }},
    };

    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.what);
        Graph g;
        c.build(global, g);
        std::map<const ZQObjectBase*, double> tags;
        for (auto* list : {&g.live, &g.later, &g.dead}) {
            for (ZQObjectBase* o : *list) tags[o] = Tag(o);
        }
        // Every generation, twice, so the objects are promoted and collected again.
        for (int32_t round = 0; round < 2; ++round) {
            for (int32_t gen = 0; gen < GC_GENERATION_COUNT; ++gen) {
                CollectGeneration(gen);
                ExpectIntact(g.live, tags, "while built");
                ExpectIntact(g.later, tags, "while built");
            }
        }
        if (g.release) g.release();
        RunFrames(kSettleFrames);
        ExpectIntact(g.live, tags, "at the end");
        for (ZQObjectBase* o : g.dead) EXPECT_FALSE(Registered(o));
        for (ZQObjectBase* o : g.later) EXPECT_FALSE(Registered(o));
        // Only the global object and what it reaches remain.
        EXPECT_EQ(g_ObjectTable.count, 1 + static_cast<int32_t>(g.live.size()));
        for (const char* name : {"a", "s", "d", "m", "list"}) Unlink(global, name);
        RunFrames(kSettleFrames);
        EXPECT_EQ(g_ObjectTable.count, 1);
    }
}

// Runs the function on a thread with a small stack (512 KiB), where marking by recursion
// would overflow long before the end of a long chain.
void OnSmallStack(const std::function<void()>& body) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 512 * 1024);
    pthread_t thread;
    auto run = [](void* p) -> void* {
        (*static_cast<const std::function<void()>*>(p))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

TEST_F(Collector, MarkingALongChainUsesNoNativeStack) {
    constexpr int32_t kLength = 100000;
    ZQObjectBase* head = ZQObjectBase_Create(0, OBJECT_DEFAULT_KIND_UNSET, false);
    Link(global, "head", head);
    ZQObjectBase* tail = head;
    for (int32_t i = 1; i < kLength; ++i) {
        ZQObjectBase* next = ZQObjectBase_Create(0, OBJECT_DEFAULT_KIND_UNSET, false);
        Link(tail, "next", next);
        tail = next;
    }
    OnSmallStack([] { CollectGeneration(3); });
    EXPECT_EQ(g_ObjectTable.count, kLength + 1);
    bool unreachable = true;
    OnSmallStack([&unreachable] { unreachable = GC_FullCollect(nullptr); });
    EXPECT_FALSE(unreachable);
    EXPECT_EQ(g_ObjectTable.count, kLength + 1);
    Unlink(global, "head");
    GC_FullCollect(nullptr);
    EXPECT_EQ(g_ObjectTable.count, 1);
}

// ---- Write barrier --------------------------------------------------------------------------

TEST_F(Collector, WriteBarrierRecordsOnlyOlderToYoungerStores) {
    struct Case {
        int32_t ownerGeneration, storedGeneration;
        std::vector<int32_t> storedIn, ownerIn;
    };
    const Case cases[] = {
        {3, 0, {0}, {1, 2}}, {2, 0, {0}, {1}}, {1, 0, {0}, {}}, {3, 1, {1}, {2}}, {3, 2, {2}, {}},
        {2, 1, {1}, {}},     {0, 0, {}, {}},   {2, 2, {}, {}},  {0, 3, {}, {}},   {1, 2, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "owner " << c.ownerGeneration << ", stored " << c.storedGeneration);
        ZQObjectBase* owner = NewStruct(1);
        ZQObjectBase* stored = NewStruct(2);
        owner->generation = c.ownerGeneration;
        stored->generation = c.storedGeneration;
        GC_WriteBarrier(owner, stored);
        for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) {
            const bool storedExpected = std::find(c.storedIn.begin(), c.storedIn.end(), g) != c.storedIn.end();
            const bool ownerExpected = std::find(c.ownerIn.begin(), c.ownerIn.end(), g) != c.ownerIn.end();
            EXPECT_EQ(InRememberedSet(g, stored), storedExpected) << "generation " << g;
            EXPECT_EQ(InRememberedSet(g, owner), ownerExpected) << "generation " << g;
        }
        ZQObjectBase_Free(owner, false);
        ZQObjectBase_Free(stored, false);
        for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) EXPECT_EQ(g_Generations[g].rememberedSet->count, g == 3 ? 1 : 0);
    }

    // Into the global object itself, through member definition.
    ZQObjectBase* young = NewStruct(3);
    Link(global, "young", young);
    EXPECT_TRUE(InRememberedSet(0, young));
    EXPECT_TRUE(InRememberedSet(1, global));
    EXPECT_TRUE(InRememberedSet(2, global));
    EXPECT_TRUE(InRememberedSet(3, global));  // the permanent root
    GC_WriteBarrier(nullptr, young);
    GC_WriteBarrier(global, nullptr);
    EXPECT_EQ(g_Generations[0].rememberedSet->count, 1);
}

// ---- Collections ----------------------------------------------------------------------------

TEST_F(Collector, OnlyCollectionsOfGenerationTwoAndThreePromoteAndCompact) {
    // Holes in the table: every other object is freed again.
    std::vector<ZQObjectBase*> made, kept;
    for (int32_t i = 0; i < 12; ++i) made.push_back(NewStruct(i));
    for (int32_t i = 0; i < 12; ++i) {
        if (i % 2) {
            ZQObjectBase_Free(made[static_cast<size_t>(i)], false);
        } else {
            kept.push_back(made[static_cast<size_t>(i)]);
            StoreElement(global, global->FindOrAddValue("kept"), static_cast<int32_t>(kept.size()) - 1, kept.back());
        }
    }
    ZQObjectBase* late = nullptr;
    struct Step {
        int32_t row;
        int32_t keptGeneration;  // expected afterwards
        bool compacted;
        bool addLate;            // a new object joins before this step
        int32_t lateGeneration;
    };
    const Step steps[] = {
        {0, 0, false, false, 0}, {1, 0, false, false, 0}, {2, 1, true, false, 0},
        {2, 1, true, true, 1},   {3, 2, true, false, 2},  {3, 2, true, false, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "row " << s.row);
        if (s.addLate) {
            late = NewStruct(99);
            Link(global, "late", late);
        }
        std::vector<int32_t> before;
        for (ZQObjectBase* o : kept) before.push_back(o->tableIndex);
        GC_Collect(s.row, gcFrame++, true);
        for (size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(kept[i]->generation, s.keptGeneration);
            if (!s.compacted) {
                EXPECT_EQ(kept[i]->tableIndex, before[i]);
            }
        }
        if (late) {
            EXPECT_EQ(late->generation, s.lateGeneration);
        }
        EXPECT_EQ(global->generation, 3);
        if (s.compacted) {
            for (int32_t i = 0; i < g_ObjectTable.count; ++i) {
                ASSERT_NE(g_ObjectTable.entries[i], nullptr);
                EXPECT_EQ(g_ObjectTable.entries[i]->tableIndex, i);
            }
            // Every member lies inside its generation's range again.
            for (int32_t i = 0; i < g_ObjectTable.count; ++i) {
                const GenerationRecord& r = g_Generations[g_ObjectTable.entries[i]->generation];
                EXPECT_LE(r.lowestIndex, i);
                EXPECT_GE(r.highestIndex, i);
            }
        }
    }
}

TEST_F(Collector, AGenerationThreeCollectionSendsThePacingBackToZero) {
    std::vector<int32_t> sizes = {300, 450};
    int32_t made = 0;
    for (int32_t size : sizes) {
        SCOPED_TRACE(size);
        for (; made < size; ++made) StoreElement(global, global->FindOrAddValue("all"), made, NewStruct(made));
        CollectGeneration(3);
        EXPECT_EQ(gcGeneration, 0);
        EXPECT_GE(g_Generations[3].marked, size);
        EXPECT_EQ(g_Generations[3].refMarked, g_Generations[3].marked);
    }
}

TEST_F(Collector, PacingRule) {
    struct Record {
        int32_t refMarked, marked, freed;
        float survivalRatio;
        int32_t maxAge, prevMaxAge, refGeneration;
        int64_t duration;
    };
    struct Case {
        const char* what;
        int32_t collected;
        Record record;
        int64_t generationZeroDuration;
        int32_t next;
        float survivalAfter;
    };
    const Case cases[] = {
        {"few marked", 0, {100, 200, 0, 4096, 50, 0, 3, 0}, 0, 0, 4096},
        {"no reference yet", 0, {0, 500, 0, 4096, 50, 0, 3, 0}, 0, 0, 4096},
        {"marked more than doubled", 0, {200, 500, 0, 4096, 0, 0, 0, 0}, 0, 1, 4096},
        {"survival falls", 0, {300, 300, 300, 4, 0, 0, 0, 0}, 0, 1, 4.4f},
        {"survival holds", 0, {300, 300, 300, 1, 0, 0, 0, 0}, 0, 0, 1.1f},
        {"most of it garbage", 0, {300, 300, 1500, 4096, 0, 0, 0, 0}, 0, 0, 4096 * 1.1f},
        {"generation one slow", 1, {300, 300, 0, 0, 0, 0, 0, 30}, 10, 2, 0},
        {"generation one quick", 1, {300, 300, 0, 0, 0, 0, 0, 15}, 10, 0, 0},
        {"old remembered members", 0, {300, 300, 0, 0, 31, 0, 0, 0}, 0, 1, 0},
        {"old members since an older collection", 0, {300, 300, 0, 0, 40, 35, 2, 0}, 0, 2, 0},
        {"that jump is limited to two", 1, {300, 300, 0, 0, 40, 35, 3, 0}, 0, 3, 0},
        {"growth after generation two", 2, {200, 500, 0, 0, 0, 0, 0, 0}, 0, 3, 0},
        {"growth after generation three", 3, {200, 500, 0, 0, 0, 0, 0, 0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GenerationRecord& G = g_Generations[c.collected];
        G.refMarked = c.record.refMarked;
        G.marked = c.record.marked;
        G.freed = c.record.freed;
        G.survivalRatio = c.record.survivalRatio;
        G.maxAge = c.record.maxAge;
        G.prevMaxAge = c.record.prevMaxAge;
        G.refGeneration = c.record.refGeneration;
        G.duration = c.record.duration;
        g_Generations[0].duration = c.collected == 0 ? c.record.duration : c.generationZeroDuration;
        EXPECT_EQ(GC_ChooseNextGeneration(c.collected), c.next);
        EXPECT_FLOAT_EQ(G.survivalRatio, c.survivalAfter);
        if (c.collected == 3) {
            EXPECT_EQ(g_Generations[3].refMarked, g_Generations[3].marked);
        }
    }
}

TEST_F(Collector, GenerationThreeIsCollectedAtLeastEveryFullCollectionPeriod) {
    // A handful of objects never lets the pacing leave generation 0 on its own.
    for (int32_t i = 0; i < 5; ++i) StoreElement(global, global->FindOrAddValue("few"), i, NewStruct(i));
    int32_t last = -1;
    for (int32_t frame = 0; frame < 3 * GC_FULL_COLLECTION_FRAMES; ++frame) {
        GC_FrameStep();
        if (g_Generations[3].lastFrame != last) {
            EXPECT_LE(g_Generations[3].lastFrame - last, GC_FULL_COLLECTION_FRAMES);
            last = g_Generations[3].lastFrame;
        }
    }
    EXPECT_GE(last, 2 * GC_FULL_COLLECTION_FRAMES - 1);
}

TEST_F(Collector, ADisabledCollectorDoesNothing) {
    ZQObjectBase* loose = NewStruct(1);
    ZQObjectBase* young = NewStruct(2);
    gcEnabled = false;
    gcGeneration = 2;
    const uint32_t counter = gcCounter;
    const int32_t frame = gcFrame;
    const int32_t count = g_ObjectTable.count;

    GC_FrameStep();
    EXPECT_EQ(gcCounter, counter);
    EXPECT_EQ(gcFrame, frame);
    GC_WriteBarrier(global, young);
    EXPECT_FALSE(InRememberedSet(0, young));
    EXPECT_FALSE(GC_FullCollect(nullptr));
    GC_Shutdown();
    GC_Reset();
    EXPECT_EQ(gcGeneration, 2);
    EXPECT_EQ(g_ObjectTable.count, count);
    EXPECT_TRUE(Registered(loose));
    ContextStack_Push(loose);
    EXPECT_EQ(g_ContextStack.count, 0);
    gcEnabled = true;
}

TEST_F(Collector, FullCollectKeepsOnlyWhatTheGlobalObjectReaches) {
    ZQObjectBase* kept = NewStruct(1);
    ZQObjectBase* loose = NewStruct(2);
    ZQObjectBase* dropped = NewStruct(3);
    Link(global, "kept", kept);
    Link(global, "dropped", dropped);  // now in generation 0's remembered set
    Unlink(global, "dropped");

    // Asking about one object frees nothing.
    EXPECT_FALSE(GC_FullCollect(kept));
    EXPECT_TRUE(GC_FullCollect(loose));
    EXPECT_TRUE(GC_FullCollect(dropped));
    EXPECT_TRUE(Registered(loose));

    EXPECT_FALSE(GC_FullCollect(nullptr));
    EXPECT_TRUE(Registered(kept));
    EXPECT_FALSE(Registered(loose));
    EXPECT_FALSE(Registered(dropped));
    EXPECT_EQ(g_ObjectTable.count, 2);
    EXPECT_FALSE(InRememberedSet(0, dropped));
}

// ---- Dispose --------------------------------------------------------------------------------

struct DisposeLog {
    std::vector<ZQObjectBase*> selves;
    std::vector<int32_t> argumentCounts;
    std::vector<double> childTags;  // the "child" member's tag as dispose saw it
};
DisposeLog g_disposeLog;

void RecordDispose(ScriptValue* result, CInstance* self, CInstance*, int32_t argumentCount, ScriptValue*) {
    ZQObjectBase* o = reinterpret_cast<ZQObjectBase*>(self);
    g_disposeLog.selves.push_back(o);
    g_disposeLog.argumentCounts.push_back(argumentCount);
    ScriptValue* child = o->FindValue("child");
    g_disposeLog.childTags.push_back(child && child->Kind() == VALUE_OBJECT ? Tag(child->obj) : -1);
    ScriptValue_SetUndefined(result);
}

// A struct with a native dispose method and a child struct, both reachable only from it.
ZQObjectBase* NewDisposable(CScriptRef** method, ZQObjectBase** child) {
    ZQObjectBase* d = NewStruct(10);
    auto* m = new CScriptRef(0, OBJECT_DEFAULT_KIND_UNSET);
    m->nativeFunction = &RecordDispose;
    Link(d, "dispose", m);
    ZQObjectBase* c = NewStruct(11);
    Link(d, "child", c);
    if (method) *method = m;
    if (child) *child = c;
    return d;
}

TEST_F(Collector, DisposeRunsOnceWithItsMembersIntactThenALaterCollectionReleases) {
    g_disposeLog = {};
    CScriptRef* method;
    ZQObjectBase* child;
    ZQObjectBase* d = NewDisposable(&method, &child);

    GC_Collect(0, 0, true);
    ASSERT_EQ(g_disposeLog.selves, std::vector<ZQObjectBase*>{d});
    EXPECT_EQ(g_disposeLog.argumentCounts[0], 0);
    EXPECT_EQ(g_disposeLog.childTags[0], 11);
    EXPECT_TRUE(Registered(d));
    EXPECT_TRUE(Registered(method));
    EXPECT_TRUE(Registered(child));
    EXPECT_TRUE(d->flags & OBJECT_FLAG_DISPOSE_CALLED);

    GC_Collect(0, 1, true);
    EXPECT_EQ(g_disposeLog.selves.size(), 1u);
    EXPECT_FALSE(Registered(d));
    EXPECT_FALSE(Registered(method));
    EXPECT_FALSE(Registered(child));
}

TEST_F(Collector, DisposeRunsAgainAfterTheObjectWasReachableAgain) {
    g_disposeLog = {};
    ZQObjectBase* d = NewDisposable(nullptr, nullptr);
    int32_t frame = 0;
    GC_Collect(3, frame++, true);
    EXPECT_EQ(g_disposeLog.selves.size(), 1u);

    Link(global, "keep", d);
    GC_Collect(3, frame++, true);
    EXPECT_FALSE(d->flags & OBJECT_FLAG_DISPOSE_CALLED);  // marking cleared it
    EXPECT_EQ(g_disposeLog.selves.size(), 1u);

    Unlink(global, "keep");
    GC_Collect(3, frame++, true);
    EXPECT_EQ(g_disposeLog.selves.size(), 2u);
    EXPECT_TRUE(Registered(d));
    GC_Collect(3, frame++, true);
    EXPECT_FALSE(Registered(d));
    EXPECT_EQ(g_disposeLog.selves.size(), 2u);
}

TEST_F(Collector, AnObjectKeptOnlyForAnotherDisposeIsNotDisposedTwice) {
    g_disposeLog = {};
    ZQObjectBase* first = NewDisposable(nullptr, nullptr);
    GC_Collect(0, 0, true);
    ZQObjectBase* second = NewDisposable(nullptr, nullptr);
    Link(second, "other", first);  // first's dispose has run; it waits to be released
    GC_Collect(0, 1, true);
    GC_Collect(0, 2, true);
    const std::vector<ZQObjectBase*> expected = {first, second};
    EXPECT_EQ(g_disposeLog.selves, expected);
    EXPECT_FALSE(Registered(first));
    EXPECT_FALSE(Registered(second));
}

TEST_F(Collector, FullCollectDefersDisposeLikeAnyCollection) {
    g_disposeLog = {};
    ZQObjectBase* child;
    ZQObjectBase* d = NewDisposable(nullptr, &child);
    GC_FullCollect(nullptr);
    ASSERT_EQ(g_disposeLog.selves.size(), 1u);
    EXPECT_EQ(g_disposeLog.childTags[0], 11);
    EXPECT_TRUE(Registered(d));
    GC_FullCollect(nullptr);
    EXPECT_FALSE(Registered(d));
    EXPECT_FALSE(Registered(child));
    EXPECT_EQ(g_disposeLog.selves.size(), 1u);
}

TEST_F(Collector, ANativeMethodIsCalledWithTheObjectAsSelf) {
    g_disposeLog = {};
    ZQObjectBase* target = NewStruct(5);
    auto* native = new CScriptRef(0, OBJECT_DEFAULT_KIND_UNSET);
    native->nativeFunction = &RecordDispose;
    auto* scripted = new CScriptRef(0, OBJECT_DEFAULT_KIND_UNSET);
    ScriptValue result;
    ScriptValue_InitUnset(&result);

    const ScriptValue nativeValue = ObjectValue(native);
    const ScriptValue scriptedValue = ObjectValue(scripted);
    const ScriptValue plainValue = ObjectValue(target);
    EXPECT_TRUE(JS_IsCallable(&nativeValue));
    EXPECT_EQ(JS_CallIfFunction(target, &result, &nativeValue, 0, nullptr), 0);
    EXPECT_EQ(g_disposeLog.selves, std::vector<ZQObjectBase*>{target});
    EXPECT_EQ(result.Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(g_ContextStack.count, 0);
    EXPECT_EQ(JS_CallIfFunction(target, &result, &scriptedValue, 0, nullptr), 1);
    EXPECT_EQ(JS_CallIfFunction(target, &result, &plainValue, 0, nullptr), 1);
    EXPECT_EQ(g_disposeLog.selves.size(), 1u);
}

// ---- Freed objects leave the collector's books ------------------------------------------------

TEST_F(Collector, AFreedObjectLeavesEveryRememberedSet) {
    ZQObjectBase* a = NewStruct(1);
    Link(global, "a", a);
    CollectGeneration(2);  // a moves to generation 1, with generation 1's set
    ASSERT_EQ(a->generation, 1);
    ASSERT_TRUE(InRememberedSet(1, a));
    Unlink(global, "a");
    CollectGeneration(3);
    EXPECT_FALSE(Registered(a));
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) EXPECT_FALSE(InRememberedSet(g, a)) << g;

    // An owner frees a method reference that the barrier recorded; later collections must not
    // visit it.
    auto* m = new CScriptRef(0, OBJECT_DEFAULT_KIND_UNSET);
    Link(global, "m", m);
    ASSERT_TRUE(InRememberedSet(0, m));
    Unlink(global, "m");
    ZQObjectBase_Free(m, false);
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) EXPECT_FALSE(InRememberedSet(g, m)) << g;
    for (int32_t gen = 0; gen < GC_GENERATION_COUNT; ++gen) CollectGeneration(gen);
}

TEST_F(Collector, AnObjectInTwoTableEntriesIsReleasedOnceAndReported) {
    TErrStreamConsole capture;
    tagIConsole* saved = g_DebugConsole;
    g_DebugConsole = &capture;

    ZQObjectBase* x = NewStruct(1);
    ZQObjectBase* hole = NewStruct(2);
    ZQObjectBase* z = NewStruct(3);
    auto* m = new CScriptRef(0, OBJECT_DEFAULT_KIND_UNSET);  // deleted when freed
    Link(global, "x", x);
    Link(global, "z", z);
    const int32_t stray = hole->tableIndex;
    const int32_t actual = m->tableIndex;
    ZQObjectBase_Free(hole, false);
    g_ObjectTable.entries[stray] = m;
    ++g_ObjectTable.count;

    GC_Collect(0, 0, true);
    g_DebugConsole = saved;
    const std::string expected = "Entry in wrong slot - entry = " + std::to_string(stray) +
                                 ", actual = " + std::to_string(actual) + "\n";
    EXPECT_NE(std::string(capture.Text()).find(expected), std::string::npos) << capture.Text();
    EXPECT_EQ(g_ObjectTable.entries[stray], nullptr);
    // Released once where it is registered.
    EXPECT_FALSE(Registered(m));
    EXPECT_TRUE(Registered(x));
    EXPECT_TRUE(Registered(z));
    EXPECT_EQ(g_ObjectTable.count, 3);
}

// ---- Context stack --------------------------------------------------------------------------

TEST_F(Collector, ContextStackGrowsAndPopsToTheNewCount) {
    std::vector<ZQObjectBase*> pushed;
    for (int32_t i = 0; i < 40; ++i) {
        ZQObjectBase* o = i % 3 ? NewStruct(i) : nullptr;
        pushed.push_back(o);
        ContextStack_Push(o);
        EXPECT_EQ(ContextStack_Top(), o);
    }
    EXPECT_EQ(g_ContextStack.count, 40);
    EXPECT_GE(g_ContextStack.capacity, 40);
    for (int32_t i = 39; i >= 0; --i) {
        EXPECT_EQ(ContextStack_Top(), pushed[static_cast<size_t>(i)]);
        EXPECT_EQ(ContextStack_Pop(), i);
    }
    EXPECT_EQ(ContextStack_Top(), nullptr);
    EXPECT_EQ(ContextStack_Pop(), 0);
}

// ---- Randomized stress ----------------------------------------------------------------------

// Everything reachable from the global object, walked apart from the collector: slot maps,
// dense slots, prototypes, bound values and arrays at any depth.
std::set<ZQObjectBase*> ReachableFrom(ZQObjectBase* root) {
    std::set<ZQObjectBase*> seen;
    std::vector<const ScriptValue*> values;
    std::vector<ZQObjectBase*> objects{root};
    while (!objects.empty() || !values.empty()) {
        if (!values.empty()) {
            const ScriptValue* v = values.back();
            values.pop_back();
            if (v->Kind() == VALUE_OBJECT && v->obj) objects.push_back(v->obj);
            if (v->Kind() == VALUE_ARRAY && v->arr) {
                for (int32_t r = 0; r < v->arr->rowCount; ++r) {
                    for (int32_t i = 0; i < v->arr->rows[r].length; ++i) values.push_back(&v->arr->rows[r].values[i]);
                }
            }
            continue;
        }
        ZQObjectBase* o = objects.back();
        objects.pop_back();
        if (!seen.insert(o).second) continue;
        if (o->prototype) objects.push_back(o->prototype);
        if (o->slotMap) {
            HashMapIterator it{0, 0};
            while (HashMapEntry* e = HashMap_Next(o->slotMap, &it)) values.push_back(e->value);
        }
        for (uint32_t i = 0; o->slots && i < o->slotCapacity; ++i) values.push_back(&o->slots[i]);
    }
    return seen;
}

TEST_F(Collector, RandomGraphsKeepEverythingReachableAndLoseTheRest) {
    std::mt19937 rng(20240611);
    auto pick = [&rng](size_t n) { return static_cast<size_t>(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
    const char* members[] = {"m0", "m1", "m2", "m3"};
    std::map<const ZQObjectBase*, double> tags;
    double nextTag = 1;
    auto make = [&]() {
        ZQObjectBase* o = NewStruct(nextTag);
        tags[o] = nextTag++;
        return o;
    };

    std::vector<ZQObjectBase*> reachable{global};
    for (int32_t frame = 0; frame < 300; ++frame) {
        for (int32_t op = 0; op < 10; ++op) {
            ZQObjectBase* node = reachable[pick(reachable.size())];
            const char* member = members[pick(4)];
            switch (pick(6)) {
                case 0:
                case 1: {  // a new struct hangs off a reachable node
                    ZQObjectBase* o = make();
                    Link(node, member, o);
                    reachable.push_back(o);
                    break;
                }
                case 2: {  // an array (sometimes nested) of new and existing structs
                    ScriptValue list;
                    ScriptValue_InitUnset(&list);
                    const int32_t n = 1 + static_cast<int32_t>(pick(3));
                    for (int32_t i = 0; i < n; ++i) {
                        ZQObjectBase* o = pick(2) ? make() : reachable[pick(reachable.size())];
                        StoreElement(node, &list, i, o);
                        reachable.push_back(o);
                    }
                    if (pick(2)) {
                        ScriptValue outer;
                        ScriptValue_InitUnset(&outer);
                        ContextStack_Push(node);
                        ScriptValue_SetIndexed(&outer, &list, ARRAY_ROW_STRIDE + 1);
                        ContextStack_Pop();
                        StoreMember(node, member, &outer);
                        ScriptValue_Free(&outer);
                    } else {
                        StoreMember(node, member, &list);
                    }
                    ScriptValue_Free(&list);
                    break;
                }
                case 3:  // an edge is dropped
                    Unlink(node, member);
                    break;
                case 4:  // a cross edge, often closing a cycle
                    Link(node, member, reachable[pick(reachable.size())]);
                    break;
                default:  // garbage from the start
                    make();
                    break;
            }
        }
        GC_FrameStep();
        const std::set<ZQObjectBase*> walk = ReachableFrom(global);
        for (ZQObjectBase* o : walk) {
            ASSERT_TRUE(RegisteredStruct(o)) << "frame " << frame;
            if (o != global) {
                ASSERT_EQ(Tag(o), tags.at(o)) << "frame " << frame;
            }
        }
        reachable.assign(walk.begin(), walk.end());
    }
    RunFrames(kSettleFrames);
    const std::set<ZQObjectBase*> walk = ReachableFrom(global);
    EXPECT_EQ(g_ObjectTable.count, static_cast<int32_t>(walk.size()));
    for (int32_t i = 0; i < g_ObjectTable.capacity; ++i) {
        if (ZQObjectBase* o = g_ObjectTable.entries[i]) {
            EXPECT_TRUE(walk.count(o)) << "entry " << i;
        }
    }
}

}  // namespace
