#include "engine/Files/Buffer/Builtins/BufferAsync.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/Files/Buffer/BufferFiles.h"
#include "engine/Files/Buffer/BufferManager.h"
#include "engine/Files/Buffer/Builtins/BufferBuiltins.h"
#include "engine/Files/Buffer/IBuffer.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Networking/HttpRequests.h"
#include "engine/Files/Object/AsyncEvents.h"
#include "engine/Files/Support/DataStructures/DsTables.h"
#include "engine/Platform/MemoryManager.h"

struct AsyncSaveLoadEntry {
    AsyncSaveLoadEntry* next = nullptr;
    int32_t buffer = -1;       // load: the buffer that receives the file
    std::string fileName;      // as the script gave it
    uint8_t* data = nullptr;   // save: the bytes to write (memory manager)
    int32_t size = 0;          // save: bytes to write; load: bytes to take (-1: all)
    int32_t offset = 0;        // save: where they came from; load: where they go
    ~AsyncSaveLoadEntry() { MemoryManager_Free(data); }
};

namespace {

struct ASYNC_SAVE_LOAD_REQ_CONTEXT : HTTP_REQ_CONTEXT {
    using HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT;
    ~ASYNC_SAVE_LOAD_REQ_CONTEXT() override {
        while (AsyncSaveLoadEntry* entry = entries) {
            entries = entry->next;
            delete entry;
        }
    }
    AsyncSaveLoadEntry* entries = nullptr;
    std::string folder;
    bool isSave = false;
    int32_t fileStatus = 1;  // the event's "status": 0 once any file failed
    int32_t error = 0;
    bool fromGroup = false;
};

// The entries collected since the last request, newest first; one list at most holds any.
AsyncSaveLoadEntry* g_saveList = nullptr;
AsyncSaveLoadEntry* g_loadList = nullptr;
char* g_groupName = nullptr;

// Group options: kept for the platforms that show save dialogs; nothing here reads them.
struct GroupOptions {
    std::string subtitle;
    std::string slotTitle;
    bool showDialog = false;
    int32_t savePadIndex = 0;
    int32_t saveSlotSize = 0;
    int32_t outOfSpaceMessage = 0;
    int32_t accountIndex = -1;
};
GroupOptions g_options;

void ReleaseLoadHold(int32_t index) {
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) {
        g_DebugConsole->Output(index < 0 ? "Attempting to dec buffer ref count on buffer with invalid index %d\n"
                                         : "Attempting to dec buffer ref count on buffer that doesn't exist index: %d\n",
                               index);
        return;
    }
    if (--buffer->inUseCount < 0) g_DebugConsole->Output("Decrementing buffer ref count to less than zero\n");
}

// Frees a list; load entries give their buffers' holds back.
void FreeEntries(AsyncSaveLoadEntry* entries, bool releaseHolds) {
    while (AsyncSaveLoadEntry* entry = entries) {
        entries = entry->next;
        if (releaseHolds) ReleaseLoadHold(entry->buffer);
        delete entry;
    }
}

uint8_t* ReadEither(const std::string& name, int32_t* size) {
    return BufferFile_SaveExists(name.c_str()) ? BufferFile_ReadSave(name.c_str(), size)
                                               : BufferFile_ReadBundle(name.c_str(), size);
}

void AsyncSaveLoad_Poll(HTTP_REQ_CONTEXT* base) {
    auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(base);
    if (request->status == HTTP_REQUEST_COMPLETE) return;
    for (AsyncSaveLoadEntry* entry = request->entries; entry; entry = entry->next) {
        const std::string path = request->folder + "/" + entry->fileName;
        if (request->isSave) {
            if (!BufferFile_WriteSave(path.c_str(), entry->data, entry->size)) request->fileStatus = 0;
            continue;
        }
        int32_t size = 0;
        uint8_t* bytes = ReadEither(path, &size);
        if (!bytes) bytes = ReadEither(entry->fileName, &size);
        if (!bytes) {
            request->fileStatus = 0;
            continue;
        }
        if (IBuffer* buffer = Buffer_Get(entry->buffer))
            Buffer_CopyFromMemory(buffer, bytes, size, 0, entry->size, entry->offset, true, false, false);
        MemoryManager_Free(bytes);
    }
    request->status = HTTP_REQUEST_COMPLETE;
}

