// The object runtime's comparisons: loose equality (==), strict equality (===) and the
// relational comparison behind <, >, <= and >=. bool counts as a number-like kind; the
// engine's own kinds (arrays, pointers, vectors, int32, int64, accessors) are never loosely
// equal, not even to themselves.
#pragma once

struct ScriptValue;

// Writes 1.0 (equal) or 0.0 into result's payload; the caller sets its kind. Returns 0; 1 when
// a conversion failed (a TypeError has been thrown); 2 when an exception is pending.
int JS_Equals(ScriptValue* result, ScriptValue* x, ScriptValue* y);

// Never converts, never fails. A number equals an int32 of the same value, but an int32 equals
// nothing.
bool JS_StrictEquals(const ScriptValue* x, const ScriptValue* y);

// Whether x < y, into a fresh result: the number 1 or 0, or undefined when either side is NaN.
// leftFirst decides which side is made a primitive first. Returns 0 or the failing
// conversion's status (a TypeError has been thrown for 1).
int JS_Compare(ScriptValue* result, ScriptValue* x, ScriptValue* y, bool leftFirst);
