#include "engine/Files/Networking/HttpRequests.h"

#include "engine/Platform/MemoryManager.h"
#include "engine/Platform/Mutex.h"

namespace {

HTTP_REQ_CONTEXT* g_head = nullptr;

}  // namespace

HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT() {
    MemoryManager_Free(url);
    MemoryManager_Free(data);
}

Mutex& Http_Mutex() {
    static Mutex lock("HttpMutex");
    return lock;
}

void Http_AddRequest(HTTP_REQ_CONTEXT* request) {
    if (!request) return;
    MutexGuard guard(Http_Mutex());
    request->next = nullptr;
    HTTP_REQ_CONTEXT** link = &g_head;
    while (*link) link = &(*link)->next;
    *link = request;
}

HTTP_REQ_CONTEXT* Http_RequestHead() { return g_head; }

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

void Http_CollectFinished() {
    MutexGuard guard(Http_Mutex());
    for (HTTP_REQ_CONTEXT* request = g_head; request; request = request->next) {
        if (request->workerFinished.exchange(false)) request->status = HTTP_REQUEST_COMPLETE;
    }
}

void Http_FreeAll() {
    MutexGuard guard(Http_Mutex());
    while (HTTP_REQ_CONTEXT* request = g_head) {
        g_head = request->next;
        if (request->onCleanup) request->onCleanup(request);
        delete request;
    }
}
