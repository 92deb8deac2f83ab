// One HTTP exchange over libcurl, run to its end on the calling thread (the engine's HTTP
// workers). It writes only the caller's HostHttpResult; the atomics may be read from another
// thread while it runs, the rest once it has returned.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct HostHttpRequest {
    const char* url = nullptr;
    const char* method = "GET";
    const char* userAgent = nullptr;
    const char* headers = "";    // "Name: value" lines, CR LF (or either alone) between them
    const void* body = nullptr;  // sent when not null
    size_t bodySize = 0;
    int64_t maxBody = 0;         // a larger body fails the exchange and none of it is kept
    int32_t timeoutMs = 60000;   // no connection, or no byte moving, for this long fails it
    bool loopbackOnly = false;   // any host but 127.0.0.0/8, ::1 and localhost fails it
    const std::atomic<bool>* stop = nullptr;         // once set, the exchange ends soon
    // The body's block: grows it (null fails the exchange), or frees it when size is 0.
    void* (*reallocate)(void* block, size_t size) = nullptr;
};

struct HostHttpResult {
    std::atomic<bool> receiving{false};  // the headers are in, the body is arriving
    std::atomic<int64_t> contentLength{-1};
    std::atomic<int64_t> bytesReceived{0};
    bool responded = false;  // a status line arrived
    int32_t httpStatus = 0;
    uint8_t* body = nullptr;  // from reallocate; the caller frees it
    int64_t capacity = 0;
    std::vector<std::pair<std::string, std::string>> headers;  // the final response's, in order
    std::string error;  // "<stage>: <message>\n" of the first failure, else empty
};

// Opens the shared session (connection and name caches) on first use; false with the reason.
bool HostHttp_Open(std::string* error);
void HostHttp_Perform(const HostHttpRequest& request, HostHttpResult* result);
