// The tables that map member and variable names to slot numbers, shared by every object.
#pragma once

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
