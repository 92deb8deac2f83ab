// ds_map built-ins. Each runs under the "DsMutex" from before it reads its arguments until its
// result is set (engine threads build maps too), except the secure files and buffers, whose
// JSON conversion takes it. A bad map index is reported and leaves the result as it was
// unless the built-in presets it; values and keys handed back drop their nested marks.
#include <cstring>

#include "engine/Files/Base/LoadSave.h"
#include "engine/Files/Buffer/IBuffer.h"
#include "engine/Files/Code/Compiled/BuiltinFamily.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Support/DataStructures/DsBuiltinSupport.h"
#include "engine/Files/Support/DataStructures/DsList.h"
#include "engine/Files/Support/DataStructures/DsMap.h"
#include "engine/Files/Support/DataStructures/DsSecure.h"
#include "engine/Platform/MemoryManager.h"

namespace {

// A secure file larger than this is not a map file.
constexpr size_t kSecureFileMax = 64u << 20;

CDS_Map* FindMap(int32_t index) { return static_cast<CDS_Map*>(DsBuiltin_Find(DS_KIND_MAP, index)); }
CDS_Map* MapArg(ScriptValue* args) { return FindMap(Arg_GetInt32(args, 0)); }

// A key or value for a script: a copy without marks, undefined for no entry.
void Hand(ScriptValue* result, const CDS_MapEntry* entry, bool key) {
    if (entry) {
        DsValue_CopyOut(result, key ? &entry->key : &entry->value);
    } else {
        DsResult_SetUndefined(result);
    }
}

// The value of the nesting built-ins: a copy of the argument carrying the mark.
struct Marked {
    Marked(const ScriptValue* value, uint32_t mark) {
        ScriptValue_Copy(&v, value);
        v.kind = (v.kind & ~0xF0000000u) | mark;
    }
    ~Marked() { ScriptValue_Free(&v); }
    ScriptValue v;
};

// ds_map_add_list / _map: the value must be a plain number naming a live structure.
void AddNested(ScriptValue* result, ScriptValue* args, DsKind kind) {
    DsMutexGuard guard;
    DsResult_SetReal(result, 0);
    CDS_Map* map = MapArg(args);
    if (!map) return;
    const bool list = kind == DS_KIND_LIST;
    if (args[2].kind != VALUE_REAL || !DsTable_Get(kind, Arg_GetInt32(args, 2))) {
        Error_Report(list ? "Invalid list index for value" : "Invalid map index for value", false);
        return;
    }
    const Marked value(&args[2], list ? DS_MARK_LIST : DS_MARK_MAP);
    DsResult_SetReal(result, map->Add(&args[1], &value.v) ? 1.0 : 0.0);
}

// ds_map_replace_list / _map: any value that reads as the index of a live structure.
void ReplaceNested(ScriptValue* result, ScriptValue* args, DsKind kind) {
    DsMutexGuard guard;
    DsResult_SetReal(result, 0);
    const int32_t index = Arg_GetInt32(args, 0);
    CDS_Map* map = FindMap(index);
    if (!map) return;
    const bool list = kind == DS_KIND_LIST;
    const int32_t nested = Arg_GetInt32(args, 2);
    if (!list && nested == index) {
        Error_Report("Unable to use same map for replace", false);
        return;
    }
    if (!DsTable_Get(kind, nested)) {
        Error_Report(list ? "Invalid list index for value" : "Invalid map index for value", false);
        return;
    }
    const Marked value(&args[2], list ? DS_MARK_LIST : DS_MARK_MAP);
    DsResult_SetReal(result, map->Replace(&args[1], &value.v) ? 1.0 : 0.0);
}

// The whole secure text of a map: "{ }" when the map is missing or gives no JSON.
char* SecureText(int32_t map) {
    char* json = g_DsHooks.encodeMap && DsMap_Exists(map) ? g_DsHooks.encodeMap(map) : nullptr;
    char* text = DsSecure_Encode(json);
    MemoryManager_Free(json);
    return text;
}

// A new map from the bytes of a secure file or buffer; -1 when they are not one.
int32_t SecureLoad(const uint8_t* bytes, size_t size) {
    char* json = DsSecure_Decode(bytes, size);
    const int32_t map = json && g_DsHooks.decodeToMap ? g_DsHooks.decodeToMap(json) : -1;
    MemoryManager_Free(json);
    return map;
}

}  // namespace

void DsMap_FindValueChecked(ScriptValue* result, int32_t map, const ScriptValue* key) {
    DsMutexGuard guard;
    if (CDS_Map* m = FindMap(map)) Hand(result, m->Find(key), false);
}

void DsMap_SetChecked(int32_t map, const ScriptValue* key, const ScriptValue* value) {
    DsMutexGuard guard;
    if (CDS_Map* m = FindMap(map)) m->Set(key, value);
}

