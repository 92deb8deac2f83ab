// The compiled game's interface with the engine: the link record through which the engine
// reaches the game's tables (its variable and function references and its code bodies), and
// the link step that binds them by name when the data file is loaded.
#pragma once

#include <cstddef>
#include <cstdint>

class CInstance;
struct CallstackRecord;
struct ScriptValue;

struct VariableRef {
    const char* name;
    int32_t id;  // the game's own variables: slot order 0, 1, 2...; every other name -1 until bound
};

struct FunctionRef {
    const char* name;
    int32_t id;  // call id once bound: registry index, 100000 + script, 500000 + extension
};

// A compiled script: (self, other, result, argument count, arguments) -> result.
using ScriptFunction = ScriptValue* (*)(CInstance* self, CInstance* other, ScriptValue* result,
                                        int32_t argumentCount, ScriptValue** args);
// A compiled event handler or code body: (self, other).
using EventFunction = void (*)(CInstance* self, CInstance* other);

// One code body of the compiled game: a script (function) or an event handler or other code
// body (event). The data file's code entries are bound to bodies by name; code records run
// event with (self, other), or function with their result. A body named "tsl_Script_<name>"
// with a function is script <name> of the script table.
struct ScriptTableEntry {
    const char* name;
    ScriptFunction function;
    EventFunction event = nullptr;
};

struct GameLinkRecord {
    const uint8_t* embeddedImage;  // a data-file image in memory; null: read the file from disk
    size_t embeddedImageSize;
    int32_t globalVariableCount;
    int32_t instanceVariableCount;
    int32_t scriptCount;
    VariableRef** variableRefs;  // null-terminated
    FunctionRef** functionRefs;  // null-terminated
    ScriptTableEntry* scriptTable;  // scriptCount entries: every compiled body, in no set order
    CallstackRecord** callstackTop;
};

// The compiled game's link record; null until the game is loaded.
extern GameLinkRecord* g_GameLink;
// The game's number of global variable slots, from the record when it gives one.
extern int32_t g_GlobalVariableCount;

// Binds the compiled game to the engine: builds the script table from the record's code
// bodies, binds every variable reference to a built-in variable or a slot id (naming the
// game's own variables' slots in the instance and global name lists) and every function
// reference to its call id, and forgets the code binding of an earlier load. Two bodies
// under one name, or a function name that nothing answers to, fail the load: the error is
// shown and the process ends with exit code 1 (or the game, when launched from another game);
// false is returned when that exit comes back.
bool GameLink_Bind(GameLinkRecord* record);

// Binds code index i to the compiled body named names[i] (Code_BindBodies), so a file whose
// entries come in another order than the bodies still runs each under its own name. A name
// that no body answers to fails the load as above. Bodies no entry names stay unused. Without
// a compiled game there is nothing to bind. The names are read here, not kept.
bool GameLink_BindCode(const char* const* names, int32_t count);

// A load that cannot go on ends here: the message is shown, then the process ends with exit
// code 1 (the game, when another game launched this run). Returns false when that exit comes
// back.
bool GameLink_FailLoad(const char* message);
