// The pending list of asynchronous requests: HTTP requests, asynchronous buffer saves and
// loads, posted events. Whoever does a request's work moves its status on (a worker thread, a
// poll step on the main thread, or the producer at once); the asynchronous event phase delivers
// every finished request as an asynchronous event and destroys it. The list, the id counter
// and construction and destruction are guarded by "HttpMutex" (re-entrant, always taken
// before "DsMutex"); worker threads never link, unlink or free requests.
#pragma once

#include <atomic>
#include <cstdint>

class Mutex;

// Progress states, shared by every producer.
enum : int32_t {
    HTTP_REQUEST_CREATED = 1,
    HTTP_REQUEST_IN_PROGRESS = 3,  // headers read, body arriving: a progress event every step
    HTTP_REQUEST_SENT = 5,
    HTTP_REQUEST_POST_SENT = 6,
    HTTP_REQUEST_COMPLETE = 7,  // delivered and destroyed by the next drain
    HTTP_REQUEST_WAIT_POST = 8,
    HTTP_REQUEST_WAIT_GET = 9,
    HTTP_REQUEST_WAIT_REQUEST = 10,
};

struct HTTP_REQ_CONTEXT;

// Builds the event's map (its index into *asyncLoad) and returns the asynchronous event number
// to run; below 60 runs nothing. The map is destroyed after the event.
using HttpEventCallback = int32_t (*)(HTTP_REQ_CONTEXT* request, void* userData, int32_t* asyncLoad);
// Runs after delivery, before the request is destroyed: frees the user data.
using HttpCleanupCallback = void (*)(HTTP_REQ_CONTEXT* request);
// Runs on the main thread at every drain before the status is looked at.
using HttpPollCallback = void (*)(HTTP_REQ_CONTEXT* request);

struct HTTP_REQ_CONTEXT {
    // Builds the request and links it into the pending list: at the head, or at the tail
    // with append. Takes the next request id; dataSize > 0 gives a data block of that many
    // 0xFF bytes; a new map for the response headers is made.
    HTTP_REQ_CONTEXT(const char* name, int32_t dataSize, HttpEventCallback eventCallback,
                     HttpCleanupCallback cleanupCallback, void* userData, bool append);
    // Frees the data block, the name and the header map; does not unlink (callers do).
    virtual ~HTTP_REQ_CONTEXT();
    HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
    HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;

    HTTP_REQ_CONTEXT* next = nullptr;
    uint8_t active = 1;  // the drain looks only at active requests
    int32_t status = HTTP_REQUEST_CREATED;
    HttpEventCallback eventCallback = nullptr;
    HttpCleanupCallback cleanupCallback = nullptr;
    HttpPollCallback pollCallback = nullptr;
    void* userData = nullptr;
    char* name = nullptr;  // the URL or file name (memory manager), or null
    int32_t id = 0;
    int32_t httpStatus = 200;
    int32_t headerMap = -1;
    uint8_t* data = nullptr;  // memory-manager block owned by the request
    int32_t dataCapacity = 0;
    int32_t bytesReceived = 0;    // "sizeDownloaded"
    int64_t contentLength = -1;   // "contentLength", -1 while unknown (may pass 2 GiB)
    // Set by a worker when it has finished; the main thread then marks the request complete.
    std::atomic<bool> workerFinished{false};
    uint32_t lastVisit = 0;  // the drain that last handled the request
};

// "HttpMutex", made on first use.
Mutex& Http_Mutex();

// The head of the pending list; walk it only while holding Http_Mutex.
HTTP_REQ_CONTEXT* Http_RequestHead();
// Takes the request off the list; false when it was not listed.
bool Http_UnlinkRequest(HTTP_REQ_CONTEXT* request);
// Unlinks and deletes a listed request; one not in the list is left alone.
void Async_RemoveRequest(HTTP_REQ_CONTEXT* request);
// Polls the HTTP workers, then marks every request whose worker has finished as complete.
void Http_CollectFinished();
// Stops the HTTP workers, then deletes every listed request, running only its clean-up
// (shutdown, tests).
void Http_FreeAll();
// The id the next request gets.
int32_t Http_NextRequestId();
