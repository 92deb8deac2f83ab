#include "engine/Files/Buffer/Builtins/BufferBuiltins.h"

#include <algorithm>

#include "engine/Files/Buffer/BufferManager.h"
#include "engine/Files/Buffer/BufferSurfaces.h"
#include "engine/Files/Buffer/IBuffer.h"
#include "engine/Files/Code/Compiled/BuiltinRows.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Platform/MemoryManager.h"

namespace {

void SetNumber(ScriptValue* result, double value) {
    ScriptValue_Free(result);
    ScriptValue_SetReal(result, value);
}

// The buffer argument n names, after the index check every buffer built-in makes: null after
// "Illegal Buffer Index %d".
IBuffer* BufferArg(ScriptValue* args, int32_t n = 0) {
    const int32_t index = Arg_GetInt32(args, n);
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) Error_Raise("Illegal Buffer Index %d", index);
    return buffer;
}

// The probes take only these kinds and report nothing.
IBuffer* ProbedBuffer(ScriptValue* args) {
    switch (args[0].Kind()) {
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL: return Buffer_Get(Arg_GetInt32(args, 0));
        default: return nullptr;
    }
}

// A buffer made before it gets an index, so a failure leaves no entry behind.
void AddOrDrop(ScriptValue* result, IBuffer* buffer, bool filled) {
    if (filled) {
        SetNumber(result, Buffer_Add(buffer));
    } else {
        delete buffer;
    }
}

// buffer_compress and buffer_decompress: the block becomes a new fixed buffer that owns it.
void AddBlock(ScriptValue* result, uint8_t* block, int32_t size) {
    if (block && size > 0) {
        SetNumber(result, Buffer_CreateFromMemory(block, size, true));
    } else if (block) {
        ScriptValue_Free(result);
        MemoryManager_Free(block);
    }
}

// The buffer and surface of buffer_get_surface and buffer_set_surface, after their checks.
IBuffer* SurfaceExchange(ScriptValue* args, int32_t* surface) {
    IBuffer* buffer = BufferArg(args);
    if (!buffer) return nullptr;
    *surface = Arg_GetInt32(args, 1);
    int32_t width = 0, height = 0;
    if (!Buffer_SurfaceSize(*surface, &width, &height)) {
        Error_Raise("surface does not exist %d", *surface);
        return nullptr;
    }
    return buffer;
}

// buffer_compress and buffer_decompress report a bad index without ending the game.
IBuffer* ZlibSource(ScriptValue* args) {
    IBuffer* buffer = Buffer_Get(Arg_GetInt32(args, 0));
    if (!buffer) Error_Report("Error in buffer_compress(): Illegal Buffer Index", false);
    return buffer;
}

}  // namespace

WL_BUILTIN(F_BUFFER_Create) {
    SetNumber(result, -1);
    const int32_t size = Arg_GetInt32(args, 0);
    const int32_t kind = Arg_GetInt32(args, 1);
    const int32_t alignment = Arg_GetInt32(args, 2);
    if (size < 0 || size > kBufferMaxSize) {
        Error_Raise("buffer_create: Illegal size %d", size);
    } else if (alignment < 1 || alignment > 1024) {
        Error_Raise("buffer_create: Illegal alignment size %d", alignment);
    } else {
        SetNumber(result, Buffer_Create(size, kind, alignment));
    }
}

WL_BUILTIN(F_BUFFER_Delete) {
    const int32_t index = Arg_GetInt32(args, 0);
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) return;
    // A buffer read in place elsewhere (the mixer) holds a use too.
    const int32_t holders = std::max(buffer->inUseCount, buffer->pinCount);
    if (holders > 0) {
        Error_Raise("Cannot delete buffer, it's in use by %d others", holders);
        return;
    }
    Buffer_Delete(index);
}

