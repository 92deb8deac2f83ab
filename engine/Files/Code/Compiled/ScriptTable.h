// The script table: the compiled game's scripts by index, found by name. Script n is called
// with the call id 100000 + n.
#pragma once

#include <cstdint>

struct ScriptTableEntry;

class CScript {
public:
    const char* name;                   // the link record's text; Script_Find maps it as added
    const ScriptTableEntry* compiled;   // {name, function}: the native script
    int32_t codeIndex;                  // its code record; negative when it has no code
};

// The index of the last script added with this name; -1 when none.
int32_t Script_Find(const char* name);
// Null outside the table.
CScript* Script_Get(int32_t index);
int32_t Script_Count();
// Appends a script and returns its index.
int32_t Script_Add(const char* name, const ScriptTableEntry* compiled, int32_t codeIndex);
// Deletes every script (before the data file is dispatched again).
void Script_Reset();
void Script_Finalise();
