// The header every game script includes. Game code reads like the scripts it translates: one
// C++ statement for one script statement, values with the script language's type rules,
// variables and built-ins by name, with-blocks and call-stack records handled here.
//
//     namespace tsl::game {
//     TSL_VAR(hp, maxHp);
//     TSL_SCRIPT(PlayerHurt, amount) {
//         hp -= amount;
//         if (hp <= 0) hp = maxHp;
//         return none;
//     }
//     }
//
// Game code lives in namespace tsl::game, inside tsl, so that unqualified names find the
// game's variables and scripts, then the built-ins, and never the C library's abs or floor.
// The build declares every variable and script of a target once, in its "GameNames.h".
//
// Kept small on purpose: declarations and one-line forwards only, so that tens of thousands
// of lines of game code compile quickly.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Error/CallStack.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"

class CInstance;

namespace tsl {

class Var;
class VarRef;

// ---- Values ---------------------------------------------------------------------------------
// A script value that owns what it holds. Literals keep their kind: 1 is an int32, 1.0 a
// number, true a bool, "a" a string.
class Value {
public:
    Value() { ScriptValue_SetUndefined(&m_v); }
    Value(int i) { ScriptValue_SetInt32(&m_v, i); }
    Value(long i) { ScriptValue_SetInt64(&m_v, i); }
    Value(long long i) { ScriptValue_SetInt64(&m_v, i); }
    Value(double d) { ScriptValue_SetReal(&m_v, d); }
    Value(bool b) { ScriptValue_SetBool(&m_v, b); }
    Value(const char* text);
    Value(const VarRef& ref);  // reads the variable
    Value(const Var& var);     // reads the current instance's variable
    Value(const Value& other) { ScriptValue_Copy(&m_v, &other.m_v); }
    Value(Value&& other) noexcept : m_v(other.m_v) {
        if (m_v.Kind() == VALUE_ARRAY) TakeArray(&other.m_v);
        ScriptValue_SetUndefined(&other.m_v);
    }
    ~Value() { ScriptValue_Free(&m_v); }

    Value& operator=(const Value& other) {
        ScriptValue_Assign(&m_v, &other.m_v);
        return *this;
    }
    Value& operator=(Value&& other) noexcept {
        if (this != &other) {
            ScriptValue_Free(&m_v);
            m_v = other.m_v;
            if (m_v.Kind() == VALUE_ARRAY) TakeArray(&other.m_v);
            ScriptValue_SetUndefined(&other.m_v);
        }
        return *this;
    }

    // Takes a copy of an engine value (references added as by any copy).
    static Value From(const ScriptValue* v);
    // The value a script leaves when it returns nothing: the call keeps its default result.
    static Value None();

    Value& operator+=(const Value& r);
    Value& operator-=(const Value& r);
    Value& operator*=(const Value& r);
    Value& operator/=(const Value& r);
    Value& operator%=(const Value& r);
    Value& operator++();
    Value& operator--();
    Value operator++(int);
    Value operator--(int);
    Value operator-() const;

    // Truth as the language has it: numbers above 0.5 are true.
    explicit operator bool() const;

    // Elements: a[i] and the two-dimensional a[i, j] written a.at(i, j).
    class Element;
    Element operator[](const Value& i);
    Element at(const Value& i, const Value& j);

    double Real() const;
    int32_t Int32() const;
    int64_t Int64() const;
    const char* Text() const { return ScriptValue_GetText(&m_v); }
    uint32_t Kind() const { return m_v.Kind(); }

    ScriptValue* Raw() { return &m_v; }
    const ScriptValue* Raw() const { return &m_v; }

private:
    // A moved array goes with its ownership: its owner is the address of the value holding it.
    void TakeArray(const ScriptValue* from);

