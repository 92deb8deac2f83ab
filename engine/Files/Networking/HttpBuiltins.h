// The http_* built-ins: each starts a request of the HTTP client and returns its id at once;
// the completion routines below turn the finished request into the map of asynchronous event
// 62.
#pragma once

#include <cstdint>
#include <string>

struct HTTP_REQ_CONTEXT;

// Registers the HTTP rows (HttpBuiltins.def) at the file family's place.
void HttpBuiltins_Register();

// Completion routines: build the event's map into *asyncLoad and return 62.
int32_t Http_OnTextDone(HTTP_REQ_CONTEXT* request, void* userData, int32_t* asyncLoad);
int32_t Http_OnFileDone(HTTP_REQ_CONTEXT* request, void* userData, int32_t* asyncLoad);
int32_t Http_OnBufferDone(HTTP_REQ_CONTEXT* request, void* userData, int32_t* asyncLoad);

// One "name: value" CR LF line per entry of the map, in its iteration order; empty for an
// index that names no map. When *contentLength is 0 or more (a body is sent), a
// "Content-Length" entry lowers it to its value and its line carries the result, so the
// header never announces more than is sent.
std::string DsMap_ToHeaderText(int32_t map, int64_t* contentLength);
