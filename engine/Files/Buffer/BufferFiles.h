// Where buffer files are read and written: the file sandbox's save area (reads and writes) and
// its bundle (reads only). Every buffer file access goes through these few functions.
#pragma once

#include <cstdint>

bool BufferFile_SaveExists(const char* name);
bool BufferFile_BundleExists(const char* name);
// The whole file in a new block (memory manager, a 0 after the bytes), or null.
uint8_t* BufferFile_ReadSave(const char* name, int32_t* size);
uint8_t* BufferFile_ReadBundle(const char* name, int32_t* size);
// Replaces the file in the save area with the bytes, making its folders; false on failure.
bool BufferFile_WriteSave(const char* name, const void* data, int32_t size);
