// The pending HTTP requests: worker threads fill them in, the asynchronous event phase turns
// them into events on the main thread. The list and every request's fields are guarded by
// "HttpMutex".
#pragma once

#include <atomic>
#include <cstdint>

class Mutex;

enum : int32_t {
    HTTP_REQUEST_IN_PROGRESS = 3,
    HTTP_REQUEST_COMPLETE = 7,
};

struct HTTP_REQ_CONTEXT;

// Runs once a step while the request is listed and ready.
using HttpStepCallback = void (*)(HTTP_REQ_CONTEXT* request);
// Builds the asynchronous map (storing its index in *asyncLoad) and returns the asynchronous
// event number to fire; below 60 fires nothing.
using HttpResultCallback = int32_t (*)(HTTP_REQ_CONTEXT* request, void* data, int32_t* asyncLoad);
// Frees what the request's owner attached to it.
using HttpCleanupCallback = void (*)(HTTP_REQ_CONTEXT* request);

struct HTTP_REQ_CONTEXT {
    HTTP_REQ_CONTEXT() = default;
    virtual ~HTTP_REQ_CONTEXT();
    HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
    HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;

    HTTP_REQ_CONTEXT* next = nullptr;
    bool ready = false;  // the phase looks at the request only once set
    int32_t status = HTTP_REQUEST_IN_PROGRESS;
    int32_t id = 0;
    char* url = nullptr;  // memory-manager text owned by the request
    int64_t sizeDownloaded = 0;
    int64_t contentLength = -1;  // -1 while unknown
    int32_t httpStatus = 0;
    void* data = nullptr;  // received bytes, memory-manager block owned by the request
    int64_t dataLength = 0;
    void* userData = nullptr;  // the owner's record; its clean-up callback frees it
    // Set by the worker when it has finished; the collection marks the request complete.
    std::atomic<bool> workerFinished{false};
    HttpStepCallback onStep = nullptr;
    HttpResultCallback onResult = nullptr;
    HttpCleanupCallback onCleanup = nullptr;
    uint32_t lastVisit = 0;  // the asynchronous phase that last handled the request
};

// "HttpMutex", made on first use.
Mutex& Http_Mutex();

// Appends the request to the pending list (takes the lock).
void Http_AddRequest(HTTP_REQ_CONTEXT* request);
// The head of the pending list; walk it only while holding Http_Mutex.
HTTP_REQ_CONTEXT* Http_RequestHead();
// Takes the request off the list; false when it was not listed. Caller holds Http_Mutex.
bool Http_UnlinkRequest(HTTP_REQ_CONTEXT* request);
// Marks every request whose worker has finished as complete.
void Http_CollectFinished();
// Deletes every listed request without running its callbacks but its clean-up (shutdown, tests).
void Http_FreeAll();
