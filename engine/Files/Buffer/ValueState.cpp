#include "engine/Files/Buffer/ValueState.h"

#include "engine/Files/Buffer/IBuffer.h"
#include "engine/Files/Code/Compiled/Variables.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Platform/MemoryManager.h"
#include "engine/Platform/NumberConvert.h"

namespace {

constexpr const char* kCodeTag = "Files/Code/Code_Main";
// What a packed index can address: more rows or columns than this cannot have been saved.
constexpr int32_t kMaxRows = INT32_MAX / ARRAY_ROW_STRIDE + 1;
constexpr int32_t kMaxColumns = ARRAY_ROW_STRIDE;
// Every saved item starts with at least four bytes (a kind word or a row length).
constexpr int64_t kMinItemBytes = 4;

// ---- Saving ---------------------------------------------------------------------------------

struct SaveContext {
    IBuffer* buffer;
    const ScriptArray* path[kValueStateMaxNesting];  // arrays being written, outermost first
    int32_t depth;
    bool writeFailed;
    bool cut;
};

bool OnPath(const SaveContext& ctx, const ScriptArray* array) {
    for (int32_t i = 0; i < ctx.depth; ++i)
        if (ctx.path[i] == array) return true;
    return false;
}

void Put(SaveContext* ctx, int32_t result) {
    if (result != 0) ctx->writeFailed = true;
}

void SaveValue(SaveContext* ctx, const ScriptValue* v) {
    IBuffer* b = ctx->buffer;
    Put(ctx, Buffer_WriteInt32(b, static_cast<int32_t>(v->kind)));
    if (ctx->writeFailed) return;
    switch (v->kind) {
        case VALUE_REAL:
        case VALUE_BOOL:
            Put(ctx, b->Write(BUFFER_F64, v));
            break;
        case VALUE_STRING:
            Put(ctx, b->WriteString(ScriptValue_GetText(v)));
            break;
        case VALUE_ARRAY: {
            const ScriptArray* a = v->arr;
            if (a && ((ctx->depth == kValueStateMaxNesting && a->rowCount > 0) || OnPath(*ctx, a))) {
                // The format cannot express a cycle, and the loader refuses deeper nesting:
                // an empty array keeps the stream readable.
                ctx->cut = true;
                a = nullptr;
            }
            if (!a) {
                Put(ctx, Buffer_WriteInt32(b, 0));
                break;
            }
            ctx->path[ctx->depth++] = a;
            Put(ctx, Buffer_WriteInt32(b, a->rowCount));
            for (int32_t r = 0; r < a->rowCount && !ctx->writeFailed; ++r) {
                const ArrayRow& row = a->rows[r];
                Put(ctx, Buffer_WriteInt32(b, row.length));
                for (int32_t i = 0; i < row.length && !ctx->writeFailed; ++i) SaveValue(ctx, &row.values[i]);
            }
            --ctx->depth;
            break;
        }
        case VALUE_PTR:  // all 64 bits; the buffer widens the pointer with its sign
        case VALUE_INT64:
            Put(ctx, b->Write(BUFFER_U64, v));
            break;
        case VALUE_INT32:
            Put(ctx, b->Write(BUFFER_S32, v));
            break;
        default:
            break;  // objects and methods are not saved by value; nothing follows the kind
    }
}

// ---- Loading --------------------------------------------------------------------------------

struct LoadContext {
    IBuffer* buffer;
    int64_t reserved;  // bytes still owed to items that were counted but not yet read
    int32_t depth;
};

// Accepts count more items only when the bytes left can hold them next to those already
// owed, so a forged count fails before anything is allocated for it.
bool Reserve(LoadContext* ctx, int32_t count) {
    const IBuffer* b = ctx->buffer;
    const int64_t left = b->position < b->size ? static_cast<int64_t>(b->size) - b->position : 0;
    const int64_t need = static_cast<int64_t>(count) * kMinItemBytes;
    if (need > left - ctx->reserved) return false;
    ctx->reserved += need;
    return true;
}

bool ReadInt32(LoadContext* ctx, int32_t* out) {
    ScriptValue item;
    if (ctx->buffer->Read(BUFFER_S32, &item) != 0) return false;
    *out = item.Kind() == VALUE_INT32 ? item.i32 : Number_TruncToInt32(item.real);
    return true;
}

bool ReadPayload64(LoadContext* ctx, int32_t type, ScriptValue* v) {
    ScriptValue item;
    if (ctx->buffer->Read(type, &item) != 0) return false;
    v->i64 = item.i64;  // the double's or the integer's 64 bits, as written
    return true;
}

bool LoadValue(LoadContext* ctx, ScriptValue* v);

bool LoadArray(LoadContext* ctx, ScriptValue* v) {
    ScriptArray* a = ScriptArray_Create(v);
    if (!a) return false;
    v->arr = a;
    int32_t rowCount;
    if (!ReadInt32(ctx, &rowCount) || rowCount < 0 || rowCount > kMaxRows || !Reserve(ctx, rowCount)) return false;
    if (rowCount == 0) return true;
    if (ctx->depth == kValueStateMaxNesting) return false;
    // Zero-filled, so a load that fails half-way leaves an array that releases cleanly.
    a->rows = static_cast<ArrayRow*>(
        MemoryManager_Alloc(static_cast<size_t>(rowCount) * sizeof(ArrayRow), kCodeTag, 2034, true));
    if (!a->rows) return false;
    a->rowCount = a->rowCapacity = rowCount;
    ++ctx->depth;
    for (int32_t r = 0; r < rowCount; ++r) {
        ctx->reserved -= kMinItemBytes;
        int32_t length;
        if (!ReadInt32(ctx, &length) || length < 0 || length > kMaxColumns || !Reserve(ctx, length)) return false;
        if (length == 0) continue;
        auto* cells = static_cast<ScriptValue*>(
            MemoryManager_Alloc(static_cast<size_t>(length) * sizeof(ScriptValue), kCodeTag, 2040, true));
        if (!cells) return false;
        ArrayRow& row = a->rows[r];
        row.values = cells;
        row.length = row.capacity = length;
        for (int32_t i = 0; i < length; ++i) {
            ctx->reserved -= kMinItemBytes;
            if (!LoadValue(ctx, &cells[i])) return false;
        }
    }
    --ctx->depth;
    return true;
}

// On failure v is left in a state that ScriptValue_Free releases; the caller releases it.
bool LoadValue(LoadContext* ctx, ScriptValue* v) {
    // A loaded value never owns what a saved pointer pointed at.
    v->flags &= ~static_cast<uint32_t>(VALUE_FLAG_OWNED);
    v->i64 = 0;
    v->kind = VALUE_UNDEFINED;
    int32_t kindWord;
    if (!ReadInt32(ctx, &kindWord)) return false;
    v->kind = static_cast<uint32_t>(kindWord);
    switch (v->kind) {
        case VALUE_REAL:
        case VALUE_BOOL:
            return ReadPayload64(ctx, BUFFER_F64, v);
        case VALUE_STRING: {
            IBuffer* b = ctx->buffer;
            ScriptValue item;
            if (b->Read(BUFFER_STRING, &item) != 0) return false;
            if (item.Kind() != VALUE_STRING) return false;
            if (b->position > b->size) {  // the text ran into the end without its terminator
                ScriptValue_Free(&item);
                return false;
            }
            v->str = item.str;
            return true;
        }
        case VALUE_ARRAY:
            return LoadArray(ctx, v);
        case VALUE_PTR:
        case VALUE_INT64:
            return ReadPayload64(ctx, BUFFER_U64, v);
        case VALUE_INT32: {
            int32_t i;
            if (!ReadInt32(ctx, &i)) return false;
            v->i32 = i;
            return true;
        }
        default:
            return true;  // kinds saved without a payload, and kind words above 13
    }
}

}  // namespace

