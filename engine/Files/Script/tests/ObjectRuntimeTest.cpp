#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Compiled/ScriptTable.h"
#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Object/ContextStack.h"
#include "engine/Files/Code/Object/ObjectRuntime.h"
#include "engine/Files/Code/Object/ObjectTable.h"
#include "engine/Files/Code/Object/ScriptRef.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Script/JSArray.h"
#include "engine/Files/Script/JSException.h"
#include "engine/Files/Script/JSFunction.h"
#include "engine/Files/Script/JSInternal.h"
#include "engine/Files/Script/JSObject.h"

namespace {

std::vector<std::string> g_errors;

// A value that releases what it holds.
struct Val {
    ScriptValue v;
    Val() { ScriptValue_InitUnset(&v); }
    explicit Val(double d) { ScriptValue_SetReal(&v, d); }
    explicit Val(const char* s) {
        ScriptValue_InitUnset(&v);
        ScriptValue_SetString(&v, s);
    }
    explicit Val(ZQObjectBase* o) { JS_SetObject(&v, o); }
    ~Val() { ScriptValue_Free(&v); }
    Val(const Val&) = delete;
    Val(Val&& o) noexcept { Take(o); }
    Val& operator=(Val&& o) noexcept {
        ScriptValue_Free(&v);
        Take(o);
        return *this;
    }
    void Take(Val& o) {
        v = o.v;
        if (v.Kind() == VALUE_ARRAY && v.arr && v.arr->owner == &o.v) v.arr->owner = &v;
        ScriptValue_InitUnset(&o.v);
    }
    ScriptValue* operator&() { return &v; }
};

// The collector runs and the object runtime is on; raised errors are recorded.
class ObjectRuntime : public testing::Test {
protected:
    void SetUp() override {
        gcEnabled = true;
        Variable_InitNameTables(0, 0);
        GC_Reset();
        GlobalObject_Create(0);
        JS_Runtime_Start();
        g_errors.clear();
        previous = Error_SetReportHandler([](const char* m) { g_errors.emplace_back(m); });
    }
    void TearDown() override {
        Error_SetReportHandler(previous);
        EXPECT_FALSE(g_JSException.pending);
        JS_Runtime_Stop();
        g_ContextStack.count = 0;
        GC_Shutdown();
        GC_Reset();
        ZQObjectBase_FreePool();
        Script_Reset();
        EXPECT_EQ(g_ObjectTable.count, 0);
        gcEnabled = false;
    }

    // An error thrown inside fn, taken as game code takes it; "" when nothing was thrown.
    template <class F>
    std::string Thrown(F fn) {
        JSCatchScope scope;
        fn();
        Val taken;
        if (!JS_TakeException(&taken)) return "";
        ZQObjectBase* error = JS_ObjectOf(&taken.v);
        if (!error) return "value";
        const ScriptValue* name = JS_FindMember(error, "name");
        const ScriptValue* message = JS_FindMember(error, "message");
        return std::string(ScriptValue_GetText(name)) + ": " + ScriptValue_GetText(message);
    }

