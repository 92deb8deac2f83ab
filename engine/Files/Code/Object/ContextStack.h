// The stack of script objects whose top owns the values being stored (the write barrier's
// owner). Its entries are roots while a collection runs.
#pragma once

#include <cstdint>

class ZQObjectBase;

struct ContextStack {
    ZQObjectBase** entries;
    int32_t count;
    int32_t capacity;  // doubles from 1
};
extern ContextStack g_ContextStack;

// Appends (null too) while the collector is enabled; otherwise nothing.
void ContextStack_Push(ZQObjectBase* object);
// Drops the top entry when there is one; returns the new count.
int32_t ContextStack_Pop();
ZQObjectBase* ContextStack_Top();  // null when empty
