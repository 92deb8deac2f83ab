#include <gtest/gtest.h>
#include <algorithm>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "engine/Files/Code/Object/ChainedHash.h"
#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Object/HashMap.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Object/ObjectTable.h"
#include "engine/Files/Code/Object/ScriptRef.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Object/ValueCellPool.h"
#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Platform/MemoryManager.h"

namespace {

// Each test starts with empty name tables and an empty free pool, and must leave the object
// table as it found it.
class Objects : public testing::Test {
protected:
    void SetUp() override {
        Variable_InitNameTables(0, 0);
        ZQObjectBase_FreePool();
        tableCount = g_ObjectTable.count;
    }
    void TearDown() override {
        ZQObjectBase_FreePool();
        gcEnabled = false;
        g_CollectorHooks = CollectorHooks{};
        EXPECT_EQ(g_ObjectTable.count, tableCount);
    }
    int32_t tableCount = 0;
};

// Holds an extra reference to a string so its count can be read after the values let go.
struct StringWatch {
    ScriptString* s;
    explicit StringWatch(ScriptString* record) : s(record) { ++s->refCount; }
    ~StringWatch() { ScriptString_Release(s); }
    int32_t holders() const { return s->refCount - 1; }
};

ScriptValue* Member(ZQObjectBase* o, const char* name) {
    const int32_t slot = Variable_FindSlot(o, name);
    if (slot < 0 || !o->slotMap) return nullptr;
    HashMapEntry* e = HashMap_Find(o->slotMap, slot);
    return e ? e->value : nullptr;
}

// ---- Value cells ----------------------------------------------------------------------------

TEST_F(Objects, CellsComeClearedAndReleasedCellsAreReusedFirst) {
    ScriptValue* a = ValueCellPool_Take(VALUE_UNDEFINED);
    EXPECT_EQ(a->kind, uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(a->flags, 0u);
    EXPECT_EQ(a->i64, 0);
    ValueCellPool_Release(a);
    ScriptValue* b = ValueCellPool_Take(VALUE_UNSET);
    EXPECT_EQ(b, a);
    EXPECT_EQ(b->kind, uint32_t(VALUE_UNSET));

    // A chain goes in front of freedCells in its own order.
    ScriptValue* c = ValueCellPool_Take(VALUE_REAL);
    ValueCellChain chain{nullptr, nullptr};
    ValueCellChain_Append(&chain, b);
    ValueCellChain_Append(&chain, c);
    ValueCellPool_SpliceFreed(&chain);
    EXPECT_EQ(chain.head, nullptr);
    EXPECT_EQ(ValueCellPool_Take(VALUE_REAL), b);
    EXPECT_EQ(ValueCellPool_Take(VALUE_REAL), c);
    ValueCellPool_Release(b);
    ValueCellPool_Release(c);
}

// ---- Slots ----------------------------------------------------------------------------------

TEST_F(Objects, SlotLookupCreatesOneCellOfTheDefaultKindPerId) {
    ZQObjectBase* o = ZQObjectBase_Create(4, VALUE_UNDEFINED, false);
    EXPECT_EQ(o->slotMap, nullptr);
    EXPECT_EQ(o->FindSlotCell(3), nullptr);
    ASSERT_NE(o->slotMap, nullptr);  // the lookup made an empty map, but no cell
    EXPECT_EQ(o->slotMap->capacity, SLOT_MAP_INITIAL_CAPACITY);
    EXPECT_EQ(o->slotMap->count, 0);

    ScriptValue* cell = o->GetOrCreateSlot(3);
    EXPECT_EQ(cell->kind, uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(cell->flags, 0u);
    EXPECT_EQ(cell->i64, 0);
    EXPECT_EQ(o->GetOrCreateSlot(3), cell);
    EXPECT_EQ(o->SlotAt(3), cell);
    EXPECT_EQ(static_cast<CInstanceBase*>(o)->GetSlot(3), cell);
    EXPECT_EQ(o->FindSlotCell(3), cell);
    EXPECT_EQ(o->slotMap->count, 1);
    ZQObjectBase_Free(o, false);
}

TEST_F(Objects, DenseSlotsServeTheirIdsAndTheMapTakesTheRest) {
    ZQObjectBase* o = ZQObjectBase_Create(3, VALUE_UNDEFINED, true);
    ASSERT_NE(o->slots, nullptr);
    EXPECT_EQ(o->slotCapacity, 3u);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(o->SlotAt(i), &o->slots[i]);
        EXPECT_EQ(o->slots[i].kind, uint32_t(VALUE_UNDEFINED));
    }
    for (int32_t id : {3, 1000, -1}) {
        ScriptValue* cell = o->SlotAt(id);
        EXPECT_TRUE(cell < o->slots || cell >= o->slots + 3) << id;
        EXPECT_EQ(o->FindSlotCell(id), cell) << id;
    }
    ZQObjectBase_Free(o, false);
}

TEST_F(Objects, HasValueNeedsASetCell) {
    ZQObjectBase* dense = ZQObjectBase_Create(4, VALUE_UNSET, true);
    const int32_t slot = Variable_SlotForName(dense, "d");
    ASSERT_LT(slot, 4);
    EXPECT_FALSE(dense->HasValue("d"));  // a dense cell, still unset
    ScriptValue_SetReal(&dense->slots[slot], 1.0);
    EXPECT_TRUE(dense->HasValue("d"));
    ZQObjectBase_Free(dense, false);

    ZQObjectBase* o = ZQObjectBase_Create(0, VALUE_UNSET, false);
    EXPECT_FALSE(o->HasValue("a"));  // no map
    o->DefineReal("a", 1.0, 7);
    EXPECT_TRUE(o->HasValue("a"));
    EXPECT_FALSE(o->HasValue("never"));  // no slot for the name
    o->FindOrAddValue("b");              // a cell of the default kind: unset
    ASSERT_NE(Member(o, "b"), nullptr);
    EXPECT_FALSE(o->HasValue("b"));
    EXPECT_EQ(o->FindValue("never"), nullptr);
    EXPECT_EQ(o->FindValue("a"), Member(o, "a"));
    ZQObjectBase_Free(o, false);
}

// ---- Member definition ----------------------------------------------------------------------

TEST_F(Objects, DefineStoresTheKindPayloadAndPropertyFlags) {
    ZQObjectBase target;
    ZQObjectBase* o = ZQObjectBase_Create(0, VALUE_UNSET, false);
    int pointee = 0;
    struct Case {
        const char* name;
        std::function<void(ZQObjectBase*)> define;
        uint32_t kind;
        std::function<bool(const ScriptValue&)> payload;
    };
    const Case cases[] = {
        {"s", [](ZQObjectBase* x) { x->DefineString("s", "text", 1); }, VALUE_STRING,
         [](const ScriptValue& v) { return std::strcmp(v.str->text, "text") == 0; }},
        {"i", [](ZQObjectBase* x) { x->DefineInt("i", -7, 2); }, VALUE_REAL,
         [](const ScriptValue& v) { return v.real == -7.0; }},
        {"r", [](ZQObjectBase* x) { x->DefineReal("r", 2.5, 4); }, VALUE_REAL,
         [](const ScriptValue& v) { return v.real == 2.5; }},
        {"o", [&target](ZQObjectBase* x) { x->DefineObject("o", &target, 5); }, VALUE_OBJECT,
         [&target](const ScriptValue& v) { return v.obj == &target; }},
        {"p", [&pointee](ZQObjectBase* x) { x->DefinePtr("p", &pointee, 6); }, VALUE_PTR,
         [&pointee](const ScriptValue& v) { return v.ptr == &pointee; }},
        {"t", [](ZQObjectBase* x) { x->DefineBool("t", true, 7); }, VALUE_BOOL,
         [](const ScriptValue& v) { return v.real == 1.0; }},
        {"f", [](ZQObjectBase* x) { x->DefineBool("f", false, 3); }, VALUE_BOOL,
         [](const ScriptValue& v) { return v.real == 0.0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Defined twice: the second definition replaces a string left by a first one.
        o->DefineString(c.name, "old", 0);
        c.define(o);
        const ScriptValue* cell = Member(o, c.name);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->Kind(), c.kind);
        EXPECT_TRUE(c.payload(*cell));
    }
    EXPECT_EQ(Member(o, "i")->flags, 2u);
    EXPECT_EQ(Member(o, "t")->flags, 7u);

    ScriptValue number;
    ScriptValue_SetReal(&number, 9.0);
    EXPECT_EQ(o->DefineValue("v", &number, 5), 5u);
    EXPECT_EQ(Member(o, "v")->real, 9.0);
    EXPECT_EQ(Member(o, "v")->flags, 5u);
    ZQObjectBase_Free(o, false);
}

TEST_F(Objects, DefineOnANonExtensibleObjectChangesNothing) {
    ZQObjectBase* o = ZQObjectBase_Create(0, VALUE_UNSET, false);
    o->flags &= ~OBJECT_FLAG_EXTENSIBLE;
    ScriptValue number;
    ScriptValue_SetReal(&number, 1.0);
    o->DefineString("a", "x", 7);
    EXPECT_EQ(o->DefineValue("b", &number, 3), 3u);
    o->DefineInt("c", 1, 7);
    o->DefineReal("d", 1.0, 7);
    o->DefineObject("e", o, 7);
    o->DefinePtr("f", o, 7);
    o->DefineBool("g", true, 7);
    EXPECT_EQ(o->slotMap, nullptr);
    EXPECT_EQ(InstanceNameMap->count, 0);  // not even a name was created
    ZQObjectBase_Free(o, false);
}

TEST_F(Objects, DefineReadsItsValueBeforeReleasingTheOldContent) {
    ZQObjectBase* o = ZQObjectBase_Create(0, VALUE_UNSET, false);
    // The text belongs to the string being replaced.
    o->DefineString("s", "same text", 7);
    o->DefineString("s", Member(o, "s")->str->text, 7);
    EXPECT_STREQ(Member(o, "s")->str->text, "same text");

    // The value is an element of the array being replaced, which only this cell holds.
    ScriptValue array;
    ScriptValue_InitUnset(&array);
    ScriptValue_SetString(ScriptValue_IndexForWrite(&array, 0), "element");
    o->DefineValue("a", &array, 7);
    ScriptValue_Free(&array);
    ScriptValue* cell = Member(o, "a");
    o->DefineValue("a", ScriptValue_IndexForRead(cell, 0), 7);
    EXPECT_EQ(Member(o, "a")->Kind(), uint32_t(VALUE_STRING));
    EXPECT_STREQ(Member(o, "a")->str->text, "element");
    ZQObjectBase_Free(o, false);
}

// ---- Copying and clearing -------------------------------------------------------------------

TEST_F(Objects, CopyMembersReplacesTheMembersWithCopiesOfTheSources) {
    ZQObjectBase* source = ZQObjectBase_Create(0, VALUE_UNSET, false);
    ZQObjectBase* dest = ZQObjectBase_Create(0, VALUE_UNSET, false);
    source->DefineString("name", "shared", 7);
    for (int i = 0; i < 12; ++i) source->DefineInt(("n" + std::to_string(i)).c_str(), i, 7);
    dest->DefineString("old", "replaced", 7);
    StringWatch shared(Member(source, "name")->str);
    StringWatch replaced(Member(dest, "old")->str);

    dest->CopyMembersFrom(source);
    EXPECT_EQ(replaced.holders(), 0);
    EXPECT_EQ(Member(dest, "old"), nullptr);
    EXPECT_EQ(dest->slotMap->count, source->slotMap->count);
    EXPECT_EQ(shared.holders(), 2);
    EXPECT_EQ(Member(dest, "name")->str, Member(source, "name")->str);
    for (int i = 0; i < 12; ++i) {
        const std::string n = "n" + std::to_string(i);
        ASSERT_NE(Member(dest, n.c_str()), Member(source, n.c_str()));  // cells of its own
        EXPECT_EQ(Member(dest, n.c_str())->real, i);
    }
    ZQObjectBase_Free(dest, false);
    EXPECT_EQ(shared.holders(), 1);
    ZQObjectBase_Free(source, false);
}

TEST_F(Objects, ClearMembersKeepsOnlyASmallMapWhenAsked) {
    struct Case {
        int members;
        bool keepSmallMap;
        bool mapKept;
    };
    const Case cases[] = {{3, true, true}, {3, false, false}, {10, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.members << " members, keep " << c.keepSmallMap);
        ZQObjectBase* o = ZQObjectBase_Create(0, VALUE_UNSET, false);
        o->DefineString("s", "held", 7);
        StringWatch watch(Member(o, "s")->str);
        for (int i = 1; i < c.members; ++i) o->DefineInt(("m" + std::to_string(i)).c_str(), i, 7);

        std::vector<ScriptValue*> cells;
        HashMapIterator it{0, 0};
        while (HashMapEntry* e = HashMap_Next(o->slotMap, &it)) cells.push_back(e->value);
        ValueCellChain chain{nullptr, nullptr};
        o->ClearMembers(c.keepSmallMap, &chain);

        EXPECT_EQ(watch.holders(), 0);
        EXPECT_EQ(o->slotMap != nullptr, c.mapKept);
        if (o->slotMap) {
            EXPECT_EQ(o->slotMap->count, 0);
        }
        // Every cell went to the chain, none to freedCells.
        std::set<ScriptValue*> chained;
        for (ScriptValue* p = chain.head; p; p = *reinterpret_cast<ScriptValue**>(p)) chained.insert(p);
        EXPECT_EQ(chained, std::set<ScriptValue*>(cells.begin(), cells.end()));
        ValueCellPool_SpliceFreed(&chain);
        ZQObjectBase_Free(o, false);
    }
}

TEST_F(Objects, ClearMembersReleasesDenseSlotsAndOwnedBlocks) {
    ZQObjectBase* o = ZQObjectBase_Create(2, VALUE_UNSET, true);
    ScriptValue_SetString(&o->slots[1], "dense");
    StringWatch watch(o->slots[1].str);
    o->ownedBlockA = MEM_ALLOC(32);
    o->ownedBlockB = MEM_ALLOC(64);
    o->prototype = o;
    o->ClearMembers(false, nullptr);
    EXPECT_EQ(watch.holders(), 0);
    EXPECT_EQ(o->slots, nullptr);
    EXPECT_EQ(o->slotCapacity, 0u);
    EXPECT_EQ(o->slotCount, 0u);
    EXPECT_EQ(o->ownedBlockA, nullptr);
    EXPECT_EQ(o->ownedBlockB, nullptr);
    EXPECT_EQ(o->prototype, nullptr);
    ZQObjectBase_Free(o, false);
}

// ---- Freeing and reuse ----------------------------------------------------------------------

void NoDelete(ZQObjectBase*, bool*, const char*, bool) {}

TEST_F(Objects, AFreedObjectComesBackCleanFromThePool) {
    ZQObjectBase* proto = ZQObjectBase_Create(0, VALUE_UNSET, false);
    ZQObjectBase* o = ZQObjectBase_Create(5, VALUE_UNSET, false);
    const int32_t index = o->tableIndex;
    ASSERT_GE(index, 0);
    EXPECT_EQ(g_ObjectTable.entries[index], o);
    o->DefineString("s", "member", 7);
    StringWatch watch(Member(o, "s")->str);
    o->prototype = proto;
    o->className = "Thing";
    o->owner = proto;
    o->flags = 0;
    o->deleteProperty = NoDelete;
    o->generation = 2;

    ZQObjectBase_Free(o, true);
    EXPECT_EQ(g_ObjectTable.entries[index], nullptr);
    EXPECT_EQ(o->tableIndex, -1);
    EXPECT_EQ(o->generation, 0);
    EXPECT_EQ(o->prototype, nullptr);
    EXPECT_EQ(o->className, nullptr);
    EXPECT_EQ(o->owner, nullptr);
    EXPECT_EQ(watch.holders(), 0);
    EXPECT_EQ(g_ObjectFreePool, o);

    ZQObjectBase* again = ZQObjectBase_Create(9, VALUE_UNDEFINED, true);
    ASSERT_EQ(again, o);
    EXPECT_EQ(g_ObjectFreePool, nullptr);
    EXPECT_EQ(again->objectKind, OBJECT_KIND_PLAIN);
    EXPECT_EQ(again->defaultKind, uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(again->flags, uint32_t(OBJECT_FLAG_EXTENSIBLE));
    EXPECT_EQ(again->deleteProperty, nullptr);
    EXPECT_EQ(again->slotCount, 9u);
    ASSERT_NE(again->slots, nullptr);
    for (uint32_t i = 0; i < again->slotCapacity; ++i) EXPECT_EQ(again->slots[i].kind, uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Member(again, "s"), nullptr);
    EXPECT_GE(again->tableIndex, 0);
    // The small map stayed attached, emptied, for the next use.
    ASSERT_NE(again->slotMap, nullptr);
    EXPECT_EQ(again->slotMap->count, 0);
    EXPECT_EQ(again->GetOrCreateSlot(1)->kind, uint32_t(VALUE_UNDEFINED));
    ZQObjectBase_Free(again, false);
    ZQObjectBase_Free(proto, false);
}

struct CountedRef : CScriptRef {
    static int deleted;
    CountedRef() : CScriptRef(0, VALUE_UNSET) {}
    ~CountedRef() override { ++deleted; }
};
int CountedRef::deleted = 0;

TEST_F(Objects, AMethodReferenceIsDeletedAtOnceWhenFreed) {
    CountedRef::deleted = 0;
    auto* ref = new CountedRef;
    const int32_t index = ref->tableIndex;
    ASSERT_GE(index, 0);
    EXPECT_EQ(g_ObjectTable.entries[index], ref);
    ZQObjectBase_Free(ref, false);
    EXPECT_EQ(CountedRef::deleted, 1);
    EXPECT_EQ(g_ObjectFreePool, nullptr);
    EXPECT_EQ(g_ObjectTable.entries[index], nullptr);
}

TEST_F(Objects, AScriptReferenceStartsUnboundAndRegistered) {
    auto* ref = new CScriptRef(g_InstanceSlotCount, VALUE_UNSET);
    EXPECT_EQ(ref->objectKind, OBJECT_KIND_METHOD);
    EXPECT_EQ(ref->script, nullptr);
    EXPECT_EQ(ref->nativeFunction, nullptr);
    EXPECT_EQ(ref->boundSelf.kind, uint32_t(VALUE_UNSET));
    EXPECT_EQ(ref->boundThis.kind, uint32_t(VALUE_UNSET));
    EXPECT_EQ(ref->reserved[0] | ref->reserved[1] | ref->reserved[2], 0);
    EXPECT_EQ(g_ObjectTable.entries[ref->tableIndex], ref);
    ZQObjectBase_Free(ref, false);
}

TEST_F(Objects, DeletingARegisteredObjectTakesItOutOfTheTable) {
    auto* o = new ZQObjectBase(0, VALUE_UNSET);
    o->tableIndex = ObjectTable_Add(o);
    const int32_t index = o->tableIndex;
    delete o;
    EXPECT_EQ(g_ObjectTable.entries[index], nullptr);
}

TEST_F(Objects, DisposeIsACallableMemberOfAPlainObjectNotYetDisposed) {
    CScriptRef* method = new CScriptRef(0, VALUE_UNSET);
    ScriptValue methodValue;
    methodValue.obj = method;
    methodValue.flags = 0;
    methodValue.kind = VALUE_OBJECT;
    ScriptValue number;
    ScriptValue_SetReal(&number, 1.0);
    ScriptValue plainValue = methodValue;
    ZQObjectBase plain;
    plainValue.obj = &plain;

    enum Shape { PLAIN, DENSE, INSTANCE, INHERITED, DISPOSED };
    struct Case {
        const char* what;
        Shape shape;
        const ScriptValue* dispose;  // null: no such member
        bool callable;
    };
    const Case cases[] = {
        {"own method", PLAIN, &methodValue, true},
        {"inherited method", INHERITED, &methodValue, true},
        {"a number", PLAIN, &number, false},
        {"a plain object", PLAIN, &plainValue, false},
        {"none", PLAIN, nullptr, false},
        {"already disposed", DISPOSED, &methodValue, false},
        {"dense slots", DENSE, &methodValue, false},
        {"an instance", INSTANCE, &methodValue, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZQObjectBase* o = c.shape == INSTANCE ? new CInstance(0, 0, 100001, 0, false)
                                              : ZQObjectBase_Create(2, VALUE_UNSET, c.shape == DENSE);
        ZQObjectBase* holder = o;
        if (c.shape == INHERITED) {
            holder = o->prototype = ZQObjectBase_Create(0, VALUE_UNSET, false);
            o->DefineReal("other", 1, 7);
        }
        if (c.shape == DISPOSED) o->flags |= OBJECT_FLAG_DISPOSE_CALLED;
        if (c.dispose) holder->DefineValue("dispose", c.dispose, 7);

        const ScriptValue got = o->GetDisposeMethod();
        if (c.callable) {
            EXPECT_EQ(got.Kind(), uint32_t(VALUE_OBJECT));
            EXPECT_EQ(got.obj, method);
        } else {
            EXPECT_EQ(got.kind, uint32_t(VALUE_UNSET));
        }
        ZQObjectBase* proto = o->prototype;
        if (c.shape == INSTANCE) {
            delete o;
        } else {
            ZQObjectBase_Free(o, false);
        }
        if (proto) ZQObjectBase_Free(proto, false);
    }
    ZQObjectBase_Free(method, false);
}

// ---- Creators -------------------------------------------------------------------------------

TEST_F(Objects, LocalsAndTheGlobalObject) {
    ZQObjectBase* locals = Locals_Create(6);
    EXPECT_STREQ(locals->className, "Locals");
    EXPECT_EQ(locals->owner, nullptr);
    EXPECT_EQ(locals->slots, nullptr);
    EXPECT_EQ(locals->slotCount, 6u);
    EXPECT_EQ(locals->defaultKind, OBJECT_DEFAULT_KIND_UNSET);
    ZQObjectBase_Free(locals, false);

    static std::vector<std::pair<int32_t, int32_t>> widened;
    static std::vector<ZQObjectBase*> roots;
    widened.clear();
    roots.clear();
    struct Case {
        bool collector;
        int32_t globals, instanceSlots;
        uint32_t slots;
    };
    const Case cases[] = {{false, 10, 4, 10}, {false, 3, 40, 40}, {true, 7, 7, 7}, {false, -5, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "collector " << c.collector << ", " << c.globals << " globals");
        widened.clear();
        roots.clear();
        gcEnabled = c.collector;
        g_CollectorHooks.widenGenerationRange = [](int32_t g, int32_t i) { widened.push_back({g, i}); };
        g_CollectorHooks.addPermanentRoot = [](ZQObjectBase* o) { roots.push_back(o); };
        const int32_t savedSlots = g_InstanceSlotCount;
        g_InstanceSlotCount = c.instanceSlots;
        ZQObjectBase* global = GlobalObject_Create(c.globals);
        g_InstanceSlotCount = savedSlots;
        EXPECT_EQ(g_GlobalObject, global);
        EXPECT_EQ(global->generation, 3);
        EXPECT_EQ(global->slotCount, c.slots);
        EXPECT_EQ(global->slots, nullptr);
        EXPECT_EQ(global->owner, nullptr);
        EXPECT_EQ(global->defaultKind, OBJECT_DEFAULT_KIND_UNSET);
        if (c.collector) {
            const int32_t index = global->tableIndex;
            const std::vector<std::pair<int32_t, int32_t>> expected = {{0, index}, {3, index}};
            EXPECT_EQ(widened, expected);
            EXPECT_EQ(roots, std::vector<ZQObjectBase*>{global});
        } else {
            EXPECT_TRUE(widened.empty());
            EXPECT_TRUE(roots.empty());
        }
        gcEnabled = false;
        ZQObjectBase_Free(global, false);
        g_GlobalObject = nullptr;
    }
}

TEST_F(Objects, ANewInstanceHasTheDocumentedDefaults) {
    g_CreationSerial = 77;
    const int32_t savedSlots = g_InstanceSlotCount;
    g_InstanceSlotCount = 12;
    auto* inst = new CInstance(10.5f, -3.0f, 100123, -1, false);
    g_InstanceSlotCount = savedSlots;

    EXPECT_EQ(inst->objectKind, OBJECT_KIND_INSTANCE);
    EXPECT_EQ(inst->slotCount, 12u);
    ASSERT_NE(inst->slots, nullptr);  // the game's variables are dense, every one unset
    EXPECT_EQ(inst->slotCapacity, 12u);
    for (uint32_t i = 0; i < inst->slotCapacity; ++i) EXPECT_EQ(inst->slots[i].kind, uint32_t(VALUE_UNSET)) << i;
    EXPECT_EQ(inst->defaultKind, OBJECT_DEFAULT_KIND_UNSET);
    EXPECT_EQ(inst->id, 100123);
    EXPECT_EQ(inst->object_index, 0);  // -1 becomes 0
    EXPECT_EQ(inst->objectResource, nullptr);
    EXPECT_EQ(inst->creationSerial, 77u);
    EXPECT_EQ(inst->instanceFlags, 0u);
    struct FloatField {
        const char* name;
        float value, expected;
    };
    const FloatField floats[] = {
        {"x", inst->x, 10.5f}, {"y", inst->y, -3.0f},
        {"xstart", inst->xstart, 10.5f}, {"ystart", inst->ystart, -3.0f},
        {"xprevious", inst->xprevious, 10.5f}, {"yprevious", inst->yprevious, -3.0f},
        {"image_index", inst->image_index, 0}, {"image_speed", inst->image_speed, 1},
        {"image_xscale", inst->image_xscale, 1}, {"image_yscale", inst->image_yscale, 1},
        {"image_angle", inst->image_angle, 0}, {"image_alpha", inst->image_alpha, 1},
        {"direction", inst->direction, 0}, {"speed", inst->speed, 0},
        {"friction", inst->friction, 0}, {"gravity_direction", inst->gravity_direction, 270},
        {"gravity", inst->gravity, 0}, {"hspeed", inst->hspeed, 0}, {"vspeed", inst->vspeed, 0},
        {"listDepth", inst->listDepth, 0}, {"cachedFrameCount", inst->cachedFrameCount, -1},
    };
    for (const FloatField& f : floats) EXPECT_EQ(f.value, f.expected) << f.name;
    EXPECT_EQ(inst->image_blend, 0xFFFFFFu);
    for (int32_t a : inst->alarm) EXPECT_EQ(a, -1);
    EXPECT_EQ(inst->layer, -1);
    EXPECT_EQ(inst->mouseState, 2);
    EXPECT_EQ(inst->collisionStamp, -1);
    EXPECT_EQ(inst->bbox_left | inst->bbox_top | inst->bbox_right | inst->bbox_bottom, 0);
    EXPECT_EQ(inst->pathTimeline, nullptr);
    EXPECT_EQ(inst->creationCode, nullptr);
    EXPECT_EQ(inst->preCreationCode, nullptr);
    EXPECT_EQ(inst->previousObject, nullptr);
    for (InstanceLink& link : inst->links) {
        EXPECT_EQ(link.next, &link);
        EXPECT_EQ(link.previous, &link);
        EXPECT_EQ(link.list, nullptr);
    }
    const int32_t index = inst->tableIndex;
    ASSERT_GE(index, 0);
    EXPECT_EQ(g_ObjectTable.entries[index], inst);
    delete inst;
    EXPECT_EQ(g_ObjectTable.entries[index], nullptr);
    g_CreationSerial = 0;
}

// A carried instance copied onto the placed one of its id: every variable is taken, and what
// the placed one held is released.
TEST_F(Objects, AnInstanceCopyTakesEveryVariableAndReleasesWhatWasThere) {
    const int32_t savedSlots = g_InstanceSlotCount;
    g_InstanceSlotCount = 2;
    auto* from = new CInstance(1.0f, 2.0f, 100001, 0, false);
    auto* to = new CInstance(0.0f, 0.0f, 100001, 0, false);
    g_InstanceSlotCount = savedSlots;
    ScriptValue_SetReal(&from->slots[0], 3.0);
    ScriptValue_MakeString(&from->slots[1], "kept");
    ScriptValue_MakeString(&to->slots[0], "old");
    StringWatch old(to->slots[0].str);
    to->CopyFrom(from, false);
    EXPECT_EQ(old.holders(), 0);
    EXPECT_EQ(to->slots[0].Kind(), uint32_t(VALUE_REAL));
    EXPECT_EQ(to->slots[0].real, 3.0);
    ASSERT_EQ(to->slots[1].Kind(), uint32_t(VALUE_STRING));
    EXPECT_EQ(to->slots[1].str, from->slots[1].str);
    EXPECT_EQ(to->slots[1].str->refCount, 2);
    delete from;
    delete to;
}

// ---- The object table -----------------------------------------------------------------------

TEST_F(Objects, TheTableRefillsTheLowestFreedEntryAndGrowsByHalf) {
    std::vector<std::unique_ptr<ZQObjectBase>> objects;
    auto add = [&objects] {
        objects.push_back(std::make_unique<ZQObjectBase>());
        ZQObjectBase* o = objects.back().get();
        o->tableIndex = ObjectTable_Add(o);
        return o;
    };
    add();
    ZQObjectBase* b = add();
    ZQObjectBase* c = add();
    ASSERT_LT(b->tableIndex, c->tableIndex);
    const int32_t freed = b->tableIndex;
    ObjectTable_RemoveObject(b);
    EXPECT_EQ(b->tableIndex, -1);
    EXPECT_EQ(g_ObjectTable.searchHint, freed);
    EXPECT_EQ(add()->tableIndex, freed);

    const int32_t countBefore = g_ObjectTable.count;
    ObjectTable_Remove(freed + 100000);  // out of range
    ObjectTable_Remove(-1);
    EXPECT_EQ(g_ObjectTable.count, countBefore);

    while (g_ObjectTable.count < g_ObjectTable.capacity) add();
    const int32_t capacity = g_ObjectTable.capacity;
    ZQObjectBase* overflow = add();
    EXPECT_EQ(g_ObjectTable.capacity, capacity * 3 / 2);
    EXPECT_EQ(overflow->tableIndex, capacity);
    for (int32_t i = capacity + 1; i < g_ObjectTable.capacity; ++i) EXPECT_EQ(g_ObjectTable.entries[i], nullptr);
    objects.clear();  // each leaves the table as it is deleted
}

TEST_F(Objects, CompactionMovesObjectsDownAndKeepsTheirIndexesTrue) {
    std::vector<std::unique_ptr<ZQObjectBase>> objects;
    for (int i = 0; i < 20; ++i) {
        objects.push_back(std::make_unique<ZQObjectBase>());
        objects.back()->tableIndex = ObjectTable_Add(objects.back().get());
    }
    for (int i = 0; i < 20; i += 3) {
        ObjectTable_RemoveObject(objects[i].get());
        objects[i].reset();
    }
    ObjectTable_Compact();
    int32_t present = 0;
    for (int32_t i = 0; i < g_ObjectTable.capacity; ++i) {
        if (ZQObjectBase* o = g_ObjectTable.entries[i]) {
            EXPECT_EQ(o->tableIndex, i);
            EXPECT_EQ(i, present) << "a gap below entry " << i;
            ++present;
        }
    }
    EXPECT_EQ(present, g_ObjectTable.count);
    objects.clear();
}

// ---- Instance ids ---------------------------------------------------------------------------

TEST_F(Objects, ChainedHashIterationVisitsEveryNodeOfEveryBucket) {
    ChainedHash<int> map{8};
    int values[6] = {0, 1, 2, 3, 4, 5};
    const int32_t keys[6] = {3, 11, 19, 4, -5, 1000};  // 3, 11, 19 and -5 share bucket 3
    for (int i = 0; i < 6; ++i) map.Insert(keys[i], &values[i]);

    std::vector<int*> visited;
    ChainedHashIterator it{0, nullptr, &map};
    while (int* v = map.IterNext(&it)) visited.push_back(v);
    EXPECT_EQ(it.bucket, -1);
    EXPECT_EQ(it.node, nullptr);
    EXPECT_EQ(map.IterNext(&it), nullptr);
    // Bucket 0 (1000), then bucket 3 in insertion order, then bucket 4.
    const std::vector<int*> expected = {&values[5], &values[0], &values[1], &values[2], &values[4], &values[3]};
    EXPECT_EQ(visited, expected);

    EXPECT_EQ(map.Find(19), &values[2]);
    EXPECT_TRUE(map.Delete(11));
    EXPECT_FALSE(map.Delete(11));
    EXPECT_EQ(values[1], 1);  // the value is kept
    EXPECT_EQ(map.Find(11), nullptr);
    EXPECT_EQ(map.Find(19), &values[2]);
    EXPECT_EQ(map.Find(-5), &values[4]);
    map.Release();

    ChainedHash<int> empty{512};
    ChainedHashIterator none{0, nullptr, &empty};
    EXPECT_EQ(empty.IterNext(&none), nullptr);
    EXPECT_EQ(empty.Find(1), nullptr);
}

// Thousands of nodes in a map of 8 buckets: look-ups outgrow the starting table many times
// over, while a walk still goes bucket by bucket (key AND 7) and equal keys keep their order.
// Checked against a list of the nodes in insertion order after every kind of change.
TEST_F(Objects, ChainedHashKeepsItsWalkOrderAsItGrows) {
    struct Entry {
        int32_t key;
        int* value;
    };
    ChainedHash<int> map{8};
    std::vector<Entry> model;
    std::vector<int> values(4000);
    std::mt19937 rng(11);
    auto check = [&] {
        std::vector<Entry> expected = model;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Entry& a, const Entry& b) { return (a.key & 7) < (b.key & 7); });
        std::vector<int*> walked, wanted;
        ChainedHashIterator it{0, nullptr, &map};
        while (int* v = map.IterNext(&it)) walked.push_back(v);
        for (const Entry& e : expected) wanted.push_back(e.value);
        ASSERT_EQ(walked, wanted);
        ASSERT_EQ(map.Count(), static_cast<int32_t>(model.size()));
        for (const Entry& e : model) {
            const auto first = std::find_if(model.begin(), model.end(), [&](const Entry& m) { return m.key == e.key; });
            ASSERT_EQ(map.Find(e.key), first->value) << e.key;
        }
    };
    for (size_t i = 0; i < values.size(); ++i) {
        // Every fifth key repeats one present, some are negative.
        const int32_t key = (i % 5 == 4 && !model.empty()) ? model[rng() % model.size()].key
                                                           : static_cast<int32_t>(rng() % 20000) - 500;
        map.Insert(key, &values[i]);
        model.push_back({key, &values[i]});
        if (i % 3 == 2) {
            // Delete takes a key's first node, DeleteEntry the node of that value.
            const Entry gone = model[rng() % model.size()];
            if (i % 2 == 0) {
                ASSERT_TRUE(map.Delete(gone.key));
                model.erase(std::find_if(model.begin(), model.end(), [&](const Entry& m) { return m.key == gone.key; }));
            } else {
                ASSERT_TRUE(map.DeleteEntry(gone.key, gone.value));
                model.erase(std::find_if(model.begin(), model.end(), [&](const Entry& m) { return m.value == gone.value; }));
            }
        }
        if (i % 500 == 499) check();
        if (i == 1000) map.Reserve(6000);  // one jump past the doublings
    }
    EXPECT_FALSE(map.Delete(30000));
    int stranger = 0;
    EXPECT_FALSE(map.DeleteEntry(model[0].key, &stranger));
    map.Clear();
    model.clear();
    check();
    map.Insert(5, &values[0]);  // a cleared map takes nodes again
    EXPECT_EQ(map.Find(5), &values[0]);
    map.Release();
    EXPECT_EQ(map.Find(5), nullptr);
}

TEST_F(Objects, InstancesAreFoundByIdOnlyWhileMapped) {
    auto* inst = new CInstance(0, 0, 100007, 3, false);
    EXPECT_EQ(Instance_FindById(100007), nullptr);
    g_InstanceIdMap.Insert(100007, inst);
    g_InstanceIdMap.Insert(100007 + INSTANCE_ID_MAP_BUCKETS, nullptr);
    EXPECT_EQ(Instance_FindById(100007), inst);
    EXPECT_EQ(Instance_FindById(100008), nullptr);
    EXPECT_EQ(Instance_FindById(-1), nullptr);
    EXPECT_EQ(Instance_FindById(INT32_MIN), nullptr);
    g_InstanceIdMap.Delete(100007);
    g_InstanceIdMap.Delete(100007 + INSTANCE_ID_MAP_BUCKETS);
    EXPECT_EQ(Instance_FindById(100007), nullptr);
    delete inst;
}

}  // namespace
