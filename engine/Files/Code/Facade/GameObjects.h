// Game code's calls into the object runtime: structs and array literals, members and method
// calls, new, typeof and instanceof, written the way the script has them.
//
//     var items = [1, 2, 3];                 Value items = ArrayOf(1, 2, 3);
//     var health = { hp: 5, heal: Heal };    Value health = Struct("hp", 5, "heal", Method(Heal));
//     health.hp = 10;                        Member(health, "hp") = 10;
//     health.heal(3);                        Member(health, "heal")(3);
//     var v = new Vector(1, 2);              Value v = New(Vector, 1, 2);
//     typeof v; v instanceof f               TypeOf(v); InstanceOf(v, f)
//
// As in the script, each Method(script) is a new function object with its own prototype:
// instanceof answers true for the function value that made the object.
//
// Whatever the runtime throws inside one of these (a TypeError, a script's throw through a
// method) arrives as the script's own throw: a ScriptException that game code catches with
// C++ try/catch, or that ends the game as an unhandled exception where it leaves game code.
#pragma once

#include <cstdint>
#include <utility>

// GameScript.h includes this header at its end, once Value and Script are complete.
#include "engine/Files/Code/Facade/GameScript.h"

namespace tsl {

// Literals: [a, b, ...] (a script array) and { name: value, ... } (a struct).
Value ArrayOfValues(int32_t count, Value* values);
Value StructOfValues(int32_t count, Value* values);
template <class... A>
Value ArrayOf(A&&... a);
template <class... A>
Value Struct(A&&... a);

// A script as a function value (a method when stored in a struct).
Value Method(const Script& script);

// A member of a struct: read, written, or called as a method with the struct as self. It
// refers to the struct value it was made from, so it lives within one statement.
class Member {
public:
    Member(const Value& object, const char* name) : m_object(object), m_name(name) {}
    operator Value() const;
    const Member& operator=(const Value& v) const;
    const Member& operator=(const Member& m) const;
    template <class... A>
    Value operator()(A&&... a) const;
    Value CallWith(int32_t count, Value* values) const;

private:
    const Value& m_object;
    const char* m_name;
};

// new F(args...), with F a function value or a script.
Value NewWith(const Value& constructor, int32_t count, Value* values);
Value NewWith(const Script& constructor, int32_t count, Value* values);
template <class F, class... A>
Value New(const F& constructor, A&&... a);

Value TypeOf(const Value& v);
Value InstanceOf(const Value& v, const Value& constructor);

// Argument packs become arrays of values; everything else is compiled once in the source.
template <class... A>
Value ArrayOf(A&&... a) {
    if constexpr (sizeof...(A) == 0) {
        return ArrayOfValues(0, nullptr);
    } else {
        Value values[] = {Value(std::forward<A>(a))...};
        return ArrayOfValues(static_cast<int32_t>(sizeof...(A)), values);
    }
}

template <class... A>
Value Struct(A&&... a) {
    if constexpr (sizeof...(A) == 0) {
        return StructOfValues(0, nullptr);
    } else {
        Value values[] = {Value(std::forward<A>(a))...};
        return StructOfValues(static_cast<int32_t>(sizeof...(A)), values);
    }
}

template <class... A>
Value Member::operator()(A&&... a) const {
    if constexpr (sizeof...(A) == 0) {
        return CallWith(0, nullptr);
    } else {
        Value values[] = {Value(std::forward<A>(a))...};
        return CallWith(static_cast<int32_t>(sizeof...(A)), values);
    }
}

template <class F, class... A>
Value New(const F& constructor, A&&... a) {
    if constexpr (sizeof...(A) == 0) {
        return NewWith(constructor, 0, nullptr);
    } else {
        Value values[] = {Value(std::forward<A>(a))...};
        return NewWith(constructor, static_cast<int32_t>(sizeof...(A)), values);
    }
}

}  // namespace tsl
