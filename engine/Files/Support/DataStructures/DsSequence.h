// ds_stack, ds_queue and ds_priority storage. Pop, dequeue and the finds return the element's
// slot, which keeps its value until it is overwritten: callers copy from it at once.
#pragma once

#include <cstdint>

#include "engine/Files/Support/DataStructures/DsValue.h"

struct GCRootList;

class CDS_Stack : public DsAllocated {
public:
    CDS_Stack() = default;
    ~CDS_Stack();
    CDS_Stack(const CDS_Stack&) = delete;
    CDS_Stack& operator=(const CDS_Stack&) = delete;

    void Push(const ScriptValue* value);
    ScriptValue* Pop();  // the former top's slot, null when empty
    ScriptValue* Top() const { return m_count > 0 ? &m_items[m_count - 1] : nullptr; }
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    void Clear();  // frees the storage
    void Copy(const CDS_Stack* source);
    char* Write() const;
    bool Read(const char* text, bool legacy);
    void CollectObjects(GCRootList* roots) const;

private:
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    ScriptValue* m_items = nullptr;  // popped slots keep their values until overwritten
};

class CDS_Queue : public DsAllocated {
public:
    CDS_Queue() = default;
    ~CDS_Queue();
    CDS_Queue(const CDS_Queue&) = delete;
    CDS_Queue& operator=(const CDS_Queue&) = delete;

    void Enqueue(const ScriptValue* value);
    // The former head's slot, null when empty. More than 16 (and more than half the) slots
    // before the head move the live ones down; the returned slot is never among those written.
    ScriptValue* Dequeue();
    ScriptValue* Head() const { return m_end > m_head ? &m_items[m_head] : nullptr; }
    ScriptValue* Tail() const { return m_end > m_head ? &m_items[m_end - 1] : nullptr; }
    int32_t Size() const { return m_end - m_head; }
    bool Empty() const { return m_end == m_head; }
    void Clear();  // the storage stays for the next enqueue
    void Copy(const CDS_Queue* source);
    char* Write() const;
    bool Read(const char* text, bool legacy);
    void CollectObjects(GCRootList* roots) const;

private:
    int32_t m_end = 0;
    int32_t m_head = 0;
    int32_t m_capacity = 0;
    ScriptValue* m_items = nullptr;  // dequeued slots keep their values until overwritten
};

// Pairs of (value, priority) in two parallel, unordered arrays.
class CDS_Priority : public DsAllocated {
public:
    CDS_Priority() = default;
    ~CDS_Priority();
    CDS_Priority(const CDS_Priority&) = delete;
    CDS_Priority& operator=(const CDS_Priority&) = delete;

    void Add(const ScriptValue* value, const ScriptValue* priority);
    void ChangePriority(const ScriptValue* value, const ScriptValue* priority);  // first equal value
    ScriptValue* FindPriority(const ScriptValue* value) const;  // of the first equal value
    // The value with the highest or lowest priority, the earliest stored winning ties.
    ScriptValue* FindMax() const;
    ScriptValue* FindMin() const;
    // out receives the removed value (the number 0 when empty); the last pair fills the hole.
    void DeleteMax(ScriptValue* out);
    void DeleteMin(ScriptValue* out);
    void DeleteValue(const ScriptValue* value);  // the first equal one
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    void Clear();  // frees the storage
    void Copy(const CDS_Priority* source);
    char* Write() const;
    bool Read(const char* text, bool legacy);
    void CollectObjects(GCRootList* roots) const;

private:
    int32_t Best(int sign) const;  // -1 when empty
    int32_t FindValue(const ScriptValue* value) const;
    void DeleteBest(int sign, ScriptValue* out);
    void RemoveAt(int32_t i);
    void Reserve(int64_t pairs);

    int32_t m_count = 0;
    int32_t m_valueCapacity = 0;
    ScriptValue* m_values = nullptr;
    int32_t m_priorityCapacity = 0;
    ScriptValue* m_priorities = nullptr;
};
