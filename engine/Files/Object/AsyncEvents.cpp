#include "engine/Files/Object/AsyncEvents.h"

#include "engine/Files/Networking/HttpRequests.h"
#include "engine/Files/Object/EventDispatch.h"
#include "engine/Files/Object/EventState.h"
#include "engine/Files/Run/State/ScriptCallQueue.h"
#include "engine/Files/Support/DataStructures/DsTables.h"
#include "engine/Platform/Mutex.h"

#include <vector>

namespace {

uint32_t g_asyncPhase = 0;

struct PostedEvent {
    int32_t map;
    int32_t number;
};
Mutex g_postedLock{"AsyncQueueMutex"};
std::vector<PostedEvent> g_posted;

bool IsAsyncEventNumber(int32_t number) {
    return (number >= 60 && number <= 64) || number == 66 || number == 67 || (number >= 69 && number <= 75);
}

// The map of the event just fired goes whether or not anything handled it.
void DestroyAsyncLoad() {
    if (g_AsyncLoadMap >= 0) DsMap_Destroy(g_AsyncLoadMap);
    g_AsyncLoadMap = -1;
}

void ProgressEvent(HTTP_REQ_CONTEXT* request) {
    g_AsyncLoadMap = -1;
    if (request->onResult) {
        const int32_t number = HttpProgressMap(request);
        if (number >= EVENT_OTHER_ASYNC_FIRST) FireAsyncEvent(number);
    }
    DestroyAsyncLoad();
}

// Events posted since the last phase, in the order they came.
void PostedEvents() {
    std::vector<PostedEvent> taken;
    {
        MutexGuard lock(g_postedLock);
        taken.swap(g_posted);
    }
    for (const PostedEvent& e : taken) {
        g_AsyncLoadMap = e.map;
        FireAsyncEvent(e.number);
        DestroyAsyncLoad();
    }
}

void ResultEvent(HTTP_REQ_CONTEXT* request) {
    g_AsyncLoadMap = -1;
    if (request->onResult) {
        const int32_t number = request->onResult(request, request->data, &g_AsyncLoadMap);
        if (number >= EVENT_OTHER_ASYNC_FIRST) FireAsyncEvent(number);
    }
    DestroyAsyncLoad();
    if (request->onCleanup) request->onCleanup(request);
    delete request;
}

}  // namespace

int32_t HttpProgressMap(HTTP_REQ_CONTEXT* request) {
    const DsMapPair pairs[] = {
        {"id", static_cast<double>(request->id), nullptr},
        {"status", 1.0, nullptr},
        {"url", 0.0, request->url ? request->url : ""},
        {"contentLength", static_cast<double>(request->contentLength), nullptr},
        {"sizeDownloaded", static_cast<double>(request->sizeDownloaded), nullptr},
    };
    g_AsyncLoadMap = DsMap_CreateWithPairs(5, pairs);
    return EVENT_OTHER_ASYNC_HTTP;
}

void Async_PostEvent(int32_t map, int32_t number) {
    MutexGuard lock(g_postedLock);
    g_posted.push_back(PostedEvent{map, number});
}

void Async_ClearQueue() {
    std::vector<PostedEvent> taken;
    {
        MutexGuard lock(g_postedLock);
        taken.swap(g_posted);
    }
    for (const PostedEvent& e : taken) DsMap_Destroy(e.map);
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
    PostedEvents();
    // The walk starts over after every finished request, as its callbacks may change the
    // list; the visit mark keeps the requests already seen from a second turn this step.
    if (++g_asyncPhase == 0) g_asyncPhase = 1;  // 0 marks a request never visited
    const uint32_t phase = g_asyncPhase;
    HTTP_REQ_CONTEXT* request = Http_RequestHead();
    while (request) {
        if (!request->ready || request->lastVisit == phase) {
            request = request->next;
            continue;
        }
        request->lastVisit = phase;
        if (request->onStep) request->onStep(request);
        if (request->status == HTTP_REQUEST_IN_PROGRESS) {
            ProgressEvent(request);
            request = request->next;
        } else if (request->status == HTTP_REQUEST_COMPLETE) {
            Http_UnlinkRequest(request);
            ResultEvent(request);
            request = Http_RequestHead();
        } else {
            request = request->next;
        }
    }
}
