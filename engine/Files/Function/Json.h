// Conversion between JSON text and the engine's values and data structures. A JSON object is
// a ds_map, an array a ds_list; inside another structure they are its index, marked as a
// nested map (bit 31) or list (bit 30) that the holder owns.
#pragma once

#include <cstdint>

struct ScriptValue;
struct json_object;

// A new JSON node for the value (null for kinds JSON has no form for); the caller releases it
// with json_object_put. Takes the "DsMutex". A structure met again inside itself, or nested
// more than 1000 deep, is null.
json_object* Json_FromValue(const ScriptValue* value);
// Fills out (a fresh cell, nothing released) from the node; objects and arrays become new maps
// and lists, their indexes marked as nested.
void Json_ToValue(const json_object* node, ScriptValue* out);

// The map's JSON text as a new block (memory manager); null when the index names no map.
char* Json_EncodeMap(int32_t map);
// Fills a new map (target below 0; the result is its index) or the existing target map (the
// result -1) from a parsed JSON object. -1 as well when the node is no object or the target
// no map.
int32_t Json_DecodeToMap(const json_object* object, int32_t target);
// A new map from JSON text that holds an object; -1 when it does not.
int32_t Json_DecodeText(const char* text);
// json_decode: the text read as JSON, a bare array or any other text taken as the value of
// key "default"; -1 when it cannot be read.
int32_t Json_Decode(const char* text);
