#include "engine/Files/Networking/HttpClient.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Option/Options.h"
#include "engine/Files/Support/DataStructures/DsTables.h"
#include "engine/Files/Support/DataStructures/DsValue.h"
#include "engine/Host/Net/HostHttp.h"
#include "engine/Platform/MemoryManager.h"
#include "engine/Platform/Mutex.h"

const char* const kHttpUserAgent = "Tessary HTTP";

namespace {

// The request's counters are 32-bit: a body never grows past this.
constexpr int64_t kHttpBlockLimit = 0x7FFF0000;

std::atomic<bool> g_stopping{false};
std::atomic<bool> g_loopbackOnly{false};
bool g_used = false;

void* ReallocateBody(void* block, size_t size) {
    if (size == 0) {
        MemoryManager_Free(block);
        return nullptr;
    }
    return MemoryManager_Realloc(block, size, __FILE__, __LINE__);
}

// A request of the client: what its worker sends, and the record the worker fills.
struct HttpClientRequest : HTTP_REQ_CONTEXT {
    HttpClientRequest(const char* url, std::string method_, HttpEventCallback eventCallback_,
                      HttpCleanupCallback cleanupCallback_, void* userData_)
        : HTTP_REQ_CONTEXT(url, 0, eventCallback_, cleanupCallback_, userData_, false), method(std::move(method_)) {}
    ~HttpClientRequest() override { MemoryManager_Free(result.body); }

    std::string method;
    std::string headerText;
    std::string body;
    bool hasBody = false;
    int32_t sentStatus = HTTP_REQUEST_SENT;
    HostHttpRequest exchange;
    HostHttpResult result;
    std::atomic<bool> finished{false};
};

struct Worker {
    std::thread thread;
    HttpClientRequest* request;
};
std::vector<Worker> g_workers;  // main thread only

void RunWorker(HttpClientRequest* request) {
    HostHttp_Perform(request->exchange, &request->result);
    request->finished.store(true, std::memory_order_release);
}

void CopyProgress(HttpClientRequest* request) {
    const HostHttpResult& result = request->result;
    request->status = result.receiving.load() ? HTTP_REQUEST_IN_PROGRESS : request->sentStatus;
    request->contentLength = result.contentLength.load();
    request->bytesReceived = static_cast<int32_t>(result.bytesReceived.load());
}

// The worker has ended: its results become the request's.
void HandOver(HttpClientRequest* request) {
    HostHttpResult& result = request->result;
    CopyProgress(request);
    if (result.responded) request->httpStatus = result.httpStatus;
    MemoryManager_Free(request->data);
    request->data = result.body;
    request->dataCapacity = static_cast<int32_t>(result.capacity);
    result.body = nullptr;
    if (request->headerMap >= 0 && !result.headers.empty()) {
        DsMutexGuard dsLock;
        for (const auto& [key, value] : result.headers) DsMap_AddString(request->headerMap, key.c_str(), value.c_str());
    }
    if (!result.error.empty() && g_used) g_DebugConsole->Output("HttpError:%s\n", result.error.c_str());
    request->status = HTTP_REQUEST_COMPLETE;
}

// True when the request has a worker or was dropped; false when all workers are busy.
bool StartWorker(HttpClientRequest* request) {
    if (static_cast<int32_t>(g_workers.size()) >= kHttpMaxWorkers) return false;
    HostHttpRequest& exchange = request->exchange;
    exchange.url = request->name;
    exchange.method = request->method.c_str();
    exchange.userAgent = kHttpUserAgent;
    exchange.headers = request->headerText.c_str();
    exchange.body = request->hasBody ? request->body.data() : nullptr;
    exchange.bodySize = request->body.size();
    exchange.maxBody = std::clamp<int64_t>(g_EngineSettings.httpMaxBodyBytes, 0, kHttpBlockLimit - 1);
    exchange.timeoutMs = std::max(1, g_EngineSettings.httpTimeoutMs);
    exchange.loopbackOnly = g_loopbackOnly.load();
    exchange.stop = &g_stopping;
    exchange.reallocate = ReallocateBody;
    request->status = request->sentStatus;
    try {
        g_workers.push_back({std::thread(RunWorker, request), request});
    } catch (const std::system_error& error) {
        g_DebugConsole->Output("%s: %s\n", "Create Http Thread", error.what());
        Async_RemoveRequest(request);
    }
    return true;
}

bool IsWaiting(int32_t status) {
    return status == HTTP_REQUEST_WAIT_POST || status == HTTP_REQUEST_WAIT_GET || status == HTTP_REQUEST_WAIT_REQUEST;
}

// The oldest waiting request (requests are pushed at the head), or null.
HttpClientRequest* OldestWaiting() {
    MutexGuard lock(Http_Mutex());
    HttpClientRequest* oldest = nullptr;
    for (HTTP_REQ_CONTEXT* request = Http_RequestHead(); request; request = request->next) {
        if (!request->active || !IsWaiting(request->status)) continue;
        if (auto* client = dynamic_cast<HttpClientRequest*>(request)) oldest = client;
    }
    return oldest;
}

HttpClientRequest* NewRequest(const char* url, std::string method, HttpEventCallback eventCallback,
                              HttpCleanupCallback cleanupCallback, void* userData) {
    std::string error;
    if (!HostHttp_Open(&error)) {
        g_DebugConsole->Output("%s: %s\n", "InternetOpen", error.c_str());
        return nullptr;
    }
    return new HttpClientRequest(url, std::move(method), eventCallback, cleanupCallback, userData);
}

bool Launch(HttpClientRequest* request, int32_t waitStatus) {
    if (StartWorker(request)) return true;
    request->status = waitStatus;
    return false;
}

}  // namespace

