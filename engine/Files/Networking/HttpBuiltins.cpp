#include "engine/Files/Networking/HttpBuiltins.h"

#include <algorithm>
#include <cstring>

#include "engine/Files/Base/LoadSave.h"
#include "engine/Files/Buffer/BufferManager.h"
#include "engine/Files/Buffer/IBuffer.h"
#include "engine/Files/Code/Compiled/BuiltinRows.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Code/Value/ValueText.h"
#include "engine/Files/Networking/HttpClient.h"
#include "engine/Files/Support/DataStructures/DsMap.h"
#include "engine/Files/Support/DataStructures/DsTables.h"
#include "engine/Files/Support/DataStructures/DsValue.h"
#include "engine/Host/System/HostSystem.h"
#include "engine/Platform/MemoryManager.h"

namespace {

constexpr int32_t kHttpEvent = 62;

void SetNumber(ScriptValue* result, double value) {
    ScriptValue_Free(result);
    ScriptValue_SetReal(result, value);
}

// The address of every request built-in after the common checks (the result is -1 until a
// request starts), or null: only http:// and https:// addresses are requested.
const char* RequestUrl(ScriptValue* result, ScriptValue* args) {
    Http_SetUsed();
    SetNumber(result, -1);
    const char* url = Arg_GetString(args, 0);
    if (!url || (strncmp(url, "http://", 7) != 0 && strncmp(url, "https://", 8) != 0)) return nullptr;
    return url;
}

const char* RequestName(const HTTP_REQ_CONTEXT* request) { return request->name ? request->name : ""; }

double ReceivedStatus(const HTTP_REQ_CONTEXT* request) { return request->bytesReceived > 0 ? 0.0 : -1.0; }

// Makes the folders above a save-area path, so the download has a place to go.
void MakeParentFolders(const char* path) {
    std::string folder = path;
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        HostSystem_MakeDirectory(folder.substr(0, slash).c_str());
    }
}

void FreeFileName(HTTP_REQ_CONTEXT* request) { MemoryManager_Free(request->userData); }

void ReleaseBuffer(HTTP_REQ_CONTEXT* request) {
    if (IBuffer* buffer = Buffer_Get(static_cast<int32_t>(reinterpret_cast<intptr_t>(request->userData)))) {
        buffer->inUseCount = std::max(0, buffer->inUseCount - 1);
    }
}

}  // namespace

int32_t Http_OnTextDone(HTTP_REQ_CONTEXT* request, void*, int32_t* asyncLoad) {
    const std::string text(reinterpret_cast<const char*>(request->data), request->data ? request->bytesReceived : 0);
    const DsMapPair pairs[] = {
        {"id", static_cast<double>(request->id), nullptr},
        {"url", 0, RequestName(request)},
        {"result", 0, text.c_str()},
        {"http_status", static_cast<double>(request->httpStatus), nullptr},
        {"response_headers", static_cast<double>(request->headerMap), nullptr},
        {"status", ReceivedStatus(request), nullptr},
    };
    *asyncLoad = DsMap_CreateWithPairs(6, pairs);
    return kHttpEvent;
}

int32_t Http_OnFileDone(HTTP_REQ_CONTEXT* request, void* userData, int32_t* asyncLoad) {
    const char* path = static_cast<const char*>(userData);
    const bool written = LoadSave_WriteSaveFile(path, request->data ? request->data : reinterpret_cast<const uint8_t*>(""),
                                                static_cast<size_t>(std::max(0, request->bytesReceived)));
    const DsMapPair pairs[] = {
        {"id", static_cast<double>(request->id), nullptr},
        {"url", 0, RequestName(request)},
        {"result", 0, path},
        {"http_status", static_cast<double>(request->httpStatus), nullptr},
        {"response_headers", static_cast<double>(request->headerMap), nullptr},
        {"status", written ? 0.0 : -1.0, nullptr},
    };
    *asyncLoad = DsMap_CreateWithPairs(6, pairs);
    return kHttpEvent;
}

int32_t Http_OnBufferDone(HTTP_REQ_CONTEXT* request, void* userData, int32_t* asyncLoad) {
    double position = -1;
    if (IBuffer* buffer = Buffer_Get(static_cast<int32_t>(reinterpret_cast<intptr_t>(userData)))) {
        if (request->data && request->bytesReceived > 0) {
            const int32_t end = Buffer_CopyFromMemory(buffer, request->data, request->bytesReceived, 0,
                                                      request->bytesReceived, buffer->position, true, false, false);
            if (end >= 0) buffer->position = end;
        }
        position = buffer->position;
    }
    const DsMapPair pairs[] = {
        {"id", static_cast<double>(request->id), nullptr},
        {"url", 0, RequestName(request)},
        {"result", position, nullptr},
        {"http_status", static_cast<double>(request->httpStatus), nullptr},
        {"response_headers", static_cast<double>(request->headerMap), nullptr},
        {"contentLength", static_cast<double>(request->bytesReceived), nullptr},
        {"sizeDownloaded", static_cast<double>(request->bytesReceived), nullptr},
        {"status", ReceivedStatus(request), nullptr},
    };
    *asyncLoad = DsMap_CreateWithPairs(8, pairs);
    return kHttpEvent;
}

