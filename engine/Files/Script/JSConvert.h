// Value conversions of the object runtime, as far as the value layer needs them.
#pragma once

struct ScriptValue;

// ToNumber into a fresh result value (kind number). Returns 0 when done; 1 when the value
// cannot be converted; 2 when an exception is pending.
int F_JS_ToNumber(ScriptValue* result, ScriptValue* value);