int32_t Buffer_WriteInt32(IBuffer* buffer, int32_t value) {
    ScriptValue_SetReal(&buffer->scratch, value);
    const int32_t result = buffer->Write(BUFFER_S32, &buffer->scratch);
    ScriptValue_SetReal(&buffer->scratch, 0.0);
    return result;
}

bool ScriptValue_SaveState(const ScriptValue* value, IBuffer* buffer) {
    SaveContext ctx;
    ctx.buffer = buffer;
    ctx.depth = 0;
    ctx.writeFailed = false;
    ctx.cut = false;
    SaveValue(&ctx, value);
    return !ctx.writeFailed && !ctx.cut;
}

bool ScriptValue_LoadState(ScriptValue* value, IBuffer* buffer) {
    LoadContext ctx{buffer, 0, 0};
    if (LoadValue(&ctx, value)) return true;
    ScriptValue_Free(value);
    value->i64 = 0;
    value->kind = VALUE_UNDEFINED;
    return false;
}

// ---- Globals --------------------------------------------------------------------------------

namespace {

// The cell of global slot n, null when the global object has none (none is made).
const ScriptValue* GlobalCell(int32_t n) {
    ZQObjectBase* global = g_GlobalObject;
    if (global->slots && static_cast<uint32_t>(n) < global->slotCapacity) return &global->slots[n];
    return global->FindSlotCell(n);
}

}  // namespace

