// The asynchronous event phase beside HandleAsync and FireAsyncEvent (EventDispatch.h): the
// drain of the pending request list (HttpRequests.h) and the events posted into it.
#pragma once

#include <cstdint>

struct HTTP_REQ_CONTEXT;

enum : int32_t {
    EVENT_OTHER_ASYNC_FIRST = 60,
    EVENT_OTHER_ASYNC_HTTP = 62,
    EVENT_OTHER_ASYNC_SAVE_LOAD = 72,
};
constexpr int32_t kSystemEvent = 75;  // pads coming and going, audio status

// Makes the progress map of a download still running ("id", "status" 1, "url",
// "contentLength", "sizeDownloaded"), stores its index in async_load and returns 62.
int32_t HttpProgressMap(HTTP_REQ_CONTEXT* request);

// Queues a map to be delivered as asynchronous event number at the next drain, after the
// requests listed before it; the queue owns the map from then on (it is destroyed after its
// event, or with the request at shutdown). Any thread may post. Returns the finished request.
HTTP_REQ_CONTEXT* Async_PostEvent(int32_t map, int32_t number);
// The same, and the buffer is deleted after the event has run, so handlers can read it.
void Async_PostEventWithBuffer(int32_t map, int32_t buffer, int32_t number);
