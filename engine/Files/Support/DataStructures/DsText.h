// The data structures' text form: a little-endian record spelled as upper-case hexadecimal,
// a header per kind (the current one written; it and the older one read) and one value
// record per element.
#pragma once

#include <cstdint>

class SupportStream;
struct ScriptValue;

enum DsReadMode : int32_t {
    DS_READ_CURRENT,  // every kind of the value table
    DS_READ_OLD,      // older headers: only numbers, strings and arrays carry a payload
    DS_READ_LEGACY,   // every record a kind, a number and a text; the element is the text
};

// One value record: the kind (marks and flags left out), then its payload.
void DsValue_Write(SupportStream* stream, const ScriptValue* value);
// Releases value, then reads one record into it. False when a count in the record (an
// array's) is more than the rest of the stream can hold; value then holds what was read.
bool DsValue_Read(ScriptValue* value, SupportStream* stream, DsReadMode mode);
