// Asynchronous buffer saves and loads: single files or groups of files, done by the request's
// poll step in the asynchronous event phase and reported as event 72 with {"id", "status",
// "error"}. Files live in a folder of the save area named after the group ("default" without).
#pragma once

#include <cstdint>

struct AsyncSaveLoadEntry;

// One request over the entries (it takes them); the request id, or -1 when a load group mixes
// bundle and save-area files.
int32_t AsyncSaveLoad_Create(bool isSave, AsyncSaveLoadEntry* entries, const char* folder, bool fromGroup);
// Drops the open group, its options and the entries not yet made into a request (exit, tests).
void BufferAsync_Reset();
