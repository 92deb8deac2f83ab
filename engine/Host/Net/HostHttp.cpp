#include "engine/Host/Net/HostHttp.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

constexpr int64_t kInitialBlockBytes = 131072;
constexpr size_t kErrorBytes = 512;

// The session: curl's global state and the connection, name and TLS session caches every
// exchange shares.
CURLSH* g_share = nullptr;
std::mutex g_sessionLock;
std::mutex g_shareLocks[CURL_LOCK_DATA_LAST];

void ShareLock(CURL*, curl_lock_data data, curl_lock_access, void*) { g_shareLocks[data].lock(); }
void ShareUnlock(CURL*, curl_lock_data data, void*) { g_shareLocks[data].unlock(); }

// One exchange's state beside the caller's result.
struct Exchange {
    const HostHttpRequest& request;
    HostHttpResult& result;
    bool overLimit = false;
    std::chrono::steady_clock::time_point lastMoved = std::chrono::steady_clock::now();
    curl_off_t lastTotal = 0;
};

__attribute__((format(printf, 3, 4))) void SetError(HostHttpResult& result, const char* stage, const char* format, ...) {
    if (!result.error.empty()) return;  // the first failure is the one to report
    char message[kErrorBytes - 64];     // room for the stage's name
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    char text[kErrorBytes];
    snprintf(text, sizeof text, "%s: %s\n", stage, message);
    result.error = text;
}

// A failure before the response belongs to the send, after it to the read.
const char* FailedStage(const HostHttpResult& result) { return result.responded ? "InternetReadFile" : "HttpSendRequest"; }

bool GrowBody(Exchange& exchange, int64_t needed) {
    HostHttpResult& result = exchange.result;
    if (needed <= result.capacity) return true;
    const int64_t grown = std::max({result.capacity + result.capacity / 2, needed, kInitialBlockBytes});
    const int64_t capacity = std::min(grown, exchange.request.maxBody + 1);
    void* block = exchange.request.reallocate ? exchange.request.reallocate(result.body, static_cast<size_t>(capacity)) : nullptr;
    if (!block) {
        SetError(result, "InternetReadFile", "out of memory for %lld bytes", static_cast<long long>(needed));
        return false;
    }
    result.body = static_cast<uint8_t*>(block);
    result.capacity = capacity;
    return true;
}

bool RefuseOverLimit(Exchange& exchange, int64_t bytes, bool announced) {
    if (bytes <= exchange.request.maxBody) return false;
    exchange.overLimit = true;
    if (announced) {
        SetError(exchange.result, "InternetReadFile", "the response announces %lld bytes, more than the limit of %lld",
                 static_cast<long long>(bytes), static_cast<long long>(exchange.request.maxBody));
    } else {
        SetError(exchange.result, "InternetReadFile", "the response body is larger than the limit of %lld bytes",
                 static_cast<long long>(exchange.request.maxBody));
    }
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
    Exchange& exchange = *static_cast<Exchange*>(user);
    HostHttpResult& result = exchange.result;
    const size_t length = size * count;
    std::string line(bytes, length);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.compare(0, 5, "HTTP/") == 0) {
        // A new response (after a redirect or an interim reply) replaces the last one's headers.
        result.responded = true;
        result.headers.clear();
        result.contentLength.store(-1);
        return length;
    }
    if (line.empty()) {
        if (result.responded) result.receiving.store(true);
        return length;
    }
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) return length;  // not a header line
    std::string key = line.substr(0, colon);
    std::string value = line.substr(colon + 2);
    if (strcasecmp(key.c_str(), "Content-Length") == 0) {
        const int64_t announced = ParseLength(value);
        if (RefuseOverLimit(exchange, announced, true)) return 0;  // ends the exchange
        if (announced >= 0) {
            result.contentLength.store(announced);
            if (!GrowBody(exchange, announced + 1)) return 0;
        }
    }
    result.headers.emplace_back(std::move(key), std::move(value));
    return length;
}

size_t OnBody(char* bytes, size_t size, size_t count, void* user) {
    Exchange& exchange = *static_cast<Exchange*>(user);
    HostHttpResult& result = exchange.result;
    const size_t length = size * count;
    const int64_t received = result.bytesReceived.load(std::memory_order_relaxed);
    const int64_t needed = received + static_cast<int64_t>(length);
    if (RefuseOverLimit(exchange, needed, false) || !GrowBody(exchange, needed)) return 0;
    std::memcpy(result.body + received, bytes, length);
    result.bytesReceived.store(needed);
    result.receiving.store(true);
    return length;
}

