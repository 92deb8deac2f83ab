#include "engine/Files/Networking/HttpClient.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Option/Options.h"
#include "engine/Files/Support/DataStructures/DsTables.h"
#include "engine/Files/Support/DataStructures/DsValue.h"
#include "engine/Platform/MemoryManager.h"
#include "engine/Platform/Mutex.h"

const char* const kHttpUserAgent = "Tessary HTTP";

namespace {

enum class HttpKind { Get, Post, Request };

// The request's counters are 32-bit: a body never grows past this.
constexpr int64_t kHttpBlockLimit = 0x7FFF0000;
constexpr size_t kHttpErrorBytes = 512;

// What a worker owns while it runs. The main thread reads the atomics at any time and the
// rest only once `finished` is set.
struct HttpWork {
    std::atomic<int32_t> status{HTTP_REQUEST_CREATED};
    std::atomic<int64_t> contentLength{-1};
    std::atomic<int64_t> bytesReceived{0};
    std::atomic<bool> finished{false};
    bool responded = false;  // a status line arrived
    bool overLimit = false;  // the body passed maxBody: nothing of it is kept
    int32_t httpStatus = 0;
    uint8_t* body = nullptr;  // memory-manager block, handed to the request
    int64_t capacity = 0;
    int64_t maxBody = 0;
    int32_t timeoutMs = 0;
    std::chrono::steady_clock::time_point lastMoved;
    curl_off_t lastTotal = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string error;
};

struct HttpClientRequest : HTTP_REQ_CONTEXT {
    HttpClientRequest(const char* url, HttpKind kind_, HttpEventCallback eventCallback_,
                      HttpCleanupCallback cleanupCallback_, void* userData_)
        : HTTP_REQ_CONTEXT(url, 0, eventCallback_, cleanupCallback_, userData_, false), kind(kind_) {}
    ~HttpClientRequest() override { MemoryManager_Free(work.body); }

    HttpKind kind;
    std::string method;
    std::string headerText;
    std::string body;
    bool hasBody = false;
    HttpWork work;
};

struct Worker {
    std::thread thread;
    HttpClientRequest* request;
};

std::vector<Worker> g_workers;  // main thread only
std::atomic<bool> g_stopping{false};
std::atomic<bool> g_loopbackOnly{false};
bool g_used = false;

// The session: curl's global state and the connection and name caches the workers share.
CURLSH* g_share = nullptr;
std::mutex g_shareLocks[CURL_LOCK_DATA_LAST];

void ShareLock(CURL*, curl_lock_data data, curl_lock_access, void*) { g_shareLocks[data].lock(); }
void ShareUnlock(CURL*, curl_lock_data data, void*) { g_shareLocks[data].unlock(); }

bool OpenSession() {
    if (g_share) return true;
    static const CURLcode global = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (global != CURLE_OK) {
        g_DebugConsole->Output("%s: %s\n", "InternetOpen", curl_easy_strerror(global));
        return false;
    }
    CURLSH* share = curl_share_init();
    if (!share) {
        g_DebugConsole->Output("%s: %s\n", "InternetOpen", "out of memory");
        return false;
    }
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, ShareLock);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, ShareUnlock);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    g_share = share;
    return true;
}

__attribute__((format(printf, 3, 4))) void SetError(HttpWork& work, const char* function, const char* format, ...) {
    if (!work.error.empty()) return;  // the first failure is the one to report
    char message[kHttpErrorBytes - 64];  // room for the function's name
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    char text[kHttpErrorBytes];
    snprintf(text, sizeof text, "%s: %s\n", function, message);
    work.error = text;
}

// The stage a failure belongs to: before the response it is the send, after it the read.
const char* FailedStage(const HttpWork& work) { return work.responded ? "InternetReadFile" : "HttpSendRequest"; }

bool GrowBody(HttpWork& work, int64_t needed) {
    if (needed <= work.capacity) return true;
    const int64_t grown = std::max({work.capacity + work.capacity / 2, needed, int64_t{kHttpInitialBlockBytes}});
    const int64_t capacity = std::min(grown, work.maxBody + 1);
    void* block = MemoryManager_Realloc(work.body, static_cast<size_t>(capacity), __FILE__, __LINE__);
    if (!block) return false;
    work.body = static_cast<uint8_t*>(block);
    work.capacity = capacity;
    return true;
}

