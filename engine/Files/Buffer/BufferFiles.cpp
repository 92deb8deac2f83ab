#include "engine/Files/Buffer/BufferFiles.h"

#include <cstring>
#include <string>

#include "engine/Files/Buffer/IBuffer.h"
#include "engine/Files/Support/Support.h"
#include "engine/Host/System/HostFile.h"
#include "engine/Platform/MemoryManager.h"

namespace {

BufferFolderFn g_saveFolder = nullptr;
BufferFolderFn g_bundleFolder = nullptr;

// A name stays inside its area: no absolute path, no ".." part.
bool NameStaysInside(const char* name) {
    if (!name || !*name || name[0] == '/' || name[0] == '\\' || std::strchr(name, ':')) return false;
    for (const char* part = name; *part;) {
        const size_t length = std::strcspn(part, "/\\");
        if (length == 2 && part[0] == '.' && part[1] == '.') return false;
        part += length;
        if (*part) ++part;
    }
    return true;
}

// The name in the area's folder, or "" when the area is missing or the name would leave it.
std::string InArea(BufferFolderFn folder, const char* name) {
    const char* base = folder ? folder() : nullptr;
    if (!base || !*base || !NameStaysInside(name)) return std::string();
    return std::string(base) + name;
}

void* Allocate(size_t bytes, void*) { return MemoryManager_Alloc(bytes, "Files/Buffer/BufferFiles", __LINE__, false); }
void Release(void* block, void*) { MemoryManager_Free(block); }

uint8_t* ReadFrom(BufferFolderFn folder, const char* name, int32_t* size) {
    const std::string path = InArea(folder, name);
    if (path.empty()) return nullptr;
    void* block = nullptr;
    size_t length = 0;
    const HostFileAllocator allocator{Allocate, Release, nullptr};
    if (HostFile_ReadAll(path.c_str(), static_cast<size_t>(kBufferMaxSize), allocator, &block, &length) !=
        HostFileStatus::Ok)
        return nullptr;
    if (size) *size = static_cast<int32_t>(length);
    return static_cast<uint8_t*>(block);
}

bool Exists(BufferFolderFn folder, const char* name) {
    const std::string path = InArea(folder, name);
    return !path.empty() && HostFile_GetInfo(path.c_str()).kind == HostFileKind::File;
}

}  // namespace

void BufferFiles_SetAreas(BufferFolderFn saveFolder, BufferFolderFn bundleFolder) {
    g_saveFolder = saveFolder;
    g_bundleFolder = bundleFolder;
}

bool BufferFile_SaveExists(const char* name) { return Exists(g_saveFolder, name); }
bool BufferFile_BundleExists(const char* name) { return Exists(g_bundleFolder, name); }
uint8_t* BufferFile_ReadSave(const char* name, int32_t* size) { return ReadFrom(g_saveFolder, name, size); }
uint8_t* BufferFile_ReadBundle(const char* name, int32_t* size) { return ReadFrom(g_bundleFolder, name, size); }

bool BufferFile_WriteSave(const char* name, const void* data, int32_t size) {
    const std::string path = InArea(g_saveFolder, name);
    if (path.empty() || size < 0) return false;
    const size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos && !Platform_CreateDirectoryTree(path.substr(0, slash).c_str())) return false;
    return HostFile_WriteAll(path.c_str(), data, static_cast<size_t>(size)) == HostFileStatus::Ok;
}
