#include "engine/Files/Function/Zip.h"

#include <zip.h>

#include <cstdio>
#include <cstring>

#include "engine/Files/Base/LoadSave.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Support/DebugOutput.h"
#include "engine/Platform/MemoryManager.h"

namespace {

constexpr size_t kZipPathBytes = 1024;

// A name that stays inside the folder it is written to: relative, no drive, no ".." part.
bool NameIsConfined(const char* name) {
    if (!name || !*name || name[0] == '/' || name[0] == '\\' || std::strchr(name, ':')) return false;
    const char* part = name;
    for (const char* p = name;; ++p) {
        if (*p == '/' || *p == '\\' || *p == '\0') {
            if (p - part == 2 && part[0] == '.' && part[1] == '.') return false;
            if (*p == '\0') return true;
            part = p + 1;
        }
    }
}

bool IsLink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
    constexpr zip_uint32_t kTypeMask = 0170000, kLink = 0120000;
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & kTypeMask) == kLink;
}

// The archive's bytes: the save area's file, else the bundle's, else none.
uint8_t* ReadArchive(const char* zipName, size_t* size, char* path) {
    const bool saved = LoadSave_SaveFileExists(zipName);
    if (saved || !LoadSave_BundleFileExists(zipName)) {
        LoadSave_GetSavePath(path, kLoadSavePathBytes, zipName);
    } else {
        LoadSave_GetBundlePath(path, kLoadSavePathBytes, zipName);
    }
    return *path ? LoadSave_ReadWholeFile(path, size, nullptr, kZipMaxArchiveBytes) : nullptr;
}

// Reads the whole entry and writes it to target; false when nothing was written.
bool Extract(zip_t* archive, zip_uint64_t index, zip_uint64_t size, const char* target) {
    zip_file_t* entry = zip_fopen_index(archive, index, 0);
    if (!entry) return false;
    auto* bytes = static_cast<uint8_t*>(MemoryManager_Alloc(size, __FILE__, __LINE__, false));
    const zip_int64_t got = zip_fread(entry, bytes, size);
    zip_fclose(entry);
    // A short or failed read leaves a damaged entry: better no file than a cut one.
    bool written = false;
    if (got < 0 || static_cast<zip_uint64_t>(got) != size) {
        g_DebugConsole->Output("read underflow detected\n");
    } else {
        written = LoadSave_WriteSaveFile(target, bytes, size);
        if (!written) Platform_DebugOutput("UNZIP: Failed to write compressed file entry :o\n");
    }
    MemoryManager_Free(bytes);
    return written;
}

}  // namespace

int32_t Zip_Unzip(const char* zipName, const char* directory) {
    if (!zipName) return 0;
    char path[kLoadSavePathBytes];
    path[0] = '\0';
    size_t size = 0;
    uint8_t* data = ReadArchive(zipName, &size, path);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = data ? zip_source_buffer_create(data, size, 0, &error) : nullptr;
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        if (source) zip_source_free(source);
        MemoryManager_Free(data);
        Platform_DebugOutput("Unable to open %s for decompression\n", *path ? path : zipName);
        return 0;
    }
    char folder[kLoadSavePathBytes];
    LoadSave_GetSavePath(folder, sizeof folder, directory ? directory : "");
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const zip_uint64_t index = static_cast<zip_uint64_t>(i);
        const char* name = zip_get_name(archive, index, 0);
        zip_stat_t stat;
        if (!name || zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) continue;
        if (stat.size == 0) continue;
        if (!NameIsConfined(name) || IsLink(archive, index)) {
            Platform_DebugOutput("UNZIP: skipping entry %s: it would leave the folder\n", name);
            continue;
        }
        if (stat.size > kZipMaxEntryBytes || stat.size > kZipMaxTotalBytes - total) {
            Platform_DebugOutput("UNZIP: skipping entry %s: too large\n", name);
            continue;
        }
        char target[kZipPathBytes];
        const int length = std::snprintf(target, sizeof target, "%s/%s", folder, name);
        if (!*folder || length < 0 || static_cast<size_t>(length) >= sizeof target) {
            Platform_DebugOutput("UNZIP: Failed to write compressed file entry :o\n");
            continue;
        }
        if (Extract(archive, index, stat.size, target)) total += stat.size;
    }
    // Closing the archive frees the source, which does not own the bytes.
    zip_discard(archive);
    MemoryManager_Free(data);
    return count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
}