// Content-Length in 64 bits; -1 for anything but plain digits.
int64_t ParseLength(const std::string& text) {
    if (text.empty() || text.size() > 18) return -1;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

size_t OnHeader(char* bytes, size_t size, size_t count, void* user) {
    auto& work = *static_cast<HttpWork*>(user);
    const size_t length = size * count;
    std::string line(bytes, length);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.compare(0, 5, "HTTP/") == 0) {
        // A new response (after a redirect or an interim reply) replaces the last one's headers.
        work.responded = true;
        work.headers.clear();
        work.contentLength.store(-1);
        return length;
    }
    if (line.empty()) {
        if (work.responded) work.status.store(HTTP_REQUEST_IN_PROGRESS);
        return length;
    }
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) return length;
    std::string key = line.substr(0, colon);
    std::string value = line.substr(colon + 2);
    if (strcasecmp(key.c_str(), "Content-Length") == 0) {
        const int64_t announced = ParseLength(value);
        if (announced > work.maxBody) {
            work.overLimit = true;
            SetError(work, "InternetReadFile", "the response announces %lld bytes, more than the limit of %lld",
                     static_cast<long long>(announced), static_cast<long long>(work.maxBody));
            return 0;  // ends the transfer
        }
        if (announced >= 0) {
            work.contentLength.store(announced);
            if (!GrowBody(work, announced + 1)) {
                SetError(work, "InternetReadFile", "out of memory for %lld bytes", static_cast<long long>(announced));
                return 0;
            }
        }
    }
    work.headers.emplace_back(std::move(key), std::move(value));
    return length;
}

size_t OnBody(char* bytes, size_t size, size_t count, void* user) {
    auto& work = *static_cast<HttpWork*>(user);
    const size_t length = size * count;
    const int64_t received = work.bytesReceived.load(std::memory_order_relaxed);
    const int64_t needed = received + static_cast<int64_t>(length);
    if (needed > work.maxBody) {
        work.overLimit = true;
        SetError(work, "InternetReadFile", "the response body is larger than the limit of %lld bytes",
                 static_cast<long long>(work.maxBody));
        return 0;
    }
    if (!GrowBody(work, needed)) {
        SetError(work, "InternetReadFile", "out of memory for %lld bytes", static_cast<long long>(needed));
        return 0;
    }
    std::memcpy(work.body + received, bytes, length);
    work.bytesReceived.store(needed);
    work.status.store(HTTP_REQUEST_IN_PROGRESS);
    return length;
}

// Ends the transfer at shutdown, or when no byte has moved for the timeout.
int OnProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto& work = *static_cast<HttpWork*>(user);
    if (g_stopping.load()) {
        SetError(work, FailedStage(work), "the request was stopped");
        return 1;
    }
    const auto now = std::chrono::steady_clock::now();
    if (downloaded + uploaded != work.lastTotal) {
        work.lastTotal = downloaded + uploaded;
        work.lastMoved = now;
    } else if (now - work.lastMoved > std::chrono::milliseconds(work.timeoutMs)) {
        SetError(work, FailedStage(work), "no data for %d ms", work.timeoutMs);
        return 1;
    }
    return 0;
}

bool IsLoopbackAddress(const sockaddr* address) {
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        return IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
    }
    return false;
}

curl_socket_t OpenLoopbackSocket(void*, curlsocktype, curl_sockaddr* address) {
    if (!IsLoopbackAddress(&address->addr)) return CURL_SOCKET_BAD;
    return socket(address->family, address->socktype, address->protocol);
}

bool IsLoopbackHost(CURLU* url) {
    char* host = nullptr;
    if (curl_url_get(url, CURLUPART_HOST, &host, 0) != CURLUE_OK) return false;
    const bool loopback =
        strcmp(host, "127.0.0.1") == 0 || strcmp(host, "[::1]") == 0 || strcasecmp(host, "localhost") == 0;
    curl_free(host);
    return loopback;
}

