#include "tools/datafile/ManifestJson.h"

#include <json.h>

#include <cerrno>

namespace datafile::manifest {

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw ManifestError("key \"" + path + "\": " + what);
}

std::string Child(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

void CheckKeys(const Node& n, std::initializer_list<const char*> known) {
    if (!json_object_is_type(n.value, json_type_object)) Fail(n.path, "expected an object");
    json_object_object_foreach(n.value, key, val) {
        (void)val;
        bool ok = false;
        for (const char* k : known) ok = ok || std::string(k) == key;
        if (!ok) Fail(Child(n.path, key), "unknown key");
    }
}

bool Has(const Node& n, const char* key) {
    return json_object_object_get_ex(n.value, key, nullptr);
}

Node Get(const Node& n, const char* key) {
    json_object* v = nullptr;
    if (!json_object_object_get_ex(n.value, key, &v)) Fail(Child(n.path, key), "missing");
    return {v, Child(n.path, key)};
}

int64_t IntOf(const Node& v, int64_t lo, int64_t hi) {
    if (!json_object_is_type(v.value, json_type_int)) Fail(v.path, "expected an integer");
    errno = 0;
    const int64_t x = json_object_get_int64(v.value);
    if (errno != 0 || x < lo || x > hi) {
        Fail(v.path, "out of range " + std::to_string(lo) + ".." + std::to_string(hi));
    }
    return x;
}

int64_t Int(const Node& n, const char* key, int64_t def, int64_t lo, int64_t hi) {
    return Has(n, key) ? IntOf(Get(n, key), lo, hi) : def;
}

uint32_t U32(const Node& n, const char* key, uint32_t def) {
    return static_cast<uint32_t>(Int(n, key, def, 0, UINT32_MAX));
}

double Number(const Node& n, const char* key, double def) {
    if (!Has(n, key)) return def;
    Node v = Get(n, key);
    if (!json_object_is_type(v.value, json_type_int) && !json_object_is_type(v.value, json_type_double)) {
        Fail(v.path, "expected a number");
    }
    return json_object_get_double(v.value);
}

bool Bool(const Node& n, const char* key, bool def) {
    if (!Has(n, key)) return def;
    Node v = Get(n, key);
    if (!json_object_is_type(v.value, json_type_boolean)) Fail(v.path, "expected true or false");
    return json_object_get_boolean(v.value);
}

std::string StringOf(const Node& v) {
    if (!json_object_is_type(v.value, json_type_string)) Fail(v.path, "expected a string");
    return std::string(json_object_get_string(v.value),
                       static_cast<size_t>(json_object_get_string_len(v.value)));
}

std::string String(const Node& n, const char* key, const std::string& def) {
    return Has(n, key) ? StringOf(Get(n, key)) : def;
}

std::vector<Node> Array(const Node& n, const char* key) {
    std::vector<Node> items;
    if (!Has(n, key)) return items;
    Node a = Get(n, key);
    if (!json_object_is_type(a.value, json_type_array)) Fail(a.path, "expected an array");
    const size_t count = json_object_array_length(a.value);
    for (size_t i = 0; i < count; ++i) {
        items.push_back({json_object_array_get_idx(a.value, i), a.path + "[" + std::to_string(i) + "]"});
    }
    return items;
}

void Names::Add(const Node& at, const std::string& name) {
    if (name.empty()) Fail(at.path, "empty name");
    if (!m_index.emplace(name, static_cast<int32_t>(m_index.size())).second) {
        Fail(at.path, "duplicate " + std::string(m_kind) + " name \"" + name + "\"");
    }
}

int32_t Names::Resolve(const Node& v) const {
    if (json_object_is_type(v.value, json_type_string)) {
        const std::string name = StringOf(v);
        auto it = m_index.find(name);
        if (it == m_index.end()) Fail(v.path, "no " + std::string(m_kind) + " named \"" + name + "\"");
        return it->second;
    }
    return static_cast<int32_t>(IntOf(v, -1, Count() - 1));
}

}  // namespace datafile::manifest