    ScriptValue m_v;
};

extern const Value none;

Value operator+(const Value& l, const Value& r);
Value operator-(const Value& l, const Value& r);
Value operator*(const Value& l, const Value& r);
Value operator/(const Value& l, const Value& r);
Value operator%(const Value& l, const Value& r);

// Comparisons are the engine's, within the comparison epsilon. A number compared with an int
// literal (an int32) or a double literal (a number) is compared here, by the engine's number
// rules, without making a value of the literal; any other literal becomes the value it is.
namespace detail {
template <class T>
concept Literal = std::is_arithmetic_v<T>;

inline int Compare(const Value& l, const Value& r) { return ScriptValue_Compare(l.Raw(), r.Raw(), g_CompareEpsilon, true); }

template <Literal T>
int Compare(const Value& l, T r) {
    return Compare(l, Value(r));
}
template <Literal T>
int Compare(T l, const Value& r) {
    return Compare(Value(l), r);
}
inline int Compare(const Value& l, int r) {
    if (l.Kind() != VALUE_REAL) return Compare(l, Value(r));
    return Number_CompareSingle(Number_NarrowToFloat(l.Raw()->real), static_cast<float>(r), g_CompareEpsilon);
}
inline int Compare(int l, const Value& r) {
    if (r.Kind() != VALUE_REAL) return Compare(Value(l), r);
    return Number_CompareSingle(static_cast<float>(l), Number_NarrowToFloat(r.Raw()->real), g_CompareEpsilon);
}
inline int Compare(const Value& l, double r) {
    if (l.Kind() != VALUE_REAL && l.Kind() != VALUE_BOOL) return Compare(l, Value(r));
    return Number_Compare(l.Raw()->real, r, g_CompareEpsilon);
}
inline int Compare(double l, const Value& r) {
    if (r.Kind() != VALUE_REAL && r.Kind() != VALUE_BOOL) return Compare(Value(l), r);
    return Number_Compare(l, r.Raw()->real, g_CompareEpsilon);
}
}  // namespace detail

#define TSL_COMPARISON_(op)                                                                            \
    inline bool operator op(const Value& l, const Value& r) { return detail::Compare(l, r) op 0; }      \
    template <detail::Literal T>                                                                       \
    bool operator op(const Value& l, T r) {                                                            \
        return detail::Compare(l, r) op 0;                                                             \
    }                                                                                                  \
    template <detail::Literal T>                                                                       \
    bool operator op(T l, const Value& r) {                                                            \
        return detail::Compare(l, r) op 0;                                                             \
    }
TSL_COMPARISON_(==)
TSL_COMPARISON_(!=)
TSL_COMPARISON_(<)
TSL_COMPARISON_(<=)
TSL_COMPARISON_(>)
TSL_COMPARISON_(>=)
#undef TSL_COMPARISON_

// Integer division of the language's div operator.
Value div(const Value& l, const Value& r);

// An element of an array held in a Value, read or written in place.
class Value::Element {
public:
    Element(Value& array, int32_t packedIndex) : m_array(array), m_index(packedIndex) {}
    Element(const Element&) = default;
    operator Value() const;
    Element& operator=(const Value& v);
    Element& operator=(const Element& e) { return *this = Value(e); }
    Element& operator+=(const Value& v) { return *this = Value(*this) + v; }
    Element& operator-=(const Value& v) { return *this = Value(*this) - v; }
    explicit operator bool() const { return static_cast<bool>(Value(*this)); }

private:
    Value& m_array;
    int32_t m_index;
};

// ---- Variables ------------------------------------------------------------------------------
// A variable of an object, of a target (an instance id or an object index) or a global; with
// an array index when one was given. Reads and writes go through the engine's variable access.
class VarRef {
public:
    enum class Where : uint8_t { Object, Target, Global };

    VarRef(Where where, void* object, int32_t target, int32_t id)
        : m_object(object), m_target(target), m_id(id), m_index(ARRAY_INDEX_NONE), m_where(where) {}
    VarRef(const VarRef&) = default;

    Value Get() const;
    void Set(const Value& v) const;

    const VarRef& operator=(const Value& v) const {
        Set(v);
        return *this;
    }
    const VarRef& operator=(const VarRef& r) const { return *this = Value(r); }
    // Read, the operator in place on what was read, write back.
    const VarRef& operator+=(const Value& v) const;
    const VarRef& operator-=(const Value& v) const;
    const VarRef& operator*=(const Value& v) const;
    const VarRef& operator/=(const Value& v) const;
    Value operator++(int) const;
    Value operator--(int) const;
    const VarRef& operator++() const { return *this += 1; }
    const VarRef& operator--() const { return *this -= 1; }
    Value operator-() const { return -Get(); }
    explicit operator bool() const { return static_cast<bool>(Get()); }

    // An element of the array the variable holds: v[i], and v.at(i, j) for v[i, j].
    VarRef operator[](const Value& i) const;
    VarRef at(const Value& i, const Value& j) const;

private:
    void* m_object;
    int32_t m_target;
    int32_t m_id;
    int32_t m_index;
    Where m_where;
};

// A game variable name, bound at link time to its variable id (a built-in variable or a slot).
// Written bare it is the current instance's variable, as in the scripts: hp = maxHp;
class Var {
public:
    explicit Var(const char* name);
    Var(const Var&) = delete;
    int32_t Id() const { return m_ref.id; }
    const char* Name() const { return m_ref.name; }

    // The variable of the running code's self (none outside game code).
    VarRef Self() const;