// The address in parts; "http" on port 443 is taken as secure, as the scheme of that port.
CURLU* CrackUrl(const char* text, HttpWork& work) {
    CURLU* url = curl_url();
    const CURLUcode code = url ? curl_url_set(url, CURLUPART_URL, text, 0) : CURLUE_OUT_OF_MEMORY;
    if (code != CURLUE_OK) {
        SetError(work, "InternetCrackUrl", "%s", curl_url_strerror(code));
        curl_url_cleanup(url);
        return nullptr;
    }
    char* scheme = nullptr;
    char* port = nullptr;
    if (curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_PORT, &port, 0) == CURLUE_OK && strcasecmp(scheme, "http") == 0 &&
        strcmp(port, "443") == 0) {
        curl_url_set(url, CURLUPART_SCHEME, "https", 0);
    }
    curl_free(scheme);
    curl_free(port);
    return url;
}

// A method is one token; anything else could smuggle text into the request line.
bool IsToken(const std::string& text) {
    if (text.empty()) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c > ' ' && c < 127 && !strchr("()<>@,;:\\\"/[]?={}", c);
    });
}

curl_slist* HeaderLines(const std::string& text, curl_slist* list) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        if (end > start) list = curl_slist_append(list, text.substr(start, end - start).c_str());
        start = end + 1;
    }
    return list;
}

void Transfer(HttpClientRequest* request) {
    HttpWork& work = request->work;
    CURLU* url = CrackUrl(request->name, work);
    if (!url) return;
    const bool loopbackOnly = g_loopbackOnly.load();
    if (loopbackOnly && !IsLoopbackHost(url)) {
        SetError(work, "InternetConnect", "only loopback hosts may be reached");
        curl_url_cleanup(url);
        return;
    }
    std::string method = request->kind == HttpKind::Post ? "POST" : "GET";
    if (request->kind == HttpKind::Request && !request->method.empty()) method = request->method;
    if (!IsToken(method)) {
        SetError(work, "HttpOpenRequest", "invalid method");
        curl_url_cleanup(url);
        return;
    }
    CURL* easy = curl_easy_init();
    if (!easy) {
        SetError(work, "InternetConnect", "out of memory");
        curl_url_cleanup(url);
        return;
    }
    char errorText[CURL_ERROR_SIZE] = "";
    curl_slist* headers = nullptr;
    curl_easy_setopt(easy, CURLOPT_CURLU, url);
    curl_easy_setopt(easy, CURLOPT_SHARE, g_share);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, kHttpUserAgent);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(work.timeoutMs));
    if (loopbackOnly) {
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, OpenLoopbackSocket);
    } else {
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    }
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &work);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &work);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &work);

    if (request->kind == HttpKind::Post) {
        headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
    }
    headers = HeaderLines(request->headerText, headers);
    if (method != "GET" || request->hasBody) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (method == "HEAD") curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    if (request->hasBody) {
        headers = curl_slist_append(headers, "Expect:");  // no interim reply to wait for
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request->body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request->body.size()));
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    if (request->kind != HttpKind::Request || method == "GET") {
        work.status.store(HTTP_REQUEST_SENT);
    } else if (method == "POST") {
        work.status.store(HTTP_REQUEST_POST_SENT);
    }

    work.lastMoved = std::chrono::steady_clock::now();
    const CURLcode code = curl_easy_perform(easy);
    if (code != CURLE_OK) SetError(work, FailedStage(work), "%s", errorText[0] ? errorText : curl_easy_strerror(code));
    long responseCode = 0;
    if (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &responseCode) == CURLE_OK && work.responded) {
        work.httpStatus = static_cast<int32_t>(responseCode);
    }
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
    curl_url_cleanup(url);
}

void RunWorker(HttpClientRequest* request) {
    Transfer(request);
    HttpWork& work = request->work;
    if (work.overLimit) {
        MemoryManager_Free(work.body);
        work.body = nullptr;
        work.capacity = 0;
        work.bytesReceived.store(0);
    }
    work.finished.store(true, std::memory_order_release);
}

void CopyProgress(HttpClientRequest* request) {
    const HttpWork& work = request->work;
    request->status = work.status.load();
    request->contentLength = work.contentLength.load();
    request->bytesReceived = static_cast<int32_t>(work.bytesReceived.load());
}

