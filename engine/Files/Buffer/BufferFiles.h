// Where buffer files are read and written: the save area (reads and writes) and the bundle
// (reads only). Every buffer file access goes through these few functions, so the engine's
// file resolver can take them over in one place.
#pragma once

#include <cstdint>

// The two areas' folders, each with a trailing separator ("" or null: that area is missing).
// Start-up installs the game's; tests their own.
using BufferFolderFn = const char* (*)();
void BufferFiles_SetAreas(BufferFolderFn saveFolder, BufferFolderFn bundleFolder);

bool BufferFile_SaveExists(const char* name);
bool BufferFile_BundleExists(const char* name);
// The whole file in a new block (memory manager, a 0 after the bytes), or null.
uint8_t* BufferFile_ReadSave(const char* name, int32_t* size);
uint8_t* BufferFile_ReadBundle(const char* name, int32_t* size);
// Replaces the file in the save area with the bytes, making its folders; false on failure.
bool BufferFile_WriteSave(const char* name, const void* data, int32_t size);
