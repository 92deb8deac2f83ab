// Data-structure maps addressed by index, and the lock other threads take before they touch a
// data structure. So far only what the asynchronous events need: maps of text keys holding a
// number or a text.
#pragma once

#include <cstdint>

// The data-structure lock "DsMutex" (re-entrant), held for a scope.
class DsMutexGuard {
public:
    DsMutexGuard();
    ~DsMutexGuard();
    DsMutexGuard(const DsMutexGuard&) = delete;
    DsMutexGuard& operator=(const DsMutexGuard&) = delete;
};

struct DsMapEntry {
    char* key;
    bool isText;
    double number;
    char* text;  // null unless isText
};

class CDS_Map {
public:
    CDS_Map() = default;
    ~CDS_Map();
    CDS_Map(const CDS_Map&) = delete;
    CDS_Map& operator=(const CDS_Map&) = delete;

    // Sets key to the text when it is not null, else to the number; an existing key is replaced.
    void AddRealOrString(const char* key, double number, const char* text);
    const DsMapEntry* Find(const char* key) const;  // null when absent
    void Clear();
    int32_t Count() const { return m_count; }
    const DsMapEntry* At(int32_t i) const { return i >= 0 && i < m_count ? &m_entries[i] : nullptr; }

private:
    DsMapEntry* m_entries = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
};

// One key of DsMap_CreateWithPairs: the text when not null, else the number.
struct DsMapPair {
    const char* key;
    double number;
    const char* text;
};

// A new empty map in the first free slot; returns its index.
int32_t DsMap_Create();
// A new map holding the pairs in order.
int32_t DsMap_CreateWithPairs(int32_t count, const DsMapPair* pairs);
// Null for a bad index or an empty slot. A map other threads may touch is used under
// DsMutexGuard.
CDS_Map* DsMap_Get(int32_t index);
bool DsMap_Exists(int32_t index);
// Deletes the map and clears its slot; nothing for a bad index or an empty slot.
void DsMap_Destroy(int32_t index);
// Deletes every map (shutdown and tests).
void DsMap_DestroyAll();
