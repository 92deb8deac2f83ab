// Code records: every piece of runnable code (event handlers, creation code, scripts,
// timeline moments) by its code index, and running one.
#pragma once

#include <cstdint>

#include "engine/Files/Code/Value/ScriptValue.h"

class CInstance;
struct ScriptTableEntry;

// What Code_Execute does with a record.
enum CodeKind : int32_t {
    CODE_KIND_NONE = 0,      // 0 or less: nothing to run
    CODE_KIND_COMPILED = 1,  // 1 and 2: the compiled game's function
    CODE_KIND_COMPILED_FLAGGED = 2,
    CODE_KIND_CONSTANT = 3,  // the constant value
};

// Code never comes as bytecode here: every record is the compiled game's code body bound to
// its index (or a constant), so a record has no bytecode block and nothing interprets one.
class CCode {
public:
    // Takes the body bound to index (null while none is). Records with an index of 0 or more
    // join the list of all records.
    CCode(int32_t index, int32_t flag);
    virtual ~CCode();
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    CCode* next = nullptr;  // the list of all records
    int32_t kind;
    uint8_t active = 1;
    const char* text;
    ScriptValue constantValue;
    const char* textCopy;
    const char* name = nullptr;
    int32_t index;
    const ScriptTableEntry* compiled = nullptr;
    uint8_t unlisted = 0;
    int32_t argumentCount = 0;
    int32_t argumentFlags = 0;
};

struct CodeTable {
    CCode** entries;  // null entries: positions without code
    int32_t count;
    int32_t capacity;
};
extern CodeTable g_CodeTable;

struct CodeList {
    CCode* head;
    int32_t count;
};
extern CodeList g_CodeList;

// Off with -oldexec: running a code record then does nothing.
extern bool g_CodeExecutionEnabled;

// Binds code index i to bodies[i] (null: no body): records made from now on, and every listed
// record made before (objects and rooms come before the code in a data file), run that body.
// The table is kept, not copied; null and 0 unbind.
void Code_BindBodies(const ScriptTableEntry* const* bodies, int32_t count);
// The body bound to a code index; null outside the bound table.
const ScriptTableEntry* Code_BoundBody(int32_t index);

// Appends a record for code index (a null entry for -1) and returns its table position. The
// first call sizes the table to the game's code count; with no code at all nothing is added
// and 0 is returned.
int32_t Code_Add(int32_t index, int32_t flag);
// Null at or beyond the table's count.
CCode* Code_Get(int32_t position);
// Runs the record for self and other (Code_Execute); always true.
bool Code_Run(CInstance* self, CInstance* other, CCode* code, ScriptValue* result, int32_t argumentCount);
bool Code_RunToValue(CInstance* self, CInstance* other, CCode* code, ScriptValue* result,
                     int32_t argumentCount);
// Deletes every record and empties the table (a reload builds it again).
void Code_Clear();
void Code_Finalise();

// Runs a code record: an event body with (self, other), a script with its result, or the
// record's constant copied into result. Always true.
bool Code_Execute(CInstance* self, CInstance* other, CCode* code, ScriptValue* result, int32_t argumentCount);