    ErrorReportHandler previous = nullptr;
};

double Number(const ScriptValue* v) {
    switch (v->Kind()) {
        case VALUE_REAL: return v->real;
        case VALUE_INT32: return v->i32;
        default: return NAN;
    }
}

// The member read along the chain as a number (NaN when absent or not a number).
double Read(ZQObjectBase* o, const char* name) {
    ScriptValue v;
    JS_Object_GetProperty(o, &v, name);
    return Number(&v);
}

// ---- Property definition --------------------------------------------------------------------

TEST_F(ObjectRuntime, DefineOwnPropertyFollowsTheCurrentFlags) {
    struct Case {
        const char* what;
        uint32_t currentFlags;  // 8: no current property
        double currentValue;
        uint32_t descriptorFlags;
        double descriptorValue;
        bool extensible;
        int32_t status;
        double after;
        uint32_t afterFlags;
    };
    const Case cases[] = {
        {"new on extensible", 8, 0, 7, 2, true, JS_DONE, 2, 7},
        {"new on non-extensible", 8, 0, 7, 2, false, JS_THROWN, NAN, 0},
        {"writable data replaced", 7, 1, 7, 2, true, JS_DONE, 2, 7},
        {"fixed, read-only, same value", 0, 1, 0, 1, true, JS_DONE, 1, 0},
        {"fixed, read-only, new value", 0, 1, 0, 2, true, JS_THROWN, 1, 0},
        {"fixed asks configurable", 4, 1, 6, 1, true, JS_THROWN, 1, 4},
        {"fixed asks enumerable", 4, 1, 5, 1, true, JS_THROWN, 1, 4},
        {"fixed writable takes a value, loses enumerable", 5, 1, 4, 3, true, JS_DONE, 3, 4},
        {"fixed read-only cannot become writable", 0, 1, 4, 1, true, JS_THROWN, 1, 0},
    };
    for (const Case& c : cases) {
        ZQObjectBase* o = JS_NewPlainObject();
        Val hold(o);
        if (c.currentFlags != 8) {
            Val v(c.currentValue);
            o->DefineValue("p", &v, c.currentFlags);
        }
        if (!c.extensible) o->flags &= ~OBJECT_FLAG_EXTENSIBLE;
        Val d(c.descriptorValue);
        (&d)->flags = c.descriptorFlags;
        int32_t status = 0;
        const std::string thrown = Thrown([&] { status = JS_DefineOwnProperty(o, "p", &d, true); });
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(thrown, "") << c.what << ": a rejected definition makes no error object";
        const ScriptValue* cell = JS_FindMember(o, "p");
        if (std::isnan(c.after)) {
            EXPECT_TRUE(!cell || cell->Kind() == VALUE_UNSET) << c.what;
        } else {
            ASSERT_NE(cell, nullptr) << c.what;
            EXPECT_EQ(Number(cell), c.after) << c.what;
            EXPECT_EQ(cell->flags & 7, c.afterFlags) << c.what;
        }
    }
}

TEST_F(ObjectRuntime, AnUndefinedPropertyCountsAsAbsent) {
    ZQObjectBase* o = JS_NewPlainObject();
    Val hold(o);
    ScriptValue u;
    ScriptValue_SetUndefined(&u);
    o->DefineValue("p", &u, 0);
    Val d(4.0);
    (&d)->flags = 0;
    EXPECT_EQ(JS_DefineOwnProperty(o, "p", &d, false), JS_DONE);
    EXPECT_EQ(Read(o, "p"), 4);
}

TEST_F(ObjectRuntime, RedefiningAnAccessorWithAnAccessorIsNotFatal) {
    ZQObjectBase* o = JS_NewPlainObject();
    Val hold(o);
    Val first(JS_MakeNativeAccessor(JS_EmptyFunction, nullptr));
    (&first)->flags = JS_PROP_CONFIGURABLE;
    ASSERT_EQ(JS_DefineOwnProperty(o, "p", &first, false), JS_DONE);
    Val second(JS_MakeNativeAccessor(JS_EmptyFunction, JS_EmptyFunction));
    (&second)->flags = JS_PROP_CONFIGURABLE;
    EXPECT_EQ(JS_DefineOwnProperty(o, "p", &second, false), JS_DONE);
    EXPECT_EQ(JS_FindMember(o, "p")->obj, (&second)->obj);
    EXPECT_TRUE(g_errors.empty());
    // A fixed accessor keeps its halves.
    JS_FindMember(o, "p")->flags = 0;
    EXPECT_EQ(JS_DefineOwnProperty(o, "p", &first, false), JS_REJECTED);
}

TEST_F(ObjectRuntime, DescriptorsRoundTripAndRejectMixedKinds) {
    ZQObjectBase* o = JS_NewPlainObject();
    Val hold(o);
    Val v(5.0);
    o->DefineValue("p", &v, JS_PROP_ENUMERABLE | JS_PROP_WRITABLE);
    Val descriptor;
    JS_FromPropertyDescriptor(&descriptor, JS_FindMember(o, "p"));
    ZQObjectBase* d = JS_ObjectOf(&descriptor.v);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Read(d, "value"), 5);
    ScriptValue flag;
    JS_Object_GetProperty(d, &flag, "configurable");
    EXPECT_EQ(flag.Kind(), uint32_t(VALUE_BOOL));
    EXPECT_EQ(flag.real, 0);
    Val member;
    ASSERT_EQ(JS_ToPropertyDescriptor(&member, &descriptor.v), 0);
    EXPECT_EQ(Number(&member.v), 5);
    EXPECT_EQ((&member)->flags & 7, uint32_t(JS_PROP_ENUMERABLE | JS_PROP_WRITABLE));

