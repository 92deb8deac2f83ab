// ds_map storage: a chained hash table keyed by any value, its bucket count fixed when it is
// made. Iteration (find first/next, the text form) goes bucket by bucket and, within a
// bucket, in insertion order.
#pragma once

#include <cstdint>

#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Support/DataStructures/DsValue.h"

struct GCRootList;

struct CDS_MapEntry {
    ScriptValue key;
    ScriptValue value;  // bit 31 / bit 30 of its kind word: a nested map / list the map owns
};

// The key's hash: CRC-32 of the double (numbers, and other number-like kinds converted), of
// the text (strings), of the payload (arrays, pointers, objects); 0 for undefined.
uint32_t DsValue_Hash(const ScriptValue* key);

class CDS_Map : public DsAllocated {
public:
    CDS_Map() : CDS_Map(256) {}
    explicit CDS_Map(int32_t buckets);  // below 1: one bucket
    ~CDS_Map();  // clears (destroying marked nested structures)
    CDS_Map(const CDS_Map&) = delete;
    CDS_Map& operator=(const CDS_Map&) = delete;

    CDS_MapEntry* Find(const ScriptValue* key) const;  // null when absent
    bool Exists(const ScriptValue* key) const { return Find(key) != nullptr; }
    bool Add(const ScriptValue* key, const ScriptValue* value);  // false, unchanged, when present
    // True when the key was present (its value replaced); false when the pair was added.
    bool Replace(const ScriptValue* key, const ScriptValue* value);
    // Stores the pair (a present entry takes the given key too); out, when given, receives
    // the previous value, or the new one when the key was absent.
    void Set(const ScriptValue* key, const ScriptValue* value, ScriptValue* out = nullptr);
    void Delete(const ScriptValue* key);  // a nested structure the value marks stays
    // Removes every entry, destroying the structures marked values name (under the "DsMutex").
    void Clear();
    // Copies of the source's entries, marks included, in its order; this map keeps its buckets.
    void Copy(const CDS_Map* source);

    CDS_MapEntry* FindFirst() const;
    CDS_MapEntry* FindLast() const;
    // The entry after / before the first entry whose key compares equal; null at the end or
    // when no key does.
    CDS_MapEntry* FindNext(const ScriptValue* key) const;
    CDS_MapEntry* FindPrevious(const ScriptValue* key) const;
    // The entry after / before an entry of this map, in iteration order.
    CDS_MapEntry* Next(const CDS_MapEntry* entry) const;
    CDS_MapEntry* Previous(const CDS_MapEntry* entry) const;
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    int32_t BucketCount() const { return m_mask + 1; }

    // Engine producers: a text key with the text when it is not null, else the number.
    bool AddRealOrString(const char* key, double number, const char* text);
    // The entry of a text key (null when absent).
    CDS_MapEntry* FindText(const char* key) const;

    char* Write() const;
    // Empties the map, then reads the text form (or the compact form); false for text that
    // is neither, the map left empty.
    bool Read(const char* text);
    // Appends without the duplicate test (the compact form).
    void Append(const ScriptValue* key, const ScriptValue* value);
    void CollectObjects(GCRootList* roots) const;
    bool Clearing() const { return m_clearing; }

private:
    struct Node;
    struct Bucket {
        Node* first;
        Node* last;
    };
    Node* FindNode(const ScriptValue* key, uint32_t hash) const;
    Node* NewNode(const ScriptValue* key, const ScriptValue* value, uint32_t hash);
    void Unlink(Node* node);
    void FreeNode(Node* node);
    void CountKey(const ScriptValue* key, int32_t delta);
    bool KeysOrderedByHash(const ScriptValue* key) const;
    Node* FirstFrom(int64_t bucket) const;
    Node* LastFrom(int64_t bucket) const;
    Node* WalkFind(const ScriptValue* key, Node** before) const;
    void IndexInsert(Node* node);
    void IndexRemove(Node* node);
    void IndexBuild(uint32_t slots);
    void DropAll();

    Bucket* m_buckets;
    // Once chains grow long, a second table by more bits of the hash finds keys in constant
    // time; the buckets still give the order.
    Node** m_index = nullptr;
    uint32_t m_indexMask = 0;
    int32_t m_mask;
    int32_t m_count = 0;
    // Keys by class, so that a find by key can tell when equal keys must share a hash.
    int32_t m_stringKeys = 0;
    int32_t m_looseKeys = 0;
    bool m_clearing = false;
};
