// The script call stack: every compiled script and event links a record on entry, keeps its
// current line in it and unlinks it on exit. Error reports walk the chain.
#pragma once

#include <cstdint>

struct CallstackRecord {
    CallstackRecord* previous;
    const char* name;
    int32_t line;  // 0-based source line; negative for a built-in
};

// The newest record, or null.
extern CallstackRecord* g_CallstackHead;
