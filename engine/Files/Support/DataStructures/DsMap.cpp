#include "engine/Files/Support/DataStructures/DsMap.h"

#include <cmath>
#include <cstring>

#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Support/DataStructures/DsTables.h"
#include "engine/Files/Support/Support.h"
#include "engine/Platform/MemoryManager.h"

struct CDS_Map::Node : CDS_MapEntry {
    Node* prev;
    Node* next;
    Node* indexNext;  // newest first: of equal keys the last in its index chain came first
    uint32_t hash;
};

namespace {

enum KeyClass { KEY_STRING, KEY_WHOLE, KEY_LOOSE };

// Whole numbers a float holds exactly: two of them compare equal only when their values are
// equal, and equal values hash alike. Every other non-string key may compare equal to a key
// of another hash.
KeyClass ClassOf(const ScriptValue* key) {
    constexpr double kExact = 16777216.0;
    switch (key->Kind()) {
        case VALUE_STRING: return KEY_STRING;
        case VALUE_REAL:
        case VALUE_BOOL: {
            const double d = key->real;
            const bool whole = d == std::trunc(d) && std::fabs(d) <= kExact && !(d == 0 && std::signbit(d));
            return whole ? KEY_WHOLE : KEY_LOOSE;
        }
        case VALUE_INT32: return key->i32 >= -kExact && key->i32 <= kExact ? KEY_WHOLE : KEY_LOOSE;
        case VALUE_INT64: return key->i64 >= -16777216 && key->i64 <= 16777216 ? KEY_WHOLE : KEY_LOOSE;
        default: return KEY_LOOSE;
    }
}

uint32_t HashDouble(double d) { return CRC32_Calc(&d, sizeof d); }

}  // namespace

uint32_t DsValue_Hash(const ScriptValue* key) {
    switch (key->Kind()) {
        case VALUE_REAL: return HashDouble(key->real);
        case VALUE_STRING: return CRC32_CalcString(key->str ? key->str->text : nullptr);
        case VALUE_ARRAY:
        case VALUE_PTR:
        case VALUE_VEC3:
        case VALUE_OBJECT:
        case VALUE_VEC4:
        case VALUE_VEC44:
        case VALUE_ACCESSOR: return CRC32_Calc(&key->i64, sizeof key->i64);
        case VALUE_UNDEFINED:
        case VALUE_UNSET: return 0;
        default: return HashDouble(ScriptValue_AsReal(key));
    }
}

CDS_Map::CDS_Map(int32_t buckets) {
    // A key's bucket is its hash AND (count - 1), whatever the count; it never changes.
    const uint32_t count = buckets < 1 ? 1u : buckets > (1 << 24) ? (1u << 24) : static_cast<uint32_t>(buckets);
    m_mask = static_cast<int32_t>(count - 1);
    const size_t bytes = sizeof(Bucket) * count;
    m_buckets = static_cast<Bucket*>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, true));
    if (!m_buckets) Engine_OutOfMemoryHandler(bytes);
}

CDS_Map::~CDS_Map() {
    Clear();
    MemoryManager_Free(m_buckets);
}

void CDS_Map::CountKey(const ScriptValue* key, int32_t delta) {
    const KeyClass c = ClassOf(key);
    if (c == KEY_STRING) m_stringKeys += delta;
    if (c == KEY_LOOSE) m_looseKeys += delta;
}

bool CDS_Map::KeysOrderedByHash(const ScriptValue* key) const {
    switch (ClassOf(key)) {
        case KEY_STRING: return m_stringKeys == m_count;
        case KEY_WHOLE: return m_stringKeys == 0 && m_looseKeys == 0 && DS_Precision < 0.5;
        default: return false;
    }
}

CDS_Map::Node* CDS_Map::FindNode(const ScriptValue* key, uint32_t hash) const {
    if (m_index) {
        // Nodes of one hash share a bucket; the earliest of them is the bucket walk's answer.
        Node* found = nullptr;
        for (Node* node = m_index[hash & m_indexMask]; node; node = node->indexNext) {
            if (node->hash == hash && DsValue_Equal(&node->key, key)) found = node;
        }
        return found;
    }
    for (Node* node = m_buckets[hash & static_cast<uint32_t>(m_mask)].first; node; node = node->next) {
        if (node->hash == hash && DsValue_Equal(&node->key, key)) return node;
    }
    return nullptr;
}

CDS_MapEntry* CDS_Map::Find(const ScriptValue* key) const { return FindNode(key, DsValue_Hash(key)); }

