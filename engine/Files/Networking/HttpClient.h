// The HTTP client: requests of the pending list (HttpRequests.h), each run on a worker thread
// of its own, at most kHttpMaxWorkers at a time; the others wait in the list. A worker writes
// only its own record, never the request and never a lock the main thread or scripts take;
// the poll (main thread, every asynchronous phase) copies its progress into the request and,
// once the thread has ended, its status, headers and body, then marks the request complete.
#pragma once

#include <cstdint>

#include "engine/Files/Networking/HttpRequests.h"

constexpr int32_t kHttpMaxWorkers = 8;
extern const char* const kHttpUserAgent;

// GET; false when the request waits for a worker (or could not be made), true otherwise.
bool Http_Get(const char* url, HttpEventCallback eventCallback, HttpCleanupCallback cleanupCallback, void* userData);
// Form POST of a text body; the same result.
bool Http_Post(const char* url, const char* body, HttpEventCallback eventCallback, HttpCleanupCallback cleanupCallback,
               void* userData);
// Any method with header lines ("Name: value" CR LF each) and a body of bodySize bytes, or a
// text when bodySize is negative; no body when body is null.
void Http_Request(const char* url, const char* method, const char* headers, const void* body,
                  HttpEventCallback eventCallback, HttpCleanupCallback cleanupCallback, void* userData,
                  int64_t bodySize);

// Finished workers hand their results over and free their place; waiting requests start.
void Http_PollWorkers();
// Running workers (main thread).
int32_t Http_WorkerCount();
// Asks every running worker to stop and waits for them (shutdown); their requests stay listed.
void Http_StopWorkers();

// Set by every built-in that starts a request: errors are logged ("HttpError:%s\n") from then on.
void Http_SetUsed();

// Test builds: requests may reach 127.0.0.1, ::1 and localhost only (no proxy, no redirects);
// any other address fails the request before a name is looked up or a socket opened.
void Http_SetLoopbackOnly(bool loopbackOnly);