// Ends the exchange when asked to stop, or when no byte has moved for the timeout.
int OnProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    Exchange& exchange = *static_cast<Exchange*>(user);
    if (exchange.request.stop && exchange.request.stop->load()) {
        SetError(exchange.result, FailedStage(exchange.result), "the request was stopped");
        return 1;
    }
    const auto now = std::chrono::steady_clock::now();
    if (downloaded + uploaded != exchange.lastTotal) {
        exchange.lastTotal = downloaded + uploaded;
        exchange.lastMoved = now;
    } else if (now - exchange.lastMoved > std::chrono::milliseconds(exchange.request.timeoutMs)) {
        SetError(exchange.result, FailedStage(exchange.result), "no data for %d ms", exchange.request.timeoutMs);
        return 1;
    }
    return 0;
}

bool IsLoopbackAddress(const sockaddr* address) {
    if (address->sa_family == AF_INET) {
        return (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6) {
        return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
    }
    return false;
}

curl_socket_t OpenLoopbackSocket(void*, curlsocktype, curl_sockaddr* address) {
    if (!IsLoopbackAddress(&address->addr)) return CURL_SOCKET_BAD;
    return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

bool IsLoopbackHost(CURLU* url) {
    char* host = nullptr;
    if (curl_url_get(url, CURLUPART_HOST, &host, 0) != CURLUE_OK) return false;
    const bool loopback =
        strcmp(host, "127.0.0.1") == 0 || strcmp(host, "[::1]") == 0 || strcasecmp(host, "localhost") == 0;
    curl_free(host);
    return loopback;
}

// The address in parts; "http" on port 443 is taken as secure, the scheme of that port.
CURLU* CrackUrl(const char* text, HostHttpResult& result) {
    CURLU* url = curl_url();
    const CURLUcode code = url ? curl_url_set(url, CURLUPART_URL, text, 0) : CURLUE_OUT_OF_MEMORY;
    if (code != CURLUE_OK) {
        SetError(result, "InternetCrackUrl", "%s", curl_url_strerror(code));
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
bool IsToken(const char* text) {
    if (!text || !*text) return false;
    for (const char* c = text; *c; ++c) {
        if (*c <= ' ' || *c >= 127 || strchr("()<>@,;:\\\"/[]?={}", *c)) return false;
    }
    return true;
}

curl_slist* HeaderLines(const char* text, curl_slist* list) {
    const std::string lines = text ? text : "";
    size_t start = 0;
    while (start < lines.size()) {
        size_t end = lines.find_first_of("\r\n", start);
        if (end == std::string::npos) end = lines.size();
        if (end > start) list = curl_slist_append(list, lines.substr(start, end - start).c_str());
        start = end + 1;
    }
    return list;
}

void Configure(CURL* easy, CURLU* url, Exchange& exchange, curl_slist* headers, char* errorText) {
    const HostHttpRequest& request = exchange.request;
    curl_easy_setopt(easy, CURLOPT_CURLU, url);
    curl_easy_setopt(easy, CURLOPT_SHARE, g_share);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, request.userAgent);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeoutMs));
    if (request.loopbackOnly) {
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, OpenLoopbackSocket);
    } else {
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    }
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &exchange);
    if (strcmp(request.method, "GET") != 0 || request.body) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method);
    if (strcmp(request.method, "HEAD") == 0) curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    if (request.body) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.bodySize));
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
}

}  // namespace

bool HostHttp_Open(std::string* error) {
    std::lock_guard lock(g_sessionLock);
    if (g_share) return true;
    static const CURLcode global = curl_global_init(CURL_GLOBAL_DEFAULT);
    CURLSH* share = global == CURLE_OK ? curl_share_init() : nullptr;
    if (!share) {
        *error = global == CURLE_OK ? "out of memory" : curl_easy_strerror(global);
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

void HostHttp_Perform(const HostHttpRequest& request, HostHttpResult* result) {
    Exchange exchange{request, *result};
    CURLU* url = CrackUrl(request.url, *result);
    if (!url) return;
    if (request.loopbackOnly && !IsLoopbackHost(url)) {
        SetError(*result, "InternetConnect", "only loopback hosts may be reached");
    } else if (!IsToken(request.method)) {
        SetError(*result, "HttpOpenRequest", "invalid method");
    } else if (CURL* easy = curl_easy_init()) {
        char errorText[CURL_ERROR_SIZE] = "";
        curl_slist* headers = HeaderLines(request.headers, nullptr);
        if (request.body) headers = curl_slist_append(headers, "Expect:");  // no interim reply to wait for
        Configure(easy, url, exchange, headers, errorText);
        const CURLcode code = curl_easy_perform(easy);
        if (code != CURLE_OK) SetError(*result, FailedStage(*result), "%s", errorText[0] ? errorText : curl_easy_strerror(code));
        long status = 0;
        if (result->responded && curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK) {
            result->httpStatus = static_cast<int32_t>(status);
        }
        curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    } else {
        SetError(*result, "InternetConnect", "out of memory");
    }
    curl_url_cleanup(url);
    if (exchange.overLimit) {
        // Nothing over the limit is kept.
        exchange.request.reallocate(result->body, 0);
        result->body = nullptr;
        result->capacity = 0;
        result->bytesReceived.store(0);
    }
}