    // "value" with "get" is invalid; "set" alone makes an accessor without a getter.
    Val getter(JS_NewFunctionObject(JS_EmptyFunction, 0));
    d->DefineValue("get", &getter.v, 7);
    Val invalid;
    EXPECT_EQ(JS_ToPropertyDescriptor(&invalid, &descriptor.v), 1);
    ZQObjectBase* onlySet = JS_NewPlainObject();
    Val holdSet(onlySet);
    onlySet->DefineValue("set", &getter.v, 7);
    Val accessor;
    ASSERT_EQ(JS_ToPropertyDescriptor(&accessor, &holdSet.v), 0);
    ASSERT_TRUE(JS_IsAccessor(&accessor.v));
    EXPECT_EQ(accessor.v.obj->FindSlotCell(0), nullptr);
    EXPECT_EQ(accessor.v.obj->FindSlotCell(1)->Kind(), uint32_t(VALUE_ACCESSOR));
    // Not an object: invalid.
    Val number(1.0);
    EXPECT_EQ(JS_ToPropertyDescriptor(&invalid, &number.v), 1);
}

TEST_F(ObjectRuntime, SameValueAndCallableTables) {
    ScriptValue nan, zero, one, intOne, t, t2, u, z, text, text2, object, other, array;
    ScriptValue_SetReal(&nan, NAN);
    ScriptValue_SetReal(&zero, 0);
    ScriptValue_SetReal(&one, 1);
    ScriptValue_SetInt32(&intOne, 1);
    ScriptValue_SetBool(&t, true);
    ScriptValue_SetBool(&t2, true);
    ScriptValue_SetUndefined(&u);
    z.i64 = 0;
    z.flags = 0;
    z.kind = VALUE_NULL;
    Val a("abc"), b("abc");
    text = a.v;
    text2 = b.v;
    Val o1(JS_NewPlainObject()), o2(JS_NewPlainObject());
    object = o1.v;
    other = o2.v;
    const struct {
        const ScriptValue* a;
        const ScriptValue* b;
        bool same;
    } cases[] = {
        {&nan, &nan, false}, {&zero, &zero, true}, {&one, &intOne, false}, {&t, &t2, false},
        {&u, &u, true},      {&z, &z, true},       {&u, &z, false},        {&text, &text2, true},
        {&object, &object, true}, {&object, &other, false},
    };
    for (const auto& c : cases) EXPECT_EQ(JS_SameValue(c.a, c.b), c.same) << Number(c.a) << " " << Number(c.b);

    // Two equal bools are never the same value: a fixed read-only bool cannot be redefined.
    ZQObjectBase* o = o1.v.obj;
    o->DefineValue("flag", &t, 0);
    ScriptValue again = t2;
    EXPECT_EQ(JS_DefineOwnProperty(o, "flag", &again, false), JS_REJECTED);

    Val fn(JS_NewFunctionObject(JS_EmptyFunction, 0));
    EXPECT_TRUE(JS_IsCallable(&fn.v));
    EXPECT_FALSE(JS_IsCallable(&object));
    EXPECT_FALSE(JS_IsCallable(&u));
    EXPECT_TRUE(g_errors.empty());
    ScriptValue_InitUnset(&array);
    ScriptValue_SetReal(ScriptValue_IndexForWrite(&array, 0), 1);
    EXPECT_FALSE(JS_IsCallable(&array));
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0], "unhandled type for JS_IsCallable 2");
    ScriptValue_Free(&array);
}

// ---- Put, CanPut, Delete ------------------------------------------------------------------

void CountingSetter(ScriptValue*, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    auto* o = reinterpret_cast<ZQObjectBase*>(self);
    if (argc > 0) o->DefineValue("seen", &args[0], 7);
}