bool Http_Get(const char* url, HttpEventCallback eventCallback, HttpCleanupCallback cleanupCallback, void* userData) {
    HttpClientRequest* request = NewRequest(url, "GET", eventCallback, cleanupCallback, userData);
    return request && Launch(request, HTTP_REQUEST_WAIT_GET);
}

bool Http_Post(const char* url, const char* body, HttpEventCallback eventCallback, HttpCleanupCallback cleanupCallback,
               void* userData) {
    HttpClientRequest* request = NewRequest(url, "POST", eventCallback, cleanupCallback, userData);
    if (!request) return false;
    request->headerText = "Content-Type: application/x-www-form-urlencoded\r\n";
    request->body = body ? body : "";
    request->hasBody = true;
    return Launch(request, HTTP_REQUEST_WAIT_POST);
}

void Http_Request(const char* url, const char* method, const char* headers, const void* body,
                  HttpEventCallback eventCallback, HttpCleanupCallback cleanupCallback, void* userData,
                  int64_t bodySize) {
    const std::string verb = method && *method ? method : "GET";
    HttpClientRequest* request = NewRequest(url, verb, eventCallback, cleanupCallback, userData);
    if (!request) return;
    // Only GET and POST have a state of their own once sent.
    request->sentStatus = verb == "GET" ? HTTP_REQUEST_SENT : verb == "POST" ? HTTP_REQUEST_POST_SENT : HTTP_REQUEST_CREATED;
    request->headerText = headers ? headers : "";
    if (body) {
        const char* bytes = static_cast<const char*>(body);
        request->body.assign(bytes, bodySize < 0 ? strlen(bytes) : static_cast<size_t>(bodySize));
        request->hasBody = true;
    }
    Launch(request, HTTP_REQUEST_WAIT_REQUEST);
}

void Http_PollWorkers() {
    for (size_t i = 0; i < g_workers.size();) {
        HttpClientRequest* request = g_workers[i].request;
        if (!request->finished.load(std::memory_order_acquire)) {
            CopyProgress(request);
            ++i;
            continue;
        }
        g_workers[i].thread.join();
        HandOver(request);
        g_workers[i] = std::move(g_workers.back());
        g_workers.pop_back();
    }
    while (static_cast<int32_t>(g_workers.size()) < kHttpMaxWorkers) {
        HttpClientRequest* waiting = OldestWaiting();
        if (!waiting) break;
        StartWorker(waiting);
    }
}

int32_t Http_WorkerCount() { return static_cast<int32_t>(g_workers.size()); }

void Http_StopWorkers() {
    g_stopping.store(true);
    for (Worker& worker : g_workers) worker.thread.join();
    g_workers.clear();
    g_stopping.store(false);
}

void Http_SetUsed() { g_used = true; }

void Http_SetLoopbackOnly(bool loopbackOnly) { g_loopbackOnly.store(loopbackOnly); }
