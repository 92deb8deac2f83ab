#include "engine/Files/Buffer/BufferFiles.h"

#include "engine/Files/Base/LoadSave.h"
#include "engine/Files/Buffer/IBuffer.h"

namespace {

using Reader = uint8_t* (*)(const char*, size_t*, HostFileStatus*, size_t);

uint8_t* ReadWith(Reader read, const char* name, int32_t* size) {
    size_t length = 0;
    uint8_t* block = read(name, &length, nullptr, static_cast<size_t>(kBufferMaxSize));
    if (block && size) *size = static_cast<int32_t>(length);
    return block;
}

}  // namespace

bool BufferFile_SaveExists(const char* name) { return name && *name && LoadSave_SaveFileExists(name); }
bool BufferFile_BundleExists(const char* name) { return name && *name && LoadSave_BundleFileExists(name); }

uint8_t* BufferFile_ReadSave(const char* name, int32_t* size) { return ReadWith(LoadSave_ReadSaveFile, name, size); }
uint8_t* BufferFile_ReadBundle(const char* name, int32_t* size) { return ReadWith(LoadSave_ReadBundleFile, name, size); }

bool BufferFile_WriteSave(const char* name, const void* data, int32_t size) {
    return name && *name && size >= 0 && LoadSave_WriteSaveFile(name, data, static_cast<size_t>(size));
}