TEST_F(ObjectRuntime, PutRespectsInheritedFlagsAndAccessors) {
    ZQObjectBase* proto = JS_NewPlainObject();
    ZQObjectBase* o = JS_NewPlainObject();
    Val holdProto(proto), holdO(o);
    o->prototype = proto;
    Val one(1.0);
    proto->DefineValue("fixed", &one, 0);
    Val getterOnly(JS_MakeNativeAccessor(JS_EmptyFunction, nullptr));
    (&getterOnly)->flags = 7;
    proto->DefineValue("readOnly", &getterOnly.v, 7);
    Val withSetter(JS_MakeNativeAccessor(nullptr, CountingSetter));
    proto->DefineValue("settable", &withSetter.v, 7);

    Val two(2.0);
    EXPECT_FALSE(JS_Object_CanPut(o, "fixed"));
    EXPECT_EQ(JS_Object_Put(o, &two, "fixed", false), JS_REJECTED);
    EXPECT_EQ(Thrown([&] { JS_Object_Put(o, &two, "fixed", true); }), "TypeError: NoMessage");
    // An inherited getter without a setter: the write is allowed and changes nothing.
    EXPECT_EQ(JS_Object_Put(o, &two, "readOnly", false), JS_DONE);
    EXPECT_EQ(JS_FindMember(o, "readOnly"), nullptr);
    EXPECT_EQ(JS_Object_Put(o, &two, "settable", false), JS_DONE);
    EXPECT_EQ(Read(o, "seen"), 2);
    EXPECT_EQ(JS_FindMember(o, "settable"), nullptr);
    EXPECT_EQ(JS_Object_Put(o, &two, "fresh", false), JS_DONE);
    EXPECT_EQ(JS_FindMember(o, "fresh")->flags & 7, 7u);
}

TEST_F(ObjectRuntime, DeleteTable) {
    ZQObjectBase* o = JS_NewPlainObject();
    Val hold(o);
    Val v(1.0);
    o->DefineValue("loose", &v, 7);
    o->DefineValue("fixed", &v, 5);
    bool result = false;
    JS_Delete(o, &result, "loose", true);
    EXPECT_TRUE(result);
    EXPECT_TRUE(std::isnan(Read(o, "loose")));
    JS_Delete(o, &result, "fixed", false);
    EXPECT_FALSE(result);
    EXPECT_EQ(Thrown([&] { JS_Delete(o, &result, "fixed", true); }),
              "TypeError: Trying to delete a non-configurable variable in a strict mode script.");
    JS_Delete(o, &result, "neverSeenName", false);
    EXPECT_TRUE(result);
    EXPECT_EQ(Variable_FindInstanceSlot("neverSeenName"), -1) << "a failed look-up does not grow the name table";
}

// ---- Arrays ---------------------------------------------------------------------------------

TEST_F(ObjectRuntime, ArrayConstructorCases) {
    struct Case {
        const char* what;
        std::vector<double> numbers;
        bool string;
        std::string thrown;
        uint32_t length;
    };
    const Case cases[] = {
        {"3", {3}, false, "", 3},
        {"3.5", {3.5}, false, "RangeError: NoMessage", 0},
        {"-1", {-1}, false, "RangeError: NoMessage", 0},
        {"2^32", {4294967296.0}, false, "RangeError: NoMessage", 0},
        {"2^32 - 1, lazily", {4294967295.0}, false, "", 4294967295u},
        {"\"a\"", {}, true, "", 1},
        {"1, 2", {1, 2}, false, "", 2},
        {"none", {}, false, "", 0},
    };
    for (const Case& c : cases) {
        std::vector<ScriptValue> args(c.numbers.size() + (c.string ? 1 : 0));
        for (size_t i = 0; i < c.numbers.size(); ++i) ScriptValue_SetReal(&args[i], c.numbers[i]);
        if (c.string) {
            ScriptValue_InitUnset(&args[0]);
            ScriptValue_SetString(&args[0], "a");
        }
        Val result;
        const std::string thrown = Thrown(
            [&] { F_JS_Array(&result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data()); });
        EXPECT_EQ(thrown, c.thrown) << c.what;
        if (c.thrown.empty()) {
            ZQObjectBase* array = JS_ObjectOf(&result.v);
            ASSERT_NE(array, nullptr) << c.what;
            EXPECT_EQ(JS_ArrayLength(array), c.length) << c.what;
            EXPECT_LE(JS_ElementStore(array)->slotCapacity, JS_ARRAY_EAGER_CELLS) << c.what;
            Val element;
            Val key(c.length > 1 ? 1.0 : 0.0);
            ASSERT_TRUE(JS_GetByKey(&result.v, &key.v, &element)) << c.what;
            if (c.numbers.size() == 2) {
                EXPECT_EQ(Number(&element.v), 2) << c.what;
            } else if (c.numbers.size() == 1) {
                EXPECT_EQ(element.v.Kind(), uint32_t(VALUE_UNDEFINED)) << c.what;
            } else if (c.string) {
                EXPECT_STREQ(ScriptValue_GetText(&element.v), "a") << c.what;
            }
        }
        for (ScriptValue& a : args) ScriptValue_Free(&a);
    }
}