CDS_Map::Node* CDS_Map::NewNode(const ScriptValue* key, const ScriptValue* value, uint32_t hash) {
    auto* node = static_cast<Node*>(MemoryManager_Alloc(sizeof(Node), __FILE__, __LINE__, true));
    if (!node) Engine_OutOfMemoryHandler(sizeof(Node));
    ScriptValue_Copy(&node->key, key);
    ScriptValue_Copy(&node->value, value);
    node->hash = hash;
    // New entries go to the end of their bucket's chain.
    Bucket& bucket = m_buckets[hash & static_cast<uint32_t>(m_mask)];
    node->prev = bucket.last;
    node->next = nullptr;
    (bucket.last ? bucket.last->next : bucket.first) = node;
    bucket.last = node;
    ++m_count;
    CountKey(key, 1);
    if (m_index) {
        IndexInsert(node);
        if (static_cast<uint32_t>(m_count) > m_indexMask + 1) IndexBuild((m_indexMask + 1) * 2);
    } else if (m_count > 4 * (m_mask + 1)) {
        IndexBuild(NextPowerOfTwo(static_cast<uint32_t>(m_count) * 2));
    }
    return node;
}

void CDS_Map::IndexInsert(Node* node) {
    Node*& head = m_index[node->hash & m_indexMask];
    node->indexNext = head;
    head = node;
}

void CDS_Map::IndexRemove(Node* node) {
    for (Node** link = &m_index[node->hash & m_indexMask]; *link; link = &(*link)->indexNext) {
        if (*link == node) {
            *link = node->indexNext;
            return;
        }
    }
}

void CDS_Map::IndexBuild(uint32_t slots) {
    MemoryManager_Free(m_index);
    const size_t bytes = sizeof(Node*) * slots;
    m_index = static_cast<Node**>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, true));
    if (!m_index) Engine_OutOfMemoryHandler(bytes);
    m_indexMask = slots - 1;
    // In iteration order, so that every index chain holds equal hashes newest first.
    for (Node* node = FirstFrom(0); node; node = static_cast<Node*>(Next(node))) IndexInsert(node);
}

// Frees every node and the index, without touching what marked values name.
void CDS_Map::DropAll() {
    for (int64_t b = 0; b <= m_mask; ++b) {
        for (Node* node = m_buckets[b].first; node;) {
            Node* next = node->next;
            FreeNode(node);
            node = next;
        }
        m_buckets[b] = Bucket{nullptr, nullptr};
    }
    MemoryManager_Free(m_index);
    m_index = nullptr;
    m_indexMask = 0;
    m_count = m_stringKeys = m_looseKeys = 0;
}

void CDS_Map::Unlink(Node* node) {
    Bucket& bucket = m_buckets[node->hash & static_cast<uint32_t>(m_mask)];
    (node->prev ? node->prev->next : bucket.first) = node->next;
    (node->next ? node->next->prev : bucket.last) = node->prev;
    if (m_index) IndexRemove(node);
    --m_count;
    CountKey(&node->key, -1);
}

void CDS_Map::FreeNode(Node* node) {
    ScriptValue_Free(&node->key);
    ScriptValue_Free(&node->value);
    MemoryManager_Free(node);
}

bool CDS_Map::Add(const ScriptValue* key, const ScriptValue* value) {
    const uint32_t hash = DsValue_Hash(key);
    if (FindNode(key, hash)) return false;
    NewNode(key, value, hash);
    return true;
}

void CDS_Map::Append(const ScriptValue* key, const ScriptValue* value) { NewNode(key, value, DsValue_Hash(key)); }

bool CDS_Map::Replace(const ScriptValue* key, const ScriptValue* value) {
    const uint32_t hash = DsValue_Hash(key);
    if (Node* node = FindNode(key, hash)) {
        DsValue_Store(&node->value, value);
        return true;
    }
    NewNode(key, value, hash);
    return false;
}

void CDS_Map::Set(const ScriptValue* key, const ScriptValue* value, ScriptValue* out) {
    const uint32_t hash = DsValue_Hash(key);
    Node* node = FindNode(key, hash);
    if (!node) {
        if (out) DsValue_Store(out, value);
        NewNode(key, value, hash);
        return;
    }
    if (out) DsValue_Store(out, &node->value);
    CountKey(&node->key, -1);
    DsValue_Store(&node->key, key);
    CountKey(&node->key, 1);
    DsValue_Store(&node->value, value);
}

