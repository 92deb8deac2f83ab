// Reading the manifest's JSON: values with the key path that reached them, so every error
// names its key, and resource names resolved to indexes. Internal to the manifest reader.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

struct json_object;

namespace datafile::manifest {

// Thrown with "key \"<path>\": <what>"; the reader's caller says which file it was.
struct ManifestError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A JSON value and the key path that reached it, for messages.
struct Node {
    json_object* value;
    std::string path;
};

[[noreturn]] void Fail(const std::string& path, const std::string& what);
std::string Child(const std::string& path, const std::string& key);
// Rejects keys the reader does not know, so a misspelt key is not silently ignored.
void CheckKeys(const Node& n, std::initializer_list<const char*> known);
bool Has(const Node& n, const char* key);
Node Get(const Node& n, const char* key);
int64_t IntOf(const Node& v, int64_t lo, int64_t hi);
int64_t Int(const Node& n, const char* key, int64_t def, int64_t lo = INT32_MIN, int64_t hi = INT32_MAX);
uint32_t U32(const Node& n, const char* key, uint32_t def);
double Number(const Node& n, const char* key, double def);
bool Bool(const Node& n, const char* key, bool def);
std::string StringOf(const Node& v);
std::string String(const Node& n, const char* key, const std::string& def);
std::vector<Node> Array(const Node& n, const char* key);

// Resource names to indexes, per kind.
class Names {
public:
    explicit Names(const char* kind) : m_kind(kind) {}
    void Add(const Node& at, const std::string& name);
    bool Contains(const std::string& name) const { return m_index.count(name) != 0; }
    int32_t Count() const { return static_cast<int32_t>(m_index.size()); }
    // A reference by name, by index, or -1 for none.
    int32_t Resolve(const Node& v) const;
    int32_t Ref(const Node& n, const char* key) const { return Has(n, key) ? Resolve(Get(n, key)) : -1; }

private:
    const char* m_kind;
    std::map<std::string, int32_t> m_index;
};

}  // namespace datafile::manifest