TEST_F(ObjectRuntime, ArrayLengthAndStoreRules) {
    Val a;
    JS_NewArrayObject(&a, 8);
    ZQObjectBase* array = JS_ObjectOf(&a.v);
    ZQObjectBase* store = JS_ElementStore(array);
    Val x(1.0);
    ASSERT_TRUE(ArrayStore_Set(store, 10, &x));
    EXPECT_EQ(store->slotCapacity, 12u);
    EXPECT_EQ(JS_ArrayLength(array), 11u);
    EXPECT_EQ(store->slots[9].Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(store->slots[11].Kind(), uint32_t(VALUE_UNSET));
    EXPECT_EQ(store->slots[10].flags & 7, uint32_t(JS_PROP_HIDDEN));

    // "length" goes through its accessor both ways.
    Val length;
    ASSERT_EQ(JS_GetWithAccessor(array, &length, "length"), 0);
    EXPECT_EQ(Number(&length.v), 11);
    Val zero(0.0);
    EXPECT_EQ(JS_Object_Put(array, &zero, "length", false), JS_DONE);
    EXPECT_EQ(JS_ArrayLength(array), 0u);
    EXPECT_EQ(store->slots[10].Kind(), uint32_t(VALUE_UNSET));
    Val big(100000.0);
    EXPECT_EQ(JS_Object_Put(array, &big, "length", false), JS_DONE);
    EXPECT_EQ(JS_ArrayLength(array), 100000u);
    EXPECT_LT(store->slotCapacity, 100000u) << "a length past the cells allocates nothing";

    // Index names are elements; the empty name is an ordinary member.
    Val b;
    JS_NewArrayObject(&b, 0);
    ZQObjectBase* empty = JS_ObjectOf(&b.v);
    Val d(7.0);
    (&d)->flags = 7;
    EXPECT_EQ(JS_DefineOwnProperty(empty, "3", &d, false), JS_DONE);
    EXPECT_EQ(JS_ArrayLength(empty), 4u);
    EXPECT_EQ(JS_DefineOwnProperty(empty, "", &d, false), JS_DONE);
    EXPECT_EQ(JS_ArrayLength(empty), 4u);
    EXPECT_EQ(Read(empty, ""), 7);
    bool deleted = false;
    JS_Delete(empty, &deleted, "3", false);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(JS_ArrayLength(empty), 4u);
    JS_Delete(empty, &deleted, "5", false);
    EXPECT_FALSE(deleted);
    // A write past the store's limit is refused, nothing allocated.
    EXPECT_FALSE(ArrayStore_Set(JS_ElementStore(empty), JS_ARRAY_MAX_CELLS, &d));
}

void ReturnHalf(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) { ScriptValue_SetReal(result, 0.5); }

TEST_F(ObjectRuntime, Comparators) {
    Val u, one(1.0), ten(10.0), two("2");
    ScriptValue_SetUndefined(&u);
    EXPECT_EQ(JS_SortCompareDefault(nullptr, &u.v, &one.v), 1);
    EXPECT_EQ(JS_SortCompareDefault(nullptr, &one.v, &u.v), -1);
    EXPECT_EQ(JS_SortCompareDefault(nullptr, &ten.v, &two.v), -1) << "compared as text";
    Val half(JS_NewFunctionObject(ReturnHalf, 2));
    EXPECT_EQ(JS_SortCompareWith(&half.v, &one.v, &ten.v), 0);
    EXPECT_EQ(JS_SortCompareWith(&one.v, &one.v, &ten.v), -5);
}

// ---- Calls ----------------------------------------------------------------------------------

int g_seenArguments = 0;
std::vector<uint32_t> g_seenKinds;

ScriptValue* RecordingScript(CInstance* self, CInstance*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    g_seenArguments = argc;
    g_seenKinds.clear();
    for (int32_t i = 0; i < argc; ++i) g_seenKinds.push_back(args[i]->Kind());
    auto* o = reinterpret_cast<ZQObjectBase*>(self);
    if (o) {
        Val marker(1.0);
        o->DefineValue("ran", &marker.v, 7);
    }
    // Returns another object: new still gives the object it made.
    JS_SetObject(result, JS_NewPlainObject());
    return result;
}

TEST_F(ObjectRuntime, ScriptFunctionsPadConstructAndAnswerInstanceof) {
    static const ScriptTableEntry entry{"tsl_Script_Recording", RecordingScript, nullptr};
    const int32_t index = Script_Add("Recording", &entry, 0);
    Val f;
    JS_MakeScriptFunction(&f, CALL_ID_SCRIPT_BASE + index);
    ZQObjectBase* function = JS_ObjectOf(&f.v);
    ASSERT_TRUE(JS_IsCallable(&f.v));
    Val three(3.0);
    function->DefineValue("length", &three.v, 0);

    Val one(1.0), result;
    EXPECT_EQ(JS_Call(nullptr, &result, function, 1, &one), 0);
    EXPECT_EQ(g_seenArguments, 3);
    EXPECT_EQ(g_seenKinds, (std::vector<uint32_t>{VALUE_REAL, VALUE_UNDEFINED, VALUE_UNDEFINED}));

    auto* ref = static_cast<CScriptRef*>(function);
    Val made;
    ref->construct(&made, function, nullptr, 0, nullptr);
    ZQObjectBase* object = JS_ObjectOf(&made.v);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Read(object, "ran"), 1) << "the new object is self of the call and the result of new";
    EXPECT_EQ(ref->hasInstance(function, &made.v), 1);
    EXPECT_EQ(ref->hasInstance(function, &one.v), 0);

    Val none;
    JS_MakeScriptFunction(&none, CALL_ID_SCRIPT_BASE + 99);
    EXPECT_EQ(none.v.Kind(), uint32_t(VALUE_UNSET)) << "an id that names no script makes nothing";
}

