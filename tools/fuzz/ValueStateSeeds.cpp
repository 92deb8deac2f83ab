// Writes the value save-state fuzzer's seed files with the engine's own writer: one value of
// each kind, nested arrays holding texts and numbers, and the saved globals of a game.
#include <cstdio>
#include <string>

#include "engine/Files/Buffer/IBuffer.h"
#include "engine/Files/Buffer/ValueState.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Compiled/Variables.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Host/System/HostFile.h"

namespace {

std::string g_dir;
bool g_ok = true;

void Save(const char* file, IBuffer* buffer) {
    const std::string path = g_dir + "/" + file;
    g_ok &= HostFile_WriteAll(path.c_str(), buffer->data, static_cast<size_t>(buffer->position)) == HostFileStatus::Ok;
}

void SaveValue(const char* file, const ScriptValue* v) {
    IBuffer buffer(0, BUFFER_GROW, 1);
    g_ok &= ScriptValue_SaveState(v, &buffer);
    Save(file, &buffer);
}

void Put(ScriptValue* array, int32_t row, int32_t column, const ScriptValue* v) {
    ScriptValue_SetIndexed(array, v, row * ARRAY_ROW_STRIDE + column);
}

// Two rows of mixed kinds, with a nested array of a text and a number.
void BuildNested(ScriptValue* array) {
    ScriptValue item, inner;
    ScriptValue_SetUndefined(&inner);
    ScriptValue_SetString(&item, "deep");
    Put(&inner, 0, 0, &item);
    ScriptValue_Free(&item);
    ScriptValue_SetReal(&item, 7.25);
    Put(&inner, 1, 1, &item);
    ScriptValue_SetString(&item, "first");
    Put(array, 0, 0, &item);
    ScriptValue_Free(&item);
    ScriptValue_SetInt32(&item, -12);
    Put(array, 0, 1, &item);
    ScriptValue_SetInt64(&item, -5000000000LL);
    Put(array, 1, 0, &item);
    ScriptValue_SetBool(&item, true);
    Put(array, 1, 1, &item);
    Put(array, 1, 2, &inner);
    ScriptValue_Free(&inner);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    g_dir = argv[1];

    ScriptValue v;
    ScriptValue_SetReal(&v, 1.5);
    SaveValue("real", &v);
    ScriptValue_SetInt64(&v, 1LL << 40);
    SaveValue("int64", &v);
    ScriptValue_SetUndefined(&v);
    SaveValue("undefined", &v);
    ScriptValue_SetString(&v, "text");
    SaveValue("string", &v);
    ScriptValue_Free(&v);
    ScriptValue_SetUndefined(&v);
    BuildNested(&v);
    SaveValue("nested", &v);

    // A game's globals: a text, the nested array and an unset one, then a short flag table.
    GlobalObject_Create(3);
    g_GlobalVariableCount = 3;
    ScriptValue_SetString(g_GlobalObject->SlotAt(0), "hello");
    ScriptValue_Copy(g_GlobalObject->SlotAt(1), &v);
    GlobalVarFlags_Init();
    GlobalVarFlags.bytes[1] = 1;
    GlobalVarFlags.length = 4;
    IBuffer globals(0, BUFFER_GROW, 1);
    g_ok &= Globals_SaveState(&globals);
    Save("globals", &globals);
    ScriptValue_Free(&v);
    return g_ok ? 0 : 1;
}