bool F_DsMapAdd_Direct(int32_t map, const ScriptValue* key, const ScriptValue* value) {
    DsMutexGuard guard;
    CDS_Map* m = static_cast<CDS_Map*>(DsTable_Get(DS_KIND_MAP, map));
    if (!m) {
        Error_Raise("Data structure with index %d, does not exist", map);
        return false;
    }
    return m->Add(key, value);
}

// A bucket count is taken only when the call passes exactly one argument; the map keeps at
// least one bucket.
WL_BUILTIN(F_DsMapCreate) {
    DsMutexGuard guard;
    DsResult_SetReal(result, DsMap_Create(argc == 1 ? Arg_GetInt32(args, 0) : 256));
}

// A destroyed index below the count is ignored; one outside the table is reported.
WL_BUILTIN(F_DsMapDestroy) {
    DsMutexGuard guard;
    if (!DsTable_Destroy(DS_KIND_MAP, Arg_GetInt32(args, 0))) Error_Report(kDsNoSuchStructure, false);
}

WL_BUILTIN(F_DsMapClear) {
    DsMutexGuard guard;
    if (CDS_Map* map = MapArg(args)) map->Clear();
}

WL_BUILTIN(F_DsMapCopy) {
    DsMutexGuard guard;
    CDS_Map* destination = MapArg(args);
    if (!destination) return;
    if (CDS_Map* source = FindMap(Arg_GetInt32(args, 1))) destination->Copy(source);
}

WL_BUILTIN(F_DsMapSize) {
    DsMutexGuard guard;
    if (CDS_Map* map = MapArg(args)) DsResult_SetReal(result, map->Size());
}

WL_BUILTIN(F_DsMapEmpty) {
    DsMutexGuard guard;
    if (CDS_Map* map = MapArg(args)) DsResult_SetReal(result, map->Empty() ? 1.0 : 0.0);
}

WL_BUILTIN(F_DsMapAdd) {
    DsMutexGuard guard;
    DsResult_SetReal(result, 0);
    if (CDS_Map* map = MapArg(args)) DsResult_SetReal(result, map->Add(&args[1], &args[2]) ? 1.0 : 0.0);
}

WL_BUILTIN(F_DsMapSet) {
    DsMutexGuard guard;
    DsMap_SetChecked(Arg_GetInt32(args, 0), &args[1], &args[2]);
}

WL_BUILTIN(F_DsMapSetPre) {
    DsMutexGuard guard;
    DsValue_CopyOut(result, &args[2]);
    if (CDS_Map* map = MapArg(args)) map->Set(&args[1], &args[2]);
}

WL_BUILTIN(F_DsMapSetPost) {
    DsMutexGuard guard;
    if (CDS_Map* map = MapArg(args)) {
        map->Set(&args[1], &args[2], result);
        result->kind &= ~DS_MARK_BITS;
    }
}

WL_BUILTIN(F_DsMapAddList) { AddNested(result, args, DS_KIND_LIST); }
WL_BUILTIN(F_DsMapAddMap) { AddNested(result, args, DS_KIND_MAP); }

WL_BUILTIN(F_DsMapReplace) {
    DsMutexGuard guard;
    DsResult_SetReal(result, 0);
    if (CDS_Map* map = MapArg(args)) DsResult_SetReal(result, map->Replace(&args[1], &args[2]) ? 1.0 : 0.0);
}

WL_BUILTIN(F_DsMapReplaceList) { ReplaceNested(result, args, DS_KIND_LIST); }
WL_BUILTIN(F_DsMapReplaceMap) { ReplaceNested(result, args, DS_KIND_MAP); }

WL_BUILTIN(F_DsMapDelete) {
    DsMutexGuard guard;
    if (CDS_Map* map = MapArg(args)) map->Delete(&args[1]);
}

WL_BUILTIN(F_DsMapExists) {
    DsMutexGuard guard;
    if (CDS_Map* map = MapArg(args)) DsResult_SetReal(result, map->Exists(&args[1]) ? 1.0 : 0.0);
}

WL_BUILTIN(F_DsMapFindValue) {
    DsMutexGuard guard;
    DsMap_FindValueChecked(result, Arg_GetInt32(args, 0), &args[1]);
}

WL_BUILTIN(F_DsMapFindPrevious) {
    DsMutexGuard guard;
    if (CDS_Map* map = MapArg(args)) Hand(result, map->FindPrevious(&args[1]), true);
}

WL_BUILTIN(F_DsMapFindNext) {
    DsMutexGuard guard;
    if (CDS_Map* map = MapArg(args)) Hand(result, map->FindNext(&args[1]), true);
}

WL_BUILTIN(F_DsMapFindFirst) {
    DsMutexGuard guard;
    if (CDS_Map* map = MapArg(args)) Hand(result, map->FindFirst(), true);
}

WL_BUILTIN(F_DsMapFindLast) {
    DsMutexGuard guard;
    if (CDS_Map* map = MapArg(args)) Hand(result, map->FindLast(), true);
}

