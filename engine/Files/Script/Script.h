// The scripts' side of start-up; the script table itself is the compiled code's
// (engine/Files/Code/Compiled/ScriptTable.h).
#pragma once

// The scripts' prepare step at start-up; false when a script cannot be bound to its code.
bool Script_Prepare();