std::string DsMap_ToHeaderText(int32_t map, int64_t* contentLength) {
    std::string text;
    DsMutexGuard dsLock;
    const CDS_Map* entries = DsMap_Get(map);
    if (!entries) return text;
    for (const CDS_MapEntry* entry = entries->FindFirst(); entry; entry = entries->Next(entry)) {
        StringBuilder key;
        key.AppendValue(&entry->key);
        text.append(key.Text()).append(": ");
        const char* name = ScriptValue_GetText(&entry->key);
        if (contentLength && *contentLength >= 0 && name && strcmp(name, "Content-Length") == 0) {
            *contentLength = std::clamp<int64_t>(ScriptValue_AsInt64(&entry->value), 0, *contentLength);
            text.append(std::to_string(*contentLength));
        } else {
            StringBuilder value;
            value.AppendValue(&entry->value);
            text.append(value.Text());
        }
        text.append("\r\n");
    }
    return text;
}

WL_BUILTIN(F_HTTP_Get) {
    const char* url = RequestUrl(result, args);
    if (!url) return;
    const int32_t id = Http_NextRequestId();
    Http_Get(url, Http_OnTextDone, nullptr, nullptr);
    SetNumber(result, id);
}

WL_BUILTIN(F_HTTP_GetFile) {
    const char* url = RequestUrl(result, args);
    if (!url) return;
    char path[kLoadSavePathBytes];
    // A name the sandbox refuses (it logs why) starts nothing: the file could go nowhere.
    if (LoadSave_GetSavePath(path, sizeof path, Arg_GetString(args, 1)) != 0 || !path[0]) return;
    MakeParentFolders(path);
    const int32_t id = Http_NextRequestId();
    Http_Get(url, Http_OnFileDone, FreeFileName, String_Duplicate(path));
    SetNumber(result, id);
}

WL_BUILTIN(F_HTTP_PostString) {
    const char* url = RequestUrl(result, args);
    if (!url) return;
    const char* body = Arg_GetString(args, 1);
    const int32_t id = Http_NextRequestId();
    Http_Post(url, body ? body : "", Http_OnTextDone, nullptr, nullptr);
    SetNumber(result, id);
}

WL_BUILTIN(F_HTTP_Request) {
    const char* url = RequestUrl(result, args);
    if (!url) return;
    const char* method = Arg_GetString(args, 1);
    const int32_t map = Arg_GetInt32(args, 2);
    const int32_t id = Http_NextRequestId();
    const char* text = args[3].Kind() == VALUE_STRING ? ScriptValue_GetText(&args[3]) : nullptr;
    IBuffer* buffer = text ? nullptr : Buffer_Get(Arg_GetInt32(args, 3));
    if (text || (buffer && buffer->usedSize > 0)) {
        const void* body = text ? static_cast<const void*>(text) : buffer->data;
        int64_t length = text ? static_cast<int64_t>(strlen(text)) : buffer->usedSize;
        const std::string headers = DsMap_ToHeaderText(map, &length);
        Http_Request(url, method, headers.c_str(), body, Http_OnTextDone, nullptr, nullptr, length);
    } else if (buffer) {
        // An empty buffer receives the response; it stays alive until then.
        ++buffer->inUseCount;
        const std::string headers = DsMap_ToHeaderText(map, nullptr);
        Http_Request(url, method, headers.c_str(), nullptr, Http_OnBufferDone, ReleaseBuffer,
                     reinterpret_cast<void*>(static_cast<intptr_t>(Arg_GetInt32(args, 3))), -1);
    } else {
        const std::string headers = DsMap_ToHeaderText(map, nullptr);
        Http_Request(url, method, headers.c_str(), nullptr, Http_OnTextDone, nullptr, nullptr, -1);
    }
    SetNumber(result, id);
}

WL_BUILTIN(F_HTTP_GetRequestCrossOrigin) {
    ScriptValue_Free(result);
    ScriptValue_SetString(result, "");
}

WL_BUILTIN(F_HTTP_SetRequestCrossOrigin) {}

namespace {
const BuiltinRow kHttpRows[] = {
#include "engine/Files/Networking/HttpBuiltins.def"
};
}  // namespace

void HttpBuiltins_Register() { Builtin_RegisterRows(kHttpRows); }
