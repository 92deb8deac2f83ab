#include "engine/Files/Object/AsyncEvents.h"

#include "engine/Files/Buffer/BufferManager.h"
#include "engine/Files/Networking/HttpRequests.h"
#include "engine/Files/Object/EventDispatch.h"
#include "engine/Files/Object/EventState.h"
#include "engine/Files/Run/State/ScriptCallQueue.h"
#include "engine/Files/Support/DataStructures/DsTables.h"
#include "engine/Files/Support/DataStructures/DsValue.h"
#include "engine/Platform/Mutex.h"

namespace {

uint32_t g_asyncPhase = 0;

// What a posted event carries; the map goes to async_load at delivery (-1 from then on).
struct PostedEvent {
    int32_t map;
    int32_t number;
    int32_t buffer;  // deleted after the event; -1 when none
};

int32_t PostedEventMap(HTTP_REQ_CONTEXT*, void* userData, int32_t* asyncLoad) {
    auto* posted = static_cast<PostedEvent*>(userData);
    *asyncLoad = posted->map;
    posted->map = -1;
    return posted->number;
}

void PostedEventCleanup(HTTP_REQ_CONTEXT* request) {
    auto* posted = static_cast<PostedEvent*>(request->userData);
    if (posted->map >= 0) DsTable_Destroy(DS_KIND_MAP, posted->map);  // never delivered
    if (posted->buffer >= 0) Buffer_Delete(posted->buffer);
    delete posted;
}

bool IsAsyncEventNumber(int32_t number) {
    return (number >= 60 && number <= 64) || number == 66 || number == 67 || (number >= 69 && number <= 75);
}

// The map of the event just run goes whether or not anything handled it.
void DestroyAsyncLoad() {
    if (g_AsyncLoadMap >= 0) DsTable_Destroy(DS_KIND_MAP, g_AsyncLoadMap);
    g_AsyncLoadMap = -1;
}

void ProgressEvent(HTTP_REQ_CONTEXT* request) {
    g_AsyncLoadMap = -1;
    FireAsyncEvent(HttpProgressMap(request));
    DestroyAsyncLoad();
}

void DeliverEvent(HTTP_REQ_CONTEXT* request) {
    g_AsyncLoadMap = -1;
    if (request->eventCallback) {
        const int32_t number = request->eventCallback(request, request->userData, &g_AsyncLoadMap);
        if (number >= EVENT_OTHER_ASYNC_FIRST) FireAsyncEvent(number);
    }
    DestroyAsyncLoad();
    if (request->cleanupCallback) request->cleanupCallback(request);
    delete request;
}

}  // namespace

int32_t HttpProgressMap(HTTP_REQ_CONTEXT* request) {
    const DsMapPair pairs[] = {
        {"id", static_cast<double>(request->id), nullptr},
        {"status", 1.0, nullptr},
        {"url", 0.0, request->name ? request->name : ""},
        {"contentLength", static_cast<double>(request->contentLength), nullptr},
        {"sizeDownloaded", static_cast<double>(request->bytesReceived), nullptr},
    };
    g_AsyncLoadMap = DsMap_CreateWithPairs(5, pairs);
    return EVENT_OTHER_ASYNC_HTTP;
}

HTTP_REQ_CONTEXT* Async_PostEvent(int32_t map, int32_t number) {
    MutexGuard lock(Http_Mutex());
    auto* request = new HTTP_REQ_CONTEXT(nullptr, 0, PostedEventMap, PostedEventCleanup,
                                         new PostedEvent{map, number, -1}, true);
    request->status = HTTP_REQUEST_COMPLETE;
    return request;
}

void Async_PostEventWithBuffer(int32_t map, int32_t buffer, int32_t number) {
    MutexGuard lock(Http_Mutex());
    static_cast<PostedEvent*>(Async_PostEvent(map, number)->userData)->buffer = buffer;
}

void FireAsyncEvent(int32_t number) {
    if (!IsAsyncEventNumber(number)) return;
    const uint64_t snapshot = EventPhase_Begin();
    ForEachEligibleInstance(EVENT_OTHER, number, snapshot, [number](CInstance* instance) {
        PerformEvent(instance, instance, instance->object_index, EVENT_OTHER, number);
    });
}

void HandleAsync() {
    // This platform has no asynchronous hook of its own.
    ScriptCallQueue_Run();
    Http_CollectFinished();

    MutexGuard httpLock(Http_Mutex());
    DsMutexGuard dsLock;
    // The walk starts over after every finished request, as its callbacks may change the
    // list; the visit mark keeps the requests already seen from a second turn this step (no
    // second poll, no second progress event).
    if (++g_asyncPhase == 0) g_asyncPhase = 1;  // 0 marks a request never visited
    const uint32_t phase = g_asyncPhase;
    HTTP_REQ_CONTEXT* request = Http_RequestHead();
    while (request) {
        if (!request->active || request->lastVisit == phase) {
            request = request->next;
            continue;
        }
        request->lastVisit = phase;
        if (request->pollCallback) request->pollCallback(request);
        if (request->status == HTTP_REQUEST_IN_PROGRESS && request->eventCallback) {
            ProgressEvent(request);
            request = request->next;
        } else if (request->status == HTTP_REQUEST_COMPLETE) {
            Http_UnlinkRequest(request);
            DeliverEvent(request);
            request = Http_RequestHead();
        } else {
            request = request->next;
        }
    }
}