void WriteSelf(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    auto* o = reinterpret_cast<ZQObjectBase*>(self);
    ScriptValue_SetReal(result, argc > 1 ? Number(&args[0]) * 10 + Number(&args[1]) : -1);
    if (o) o->DefineValue("by", result, 7);
}

TEST_F(ObjectRuntime, BoundSelfAndBoundFunctionsAreCallable) {
    ZQObjectBase* owner = JS_NewPlainObject();
    Val holdOwner(owner);
    Val native(JS_NewFunctionObject(WriteSelf, 2));
    auto* f = static_cast<CScriptRef*>(native.v.obj);
    ScriptValue_Copy(&f->boundThis, &holdOwner.v);
    Val args[2] = {Val(4.0), Val(2.0)};
    Val result;
    EXPECT_EQ(JS_Call(nullptr, &result, f, 2, &args[0]), 0);
    EXPECT_EQ(Read(owner, "by"), 42) << "the bound self replaces the caller's";

    ZQObjectBase* other = JS_NewPlainObject();
    Val holdOther(other);
    Val bound(JS_MakeBoundFunction(JS_NewFunctionObject(WriteSelf, 2), &holdOther.v, 1, &args[0].v));
    EXPECT_TRUE(JS_IsCallable(&bound.v));
    EXPECT_EQ(Read(bound.v.obj, "length"), 1);
    Val seven(7.0), boundResult;
    EXPECT_EQ(JS_CallIfFunction(nullptr, &boundResult, &bound.v, 1, &seven), 0);
    EXPECT_EQ(Number(&boundResult.v), 47);
    EXPECT_EQ(Read(other, "by"), 47);
}

TEST_F(ObjectRuntime, ArgumentsObjectsReadTheirElementsAndTakeNewMembers) {
    Val function(JS_NewFunctionObject(JS_EmptyFunction, 3));
    Val args[2] = {Val(1.0), Val(2.0)};
    Val arguments;
    JS_MakeArguments(&arguments, function.v.obj, 2, &args[0].v, false);
    ZQObjectBase* a = JS_ObjectOf(&arguments.v);
    EXPECT_EQ(Read(a, "1"), 2);
    EXPECT_EQ(Read(a, "length"), 2);
    ScriptValue padded;
    JS_Object_GetProperty(a, &padded, "2");
    EXPECT_EQ(padded.Kind(), uint32_t(VALUE_UNDEFINED));
    ScriptValue callee;
    JS_Object_GetProperty(a, &callee, "callee");
    EXPECT_EQ(callee.obj, function.v.obj);
    Val x(9.0);
    EXPECT_EQ(JS_Object_Put(a, &x, "7", false), JS_DONE);
    EXPECT_EQ(Read(a, "7"), 9);
    EXPECT_EQ(JS_ElementStore(a)->slotCount, 3u) << "arguments[7] is an ordinary member";
}

// ---- Exceptions -----------------------------------------------------------------------------

void ThrowsTypeError(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) { JS_ThrowTypeError("inner"); }