// The worker has ended: its results become the request's.
void HandOver(HttpClientRequest* request) {
    HttpWork& work = request->work;
    CopyProgress(request);
    if (work.responded) request->httpStatus = work.httpStatus;
    MemoryManager_Free(request->data);
    request->data = work.body;
    request->dataCapacity = static_cast<int32_t>(work.capacity);
    work.body = nullptr;
    if (request->headerMap >= 0 && !work.headers.empty()) {
        DsMutexGuard dsLock;
        for (const auto& [key, value] : work.headers) DsMap_AddString(request->headerMap, key.c_str(), value.c_str());
    }
    if (!work.error.empty() && g_used) g_DebugConsole->Output("HttpError:%s\n", work.error.c_str());
    request->status = HTTP_REQUEST_COMPLETE;
}

// True when the request has a worker or was dropped; false when all workers are busy.
bool StartWorker(HttpClientRequest* request) {
    if (static_cast<int32_t>(g_workers.size()) >= kHttpMaxWorkers) return false;
    try {
        g_workers.push_back({std::thread(RunWorker, request), request});
    } catch (const std::system_error& error) {
        g_DebugConsole->Output("%s: %s\n", "Create Http Thread", error.what());
        Async_RemoveRequest(request);
    }
    return true;
}

// The oldest waiting request (requests are pushed at the head), or null.
HttpClientRequest* OldestWaiting() {
    MutexGuard lock(Http_Mutex());
    HttpClientRequest* oldest = nullptr;
    for (HTTP_REQ_CONTEXT* request = Http_RequestHead(); request; request = request->next) {
        if (!request->active) continue;
        if (request->status == HTTP_REQUEST_WAIT_POST || request->status == HTTP_REQUEST_WAIT_GET ||
            request->status == HTTP_REQUEST_WAIT_REQUEST) {
            if (auto* client = dynamic_cast<HttpClientRequest*>(request)) oldest = client;
        }
    }
    return oldest;
}

HttpClientRequest* NewRequest(const char* url, HttpKind kind, HttpEventCallback eventCallback,
                              HttpCleanupCallback cleanupCallback, void* userData) {
    if (!OpenSession()) return nullptr;
    auto* request = new HttpClientRequest(url, kind, eventCallback, cleanupCallback, userData);
    request->work.maxBody = std::clamp<int64_t>(g_EngineSettings.httpMaxBodyBytes, 0, kHttpBlockLimit - 1);
    request->work.timeoutMs = std::max(1, g_EngineSettings.httpTimeoutMs);
    return request;
}

bool Launch(HttpClientRequest* request, int32_t waitStatus) {
    if (StartWorker(request)) return true;
    request->status = waitStatus;
    return false;
}

}  // namespace

bool Http_Get(const char* url, HttpEventCallback eventCallback, HttpCleanupCallback cleanupCallback, void* userData) {
    HttpClientRequest* request = NewRequest(url, HttpKind::Get, eventCallback, cleanupCallback, userData);
    return request && Launch(request, HTTP_REQUEST_WAIT_GET);
}

bool Http_Post(const char* url, const char* body, HttpEventCallback eventCallback, HttpCleanupCallback cleanupCallback,
               void* userData) {
    HttpClientRequest* request = NewRequest(url, HttpKind::Post, eventCallback, cleanupCallback, userData);
    if (!request) return false;
    request->body = body ? body : "";
    request->hasBody = true;
    return Launch(request, HTTP_REQUEST_WAIT_POST);
}

void Http_Request(const char* url, const char* method, const char* headers, const void* body,
                  HttpEventCallback eventCallback, HttpCleanupCallback cleanupCallback, void* userData,
                  int64_t bodySize) {
    HttpClientRequest* request = NewRequest(url, HttpKind::Request, eventCallback, cleanupCallback, userData);
    if (!request) return;
    request->method = method ? method : "";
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
        if (!request->work.finished.load(std::memory_order_acquire)) {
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
        waiting->status = HTTP_REQUEST_CREATED;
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
bool Http_Used() { return g_used; }

void Http_SetLoopbackOnly(bool loopbackOnly) { g_loopbackOnly.store(loopbackOnly); }