bool Globals_SaveState(IBuffer* buffer) {
    const int32_t count = Globals_Count();
    bool ok = Buffer_WriteInt32(buffer, count) == 0;
    ScriptValue unset;
    ScriptValue_InitUnset(&unset);
    for (int32_t i = 0; i < count; ++i) {
        const ScriptValue* cell = GlobalCell(i);
        ok &= ScriptValue_SaveState(cell ? cell : &unset, buffer);
    }
    ok &= Buffer_WriteInt32(buffer, GlobalVarFlags.length) == 0;
    for (int32_t i = 0; i < GlobalVarFlags.length; ++i) ok &= Buffer_WriteInt32(buffer, GlobalVarFlags.bytes[i]) == 0;
    return ok;
}

namespace {

bool ReadInt32(IBuffer* buffer, int32_t* out) {
    ScriptValue item;
    if (buffer->Read(BUFFER_S32, &item) != 0) return false;
    *out = item.Kind() == VALUE_INT32 ? item.i32 : Number_TruncToInt32(item.real);
    return true;
}

int64_t BytesLeft(const IBuffer* buffer) {
    return buffer->position < buffer->size ? static_cast<int64_t>(buffer->size) - buffer->position : 0;
}

// What a load read before it is applied, so that a corrupt save changes nothing.
struct LoadedGlobals {
    ScriptValue* values = nullptr;
    int32_t count = 0;
    uint8_t* flags = nullptr;
    ~LoadedGlobals() {
        for (int32_t i = 0; i < count; ++i) ScriptValue_Free(&values[i]);
        MemoryManager_Free(values);
        MemoryManager_Free(flags);
    }
};

bool Corrupt() {
    g_DebugConsole->Output("Globals_LoadState: the saved globals are incomplete or corrupt\n");
    return false;
}

}  // namespace

bool Globals_LoadState(IBuffer* buffer) {
    int32_t stored;
    if (!ReadInt32(buffer, &stored)) return Corrupt();
    const int32_t count = Globals_Count();
    if (stored != count) Error_Raise("Save game format has changed");

    LoadedGlobals loaded;
    if (count > 0) {
        loaded.values = static_cast<ScriptValue*>(MEM_ALLOC_CLEAR(sizeof(ScriptValue) * static_cast<size_t>(count)));
        if (!loaded.values) Engine_OutOfMemoryHandler(sizeof(ScriptValue) * static_cast<size_t>(count));
    }
    for (; loaded.count < count; ++loaded.count) {
        ScriptValue* v = &loaded.values[loaded.count];
        ScriptValue_InitUnset(v);
        if (!ScriptValue_LoadState(v, buffer)) return Corrupt();
    }
    int32_t length;
    if (!ReadInt32(buffer, &length) || length < 0 || length > BytesLeft(buffer) / 4) return Corrupt();
    if (length > 0) {
        loaded.flags = static_cast<uint8_t*>(MEM_ALLOC_CLEAR(static_cast<size_t>(length)));
        if (!loaded.flags) Engine_OutOfMemoryHandler(static_cast<size_t>(length));
    }
    for (int32_t i = 0; i < length; ++i) {
        int32_t flag;
        if (!ReadInt32(buffer, &flag)) return Corrupt();
        loaded.flags[i] = static_cast<uint8_t>(flag);
    }

    for (int32_t i = 0; i < count; ++i) {
        ScriptValue* cell = g_GlobalObject->SlotAt(i);
        ScriptValue* v = &loaded.values[i];
        const uint32_t flags = cell->flags;
        ScriptValue_Free(cell);
        *cell = *v;
        cell->flags = flags;
        if (cell->Kind() == VALUE_ARRAY && cell->arr && cell->arr->owner == v) cell->arr->owner = cell;
        v->kind = VALUE_UNSET;
    }
    MemoryManager_Free(GlobalVarFlags.bytes);
    GlobalVarFlags = {loaded.flags, length};
    loaded.flags = nullptr;
    return true;
}