int32_t AsyncSaveLoad_Event(HTTP_REQ_CONTEXT* base, void*, int32_t* asyncLoad) {
    auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(base);
    if (!request->isSave) {
        for (AsyncSaveLoadEntry* entry = request->entries; entry; entry = entry->next) ReleaseLoadHold(entry->buffer);
    }
    const DsMapPair pairs[] = {
        {"id", static_cast<double>(request->id), nullptr},
        {"status", static_cast<double>(request->fileStatus), nullptr},
        {"error", static_cast<double>(request->error), nullptr},
    };
    *asyncLoad = DsMap_CreateWithPairs(3, pairs);
    return EVENT_OTHER_ASYNC_SAVE_LOAD;
}

// The bytes inside the buffer from offset, size of them (all to the end when negative).
uint8_t* CopyRange(const IBuffer* buffer, int32_t offset, int32_t size, int32_t* copied) {
    const int64_t from = std::clamp<int64_t>(offset, 0, buffer->size);
    const int64_t n = size < 0 ? buffer->size - from : std::min<int64_t>(size, buffer->size - from);
    auto* bytes = static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(n) + 1, "Files/Buffer/BufferAsync", __LINE__, false));
    if (n > 0) std::memcpy(bytes, buffer->data + from, static_cast<size_t>(n));
    *copied = static_cast<int32_t>(n);
    return bytes;
}

}  // namespace

int32_t AsyncSaveLoad_Create(bool isSave, AsyncSaveLoadEntry* entries, const char* folder, bool fromGroup) {
    g_saveList = nullptr;
    g_loadList = nullptr;
    if (!isSave && entries && entries->next) {
        int32_t files = 0, bundleFiles = 0;
        for (AsyncSaveLoadEntry* entry = entries; entry; entry = entry->next) {
            g_DebugConsole->Output("LOAD: checking file %s\n", entry->fileName.c_str());
            ++files;
            bundleFiles += BufferFile_BundleExists(entry->fileName.c_str());
        }
        g_DebugConsole->Output("LOAD: numFiles %d, numBundleFiles %d\n", files, bundleFiles);
        if (bundleFiles != 0 && bundleFiles != files) {
            Error_Raise("Do not mix buffer loads from bundle and savedata in one group.");
            FreeEntries(entries, true);  // the buffers must not stay held by a request never made
            return -1;
        }
    }
    auto* request = new ASYNC_SAVE_LOAD_REQ_CONTEXT(nullptr, 0, AsyncSaveLoad_Event, nullptr, nullptr, false);
    request->entries = entries;
    request->folder = folder;
    request->isSave = isSave;
    request->fromGroup = fromGroup;
    request->pollCallback = AsyncSaveLoad_Poll;
    return request->id;
}

void BufferAsync_Reset() {
    FreeEntries(g_saveList, false);
    FreeEntries(g_loadList, true);
    g_saveList = g_loadList = nullptr;
    MemoryManager_Free(g_groupName);
    g_groupName = nullptr;
    g_options = GroupOptions();
}

WL_BUILTIN(F_BUFFER_Async_Group_Begin) {
    const char* name = Arg_GetString(args, 0);
    if (g_groupName) {
        Error_Raise("only one buffer group at a time");
    } else if (std::strpbrk(name, " \t\r\n\\/")) {
        Error_Raise("Group name should not contain whitespace or slash characters.");
    } else {
        g_groupName = String_Duplicate(name);
    }
}