// Calls argument 0 and returns at once when it threw, as every native caller does.
bool g_ranOn = false;
void CallsArgument(ScriptValue* result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    g_ranOn = false;
    if (argc < 1 || JS_CallIfFunction(reinterpret_cast<ZQObjectBase*>(self), result, &args[0], 0, nullptr) == 2) return;
    g_ranOn = true;
}

TEST_F(ObjectRuntime, ThrowsPassThroughNestedCallsToGameCode) {
    Val thrower(JS_NewFunctionObject(ThrowsTypeError, 0));
    Val outer(JS_NewFunctionObject(CallsArgument, 1));
    Val result;
    const std::string thrown = Thrown([&] { EXPECT_EQ(JS_Call(nullptr, &result, outer.v.obj, 1, &thrower), 2); });
    EXPECT_EQ(thrown, "TypeError: inner");
    EXPECT_FALSE(g_ranOn);
    EXPECT_FALSE(JS_Unwinding());
    EXPECT_TRUE(g_errors.empty());
}

TEST_F(ObjectRuntime, AThrowNobodyTakesIsFatal) {
    Val five(5.0);
    JS_Throw(&five);
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0], "Unable to find a handler for exception 5\nNO CALLSTACK\n");
    EXPECT_FALSE(g_JSException.pending);

    // An object without text is still reported, and leaves nothing pending.
    g_errors.clear();
    Val plain(JS_NewPlainObject());
    JS_Throw(&plain);
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0], "Unable to find a handler for exception [[unknown]]\nNO CALLSTACK\n");
    EXPECT_FALSE(g_JSException.pending);

    // An error object says its name and message, and names its callstack member.
    g_errors.clear();
    JS_ThrowTypeError("boom");
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0].rfind("Unable to find a handler for exception TypeError: boom\n", 0), 0u) << g_errors[0];
    EXPECT_EQ(g_errors[0].substr(g_errors[0].size() - 2), "\n\n") << "an error's callstack text is empty";
}

// ---- Internal functions -------------------------------------------------------------------

BuiltinFunction Internal(const char* name) {
    for (int32_t i = 0; i < Builtin_Count(); ++i) {
        BuiltinFunctionEntry* e = nullptr;
        Builtin_GetEntry(i, &e, nullptr, nullptr);
        if (e && std::string(e->name) == name) return e->function;
    }
    return nullptr;
}

class Internals : public ObjectRuntime {
protected:
    void SetUp() override {
        ObjectRuntime::SetUp();
        if (Builtin_Count() == 0) InitScriptRuntimeFunctions();
    }
    static void TearDownTestSuite() { Builtin_Shutdown(); }
    Val Run(const char* name, std::vector<ScriptValue*> args) {
        std::vector<ScriptValue> copies(args.size());
        for (size_t i = 0; i < args.size(); ++i) ScriptValue_Copy(&copies[i], args[i]);
        Val result;
        Internal(name)(&result, nullptr, nullptr, static_cast<int32_t>(copies.size()), copies.data());
        for (ScriptValue& c : copies) ScriptValue_Free(&c);
        Val out;
        ScriptValue_Copy(&out, &result);
        return out;
    }
};

TEST_F(Internals, TypeOfTable) {
    Val method(JS_NewFunctionObject(JS_EmptyFunction, 0));
    Val object(JS_NewPlainObject());
    Val number(1.0), text("t"), array;
    ScriptValue_SetReal(ScriptValue_IndexForWrite(&array, 0), 1);
    ScriptValue null;
    null.i64 = 0;
    null.flags = 0;
    null.kind = VALUE_NULL;
    ScriptValue unset;
    ScriptValue_InitUnset(&unset);
    const std::pair<ScriptValue*, const char*> cases[] = {
        {&method.v, "function"}, {&object.v, "object"}, {&null, "object"},  {&number.v, "number"},
        {&text.v, "string"},     {&unset, "undefined"}, {&array.v, "[[unknown]]"},
    };
    for (const auto& [value, name] : cases) {
        Val r = Run("@@typeof@@", {value});
        EXPECT_STREQ(ScriptValue_GetText(&r.v), name);
    }
}

