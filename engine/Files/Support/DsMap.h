// Data-structure maps addressed by index, and the lock other threads take before they touch a
// data structure. So far what the asynchronous events need: maps of text keys holding a number
// or a text.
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

// A chained hash table whose bucket count is fixed when it is made. A key's bucket is its
// CRC-32 (CRC32_CalcString) AND (bucket count - 1); iteration goes bucket by bucket and, within
// a bucket, in insertion order, so scripts walking a map see the same order on every run.
class CDS_Map {
public:
    CDS_Map() : CDS_Map(256) {}
    explicit CDS_Map(int32_t buckets);  // below 1: one bucket
    ~CDS_Map();
    CDS_Map(const CDS_Map&) = delete;
    CDS_Map& operator=(const CDS_Map&) = delete;

    // Adds the key (null: "") with the text when it is not null, else with the number; false,
    // and nothing changed, when the key is already present.
    bool AddRealOrString(const char* key, double number, const char* text);
    const DsMapEntry* Find(const char* key) const;  // null when absent
    // The first entry in iteration order; the entry after the key's. Null when there is none
    // or the key is absent.
    const DsMapEntry* FindFirst() const;
    const DsMapEntry* FindNext(const char* key) const;
    void Clear();  // under the "DsMutex"
    int32_t Count() const { return m_count; }

private:
    struct Node;
    struct Bucket {
        Node* first;
        Node* last;
    };
    Node* FindNode(const char* key) const;
    const DsMapEntry* FirstFrom(int64_t bucket) const;

    Bucket* m_buckets;
    int32_t m_mask;
    int32_t m_count = 0;
};

// One key of DsMap_CreateWithPairs: the text when not null, else the number.
struct DsMapPair {
    const char* key;
    double number;
    const char* text;
};

// A new empty map in the first free slot; returns its index.
int32_t DsMap_Create();
// A new map holding the pairs in order; of two pairs with one key the first is kept.
int32_t DsMap_CreateWithPairs(int32_t count, const DsMapPair* pairs);
// Null for a bad index or an empty slot. A map other threads may touch is used under
// DsMutexGuard.
CDS_Map* DsMap_Get(int32_t index);
bool DsMap_Exists(int32_t index);
// Deletes the map and clears its slot; nothing for a bad index or an empty slot.
void DsMap_Destroy(int32_t index);
// Deletes every map (shutdown and tests).
void DsMap_DestroyAll();