    const Var& operator=(const Value& v) const;
    const Var& operator=(const Var& v) const { return *this = Value(v); }
    const Var& operator+=(const Value& v) const;
    const Var& operator-=(const Value& v) const;
    const Var& operator*=(const Value& v) const;
    const Var& operator/=(const Value& v) const;
    const Var& operator++() const { return *this += 1; }
    const Var& operator--() const { return *this -= 1; }
    Value operator++(int) const { return Self()++; }
    Value operator--(int) const { return Self()--; }
    Value operator-() const { return -Self(); }
    explicit operator bool() const { return static_cast<bool>(Self()); }
    VarRef operator[](const Value& i) const { return Self()[i]; }
    VarRef at(const Value& i, const Value& j) const { return Self().at(i, j); }

private:
    VariableRef m_ref;
};

// ---- Frames, self and other -----------------------------------------------------------------
// One running script or event: its call-stack record and its current self and other, which
// with-blocks change. Linked on entry, unlinked on exit (also when an exception leaves).
struct Frame {
    Frame(const char* name, CInstance* self, CInstance* other);
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    CallstackRecord record;
    CInstance* self;
    CInstance* other;
    Frame* previous;
};

// The innermost running frame; null outside game code.
Frame* CurrentFrame();

// self and other inside a script or event: self[hp], other[x].
class Scope {
public:
    explicit Scope(CInstance** where) : m_where(where) {}
    VarRef operator[](const Var& var) const { return VarRef(VarRef::Where::Object, *m_where, 0, var.Id()); }
    CInstance* Instance() const { return *m_where; }
    operator Value() const;  // the instance's id

private:
    CInstance** m_where;
};

// Variables of the global object: global[options].
struct GlobalScope {
    VarRef operator[](const Var& var) const { return VarRef(VarRef::Where::Global, nullptr, 0, var.Id()); }
};
extern const GlobalScope global;

// Variables of a target (an instance id, an object index, all): Inst(id)[hp] = 5;
// Inst(objPlayer)[x]. A function, so that the statement parses as an expression.
class Target {
public:
    explicit Target(int32_t target) : m_target(target) {}
    VarRef operator[](const Var& var) const { return VarRef(VarRef::Where::Target, nullptr, m_target, var.Id()); }

private:
    int32_t m_target;
};
inline Target Inst(const Value& target) { return Target(target.Int32()); }

// The arguments of a script: argument[0], argument.Count().
class Args {
public:
    Args(int32_t count, ScriptValue** values) : m_count(count), m_values(values) {}
    Value operator[](int32_t n) const;
    int32_t Count() const { return m_count; }

private:
    int32_t m_count;
    ScriptValue** m_values;
};

// Special targets.
inline constexpr int32_t self_target = -1, other_target = -2, all = -3, noone = -4;

// Sets the current frame's line (0-based, as the script's source numbers it).
void SetLine(int32_t line);

// ---- Calls ----------------------------------------------------------------------------------
// Anything callable by a bound call id: a built-in, a script or an extension function.
class Callable {
public:
    template <class... A>
    Value operator()(A&&... a) const {
        if constexpr (sizeof...(A) == 0) {
            return Invoke(0, nullptr);
        } else {
            Value values[] = {Value(std::forward<A>(a))...};
            return Invoke(static_cast<int32_t>(sizeof...(A)), values);
        }
    }
    const char* Name() const { return m_ref.name; }
    int32_t Id() const { return m_ref.id; }

protected:
    explicit Callable(const char* name);
    Value Invoke(int32_t count, Value* values) const;
    FunctionRef m_ref;
};

// A built-in function by its script-visible name (the generated wrappers are these).
class Builtin : public Callable {
public:
    explicit Builtin(const char* name) : Callable(name) {}
};

using ScriptBody = Value (*)(Scope self, Scope other, Args argument);

// A game script: called by name; its body is registered as "tsl_Script_<name>".
class Script : public Callable {
public:
    Script(const char* name, const char* codeName, ScriptFunction function);
};

// Runs a script body in its own frame. Called from a script, an exception goes on to the
// caller; called from the engine, one that nothing caught is reported as the runtime does.
ScriptValue* RunScriptBody(ScriptBody body, const char* name, CInstance* self, CInstance* other,
                           ScriptValue* result, int32_t count, ScriptValue** args);

// Object event types, by the names handlers are declared with (TSL_EVENT).
enum class EventType : int32_t {
    Create = 0, Destroy = 1, Alarm = 2, Step = 3, Collision = 4, Keyboard = 5, Mouse = 6, Other = 7,
    Draw = 8, KeyPress = 9, KeyRelease = 10, CleanUp = 12, Gesture = 13, PreCreate = 14,
};

// A body with (self, other) registered by name: an event handler, with the object and event it
// handles (the subtype is the event number as written, or for a collision the other object's
// name), or other code such as a room's creation code.
using CodeBody = void (*)(Scope self, Scope other);
class Code {
public:
    Code(const char* name, EventFunction function, const char* object, EventType type, const char* subtype);
    Code(const char* name, EventFunction function);
};
// Runs an event body in its own frame; an exception that nothing caught is reported.
void RunCodeBody(CodeBody body, const char* name, CInstance* self, CInstance* other);

// ---- with -----------------------------------------------------------------------------------
// with (target) { ... } is written TSL_WITH(target) { ... }: the body runs once for each
// instance with self set to it and other to the outer self; both come back afterwards.
class With {
public:
    explicit With(const Value& target);
    ~With();
    With(const With&) = delete;
    With& operator=(const With&) = delete;
    bool Next();

private:
    Frame* m_frame;
    void* m_iterator[4];  // WithIterator, kept out of this header
    int32_t m_count;
    bool m_started;
};

// ---- throw ----------------------------------------------------------------------------------
// throw x; is written tsl::Throw(x); a script's try/catch is C++ try/catch on ScriptException.
struct ScriptException {
    Value value;
};
[[noreturn]] void Throw(const Value& v);

// ---- Linking --------------------------------------------------------------------------------
// Builds the compiled game's link record from every registered variable, call, script and
// handler and binds it (GameLink_Bind). Returns false when the load failed.
bool LinkGame(const uint8_t* embeddedImage = nullptr, size_t embeddedImageSize = 0);
// Builds the link record and hands it to the engine (g_GameLink) without binding it: the
// program does this before start-up, and loading the data file binds it once the built-ins
// and built-in variables exist.
GameLinkRecord* RegisterGame(const uint8_t* embeddedImage = nullptr, size_t embeddedImageSize = 0);

}  // namespace tsl