WL_BUILTIN(F_BUFFER_Write) {
    SetNumber(result, -1);
    if (IBuffer* buffer = BufferArg(args)) SetNumber(result, buffer->Write(Arg_GetInt32(args, 1), &args[2]));
}

WL_BUILTIN(F_BUFFER_Read) {
    SetNumber(result, 0);
    IBuffer* buffer = BufferArg(args);
    if (!buffer) return;
    const int32_t type = Arg_GetInt32(args, 1);
    ScriptValue_Free(result);
    if (buffer->Read(type, result) != 0 && result->Kind() == VALUE_REAL && result->real == -3.0) {
        Error_Raise("Attempting to read from outside the buffer, returning 0");
        SetNumber(result, 0);
    }
}

WL_BUILTIN(F_BUFFER_Poke) {
    if (IBuffer* buffer = BufferArg(args)) buffer->Poke(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), &args[3]);
}

WL_BUILTIN(F_BUFFER_Peek) {
    IBuffer* buffer = BufferArg(args);
    if (!buffer) return;
    const int32_t offset = Arg_GetInt32(args, 1);
    const int32_t type = Arg_GetInt32(args, 2);
    ScriptValue_Free(result);
    ScriptValue_SetUndefined(result);
    buffer->Peek(offset, type, result);
}

WL_BUILTIN(F_BUFFER_Seek) {
    SetNumber(result, -1);
    if (IBuffer* buffer = BufferArg(args)) SetNumber(result, buffer->Seek(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)));
}

WL_BUILTIN(F_BUFFER_Save) {
    SetNumber(result, 0);
    if (IBuffer* buffer = BufferArg(args)) buffer->Save(Arg_GetString(args, 1), 0, -1);
}

WL_BUILTIN(F_BUFFER_SaveExt) {
    if (IBuffer* buffer = BufferArg(args))
        buffer->Save(Arg_GetString(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3));
}

WL_BUILTIN(F_BUFFER_Load) {
    SetNumber(result, -1);
    const char* name = Arg_GetString(args, 0);
    auto* buffer = new Buffer_Standard();
    const bool loaded = buffer->Load(name, 0, -1, 0);
    if (!loaded) g_DebugConsole->Output("ERROR!!! :: Failed to open file: %s for buffer_load()\n", name);
    AddOrDrop(result, buffer, loaded);
}

WL_BUILTIN(F_BUFFER_LoadExt) {
    if (IBuffer* buffer = BufferArg(args)) buffer->Load(Arg_GetString(args, 1), 0, -1, Arg_GetInt32(args, 2));
}

WL_BUILTIN(F_BUFFER_LoadPartial) {
    if (IBuffer* buffer = BufferArg(args))
        buffer->Load(Arg_GetString(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4));
}

WL_BUILTIN(F_BUFFER_Copy) {
    SetNumber(result, 0);
    const int32_t from = Arg_GetInt32(args, 0);
    const int32_t to = Arg_GetInt32(args, 3);
    IBuffer* source = Buffer_Get(from);
    IBuffer* destination = Buffer_Get(to);
    if (!source) {
        Error_Raise("Illegal Source Buffer Index %d", from);
    } else if (!destination) {
        Error_Raise("Illegal Destination Buffer Index %d", to);
    } else if (source == destination) {
        Error_Raise("Source and Destination buffers can't be the same");
    } else {
        source->CopyTo(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), destination, Arg_GetInt32(args, 4));
    }
}

WL_BUILTIN(F_BUFFER_Exists) {
    ScriptValue_Free(result);
    ScriptValue_SetBool(result, ProbedBuffer(args) != nullptr);
}

WL_BUILTIN(F_BUFFER_GetType) {
    const IBuffer* buffer = ProbedBuffer(args);
    SetNumber(result, buffer ? buffer->kind : -1);
}

WL_BUILTIN(F_BUFFER_GetAlignment) {
    const IBuffer* buffer = ProbedBuffer(args);
    SetNumber(result, buffer ? buffer->alignment : -1);
}