void CDS_Map::Delete(const ScriptValue* key) {
    if (Node* node = FindNode(key, DsValue_Hash(key))) {
        Unlink(node);
        FreeNode(node);
    }
}

void CDS_Map::Clear() {
    DsMutexGuard guard;
    m_clearing = true;
    for (const Node* node = FirstFrom(0); node; node = static_cast<Node*>(Next(node)))
        DsTables_DestroyMarked(&node->value);
    DropAll();
    m_clearing = false;
}

void CDS_Map::Copy(const CDS_Map* source) {
    if (!source || source == this) return;
    DropAll();
    for (const Node* node = source->FirstFrom(0); node; node = static_cast<Node*>(source->Next(node)))
        NewNode(&node->key, &node->value, node->hash);
}

CDS_Map::Node* CDS_Map::FirstFrom(int64_t bucket) const {
    for (; bucket <= m_mask; ++bucket) {
        if (m_buckets[bucket].first) return m_buckets[bucket].first;
    }
    return nullptr;
}

CDS_Map::Node* CDS_Map::LastFrom(int64_t bucket) const {
    for (; bucket >= 0; --bucket) {
        if (m_buckets[bucket].last) return m_buckets[bucket].last;
    }
    return nullptr;
}

CDS_MapEntry* CDS_Map::FindFirst() const { return FirstFrom(0); }
CDS_MapEntry* CDS_Map::FindLast() const { return LastFrom(m_mask); }

CDS_MapEntry* CDS_Map::Next(const CDS_MapEntry* entry) const {
    const Node* node = static_cast<const Node*>(entry);
    if (node->next) return node->next;
    return FirstFrom(static_cast<int64_t>(node->hash & static_cast<uint32_t>(m_mask)) + 1);
}

CDS_MapEntry* CDS_Map::Previous(const CDS_MapEntry* entry) const {
    const Node* node = static_cast<const Node*>(entry);
    if (node->prev) return node->prev;
    return LastFrom(static_cast<int64_t>(node->hash & static_cast<uint32_t>(m_mask)) - 1);
}

// The first entry in iteration order whose key compares equal, and the entry before it.
CDS_Map::Node* CDS_Map::WalkFind(const ScriptValue* key, Node** before) const {
    Node* previous = nullptr;
    for (Node* node = FirstFrom(0); node; node = static_cast<Node*>(Next(node))) {
        if (DsValue_Equal(&node->key, key)) {
            *before = previous;
            return node;
        }
        previous = node;
    }
    return nullptr;
}

// Walking a whole map entry by entry would be quadratic if every step searched from the
// first entry. Where every key equal to this one must share its hash, the hash finds the same
// entry the walk would; otherwise the walk runs.
CDS_MapEntry* CDS_Map::FindNext(const ScriptValue* key) const {
    if (KeysOrderedByHash(key)) {
        const Node* node = FindNode(key, DsValue_Hash(key));
        return node ? Next(node) : nullptr;
    }
    Node* before = nullptr;
    const Node* node = WalkFind(key, &before);
    return node ? Next(node) : nullptr;
}

CDS_MapEntry* CDS_Map::FindPrevious(const ScriptValue* key) const {
    if (KeysOrderedByHash(key)) {
        const Node* node = FindNode(key, DsValue_Hash(key));
        return node ? Previous(node) : nullptr;
    }
    Node* before = nullptr;
    return WalkFind(key, &before) ? before : nullptr;
}

bool CDS_Map::AddRealOrString(const char* key, double number, const char* text) {
    ScriptValue k{}, v{};
    ScriptValue_MakeString(&k, key ? key : "");
    if (text) {
        ScriptValue_MakeString(&v, text);
    } else {
        ScriptValue_SetReal(&v, number);
    }
    const bool added = Add(&k, &v);
    ScriptValue_Free(&k);
    ScriptValue_Free(&v);
    return added;
}

CDS_MapEntry* CDS_Map::FindText(const char* key) const {
    if (!key) return nullptr;
    // A string on the stack: Find only compares it.
    ScriptString text{const_cast<char*>(key), 1, static_cast<int32_t>(std::strlen(key))};
    ScriptValue k{};
    k.str = &text;
    k.kind = VALUE_STRING;
    return Find(&k);
}

void CDS_Map::CollectObjects(GCRootList* roots) const {
    for (const Node* node = FirstFrom(0); node; node = static_cast<Node*>(Next(node))) {
        GC_CollectValueObject(&node->key, roots);
        GC_CollectValueObject(&node->value, roots);
    }
}
