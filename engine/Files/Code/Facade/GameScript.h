// The header every game script includes. Game code reads like the scripts it translates: one
// C++ statement for one script statement, values with the script language's type rules,
// variables and built-ins by name, with-blocks and call-stack records handled here.
//
//     TSL_VAR(hp);
//     TSL_SCRIPT(PlayerHurt) {
//         TSL_LINE(1); self[hp] -= argument[0];
//         TSL_LINE(2); if (self[hp] <= 0) instance_destroy();
//         return tsl::none;
//     }
//
// Kept small on purpose: declarations and one-line forwards only, so that tens of thousands
// of lines of game code compile quickly.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/Files/Code/Error/CallStack.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Runner/GameLink.h"

class CInstance;

namespace tsl {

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
    Value(const Value& other) { ScriptValue_Copy(&m_v, &other.m_v); }
    Value(Value&& other) noexcept;
    ~Value() { ScriptValue_Free(&m_v); }

    Value& operator=(const Value& other) {
        ScriptValue_Assign(&m_v, &other.m_v);
        return *this;
    }
    Value& operator=(Value&& other) noexcept;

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
    ScriptValue m_v;
};

extern const Value none;

Value operator+(const Value& l, const Value& r);
Value operator-(const Value& l, const Value& r);
Value operator*(const Value& l, const Value& r);
Value operator/(const Value& l, const Value& r);
Value operator%(const Value& l, const Value& r);
bool operator==(const Value& l, const Value& r);
bool operator!=(const Value& l, const Value& r);
bool operator<(const Value& l, const Value& r);
bool operator<=(const Value& l, const Value& r);
bool operator>(const Value& l, const Value& r);
bool operator>=(const Value& l, const Value& r);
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
// A game variable name, bound at link time to its variable id (a built-in variable or a slot).
class Var {
public:
    explicit Var(const char* name);
    int32_t Id() const { return m_ref.id; }
    const char* Name() const { return m_ref.name; }

private:
    VariableRef m_ref;
};

// A variable of an object, of a target (an instance id or an object index) or a global; with
// an array index when one was given. Reads and writes go through the engine's variable access.
class VarRef {
public:
    enum class Where : uint8_t { Object, Target, Global };

    VarRef(Where where, void* object, int32_t target, const Var& var)
        : m_object(object), m_target(target), m_id(var.Id()), m_index(ARRAY_INDEX_NONE), m_where(where) {}
    VarRef(const VarRef&) = default;

    Value Get() const;
    void Set(const Value& v) const;

    const VarRef& operator=(const Value& v) const {
        Set(v);
        return *this;
    }
    const VarRef& operator=(const VarRef& r) const { return *this = Value(r); }
    const VarRef& operator+=(const Value& v) const { return *this = Get() + v; }
    const VarRef& operator-=(const Value& v) const { return *this = Get() - v; }
    const VarRef& operator*=(const Value& v) const { return *this = Get() * v; }
    const VarRef& operator/=(const Value& v) const { return *this = Get() / v; }
    Value operator++(int) const;
    Value operator--(int) const;
    const VarRef& operator++() const { return *this += 1; }
    const VarRef& operator--() const { return *this -= 1; }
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
    VarRef operator[](const Var& var) const;
    CInstance* Instance() const { return *m_where; }
    operator Value() const;  // the instance's id

private:
    CInstance** m_where;
};

// Variables of the global object: global[options].
struct GlobalScope {
    VarRef operator[](const Var& var) const;
};
extern const GlobalScope global;

// Variables of a target: Inst(id)[hp], Inst(objPlayer)[x], Inst(all)[solid].
class Inst {
public:
    explicit Inst(const Value& target) : m_target(target.Int32()) {}
    VarRef operator[](const Var& var) const;

private:
    int32_t m_target;
};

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

// A game script: registered by name into the script table, called through the engine.
class Script : public Callable {
public:
    Script(const char* name, ScriptFunction function);
};

ScriptValue* RunScriptBody(ScriptBody body, const char* name, CInstance* self, CInstance* other,
                           ScriptValue* result, int32_t count, ScriptValue** args);

// An event handler or other code body, registered by name into the code table.
using CodeBody = void (*)(Scope self, Scope other);
class Code {
public:
    Code(const char* name, EventFunction function);
};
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
// Builds the compiled game's link record from every registered variable, call and script
// and binds it (GameLink_Bind). Returns false when the load failed.
bool LinkGame(const uint8_t* embeddedImage = nullptr, size_t embeddedImageSize = 0);
// Builds the link record and hands it to the engine (g_GameLink) without binding it: the
// program does this before start-up, and loading the data file binds it once the built-ins
// and built-in variables exist.
GameLinkRecord* RegisterGame(const uint8_t* embeddedImage = nullptr, size_t embeddedImageSize = 0);

}  // namespace tsl

// Defines a script named Name; the body sees self, other and argument and returns a Value
// (tsl::none when the script returns nothing).
#define TSL_SCRIPT(Name)                                                                          \
    static ::tsl::Value Name##_Body(::tsl::Scope self, ::tsl::Scope other, ::tsl::Args argument); \
    static ::ScriptValue* Name##_Thunk(::CInstance* s, ::CInstance* o, ::ScriptValue* r, int32_t n,  \
                                       ::ScriptValue** a) {                                       \
        return ::tsl::RunScriptBody(&Name##_Body, #Name, s, o, r, n, a);                          \
    }                                                                                             \
    ::tsl::Script Name{#Name, &Name##_Thunk};                                                     \
    static ::tsl::Value Name##_Body([[maybe_unused]] ::tsl::Scope self, [[maybe_unused]] ::tsl::Scope other, \
                                    [[maybe_unused]] ::tsl::Args argument)

// Declares a script defined in another file.
#define TSL_DECLARE_SCRIPT(Name) extern ::tsl::Script Name

// Defines an event handler or other code body registered under the name given.
#define TSL_CODE(Ident, NameText)                                                                \
    static void Ident##_Body(::tsl::Scope self, ::tsl::Scope other);                             \
    static void Ident##_Thunk(::CInstance* s, ::CInstance* o) {                                  \
        ::tsl::RunCodeBody(&Ident##_Body, NameText, s, o);                                       \
    }                                                                                            \
    static ::tsl::Code Ident##_Code{NameText, &Ident##_Thunk};                                   \
    static void Ident##_Body([[maybe_unused]] ::tsl::Scope self, [[maybe_unused]] ::tsl::Scope other)

// A game variable name.
#define TSL_VAR(name) ::tsl::Var name{#name}
#define TSL_DECLARE_VAR(name) extern ::tsl::Var name

// with (target) { ... }
#define TSL_WITH(target) for (::tsl::With tsl_with_(target); tsl_with_.Next();)

// The script line the following statement stands on (0-based).
#define TSL_LINE(n) ::tsl::SetLine(n)
