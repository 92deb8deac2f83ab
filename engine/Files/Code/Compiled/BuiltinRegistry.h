// Built-in functions: the registry every built-in is entered into by its script-visible name,
// the running built-in, and the look-up that turns a name into a call id.
#pragma once

#include <cstdint>

class CInstance;
struct ScriptValue;

// A built-in writes its result into result; args holds argumentCount values.
using BuiltinFunction = void (*)(ScriptValue* result, CInstance* self, CInstance* other,
                                 int32_t argumentCount, ScriptValue* args);

struct BuiltinFunctionEntry {
    char name[64];          // script-visible name, NUL-terminated
    BuiltinFunction function;
    int32_t argumentCount;  // -1: any number
    int32_t reserved;       // -1 at registration
};

// Call ids: registry indexes from 0, scripts and extension functions above these bases.
constexpr int32_t CALL_ID_SCRIPT_BASE = 100000;
constexpr int32_t CALL_ID_EXTENSION_BASE = 500000;

// The entry being called, set and restored around every built-in call; null outside one.
extern BuiltinFunctionEntry* g_RunningBuiltin;

// Name of the running built-in for messages; the empty text when none is running.
const char* Builtin_RunningName();

// Appends an entry; its index is the number of entries registered before it. Names longer
// than 63 characters are cut to 63.
void Builtin_Register(const char* name, BuiltinFunction function, int32_t argumentCount);
// Gives the first entry with this name a new function; nothing when no entry has the name.
void Builtin_Replace(const char* name, BuiltinFunction function);
// Fills the outputs (any may be null) when 0 <= index < count; leaves them untouched otherwise.
void Builtin_GetEntry(int32_t index, BuiltinFunctionEntry** entry, BuiltinFunction* function,
                      int32_t* argumentCount);
int32_t Builtin_Count();
int32_t Builtin_Capacity();
// Frees every entry; count and capacity become 0.
void Builtin_Shutdown();

// The call id of a name: a script (scripts are searched first), an extension function, then
// the first built-in with that name. -1 and false when nothing has the name.
bool Code_FindFunction(const char* name, int32_t* id);

// One step of registering the built-in families: the name written to the debug console before
// it (null: none) and the family's registrar (null: a family that does not exist yet, whose
// step name is still written, so the log keeps its shape as families arrive). The order of
// the steps fixes every built-in's registry index; the table that names every family sits
// above them all and is handed over at start-up (CodeHooks.h).
struct BuiltinFamilyStep {
    const char* stepName;
    void (*registrar)();
};

// Runs the family steps in their order, then writes "Fini". Called when the data file's header
// is read.
void InitTSLFunctions();