WL_BUILTIN(F_BUFFER_Fill) {
    if (IBuffer* buffer = BufferArg(args))
        buffer->Fill(Arg_GetInt32(args, 1), Arg_GetInt32(args, 4), Arg_GetInt32(args, 2), &args[3], -1, true);
}

WL_BUILTIN(F_BUFFER_GetSize) {
    SetNumber(result, -1);
    if (const IBuffer* buffer = BufferArg(args)) SetNumber(result, buffer->size);
}

WL_BUILTIN(F_BUFFER_Tell) {
    SetNumber(result, -1);
    if (const IBuffer* buffer = BufferArg(args)) SetNumber(result, buffer->position);
}

WL_BUILTIN(F_BUFFER_Resize) {
    IBuffer* buffer = BufferArg(args);
    if (!buffer) return;
    // The mixer reads a pinned block in place: it must not move under it.
    if (buffer->pinCount > 0) {
        Error_Raise("Cannot resize buffer, it's in use by %d others", buffer->pinCount);
        return;
    }
    buffer->Resize(Arg_GetInt32(args, 1));
}

WL_BUILTIN(F_BUFFER_MD5) {
    if (IBuffer* buffer = BufferArg(args)) buffer->MD5(result, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

WL_BUILTIN(F_BUFFER_SHA1) {
    if (IBuffer* buffer = BufferArg(args)) buffer->SHA1(result, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

WL_BUILTIN(F_BUFFER_Base64Encode) {
    if (IBuffer* buffer = BufferArg(args)) buffer->Base64Encode(result, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

WL_BUILTIN(F_BUFFER_Base64Decode) {
    SetNumber(result, -1);
    auto* buffer = new Buffer_Standard();
    AddOrDrop(result, buffer, buffer->Base64Decode(Arg_GetString(args, 0), 0, -1));
}

WL_BUILTIN(F_BUFFER_Base64DecodeExt) {
    if (IBuffer* buffer = BufferArg(args)) buffer->Base64Decode(Arg_GetString(args, 1), Arg_GetInt32(args, 2), -1);
}

WL_BUILTIN(F_BUFFER_SizeOf) { SetNumber(result, Buffer_SizeOfType(Arg_GetInt32(args, 0))); }

WL_BUILTIN(F_BUFFER_GetAddress) {
    IBuffer* buffer = BufferArg(args);
    if (!buffer) return;
    ScriptValue_Free(result);
    result->ptr = buffer->data;
    result->flags = 0;
    result->kind = VALUE_PTR;
}

WL_BUILTIN(F_BUFFER_GetSurface) {
    int32_t surface = -1;
    if (IBuffer* buffer = SurfaceExchange(args, &surface))
        buffer->GetSurface(surface, Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4));
}

WL_BUILTIN(F_BUFFER_SetSurface) {
    int32_t surface = -1;
    if (IBuffer* buffer = SurfaceExchange(args, &surface))
        buffer->SetSurface(surface, Arg_GetInt32(args, 3), Arg_GetInt32(args, 4));
}

WL_BUILTIN(F_BUFFER_Compress) {
    SetNumber(result, -1);
    IBuffer* buffer = ZlibSource(args);
    if (!buffer) return;
    int32_t size = 0;
    uint8_t* block = buffer->Compress(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), &size);
    AddBlock(result, block, size);
}

WL_BUILTIN(F_BUFFER_Decompress) {
    SetNumber(result, -1);
    IBuffer* buffer = ZlibSource(args);
    if (!buffer) return;
    int32_t size = 0;
    uint8_t* block = buffer->Decompress(&size);
    AddBlock(result, block, size);
}

namespace {
const BuiltinRow kBufferRows[] = {
#include "engine/Files/Buffer/Builtins/BufferBuiltins.def"
};
}  // namespace

void InitBufferFunctions() { Builtin_RegisterRows(kBufferRows); }