WL_BUILTIN(F_DsMapWrite) {
    DsMutexGuard guard;
    if (CDS_Map* map = MapArg(args)) DsResult_TakeText(result, map->Write());
}

// A third argument is read when given, and means nothing to a map.
WL_BUILTIN(F_DsMapRead) {
    DsMutexGuard guard;
    CDS_Map* map = MapArg(args);
    if (!map) return;
    const char* text = Arg_GetString(args, 1);
    if (argc >= 3) Arg_GetInt32(args, 2);
    map->Read(text);
}

// A missing map is saved as "{ }", without a report.
WL_BUILTIN(F_DsMapSecureSave) {
    const int32_t map = Arg_GetInt32(args, 0);
    const char* name = Arg_GetString(args, 1);
    DsResult_SetReal(result, 0);
    if (!name || !*name) return;
    char* text = SecureText(map);
    LoadSave_WriteSaveFile(name, text, std::strlen(text));
    MemoryManager_Free(text);
}

WL_BUILTIN(F_DsMapSecureLoad) {
    const char* name = Arg_GetString(args, 0);
    DsResult_SetReal(result, -1);
    if (!name || !*name) return;
    size_t size = 0;
    uint8_t* bytes = LoadSave_ReadFile(name, &size, nullptr, kSecureFileMax);
    if (!bytes) return;
    DsResult_SetReal(result, SecureLoad(bytes, size));
    MemoryManager_Free(bytes);
}

// The bytes from the buffer's position to its end.
WL_BUILTIN(F_DsMapSecureLoadBuffer) {
    const int32_t index = Arg_GetInt32(args, 0);
    DsResult_SetReal(result, -1);
    IBuffer* buffer = g_DsHooks.findBuffer ? g_DsHooks.findBuffer(index) : nullptr;
    if (!buffer || !buffer->data || buffer->position < 0 || buffer->position > buffer->size) return;
    DsResult_SetReal(result, SecureLoad(buffer->data + buffer->position, static_cast<size_t>(buffer->size - buffer->position)));
}

WL_BUILTIN(F_DsMapSecureSaveBuffer) {
    const int32_t map = Arg_GetInt32(args, 0);
    const int32_t index = Arg_GetInt32(args, 1);
    IBuffer* buffer = g_DsHooks.findBuffer ? g_DsHooks.findBuffer(index) : nullptr;
    if (!buffer) {
        DsResult_SetReal(result, -1);
        Error_Raise("Illegal Buffer Index %d", index);
        return;
    }
    ScriptValue text;
    ScriptValue_InitUnset(&text);
    DsResult_TakeText(&text, SecureText(map));
    DsResult_SetReal(result, buffer->Write(BUFFER_TEXT, &text));
    ScriptValue_Free(&text);
}

// ---- Entries for other subsystems -----------------------------------------------------------
namespace {

// Runs a (map, key, value) built-in; whether its result is 1.
bool RunWithKey(BuiltinFunction function, int32_t map, const char* key, const ScriptValue& value) {
    ScriptValue args[3], result;
    ScriptValue_SetReal(&args[0], map);
    ScriptValue_SetUndefined(&args[1]);
    ScriptValue_SetString(&args[1], key ? key : "");
    args[2] = value;
    ScriptValue_SetUndefined(&result);
    function(&result, nullptr, nullptr, 3, args);
    ScriptValue_Free(&args[1]);
    return result.kind == VALUE_REAL && result.real == 1.0;
}

ScriptValue Real(double value) {
    ScriptValue v;
    ScriptValue_SetReal(&v, value);
    return v;
}

}  // namespace

bool DsMapBuiltin_AddReal(int32_t map, const char* key, double value) { return RunWithKey(F_DsMapAdd, map, key, Real(value)); }

bool DsMapBuiltin_AddInt(int32_t map, const char* key, int32_t value) { return DsMapBuiltin_AddReal(map, key, value); }

bool DsMapBuiltin_AddInt64(int32_t map, const char* key, int64_t value) {
    ScriptValue v;
    ScriptValue_SetInt64(&v, value);
    return RunWithKey(F_DsMapAdd, map, key, v);
}

bool DsMapBuiltin_AddString(int32_t map, const char* key, const char* value) {
    ScriptValue v;
    ScriptValue_SetUndefined(&v);
    ScriptValue_SetString(&v, value ? value : "");
    const bool added = RunWithKey(F_DsMapAdd, map, key, v);
    ScriptValue_Free(&v);
    return added;
}

bool DsMapBuiltin_AddList(int32_t map, const char* key, int32_t list) {
    return RunWithKey(F_DsMapAddList, map, key, Real(list));
}

void DsMapBuiltin_Clear(int32_t map) {
    ScriptValue index = Real(map), result;
    ScriptValue_SetUndefined(&result);
    F_DsMapClear(&result, nullptr, nullptr, 1, &index);
}
