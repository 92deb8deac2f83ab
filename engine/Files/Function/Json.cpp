#include "engine/Files/Function/Json.h"

#include <json-c/json.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Files/Code/Object/ObjectRuntime.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueText.h"
#include "engine/Files/Script/JSObject.h"
#include "engine/Files/Support/DataStructures/DsList.h"
#include "engine/Files/Support/DataStructures/DsMap.h"
#include "engine/Files/Support/DataStructures/DsTables.h"
#include "engine/Platform/MemoryManager.h"
#include "engine/Platform/NumberConvert.h"

namespace {

// The containers being converted, outermost first: one met again is a cycle and prints null,
// and so does anything nested deeper than the printer's stack allows for.
constexpr size_t kMaxDepth = 1000;

class Encoder {
public:
    json_object* Value(const ScriptValue* value);

private:
    bool Enter(const void* container);
    void Leave() { m_open.pop_back(); }
    json_object* Map(const CDS_Map* map);
    json_object* List(const CDS_List* list);
    json_object* Array(const ScriptArray* array);
    json_object* Object(ZQObjectBase* object);

    std::vector<const void*> m_open;
};

bool Encoder::Enter(const void* container) {
    if (m_open.size() >= kMaxDepth) return false;
    for (const void* open : m_open) {
        if (open == container) return false;
    }
    m_open.push_back(container);
    return true;
}

// The structure index a marked value holds; -1 for a kind that holds none.
int32_t MarkedIndex(const ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_REAL: return Number_TruncToInt32(value->real);
        case VALUE_INT32: return value->i32;
        case VALUE_INT64: return value->i64 >= 0 && value->i64 <= INT32_MAX ? static_cast<int32_t>(value->i64) : -1;
        default: return -1;
    }
}

// A key as an object member's name: a string as it is, anything else its printable text.
std::string KeyText(const ScriptValue* key) {
    if (key->Kind() == VALUE_STRING) return key->str && key->str->text ? key->str->text : "";
    char* base = nullptr;
    char* cursor = nullptr;
    int32_t capacity = 0;
    ScriptValue_AppendText(&cursor, &base, &capacity, key);
    std::string text = base && cursor ? std::string(base, static_cast<size_t>(cursor - base)) : std::string();
    if (base) Code_Free(base);
    return text;
}

json_object* Encoder::Map(const CDS_Map* map) {
    if (!Enter(map)) return nullptr;
    json_object* object = json_object_new_object();
    for (const CDS_MapEntry* e = map->FindFirst(); e; e = map->Next(e)) {
        json_object_object_add(object, KeyText(&e->key).c_str(), Value(&e->value));
    }
    Leave();
    return object;
}

json_object* Encoder::List(const CDS_List* list) {
    if (!Enter(list)) return nullptr;
    json_object* array = json_object_new_array_ext(list->Size());
    for (int32_t i = 0; i < list->Size(); ++i) json_object_array_add(array, Value(list->GetItem(i)));
    Leave();
    return array;
}

json_object* Encoder::Array(const ScriptArray* source) {
    if (!Enter(source)) return nullptr;
    json_object* array = json_object_new_array();
    for (int32_t row = 0; row < source->rowCount; ++row) {
        const ArrayRow& r = source->rows[row];
        for (int32_t column = 0; column < r.length; ++column) json_object_array_add(array, Value(&r.values[column]));
    }
    Leave();
    return array;
}

// A struct: its enumerable own members, read without running accessors.
json_object* Encoder::Object(ZQObjectBase* source) {
    if (!source || !Enter(source)) return nullptr;
    json_object* object = json_object_new_object();
    PropertyIterator it{};
    PropertyIterator_InitEnumerable(&it, source);
    ScriptValue name{};
    ScriptValue_SetUndefined(&name);
    while (PropertyIterator_Next(&it, &name)) {
        const char* text = ScriptValue_GetText(&name);
        ScriptValue member{};
        ScriptValue_InitUnset(&member);
        JS_Object_GetProperty(source, &member, text ? text : "");
        json_object_object_add(object, text ? text : "", Value(&member));
        ScriptValue_Free(&member);
    }
    ScriptValue_Free(&name);
    PropertyIterator_Release(&it);
    Leave();
    return object;
}

json_object* Encoder::Value(const ScriptValue* value) {
    if (value->kind & DS_MARK_MAP) {
        const CDS_Map* map = DsMap_Get(MarkedIndex(value));
        return map ? Map(map) : nullptr;
    }
    if (value->kind & DS_MARK_LIST) {
        const CDS_List* list = DsList_Get(MarkedIndex(value));
        return list ? List(list) : nullptr;
    }
    switch (value->Kind()) {
        case VALUE_REAL: return json_object_new_double(value->real);
        case VALUE_STRING:
            return json_object_new_string(value->str && value->str->text ? value->str->text : "");
        // 64-bit integers keep every bit: taking only the low word would change the number.
        case VALUE_INT32: return json_object_new_int(value->i32);
        case VALUE_INT64: return json_object_new_int64(value->i64);
        case VALUE_BOOL: return json_object_new_boolean(value->real != 0.0);
        case VALUE_PTR: {
            char text[32];
            std::snprintf(text, sizeof text, "%p", value->ptr);
            return json_object_new_string(text);
        }
        case VALUE_ARRAY: return value->arr ? Array(value->arr) : nullptr;
        case VALUE_OBJECT: return Object(value->obj);
        default: return nullptr;
    }
}

