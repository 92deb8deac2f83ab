// Data structures as compiled game code reaches them without the registry: a grid's cell, a
// list's element and a map's value read and written in place, and the map add of compiled
// code.
//
//     GridAt(grid, x, y) = 5;            // grid[# x, y] = 5;
//     Value v = ListAt(list, i);         // var v = list[| i];
//     MapAt(map, "hp") += 1;             // map[? "hp"] += 1;
//     MapAdd(map, "hp", 10);             // ds_map_add(map, "hp", 10);
//
// Reports and messages are the built-ins' own: grid cells follow the runtime-checks switch
// (tsl_release_mode), a list element is ds_list_find_value / ds_list_set, a map value
// ds_map_find_value / ds_map_set, and MapAdd raises the fatal error of a bad map index.
// Defined beside the data structures (engine/Files/Support/DataStructures).
#pragma once

#include <cstdint>

#include "engine/Files/Code/Facade/GameScript.h"

namespace tsl {

// An index or coordinate as compiled code passes it: a number truncated (out of range:
// INT32_MIN), anything else through the integer conversion.
int32_t DsIndexSlow_(const Value& v);
inline int32_t DsIndex_(const Value& v) {
    const ScriptValue* r = v.Raw();
    if (r->kind == VALUE_REAL && r->real > -2147483649.0 && r->real < 2147483648.0) return static_cast<int32_t>(r->real);
    if (r->kind == VALUE_INT32) return r->i32;
    return DsIndexSlow_(v);
}

class GridCell {
public:
    GridCell(int32_t grid, int32_t x, int32_t y) : m_grid(grid), m_x(x), m_y(y) {}
    operator Value() const;
    const GridCell& operator=(const Value& v) const;
    const GridCell& operator=(const GridCell& c) const { return *this = Value(c); }
    const GridCell& operator+=(const Value& v) const { return *this = Value(*this) + v; }
    const GridCell& operator-=(const Value& v) const { return *this = Value(*this) - v; }
    const GridCell& operator*=(const Value& v) const { return *this = Value(*this) * v; }
    const GridCell& operator/=(const Value& v) const { return *this = Value(*this) / v; }
    explicit operator bool() const { return static_cast<bool>(Value(*this)); }

private:
    int32_t m_grid, m_x, m_y;
};
inline GridCell GridAt(const Value& grid, const Value& x, const Value& y) {
    return GridCell(DsIndex_(grid), DsIndex_(x), DsIndex_(y));
}

class ListElement {
public:
    ListElement(int32_t list, int32_t position) : m_list(list), m_position(position) {}
    operator Value() const;
    const ListElement& operator=(const Value& v) const;
    const ListElement& operator=(const ListElement& e) const { return *this = Value(e); }
    const ListElement& operator+=(const Value& v) const { return *this = Value(*this) + v; }
    const ListElement& operator-=(const Value& v) const { return *this = Value(*this) - v; }
    explicit operator bool() const { return static_cast<bool>(Value(*this)); }

private:
    int32_t m_list, m_position;
};
inline ListElement ListAt(const Value& list, const Value& position) {
    return ListElement(DsIndex_(list), DsIndex_(position));
}

class MapElement {
public:
    MapElement(int32_t map, const Value& key) : m_map(map), m_key(key) {}
    operator Value() const;
    const MapElement& operator=(const Value& v) const;
    const MapElement& operator=(const MapElement& e) const { return *this = Value(e); }
    const MapElement& operator+=(const Value& v) const { return *this = Value(*this) + v; }
    const MapElement& operator-=(const Value& v) const { return *this = Value(*this) - v; }
    explicit operator bool() const { return static_cast<bool>(Value(*this)); }

private:
    int32_t m_map;
    Value m_key;
};
inline MapElement MapAt(const Value& map, const Value& key) { return MapElement(DsIndex_(map), key); }

// Whether the pair was added (a present key keeps its value).
bool MapAdd(const Value& map, const Value& key, const Value& value);

}  // namespace tsl
