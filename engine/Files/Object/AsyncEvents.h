// The asynchronous event phase beside HandleAsync and FireAsyncEvent (EventDispatch.h).
#pragma once

#include <cstdint>

struct HTTP_REQ_CONTEXT;

enum : int32_t {
    EVENT_OTHER_ASYNC_FIRST = 60,
    EVENT_OTHER_ASYNC_HTTP = 62,
};
constexpr int32_t kSystemEvent = 75;  // pads coming and going, audio status

// Makes the progress map of a download still running ("id", "status" 1, "url",
// "contentLength", "sizeDownloaded"), stores its index in async_load and returns 62.
int32_t HttpProgressMap(HTTP_REQ_CONTEXT* request);

// Queues a map to be delivered as asynchronous event number at the next asynchronous phase; the
// queue owns the map from then on (it is destroyed after its event, or by Async_ClearQueue).
// Any thread may post.
void Async_PostEvent(int32_t map, int32_t number);
// Destroys the maps still waiting (shutdown).
void Async_ClearQueue();