#include "engine/Files/Code/Facade/GameObjects.h"  // structs, members, new: the object runtime

// Defines the script Name with its named parameters (up to 16; argument[n] reaches any
// argument). The body sees self, other, argument and the parameters, and returns a Value
// (none when the script returns nothing).
#define TSL_SCRIPT(Name, ...)                                                                       \
    static ::tsl::Value tsl_Body_##Name(::tsl::Scope self, ::tsl::Scope other,                        \
                                        ::tsl::Args argument TSL_EACH_(TSL_PARAM_, __VA_ARGS__));     \
    static ::tsl::Value tsl_Call_##Name(::tsl::Scope self, ::tsl::Scope other, ::tsl::Args argument) { \
        return tsl_Body_##Name(self, other, argument TSL_EACH_(TSL_ARG_, __VA_ARGS__));              \
    }                                                                                               \
    static ::ScriptValue* tsl_Thunk_##Name(::CInstance* s, ::CInstance* o, ::ScriptValue* r, int32_t n, \
                                           ::ScriptValue** a) {                                     \
        return ::tsl::RunScriptBody(&tsl_Call_##Name, "tsl_Script_" #Name, s, o, r, n, a);          \
    }                                                                                               \
    ::tsl::Script Name{#Name, "tsl_Script_" #Name, &tsl_Thunk_##Name};                              \
    static ::tsl::Value tsl_Body_##Name([[maybe_unused]] ::tsl::Scope self,                         \
                                        [[maybe_unused]] ::tsl::Scope other,                        \
                                        [[maybe_unused]] ::tsl::Args argument TSL_EACH_(TSL_PARAM_, __VA_ARGS__))

// Defines the handler of Object's event: TSL_EVENT(objPlayer, Step, 0), TSL_EVENT(objPlayer,
// Alarm, 3), TSL_EVENT(objPlayer, Collision, objEnemy). Its name, tsl_Object_objPlayer_Step_0,
// is what the data file's code entry and the call stack show.
#define TSL_EVENT(Object, Event, Sub)                                                             \
    TSL_CODE_(Object_##Object##_##Event##_##Sub, "tsl_Object_" #Object "_" #Event "_" #Sub, #Object, \
              ::tsl::EventType::Event, #Sub)

// Defines a room's creation code (tsl_Room_rmStart_Create), and the creation code (Kind Create)
// or pre-create code (Kind PreCreate) of a room's instance, numbered from 0 within the room
// (tsl_RoomCC_rmStart_0_Create). The room records name them by their code entries.
#define TSL_ROOM_CODE(Room) TSL_CODE_(Room_##Room, "tsl_Room_" #Room "_Create")
#define TSL_INSTANCE_CODE(Room, N, Kind) TSL_CODE_(RoomCC_##Room##_##N##_##Kind, "tsl_RoomCC_" #Room "_" #N "_" #Kind)

// A body with (self, other), registered under NameText; the rest is what Code takes beside.
#define TSL_CODE_(Ident, NameText, ...)                                                           \
    static void tsl_Body_##Ident(::tsl::Scope self, ::tsl::Scope other);                          \
    static void tsl_Thunk_##Ident(::CInstance* s, ::CInstance* o) {                               \
        ::tsl::RunCodeBody(&tsl_Body_##Ident, NameText, s, o);                                    \
    }                                                                                             \
    static const ::tsl::Code tsl_Code_##Ident{NameText, &tsl_Thunk_##Ident __VA_OPT__(, ) __VA_ARGS__}; \
    static void tsl_Body_##Ident([[maybe_unused]] ::tsl::Scope self, [[maybe_unused]] ::tsl::Scope other)

// Marks the game variables a file uses: TSL_VAR(hp, maxHp). The build declares each name once
// for the whole target (GameNames.h), so the marker itself declares nothing.
#define TSL_VAR(...) static_assert(true, "")

// with (target) { ... }
#define TSL_WITH(target) for (::tsl::With tsl_with_(target); tsl_with_.Next();)

// The script line the following statement stands on (0-based), where a line is observable:
// error reports and debug_get_callstack.
#define TSL_LINE(n) ::tsl::SetLine(n)

// Parameter lists: TSL_EACH_(M, a, b) is M(0, a) M(1, b).
#define TSL_PARAM_(i, name) , ::tsl::Value name
#define TSL_ARG_(i, name) , argument[i]
#define TSL_EACH_(M, ...) TSL_EACH_N_(__VA_OPT__(__VA_ARGS__, ) 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)(M __VA_OPT__(, __VA_ARGS__))
#define TSL_EACH_N_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, n, ...) TSL_EACH_##n
#define TSL_EACH_0(M)
#define TSL_EACH_1(M, a) M(0, a)
#define TSL_EACH_2(M, a, b) TSL_EACH_1(M, a) M(1, b)
#define TSL_EACH_3(M, a, b, c) TSL_EACH_2(M, a, b) M(2, c)
#define TSL_EACH_4(M, a, b, c, d) TSL_EACH_3(M, a, b, c) M(3, d)
#define TSL_EACH_5(M, a, b, c, d, e) TSL_EACH_4(M, a, b, c, d) M(4, e)
#define TSL_EACH_6(M, a, b, c, d, e, f) TSL_EACH_5(M, a, b, c, d, e) M(5, f)
#define TSL_EACH_7(M, a, b, c, d, e, f, g) TSL_EACH_6(M, a, b, c, d, e, f) M(6, g)
#define TSL_EACH_8(M, a, b, c, d, e, f, g, h) TSL_EACH_7(M, a, b, c, d, e, f, g) M(7, h)
#define TSL_EACH_9(M, a, b, c, d, e, f, g, h, i) TSL_EACH_8(M, a, b, c, d, e, f, g, h) M(8, i)
#define TSL_EACH_10(M, a, b, c, d, e, f, g, h, i, j) TSL_EACH_9(M, a, b, c, d, e, f, g, h, i) M(9, j)
#define TSL_EACH_11(M, a, b, c, d, e, f, g, h, i, j, k) TSL_EACH_10(M, a, b, c, d, e, f, g, h, i, j) M(10, k)
#define TSL_EACH_12(M, a, b, c, d, e, f, g, h, i, j, k, l) TSL_EACH_11(M, a, b, c, d, e, f, g, h, i, j, k) M(11, l)
#define TSL_EACH_13(M, a, b, c, d, e, f, g, h, i, j, k, l, m) \
    TSL_EACH_12(M, a, b, c, d, e, f, g, h, i, j, k, l) M(12, m)
#define TSL_EACH_14(M, a, b, c, d, e, f, g, h, i, j, k, l, m, n) \
    TSL_EACH_13(M, a, b, c, d, e, f, g, h, i, j, k, l, m) M(13, n)
#define TSL_EACH_15(M, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o) \
    TSL_EACH_14(M, a, b, c, d, e, f, g, h, i, j, k, l, m, n) M(14, o)
#define TSL_EACH_16(M, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p) \
    TSL_EACH_15(M, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o) M(15, p)

// Grid, list and map elements without the registry.
#include "engine/Files/Code/Facade/GameDataStructures.h"