WL_BUILTIN(F_BUFFER_Async_Group_Option) {
    ScriptValue_Free(result);
    ScriptValue_SetReal(result, 0);
    const std::string option = Arg_GetString(args, 0);
    if (option == "subtitle" || option == "slottitle") {
        (option == "subtitle" ? g_options.subtitle : g_options.slotTitle) = Arg_GetString(args, 1);
        ScriptValue_SetReal(result, 1);
    } else if (option == "showdialog") {
        g_options.showDialog = Arg_GetBool(args, 1);
        ScriptValue_SetReal(result, 1);
    } else if (option == "temprloc") {
        // Writes stay in the save area: no folder is ever added to what they may reach.
        g_DebugConsole->Output("buffer_async_group_option: \"temprloc\" refused, writes stay in the save area\n");
    } else if (option == "savepadindex") {
        g_options.savePadIndex = Arg_GetInt32(args, 1);
    } else if (option == "saveslotsize") {
        g_options.saveSlotSize = Arg_GetInt32(args, 1);
    } else if (option == "vita_outofspace_msg") {
        g_options.outOfSpaceMessage = Arg_GetInt32(args, 1);
    } else if (option == "accountindex") {
        g_options.accountIndex = Arg_GetInt32(args, 1);
    } else {
        g_DebugConsole->Output("unknown option %s passed to F_BUFFER_Async_Group_Option\n", option.c_str());
    }
}

WL_BUILTIN(F_BUFFER_Async_Group_End) {
    ScriptValue_Free(result);
    ScriptValue_SetReal(result, -1);
    if (!g_groupName) {
        Error_Raise("no matching buffer_group_begin");
        return;
    }
    if (g_loadList) {
        ScriptValue_SetReal(result, AsyncSaveLoad_Create(false, g_loadList, g_groupName, true));
    } else if (g_saveList) {
        ScriptValue_SetReal(result, AsyncSaveLoad_Create(true, g_saveList, g_groupName, true));
    } else {
        Error_Raise("no content in group to save");
    }
    g_options.accountIndex = -1;
    MemoryManager_Free(g_groupName);
    g_groupName = nullptr;
}

namespace {

// The checks buffer_save_async and buffer_load_async share: the result starts as -1; saves and
// loads never mix (both stop at it, so only one list ever holds entries); the buffer must exist.
IBuffer* EntryBuffer(ScriptValue* result, ScriptValue* args, const AsyncSaveLoadEntry* otherList) {
    ScriptValue_Free(result);
    ScriptValue_SetReal(result, -1);
    if (otherList) {
        Error_Raise("mixing async save and loads in the same group");
        return nullptr;
    }
    const int32_t index = Arg_GetInt32(args, 0);
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) Error_Raise("Illegal Buffer Index %d", index);
    return buffer;
}

// The entry heads its list; outside a group it becomes a request at once.
void Push(ScriptValue* result, AsyncSaveLoadEntry* entry, AsyncSaveLoadEntry** list, bool isSave) {
    entry->next = *list;
    *list = entry;
    if (!g_groupName) ScriptValue_SetReal(result, AsyncSaveLoad_Create(isSave, *list, "default", false));
}

}  // namespace

WL_BUILTIN(F_BUFFER_Save_Async) {
    const IBuffer* buffer = EntryBuffer(result, args, g_loadList);
    if (!buffer) return;
    auto* entry = new AsyncSaveLoadEntry();
    entry->fileName = Arg_GetString(args, 1);
    entry->offset = Arg_GetInt32(args, 2);
    // Taken now: later changes to the buffer do not reach the file.
    entry->data = CopyRange(buffer, entry->offset, Arg_GetInt32(args, 3), &entry->size);
    Push(result, entry, &g_saveList, true);
}

WL_BUILTIN(F_BUFFER_Load_Async) {
    IBuffer* buffer = EntryBuffer(result, args, g_saveList);
    if (!buffer) return;
    ++buffer->inUseCount;  // buffer_delete refuses it until the event
    auto* entry = new AsyncSaveLoadEntry();
    entry->buffer = Arg_GetInt32(args, 0);
    entry->fileName = Arg_GetString(args, 1);
    entry->offset = Arg_GetInt32(args, 2);
    entry->size = Arg_GetInt32(args, 3);
    Push(result, entry, &g_loadList, false);
}