TEST_F(Internals, NewAndInstanceofErrors) {
    Val unset, number(1.0), object(JS_NewPlainObject());
    Val noConstructor(JS_NewFunctionObject(JS_EmptyFunction, 0));
    EXPECT_EQ(Thrown([&] { Run("@@new@@", {&unset}); }), "ReferenceError: Trying to find a constructor which does not exist");
    EXPECT_EQ(Thrown([&] { Run("@@new@@", {&number}); }), "TypeError: Trying to construct something which isn't an object");
    EXPECT_EQ(Thrown([&] { Run("@@new@@", {&object}); }), "TypeError: Trying to construct something that isn't a function");
    EXPECT_EQ(Thrown([&] { Run("@@new@@", {&noConstructor}); }),
              "TypeError: Trying to construct something that does not have a constructor");
    Val answer;
    EXPECT_EQ(Thrown([&] { answer = Run("@@instanceof@@", {&noConstructor, &number}); }), "");
    EXPECT_EQ(answer.v.Kind(), uint32_t(VALUE_BOOL));
    EXPECT_EQ(answer.v.real, 0) << "a number is no instance, and no error";
    EXPECT_EQ(Thrown([&] { Run("@@instanceof@@", {&noConstructor, &object}); }),
              "TypeError: Left-hand side of instanceof is not an object");
    EXPECT_EQ(Thrown([&] { Run("@@instanceof@@", {&object, &number}); }),
              "TypeError: Trying to find instances of something which isn't a function (2)");
}

TEST_F(Internals, LiteralsAndForInOrder) {
    Val a("a"), b("b"), one(1.0), two(2.0);
    Val tslArray = Run("@@NewTSLArray@@", {&one, &two});
    ASSERT_EQ(tslArray.v.Kind(), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(tslArray.v.arr->rows[0].length, 2);

    Val proto = Run("@@NewObject@@", {&a, &one, &b, &one});
    Val object = Run("@@NewObject@@", {&b, &two});
    object.v.obj->prototype = proto.v.obj;
    Val walk = Run("@@ForInIterator@@", {&object});
    ASSERT_EQ(walk.v.Kind(), uint32_t(VALUE_ITERATOR));
    std::vector<std::string> names;
    for (;;) {
        Val name = Run("@@ForInIteratorGetNext@@", {&walk});
        if (name.v.Kind() != VALUE_STRING) break;
        names.emplace_back(ScriptValue_GetText(&name.v));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"b", "a"})) << "own names first, a shadowed name once";
    Run("@@ForInIteratorDelete@@", {&walk});
    EXPECT_EQ(JS_ForInOpenCount(), 0);

    Val elements = Run("@@NewArray@@", {&one, &two});
    Val arrayWalk = Run("@@ForInIterator@@", {&elements});
    Val first = Run("@@ForInIteratorGetNext@@", {&arrayWalk});
    EXPECT_STREQ(ScriptValue_GetText(&first.v), "0") << "literal elements are enumerable, length is not";
    Run("@@ForInIteratorDelete@@", {&arrayWalk});

    Val none;
    ScriptValue_SetUndefined(&none);
    Run("@@ForInIteratorGetNext@@", {&none});
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0],
              "For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point");
}

// ---- Collection -----------------------------------------------------------------------------

TEST_F(ObjectRuntime, ObjectsReachableFromTheGlobalsSurviveACollection) {
    Val kept;
    JS_NewArrayObject(&kept, 2);
    Val element(JS_NewPlainObject());
    ArrayStore_Set(JS_ElementStore(kept.v.obj), 0, &element.v);
    g_GlobalObject->DefineValue("kept", &kept.v, 7);
    ZQObjectBase* held = element.v.obj;
    Val dropped(JS_NewPlainObject());
    ZQObjectBase* lost = dropped.v.obj;
    ScriptValue_InitUnset(&dropped.v);
    ScriptValue_InitUnset(&element.v);
    EXPECT_FALSE(GC_FullCollect(held));
    EXPECT_FALSE(GC_FullCollect(g_JSObjectPrototype)) << "prototypes are roots";
    EXPECT_TRUE(GC_FullCollect(lost));
}

TEST_F(Internals, AnOpenForInWalkKeepsItsObject) {
    Val a("a"), one(1.0);
    Val object = Run("@@NewObject@@", {&a, &one});
    ZQObjectBase* walked = object.v.obj;
    Val walk = Run("@@ForInIterator@@", {&object});
    ScriptValue_Free(&object.v);
    ScriptValue_InitUnset(&object.v);
    EXPECT_FALSE(GC_FullCollect(walked));
    Run("@@ForInIteratorDelete@@", {&walk});
    EXPECT_TRUE(GC_FullCollect(walked));
}

}  // namespace