// ---- JSON to values -------------------------------------------------------------------------

// A new structure of the kind in its table's lowest free slot; the result is its index.
int32_t Publish(DsKind kind, void* structure) {
    const int32_t index = DsTable_AllocIndex(kind);
    g_DsTables[kind].slots[index] = structure;
    return index;
}

// out (a fresh cell) becomes the index marked as a nested map or list.
void SetMarked(ScriptValue* out, int32_t index, uint32_t mark) {
    ScriptValue_SetReal(out, index);
    out->kind |= mark;
}

// Releases a value that was not stored: a nested structure it names goes with it.
void Discard(ScriptValue* value) {
    if (value->kind & (DS_MARK_MAP | DS_MARK_LIST)) DsTables_DestroyMarked(value);
    value->kind &= VALUE_KIND_MASK;
    ScriptValue_Free(value);
}

void Fill(CDS_Map* map, const json_object* object) {
    json_object_object_foreach(const_cast<json_object*>(object), key, node) {
        ScriptValue k{}, v{};
        ScriptValue_MakeString(&k, key);
        Json_ToValue(node, &v);
        if (map->Add(&k, &v)) {
            ScriptValue_Free(&v);
        } else {
            Discard(&v);
        }
        ScriptValue_Free(&k);
    }
}

json_object* Parse(const char* text) {
    return text ? json_tokener_parse(text) : nullptr;
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

json_object* Json_FromValue(const ScriptValue* value) {
    DsMutexGuard guard;
    return Encoder().Value(value);
}

void Json_ToValue(const json_object* node, ScriptValue* out) {
    json_object* n = const_cast<json_object*>(node);
    switch (json_object_get_type(n)) {
        case json_type_boolean: ScriptValue_SetReal(out, json_object_get_boolean(n) ? 1.0 : 0.0); return;
        // Integers outside 32 bits keep their value rather than saturating.
        case json_type_double:
        case json_type_int: ScriptValue_SetReal(out, json_object_get_double(n)); return;
        case json_type_string:
            out->flags = 0;
            ScriptValue_MakeString(out, json_object_get_string(n));
            return;
        case json_type_object: {
            DsMutexGuard guard;
            auto* map = new CDS_Map();
            Fill(map, n);
            SetMarked(out, Publish(DS_KIND_MAP, map), DS_MARK_MAP);
            return;
        }
        case json_type_array: {
            DsMutexGuard guard;
            auto* list = new CDS_List();
            const size_t count = json_object_array_length(n);
            for (size_t i = 0; i < count; ++i) {
                ScriptValue v{};
                Json_ToValue(json_object_array_get_idx(n, i), &v);
                list->Add(&v);
                ScriptValue_Free(&v);
            }
            SetMarked(out, Publish(DS_KIND_LIST, list), DS_MARK_LIST);
            return;
        }
        default: ScriptValue_SetUndefined(out); return;
    }
}

char* Json_EncodeMap(int32_t map) {
    DsMutexGuard guard;
    if (!DsMap_Get(map)) return nullptr;
    ScriptValue marked{};
    SetMarked(&marked, map, DS_MARK_MAP);
    json_object* object = Json_FromValue(&marked);
    size_t length = 0;
    const char* text = json_object_to_json_string_length(object, JSON_C_TO_STRING_SPACED, &length);
    auto* copy = static_cast<char*>(MemoryManager_Alloc(length + 1, __FILE__, __LINE__, false));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    json_object_put(object);
    return copy;
}

int32_t Json_DecodeToMap(const json_object* object, int32_t target) {
    if (!json_object_is_type(const_cast<json_object*>(object), json_type_object)) return -1;
    DsMutexGuard guard;
    if (target >= 0) {
        if (CDS_Map* map = DsMap_Get(target)) Fill(map, object);
        return -1;
    }
    // Nested structures take their indexes first, the map that holds them last.
    auto* map = new CDS_Map();
    Fill(map, object);
    return Publish(DS_KIND_MAP, map);
}

int32_t Json_DecodeText(const char* text) {
    json_object* object = Parse(text);
    const int32_t map = object ? Json_DecodeToMap(object, -1) : -1;
    json_object_put(object);
    return map;
}

int32_t Json_Decode(const char* text) {
    if (!text) text = "";
    if (std::strncmp(text, "\xEF\xBB\xBF", 3) == 0) text += 3;
    const size_t length = std::strlen(text);
    size_t first = 0;
    while (first < length && IsBlank(text[first])) ++first;
    size_t last = length;
    while (last > first && IsBlank(text[last - 1])) --last;
    const bool blank = first == last;
    std::string wrapped;
    const char* parsed = text;
    if (blank || text[first] != '{' || text[last - 1] != '}') {
        if (!blank && text[first] == '[' && text[last - 1] == ']') {
            wrapped = std::string("{ \"default\" : ") + text + " }";
        } else {
            wrapped = std::string("{ \"default\" : \"") + text + "\" }";
        }
        parsed = wrapped.c_str();
    }
    json_object* object = Parse(parsed);
    if (!object) {
        const std::string again = std::string("{ \"default\" : \"") + parsed + "\" }";
        object = Parse(again.c_str());
    }
    if (!object) return -1;
    const int32_t map = Json_DecodeToMap(object, -1);
    json_object_put(object);
    return map;
}
