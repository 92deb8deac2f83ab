// The compiled game's code as the data generator sees it: every registered body by name, and
// for an event handler the object and event it handles. The code-listing tool prints this;
// tests build their data files' code entries and event tables from it.
#pragma once

#include <cstdint>

namespace tsl {

struct CodeListEntry {
    const char* name;     // tsl_Object_objDemo_Create_0, tsl_Script_PlayerHurt
    const char* object;   // an event handler's object; null for other code
    int32_t eventType;    // an event handler's event type; -1 for other code
    const char* subtype;  // the event number as written, or a collision's other object
    const char* script;   // a script's name; null for other code
};

// In registration order (which varies with the link order; the names do not).
int32_t CodeListCount();
// Null outside the list.
const CodeListEntry* CodeListAt(int32_t index);

}  // namespace tsl
