// The tables that map member and variable names to slot numbers, shared by every object.
#pragma once

#include <cstddef>
#include <cstdint>

class ZQObjectBase;

// MurmurHash3 (x86, 32-bit, seed 0) of the text's bytes up to its NUL.
uint32_t Hash_String(const char* text);

struct NameMapEntry {
    int32_t slot;
    char* key;      // the map's own copy
    uint32_t hash;  // 0: empty entry
};

// Text-keyed Robin Hood map; entries match on hash and text.
class NameMap {
public:
    explicit NameMap(int32_t capacity);
    ~NameMap();
    NameMap(const NameMap&) = delete;
    NameMap& operator=(const NameMap&) = delete;

    int32_t Find(const char* key) const;  // entry index or -1
    // The n-th occupied entry in index order; null when n is out of range.
    NameMapEntry* GetNth(int32_t n, const char** outKey) const;
    // Stores a copy of the key; an existing key gets the new slot.
    void Insert(const char* key, int32_t slot);
    // Forgets the key; the entries after it shift back so every other key stays reachable.
    void Remove(const char* key);
    void Grow();

    int32_t capacity;
    int32_t count;
    uint32_t mask;
    int32_t threshold;
    NameMapEntry* entries;
};

constexpr int32_t NAME_MAP_INITIAL_CAPACITY = 128;

// A growable list of owned names; a name's position is its slot number.
struct NameList {
    int32_t count;
    char** names;
    int32_t capacity;
};

extern NameList GlobalNameList;
extern NameList InstanceNameList;
extern NameMap* InstanceNameMap;

// Empties both lists with the given capacities and starts a new InstanceNameMap.
void Variable_InitNameTables(int32_t globalCapacity, int32_t instanceCapacity);
// The slot of a member name, created when new. Global names have their own slot space while
// the collector is disabled; every other member name shares the instance slot space.
int32_t Variable_SlotForName(ZQObjectBase* object, const char* name);
int32_t Variable_FindSlot(ZQObjectBase* object, const char* name);  // -1 when absent
int32_t Variable_FindGlobalSlot(const char* name);
int32_t Variable_FindInstanceSlot(const char* name);

// ---- Binding names at load ------------------------------------------------------------------
// Scope kinds of the data file's variable chunk and of name look-ups.
enum : int32_t {
    VARIABLE_SCOPE_INSTANCE = -1,
    VARIABLE_SCOPE_GLOBAL = -5,
    VARIABLE_SCOPE_BUILTIN = -6,
    VARIABLE_SCOPE_LOCAL = -7,
};

// Names bound from the compiled game's variable references (and older data files' variable
// chunks); position p is id 100,000 + p.
extern NameList CodeNameList;

// The format version of the loaded data file; versions 14 and below name variables through
// CodeNameList. The header reader sets it.
void Variable_SetCodeVersion(int32_t version);

// A built-in variable's id when the name is one, else 100,000 + its position in CodeNameList
// (appended when new).
int32_t Variable_FindOrAddCodeName(const char* name);
// Binds a name of the variable chunk: kind -6 gives the id the name already has (global,
// instance, else built-in; -1 when it is none of them); -5 names global slot `slot` and -1
// instance slot `slot` in their lists when the slot lies inside the list's capacity (an
// instance name always enters the map). Kinds other than -6 give 100,000 + slot.
int32_t Variable_BindName(const char* name, int32_t kind, int32_t slot);
// Global name of a slot; null when the slot is outside the list.
const char* GlobalNameList_Get(int32_t slot);
// The name of a variable id in a scope kind, "<unknown variable>" when it has none; for
// locals, the locals of the named function. Null for a global slot past the list's capacity
// or one inside it that no name was bound to.
const char* Variable_GetName(const char* functionName, int32_t kind, int32_t id);
// Kind 0 global, 1 instance, 2 local, 3 any: the id of a name, -1 when none.
int32_t Variable_FindIdByName(const char* name, int32_t kind);

// Reads the locals section of the data file's function chunk, all little-endian 32-bit:
//   function count, then per function: name offset, local count, that many name offsets.
// Offsets are positions of NUL-terminated names in image (the whole data file). The block is
// outside input: false, with the table left empty, when anything lies outside its bounds.
bool LocalNames_Load(const uint8_t* block, size_t blockSize, const uint8_t* image, size_t imageSize);
