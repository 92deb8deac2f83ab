// The asynchronous event phase beside HandleAsync and FireAsyncEvent (EventDispatch.h).
#pragma once

#include <cstdint>

struct HTTP_REQ_CONTEXT;

enum : int32_t {
    EVENT_OTHER_ASYNC_FIRST = 60,
    EVENT_OTHER_ASYNC_HTTP = 62,
};

// Makes the progress map of a download still running ("id", "status" 1, "url",
// "contentLength", "sizeDownloaded"), stores its index in async_load and returns 62.
int32_t HttpProgressMap(HTTP_REQ_CONTEXT* request);
