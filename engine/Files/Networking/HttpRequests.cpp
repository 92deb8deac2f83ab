#include "engine/Files/Networking/HttpRequests.h"

#include "engine/Files/Networking/HttpClient.h"

#include <cstring>

#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Support/DataStructures/DsTables.h"
#include "engine/Files/Support/DataStructures/DsValue.h"
#include "engine/Platform/MemoryManager.h"
#include "engine/Platform/Mutex.h"

namespace {

HTTP_REQ_CONTEXT* g_head = nullptr;
int32_t g_nextId = 0;

}  // namespace

Mutex& Http_Mutex() {
    static Mutex lock("HttpMutex");
    return lock;
}

HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* name_, int32_t dataSize, HttpEventCallback eventCallback_,
                                   HttpCleanupCallback cleanupCallback_, void* userData_, bool append) {
    MutexGuard httpLock(Http_Mutex());
    DsMutexGuard dsLock;
    if (dataSize > 0) {
        data = static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(dataSize), "Files/IO/LoadSaveFOpen", 47, false));
        if (data) {
            std::memset(data, 0xFF, static_cast<size_t>(dataSize));
            dataCapacity = dataSize;
        }
    }
    if (append && g_head) {
        HTTP_REQ_CONTEXT* last = g_head;
        while (last->next) last = last->next;
        last->next = this;
    } else {
        next = g_head;
        g_head = this;
    }
    eventCallback = eventCallback_;
    cleanupCallback = cleanupCallback_;
    userData = userData_;
    name = name_ ? String_Duplicate(name_) : nullptr;
    id = g_nextId++;
    headerMap = DsMap_CreateWithPairs(0, nullptr);
}

HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT() {
    MutexGuard httpLock(Http_Mutex());
    MemoryManager_Free(data);
    MemoryManager_Free(name);
    if (headerMap != -1) {
        DsMutexGuard dsLock;
        DsTable_Destroy(DS_KIND_MAP, headerMap);  // an emptied slot is skipped
    }
}

HTTP_REQ_CONTEXT* Http_RequestHead() { return g_head; }

int32_t Http_NextRequestId() {
    MutexGuard guard(Http_Mutex());
    return g_nextId;
}

bool Http_UnlinkRequest(HTTP_REQ_CONTEXT* request) {
    MutexGuard guard(Http_Mutex());
    for (HTTP_REQ_CONTEXT** link = &g_head; *link; link = &(*link)->next) {
        if (*link == request) {
            *link = request->next;
            request->next = nullptr;
            return true;
        }
    }
    return false;
}

void Async_RemoveRequest(HTTP_REQ_CONTEXT* request) {
    MutexGuard guard(Http_Mutex());
    if (request && Http_UnlinkRequest(request)) delete request;
}

void Http_CollectFinished() {
    Http_PollWorkers();
    MutexGuard guard(Http_Mutex());
    for (HTTP_REQ_CONTEXT* request = g_head; request; request = request->next) {
        if (request->workerFinished.exchange(false)) request->status = HTTP_REQUEST_COMPLETE;
    }
}

void Http_FreeAll() {
    Http_StopWorkers();  // no worker may outlive its request
    MutexGuard guard(Http_Mutex());
    while (HTTP_REQ_CONTEXT* request = g_head) {
        g_head = request->next;
        if (request->cleanupCallback) request->cleanupCallback(request);
        delete request;
    }
}
