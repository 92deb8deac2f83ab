// The table of named constants: the names the scripting language defines before any game code
// runs, the platform constants and the option constants the data file declares. Compiled code
// has the values built in; the table serves look-ups by name.
#pragma once

#include <cstdint>

struct ScriptValue;

struct ConstantTable {
    char** names;          // own copies; names may repeat, the latest definition wins
    ScriptValue* values;   // one per name, owned
    int32_t count;
};
extern ConstantTable g_ConstantTable;

// Appends a copy of the name and of the value.
void Code_Constant_Add(const char* name, const ScriptValue* value);
void Code_Constant_AddNumber(const char* name, double value);
// A letter or '_' first, then letters, digits or '_' (ASCII only); never empty.
bool ConstantName_IsValid(const char* text);
// Defines the trimmed name with the number 0 (the value text is not read). An invalid name
// shows "Constant name %s  is not valid." and gives false.
bool Code_Constant_AddOption(const char* name, const char* value);
// Defines the data file's option constants in order; false at the first invalid name, and
// the rest are not defined.
bool Code_Constant_Prepare(const char* const* names, const char* const* values, int32_t count);
// The value of the latest constant whose name matches without regard to case, or null.
ScriptValue* Code_Constant_Find(const char* name);
// A resource index (of the kinds start-up names, CodeHooks.h, in their order), else the latest
// constant of exactly this name, into result (true); the number -1 and false when neither
// exists.
bool Code_Constant_Resolve(const char* name, ScriptValue* result);
// Releases every name and value; the table is empty afterwards.
void Code_Constant_Clear();
// Registers the engine's constants, then the platform constants.
void Code_Constant_Init();

// Frees *owned and stores a copy of text without its leading and trailing blanks (every byte
// that, read as a signed 8-bit number, is 32 or less). A null text gives null.
void String_AssignTrimmed(char** owned, const char* text);
