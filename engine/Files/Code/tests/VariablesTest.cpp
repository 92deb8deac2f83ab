#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Files/Buffer/IBuffer.h"
#include "engine/Files/Buffer/ValueState.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Object/HashMap.h"
#include "engine/Files/Code/Object/ScriptRef.h"
#include "engine/Files/Code/tests/WorldTestSupport.h"

namespace {

using valuetest::Show;
using valuetest::Val;
using worldtest::kSlot0;
using worldtest::OBJ_ENEMY;
using worldtest::OBJ_ROCK;
using worldtest::OBJ_SLIME;
using worldtest::OBJ_UNKNOWN;

class Variables : public worldtest::World {};

// ---- One object -----------------------------------------------------------------------------

TEST_F(Variables, GameVariablesOnDenseAndMapObjects) {
    ZQObjectBase* dense = ZQObjectBase_Create(4, VALUE_UNSET, true);
    ZQObjectBase* map = ZQObjectBase_Create(4, VALUE_UNSET, false);
    ZQObjectBase* empty = ZQObjectBase_Create(0, VALUE_UNSET, false);

    // A map object that never set a slot reads false and gets no cell from the read.
    Val r;
    EXPECT_FALSE(Variable_Read(map, kSlot0 + 2, ARRAY_INDEX_NONE, &r));
    EXPECT_EQ(r.Show(), "x");
    ASSERT_NE(map->slotMap, nullptr);
    EXPECT_EQ(map->slotMap->count, 0);
    // A dense object always has the cell: the read succeeds with what it holds.
    EXPECT_TRUE(Variable_Read(dense, kSlot0 + 2, ARRAY_INDEX_NONE, &r));
    EXPECT_EQ(r.Show(), "x");

    struct Case {
        const char* what;
        ZQObjectBase* object;
        int32_t id;
        int32_t index;
        const char* write;  // null: no write
        bool writes;
        bool reads;
        const char* read;
        bool outOfRange = false;
    };
    const Case cases[] = {
        {"map slot", map, kSlot0 + 2, ARRAY_INDEX_NONE, "n:4.5", true, true, "n:4.5"},
        {"dense slot", dense, kSlot0 + 1, ARRAY_INDEX_NONE, "s:hi", true, true, "s:hi"},
        {"number in a dense slot", dense, kSlot0, ARRAY_INDEX_NONE, "n:2.5", true, true, "n:2.5"},
        {"bool in a dense slot", dense, kSlot0 + 2, ARRAY_INDEX_NONE, "b:1", true, true, "b:1"},
        {"element of a dense slot", dense, kSlot0 + 3, 1, "l:6", true, true, "l:6"},
        {"slot past the dense array", dense, kSlot0 + 40, ARRAY_INDEX_NONE, "i:7", true, true, "i:7"},
        {"element", map, kSlot0 + 3, 2, "i:9", true, true, "i:9"},
        {"element outside the array", map, kSlot0 + 3, 5, nullptr, true, false, "n:0", true},
        {"object without slots", empty, kSlot0, ARRAY_INDEX_NONE, "i:1", true, false, "x"},
        {"unused id", map, 50000, ARRAY_INDEX_NONE, "i:1", false, false, "x"},
        {"unregistered built-in", map, 3, ARRAY_INDEX_NONE, "i:1", false, false, "x"},
        {"negative id", map, -4, ARRAY_INDEX_NONE, "i:1", false, false, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.write) {
            Val v(c.write);
            EXPECT_EQ(Variable_Write(c.object, c.id, c.index, &v), c.writes);
        }
        Val out("s:stale");
        ArrayBoundsError.pending = true;  // a stale record is not this read's
        EXPECT_EQ(Variable_Read(c.object, c.id, c.index, &out), c.reads);
        EXPECT_EQ(out.Show(), c.read);
        if (c.id >= kSlot0 && c.object->slotCount != 0) {
            EXPECT_EQ(ArrayBoundsError.pending, c.outOfRange);
        }
    }
    EXPECT_EQ(empty->slotMap, nullptr);     // nothing was written to the object without slots
    EXPECT_EQ(TakeErrors(), "");

    ZQObjectBase_Free(dense, false);
    ZQObjectBase_Free(map, false);
    ZQObjectBase_Free(empty, false);
}

// Fake built-ins: "speed" on an instance's x, "phase" read-only, "locked" refusing writes,
// "global_seen" recording whether it was reached through an instance.
bool GetSpeed(CInstance* self, int32_t, ScriptValue* result) {
    if (!self) return false;
    ScriptValue_SetReal(result, self->x);
    return true;
}
bool SetSpeed(CInstance* self, int32_t, const ScriptValue* value) {
    if (!self) return false;
    self->x = static_cast<float>(value->real);
    return true;
}
bool GetPhase(CInstance*, int32_t index, ScriptValue* result) {
    ScriptValue_SetReal(result, index == ARRAY_INDEX_NONE ? 3 : index);
    return true;
}
bool GetNothing(CInstance*, int32_t, ScriptValue*) { return true; }
bool Refuse(CInstance*, int32_t, const ScriptValue*) { return false; }

TEST_F(Variables, BuiltInIdsGoThroughTheirGetterAndSetter) {
    BuiltinVar_Add("speed", GetSpeed, SetSpeed);
    BuiltinVar_Add("phase", GetPhase, nullptr);
    BuiltinVar_Add("locked", GetNothing, Refuse);
    const int32_t speed = BuiltinVar_Find("speed"), phase = BuiltinVar_Find("phase"), locked = BuiltinVar_Find("locked");
    CInstance* slime = Spawn(OBJ_SLIME, 100001);
    slime->x = 2;

    struct Case {
        const char* what;
        ZQObjectBase* object;
        int32_t id;
        int32_t index;
        const char* write;
        bool writes;
        bool reads;
        const char* read;
    };
    const Case cases[] = {
        {"setter", slime, speed, ARRAY_INDEX_NONE, "n:6", true, true, "n:6"},
        {"read-only", slime, phase, ARRAY_INDEX_NONE, "n:9", false, true, "n:3"},
        {"index reaches the getter", slime, phase, 32005, nullptr, false, true, "n:32005"},
        {"setter refusing", slime, locked, ARRAY_INDEX_NONE, "n:1", false, true, "x"},
        // Not an instance: the getter and setter see no self.
        {"global object", g_GlobalObject, speed, ARRAY_INDEX_NONE, "n:8", false, false, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.write) {
            Val v(c.write);
            EXPECT_EQ(Variable_Write(c.object, c.id, c.index, &v), c.writes);
        }
        Val out;
        EXPECT_EQ(Variable_Read(c.object, c.id, c.index, &out), c.reads);
        EXPECT_EQ(out.Show(), c.read);
    }
    EXPECT_EQ(slime->x, 6.0f);  // the refused and read-only writes changed nothing
}

// ---- Targets --------------------------------------------------------------------------------

TEST_F(Variables, WriteTargetReachesEveryInstanceTheTargetNames) {
    CInstance* enemy = Spawn(OBJ_ENEMY, 100001);
    CInstance* slime = Spawn(OBJ_SLIME, 100002);
    CInstance* rock = Spawn(OBJ_ROCK, 100003);
    CInstance* sleeping = Spawn(OBJ_SLIME, 100004, 0, INSTANCE_FLAG_DEACTIVATED);
    CInstance* dying = Spawn(OBJ_SLIME, 100005, 0, INSTANCE_FLAG_DESTROYED);
    CInstance* changed = Spawn(OBJ_SLIME, 100006, 0, 0, OBJECT_CHANGED);
    CInstance* added = Spawn(OBJ_SLIME, 100007, 0, 0, ADDED);
    const std::vector<CInstance*> all = {enemy, slime, rock, sleeping, dying, changed, added};

    struct Case {
        const char* what;
        int32_t target;
        bool result;
        const char* slots;  // slot 0 of each instance above after the write of 1
        const char* errors;
    };
    const Case cases[] = {
        {"all", TARGET_ALL, true, "11 1 xx xx", ""},
        {"deactivated id", 100004, true, "xx x 1x xx", ""},
        {"destroyed id", 100005, false, "xx x xx xx", " !Unable to find any instance for object index '100005'"},
        {"missing id", 100099, false, "xx x xx xx", " !Unable to find any instance for object index '100099'"},
        {"parent object with pending children", OBJ_ENEMY, true, "11 x xx 11", ""},
        {"child object", OBJ_SLIME, true, "x1 x xx 11", ""},
        {"object with one instance", OBJ_ROCK, true, "xx 1 xx xx", ""},
        {"unknown object", OBJ_UNKNOWN, false, "xx x xx xx",
         " !Unable to find any instance for object index '77' name '(null)'"},
        {"other negative target", TARGET_LOCAL, false, "xx x xx xx", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (CInstance* i : all) ScriptValue_FreeAndReset(i->SlotAt(0));
        Val one("i:1");
        EXPECT_EQ(Variable_WriteTarget(c.target, kSlot0, ARRAY_INDEX_NONE, &one), c.result);
        std::string slots;
        for (size_t k = 0; k < all.size(); ++k) {
            slots += Slot(all[k]) == "i:1" ? "1" : "x";
            if (k == 1 || k == 2 || k == 4) slots += " ";
        }
        EXPECT_EQ(slots, c.slots);
        EXPECT_EQ(TakeErrors(), c.errors);
    }
}

TEST_F(Variables, WriteTargetWithoutAnyInstanceNamesTheObject) {
    Spawn(OBJ_ROCK, 100001, 0, INSTANCE_FLAG_DEACTIVATED);
    Val one("i:1");
    EXPECT_FALSE(Variable_WriteTarget(OBJ_ROCK, kSlot0, ARRAY_INDEX_NONE, &one));
    EXPECT_EQ(TakeErrors(), " !Unable to find any instance for object index '2' name 'objRock'");
    CurrentRoom = nullptr;
    EXPECT_FALSE(Variable_WriteTarget(TARGET_ALL, kSlot0, ARRAY_INDEX_NONE, &one));
    EXPECT_EQ(TakeErrors(), " !Unable to find any instance for object index '-3'");
}

TEST_F(Variables, ReadTargetTakesTheFirstInstanceTheTargetNames) {
    CInstance* sleeping = Spawn(OBJ_SLIME, 100001, -5, INSTANCE_FLAG_DEACTIVATED);
    CInstance* front = Spawn(OBJ_ROCK, 100002, 1);
    CInstance* back = Spawn(OBJ_SLIME, 100003, 2);
    CInstance* changed = Spawn(OBJ_SLIME, 100004, 0, 0, OBJECT_CHANGED);
    Spawn(OBJ_SLIME, 100005, 0, INSTANCE_FLAG_DESTROYED);
    const std::vector<CInstance*> named = {sleeping, front, back, changed};
    for (size_t k = 0; k < named.size(); ++k) ScriptValue_SetInt32(named[k]->SlotAt(0), static_cast<int32_t>(k));

    struct Case {
        int32_t target;
        bool found;
        const char* value;
    };
    const Case cases[] = {
        {TARGET_ALL, true, "i:1"},      // the first active one in depth order
        {100001, true, "i:0"},          // a deactivated instance is read by id
        {100005, false, "x"},           // a destroyed one is not
        {OBJ_ENEMY, true, "i:2"},       // the parent's list holds its child's instances
        {OBJ_UNKNOWN, false, "x"},
        {TARGET_OTHER, false, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Val out("s:stale");
        EXPECT_EQ(Variable_ReadTarget(c.target, kSlot0, ARRAY_INDEX_NONE, &out), c.found);
        EXPECT_EQ(g_VariableInstanceNotFound, !c.found);
        EXPECT_EQ(out.Show(), c.value);
    }
    // With the slime in the room gone inactive, the parent falls back to the change lists.
    back->instanceFlags = INSTANCE_FLAG_DESTROYED;
    Val out;
    EXPECT_TRUE(Variable_ReadTarget(OBJ_ENEMY, kSlot0, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(out.Show(), "i:3");
}

TEST_F(Variables, SlotTargetsReadAndWriteWithoutErrors) {
    CInstance* slime = Spawn(OBJ_SLIME, 100001);
    CInstance* sleeping = Spawn(OBJ_SLIME, 100002, 0, INSTANCE_FLAG_DEACTIVATED);
    CInstance* dying = Spawn(OBJ_SLIME, 100003, 0, INSTANCE_FLAG_DESTROYED);
    CInstance* changedSlime = Spawn(OBJ_SLIME, 100004, 0, 0, OBJECT_CHANGED);
    CInstance* addedEnemy = Spawn(OBJ_ENEMY, 100005, 0, 0, ADDED);
    const std::vector<CInstance*> all = {slime, sleeping, dying, changedSlime, addedEnemy};

    struct Case {
        const char* what;
        int32_t target;
        bool result;
        const char* slots;
    };
    const Case cases[] = {
        {"all", TARGET_ALL, true, "1xxxx"},
        {"deactivated id", 100002, true, "x1xxx"},
        {"destroyed id", 100003, true, "xxxxx"},
        // The list holds the child's instance; the change list is matched exactly, so the
        // parent misses the pending slime, and the added list is not looked at.
        {"parent", OBJ_ENEMY, true, "1xxxx"},
        {"child", OBJ_SLIME, true, "1xx1x"},
        {"negative", TARGET_NOONE, false, "xxxxx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (CInstance* i : all) ScriptValue_FreeAndReset(i->SlotAt(3));
        Val one("i:1");
        EXPECT_EQ(Variable_WriteSlotTarget(c.target, 3, ARRAY_INDEX_NONE, &one), c.result);
        std::string slots;
        for (CInstance* i : all) slots += Slot(i, 3) == "i:1" ? "1" : "x";
        EXPECT_EQ(slots, c.slots);
    }

    ScriptValue_SetInt32(sleeping->SlotAt(3), 5);
    ScriptValue_SetInt32(addedEnemy->SlotAt(3), 6);
    ScriptValue_SetInt32(changedSlime->SlotAt(3), 7);
    slime->instanceFlags = INSTANCE_FLAG_DEACTIVATED;
    struct Read {
        int32_t target;
        bool found;
        const char* value;
    };
    const Read reads[] = {
        {100002, true, "i:5"},
        {100003, false, "s:stale"},
        {TARGET_ALL, false, "s:stale"},   // nothing active in the room
        {OBJ_ENEMY, true, "i:6"},         // exactly this object, from the added list
        {OBJ_SLIME, true, "i:7"},         // from the object-change list
        {-12, false, "s:stale"},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.target);
        Val out("s:stale");
        EXPECT_EQ(Variable_ReadSlotTarget(r.target, 3, ARRAY_INDEX_NONE, &out), r.found);
        EXPECT_EQ(out.Show(), r.value);
    }
    EXPECT_EQ(TakeErrors(), "");
}

// ---- Globals --------------------------------------------------------------------------------

void BuiltinIgnore(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {}

TEST_F(Variables, GlobalsKeepTheirFlagsAndUnsetBuiltinNamesReadAsMethods) {
    Variable_BindName("score", VARIABLE_SCOPE_GLOBAL, 0);
    Variable_BindName("show_message", VARIABLE_SCOPE_GLOBAL, 1);
    Variable_BindName("lives", VARIABLE_SCOPE_GLOBAL, 2);
    Builtin_Register("show_message", BuiltinIgnore, 1);

    Val seven("i:7");
    Variable_SetGlobal(kSlot0, ARRAY_INDEX_NONE, &seven);
    EXPECT_EQ(g_GlobalObject->SlotAt(0)->flags, 7u);  // a new global is enumerable, configurable, writable
    g_GlobalObject->SlotAt(0)->flags = VALUE_FLAG_ENUMERABLE;
    Val eight("i:8");
    Variable_SetGlobal(kSlot0, 1, &eight);  // an indexed write turns it into an array
    EXPECT_EQ(g_GlobalObject->SlotAt(0)->flags, uint32_t(VALUE_FLAG_ENUMERABLE));

    Val out;
    EXPECT_TRUE(Variable_GetGlobal(kSlot0, 1, &out));
    EXPECT_EQ(out.Show(), "i:8");

    EXPECT_TRUE(Variable_GetGlobal(kSlot0 + 1, ARRAY_INDEX_NONE, &out));
    ASSERT_EQ(out.v.Kind(), uint32_t(VALUE_OBJECT));
    ASSERT_EQ(out.v.obj->objectKind, OBJECT_KIND_METHOD);
    EXPECT_EQ(static_cast<CScriptRef*>(out.v.obj)->nativeFunction, &BuiltinIgnore);
    ZQObjectBase_Free(out.v.obj, false);
    ScriptValue_InitUnset(&out.v);

    EXPECT_TRUE(Variable_GetGlobal(kSlot0 + 2, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(out.Show(), "x");
    EXPECT_FALSE(Variable_GetGlobal(7, ARRAY_INDEX_NONE, &out));
}

TEST_F(Variables, TheScopeChainIsTheGlobalObject) {
    Variable_BindName("depth", VARIABLE_SCOPE_GLOBAL, 0);
    Val out;
    Variable_ScopeRead(kSlot0, ARRAY_INDEX_NONE, &out);
    EXPECT_EQ(out.Show(), "x");
    EXPECT_TRUE(Variable_ScopeDelete(kSlot0, ARRAY_INDEX_NONE));  // nothing holds it

    Val v("s:deep");
    Variable_ScopeWrite(kSlot0, ARRAY_INDEX_NONE, &v);
    Variable_ScopeRead(kSlot0, ARRAY_INDEX_NONE, &out);
    EXPECT_EQ(out.Show(), "s:deep");
    EXPECT_EQ(g_GlobalObject->SlotAt(0)->flags, 7u);

    g_GlobalObject->SlotAt(0)->flags = VALUE_FLAG_WRITABLE;  // not configurable
    EXPECT_FALSE(Variable_ScopeDelete(kSlot0, ARRAY_INDEX_NONE));
    g_GlobalObject->SlotAt(0)->flags = VALUE_FLAG_CONFIGURABLE;
    EXPECT_TRUE(Variable_ScopeDelete(kSlot0, ARRAY_INDEX_NONE));
    Variable_ScopeRead(kSlot0, ARRAY_INDEX_NONE, &out);
    EXPECT_EQ(out.Show(), "x");
}

// ---- Saving globals -------------------------------------------------------------------------

class GlobalsState : public Variables {
protected:
    void SetUp() override {
        Variables::SetUp();
        for (int32_t n = 0; n < 3; ++n) Variable_BindName(("g" + std::to_string(n)).c_str(), VARIABLE_SCOPE_GLOBAL, n);
        g_GlobalVariableCount = 3;
        Variable_SlotForName(g_GlobalObject, "made_at_run_time");  // not one of the saved globals
        GlobalVarFlags_Init();
        Output().clear();
        previousSink_ = Console_SetStdoutSink([](const char* text, size_t length) { Output().append(text, length); });
    }
    void TearDown() override {
        Console_SetStdoutSink(previousSink_);
        g_GlobalVariableCount = 0;
        GlobalVarFlags_Free();
        Variables::TearDown();
    }

    static std::string& Output() {
        static std::string text;
        return text;
    }

    static std::string Globals() {
        std::string text;
        for (int32_t n = 0; n < Globals_Count(); ++n) {
            ScriptValue* cell = g_GlobalObject->SlotAt(n);
            text += Show(cell);
            if (cell->Kind() == VALUE_ARRAY) text += "[" + Show(ScriptValue_IndexForRead(cell, 32001)) + "]";
            text += " ";
        }
        return text + "flags " + std::to_string(GlobalVarFlags.length) + ":" +
               (GlobalVarFlags.length ? std::to_string(GlobalVarFlags.bytes[4]) : "-");
    }

    // Saves the three globals, then changes them to something else.
    std::vector<uint8_t> SaveAndScramble() {
        ScriptValue_SetString(g_GlobalObject->SlotAt(0), "hello");
        ScriptValue_SetInt32(ScriptValue_IndexForWrite(g_GlobalObject->SlotAt(1), 32001), 12);
        GlobalVarFlags.bytes[4] = 1;
        saved = Globals();
        IBuffer buffer(0, BUFFER_GROW, 1);
        EXPECT_TRUE(Globals_SaveState(&buffer));
        std::vector<uint8_t> bytes(buffer.data, buffer.data + buffer.usedSize);
        for (int32_t n = 0; n < 3; ++n) ScriptValue_FreeAndReset(g_GlobalObject->SlotAt(n));
        GlobalVarFlags_Init();
        scrambled = Globals();
        return bytes;
    }

    static bool Load(std::vector<uint8_t> bytes) {
        IBuffer buffer(static_cast<int32_t>(bytes.size()), BUFFER_FIXED, 1);
        if (!bytes.empty()) std::memcpy(buffer.data, bytes.data(), bytes.size());
        return Globals_LoadState(&buffer);
    }

    std::string saved, scrambled;

private:
    ConsoleStdoutSink previousSink_ = nullptr;
};

TEST_F(GlobalsState, ARoundTripRestoresValuesAndFlags) {
    const std::vector<uint8_t> bytes = SaveAndScramble();
    EXPECT_EQ(saved, "s:hello a[i:12] x flags 10000:1");
    g_GlobalObject->SlotAt(1)->flags = VALUE_FLAG_WRITABLE;
    EXPECT_TRUE(Load(bytes));
    EXPECT_EQ(Globals(), saved);
    EXPECT_EQ(g_GlobalObject->SlotAt(1)->flags, uint32_t(VALUE_FLAG_WRITABLE));  // the cell keeps its flags
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(GlobalsState, ADifferentGlobalCountIsReportedAndStillRead) {
    std::vector<uint8_t> bytes = SaveAndScramble();
    bytes[0] = 2;  // the count is the first s32
    EXPECT_TRUE(Load(bytes));
    EXPECT_EQ(TakeErrors(), " !Save game format has changed");
    EXPECT_EQ(Globals(), saved);
}

TEST_F(GlobalsState, AShortOrForgedSaveChangesNothing) {
    const std::vector<uint8_t> bytes = SaveAndScramble();
    for (size_t size = 0; size < bytes.size(); size += (size < 80 ? 1 : 997)) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(Load(std::vector<uint8_t>(bytes.begin(), bytes.begin() + size)));
        EXPECT_EQ(Globals(), scrambled);
    }
    // A flag table longer than the bytes that follow is refused before anything is made.
    std::vector<uint8_t> forged(bytes.begin(), bytes.end() - 4 * 10000);
    forged[forged.size() - 4] = 0xFF;
    forged[forged.size() - 1] = 0x7F;
    EXPECT_FALSE(Load(forged));
    EXPECT_EQ(Globals(), scrambled);
    EXPECT_EQ(TakeErrors(), "");
    EXPECT_NE(Output().find("Globals_LoadState: the saved globals are incomplete or corrupt\n"), std::string::npos);
}

TEST_F(GlobalsState, AnEmptyFlagTableFreesTheFlags) {
    GlobalVarFlags_Free();
    IBuffer buffer(0, BUFFER_GROW, 1);
    EXPECT_TRUE(Globals_SaveState(&buffer));
    GlobalVarFlags_Init();
    buffer.position = 0;
    EXPECT_TRUE(Globals_LoadState(&buffer));
    EXPECT_EQ(GlobalVarFlags.length, 0);
    EXPECT_EQ(GlobalVarFlags.bytes, nullptr);
    EXPECT_EQ(GlobalVarFlags_Get(kSlot0), 0);
}

TEST_F(Variables, GlobalFlagsAnswerZeroOutsideTheirTable) {
    GlobalVarFlags_Init();
    GlobalVarFlags.bytes[9999] = 1;
    EXPECT_EQ(GlobalVarFlags_Get(kSlot0 + 9999), 1);
    EXPECT_EQ(GlobalVarFlags_Get(kSlot0 + 10000), 0);
    EXPECT_EQ(GlobalVarFlags_Get(5), 0);
    GlobalVarFlags_Free();
}

TEST_F(Variables, AStoredStringIsSharedWithOneMoreReference) {
    ScriptString* stored = ScriptString_Create("night");
    Val result("a");
    Value_SetFromStoredString(&result, stored);
    EXPECT_EQ(result.Show(), "s:night");
    EXPECT_EQ(stored->refCount, 2);
    Value_SetFromStoredString(&result, stored);  // the result may already hold it
    EXPECT_EQ(stored->refCount, 2);
    ScriptString_Release(stored);
}

}  // namespace
