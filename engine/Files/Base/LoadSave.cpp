#include "engine/Files/Base/LoadSave.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include "engine/Files/Support/DebugOutput.h"
#include "engine/Files/Support/Support.h"
#include "engine/Files/Support/SupportStream.h"
#include "engine/Host/System/HostConfine.h"
#include "engine/Host/System/HostFileSearch.h"
#include "engine/Host/System/HostSystem.h"
#include "engine/Platform/MemoryManager.h"

LoadSavePermit* g_LoadSaveReadPermits = nullptr;
LoadSavePermit* g_LoadSaveWritePermits = nullptr;

namespace {

constexpr const char* kTag = "Files/Base/LoadSave";

LoadSaveAreas g_areas = {nullptr, nullptr};

const char* Folder(const char* (*area)()) {
    const char* folder = area ? area() : nullptr;
    return folder ? folder : "";
}

std::string Slashed(const char* text) {
    std::string s = text ? text : "";
    for (char& c : s) {
        if (c == '\\') c = '/';
    }
    return s;
}

bool IsAbsolute(const std::string& path) {
    // "C:/x" is absolute where such names come from; here it names no place we give out.
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return drive || (!path.empty() && path[0] == '/');
}

// "." and empty parts dropped, ".." taken back; false when ".." climbs above the start.
bool Normalise(const std::string& path, std::string* out) {
    out->clear();
    size_t at = 0;
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (out->empty()) return false;
            const size_t slash = out->rfind('/');
            out->erase(slash == std::string::npos ? 0 : slash);
            continue;
        }
        if (!out->empty()) *out += '/';
        *out += part;
    }
    return true;
}

// The rest of an absolute path below folder (a separator boundary), or npos.
size_t Below(const std::string& path, const std::string& folder) {
    std::string root = folder;
    while (!root.empty() && root.back() == '/') root.pop_back();
    if (root.empty() || path.size() <= root.size() + 1) return std::string::npos;
    if (path.compare(0, root.size(), root) != 0 || path[root.size()] != '/') return std::string::npos;
    return root.size() + 1;
}

bool Store(char* result, size_t capacity, const std::string& path) {
    if (path.size() + 1 > capacity) {
        Platform_DebugOutput("Error! file name too long (%zu bytes) for a %zu-byte path\n", path.size(), capacity);
        return false;
    }
    std::memcpy(result, path.c_str(), path.size() + 1);
    return true;
}

// The path inside target for name, or "" when the sandbox refuses it. An absolute name is
// taken relative to the first of the folders that holds it, even when the user named it (then
// *redirected is set); outside them only a file the user named passes, as it is.
std::string Resolve(const char* name, const char* target, std::initializer_list<const char*> folders,
                    const LoadSavePermit* permits, bool* redirected) {
    *redirected = false;
    const std::string path = Slashed(name);
    std::string relative;
    if (IsAbsolute(path)) {
        std::string absolute;
        if (path[0] == '/' && Normalise(path, &absolute)) absolute.insert(0, "/");
        const bool permitted = !absolute.empty() && LoadSave_PermitListMatches(permits, absolute.c_str());
        size_t rest = std::string::npos;
        for (const char* folder : folders) {
            rest = absolute.empty() ? std::string::npos : Below(absolute, folder);
            if (rest != std::string::npos) break;
        }
        if (rest == std::string::npos) return permitted ? absolute : std::string();
        *redirected = permitted;
        relative = absolute.substr(rest);
    } else if (!Normalise(path, &relative)) {
        return {};
    }
    std::string root = target;
    // An area must be a real folder: "/" (what a game file without a folder would give) is none.
    if (relative.empty() || root.empty() || root[0] != '/' || root.find_first_not_of('/') == std::string::npos) {
        return {};
    }
    if (root.back() != '/') root += '/';
    std::string full = root + relative;
    // A link inside the area that points out of it is refused like any other outside path.
    return HostFile_StaysInside(root.c_str(), full.c_str()) ? full : std::string();
}

char* Duplicate(const std::string& text) {
    char* copy = static_cast<char*>(MemoryManager_Alloc(text.size() + 1, kTag, __LINE__, false));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace

void LoadSave_SetAreas(const LoadSaveAreas* areas) { g_areas = areas ? *areas : LoadSaveAreas{nullptr, nullptr}; }

int LoadSave_GetBundlePath(char* result, size_t capacity, const char* name) {
    if (result && capacity) result[0] = '\0';
    if (!name || !result || !capacity) return -1;
    const char* bundle = Folder(g_areas.bundle);
    bool redirected = false;
    return Store(result, capacity, Resolve(name, bundle, {bundle}, g_LoadSaveReadPermits, &redirected)) ? 0 : -1;
}

int LoadSave_GetSavePath(char* result, size_t capacity, const char* name) {
    if (result && capacity) result[0] = '\0';
    if (!name || !result || !capacity) return -1;
    // A path into the bundle is written to the same place in the save area.
    const char* save = Folder(g_areas.save);
    bool redirected = false;
    const std::string path = Resolve(name, save, {save, Folder(g_areas.bundle)}, g_LoadSaveWritePermits, &redirected);
    if (path.empty() && *save) Platform_DebugOutput("Error! not allowing file operation with filename '%s'.\n", name);
    if (redirected && !path.empty()) Platform_DebugOutput("Warning! Save location - redirected to: '%s'\n", path.c_str());
    return Store(result, capacity, path) ? 0 : -1;
}

bool LoadSave_FileExists(const char* resolvedPath) {
    return resolvedPath && *resolvedPath && Platform_FileExists(resolvedPath);
}

uint8_t* LoadSave_ReadWholeFile(const char* resolvedPath, size_t* size, HostFileStatus* status, size_t maxBytes) {
    size_t length = 0;
    HostFileStatus why = HostFileStatus::NotFound;
    uint8_t* data = resolvedPath && *resolvedPath ? Platform_ReadFile(resolvedPath, maxBytes, kTag, &length, &why) : nullptr;
    if (size) *size = data ? length : 0;
    if (status) *status = data ? HostFileStatus::Ok : why;
    return data;
}

bool LoadSave_BundleFileExists(const char* name) {
    char path[kLoadSavePathBytes];
    return LoadSave_GetBundlePath(path, sizeof path, name) == 0 && LoadSave_FileExists(path);
}

bool LoadSave_SaveFileExists(const char* name) {
    char path[kLoadSavePathBytes];
    return LoadSave_GetSavePath(path, sizeof path, name) == 0 && LoadSave_FileExists(path);
}

uint8_t* LoadSave_ReadBundleFile(const char* name, size_t* size, HostFileStatus* status, size_t maxBytes) {
    char path[kLoadSavePathBytes];
    LoadSave_GetBundlePath(path, sizeof path, name);
    return LoadSave_ReadWholeFile(path, size, status, maxBytes);
}

uint8_t* LoadSave_ReadSaveFile(const char* name, size_t* size, HostFileStatus* status, size_t maxBytes) {
    char path[kLoadSavePathBytes];
    LoadSave_GetSavePath(path, sizeof path, name);
    return LoadSave_ReadWholeFile(path, size, status, maxBytes);
}

uint8_t* LoadSave_ReadFile(const char* name, size_t* size, HostFileStatus* status, size_t maxBytes) {
    if (LoadSave_SaveFileExists(name)) return LoadSave_ReadSaveFile(name, size, status, maxBytes);
    return LoadSave_ReadBundleFile(name, size, status, maxBytes);
}

bool LoadSave_WriteSaveFile(const char* name, const void* data, size_t size) {
    char path[kLoadSavePathBytes];
    if (LoadSave_GetSavePath(path, sizeof path, name) != 0 || !*path) return false;
    File_CreateDirectoryForPath(path);
    return HostFile_WriteAll(path, data ? data : "", data ? size : 0) == HostFileStatus::Ok;
}

void File_CreateDirectoryForPath(const char* path) {
    char* folder = Path_GetDirectory(path);
    if (folder && *folder && !Platform_DirectoryExists(folder)) Platform_CreateDirectoryTree(folder);
    MemoryManager_Free(folder);
}

bool LoadSave_DeleteSaveFile(const char* name) {
    char path[kLoadSavePathBytes];
    if (LoadSave_GetSavePath(path, sizeof path, name) != 0 || !*path) return false;
    return HostSystem_DeleteFile(path);
}

HostFileStatus LoadSave_OpenFile(HostFile* file, const char* resolvedPath, HostFileMode mode) {
    if (!resolvedPath || !*resolvedPath) return HostFileStatus::NotFound;
    return HostFile_Open(file, resolvedPath, mode);
}

void LoadSave_Prepare() {}

const char* LoadSave_PermitAdd(LoadSavePermit** list, const char* text, int32_t folder) {
    if (!list || !text || !*text) return nullptr;
    if (folder) {
        Platform_DebugOutput("Not adding the folder '%s' to the files scripts may use: only single files are added\n",
                             text);
        return nullptr;
    }
    std::string path = Slashed(text);
    if (path[0] != '/') {
        char* current = Platform_GetCurrentDirectory();
        if (!current) return nullptr;
        path = Slashed(current) + "/" + path;
        MemoryManager_Free(current);
    }
    std::string normal;
    if (!Normalise(path, &normal)) return nullptr;
    auto* entry = new LoadSavePermit{*list, Duplicate("/" + normal), 0};
    *list = entry;
    return entry->text;
}

bool LoadSave_PermitListMatches(const LoadSavePermit* list, const char* fullPath) {
    if (!fullPath) return false;
    for (const LoadSavePermit* p = list; p; p = p->next) {
        if (p->folder ? Below(fullPath, p->text) != std::string::npos : Text_CompareNoCase(p->text, fullPath) == 0) {
            return true;
        }
    }
    return false;
}

bool LoadSave_PermitListHasFolder(const LoadSavePermit* list, const char* path) {
    if (!path) return false;
    for (const LoadSavePermit* p = list; p; p = p->next) {
        if (p->folder && Below(path, p->text) != std::string::npos) return true;
    }
    return false;
}

void LoadSave_PermitClear(LoadSavePermit** list) {
    while (list && *list) {
        LoadSavePermit* entry = *list;
        *list = entry->next;
        MemoryManager_Free(entry->text);
        delete entry;
    }
}

void File_FindMatching(FileFoundFn add, void* list, const char* savePattern, const char* bundlePattern,
                       int32_t mask) {
    if (!add) return;
    struct Search {
        FileFoundFn add;
        void* list;
        int32_t mask;
    } search{add, list, mask};
    const HostSearchVisitor accept = [](void* context, const char* name, int32_t bits) {
        const Search& s = *static_cast<const Search*>(context);
        const bool folder = (bits & HOST_ATTR_DIRECTORY) != 0;
        const bool wanted = folder ? (s.mask & HOST_ATTR_DIRECTORY) != 0
                                   : (s.mask & ~HOST_ATTR_DIRECTORY) == 0 || (s.mask & bits & 0x37) != 0;
        if (wanted) s.add(s.list, name);
    };
    for (const char* pattern : {savePattern, bundlePattern}) {
        if (pattern && *pattern) HostFile_Search(pattern, accept, &search);
    }
}

int32_t File_GetAttributes(const char* resolvedName) {
    int32_t found = -1;
    if (resolvedName && *resolvedName) {
        HostFile_Search(resolvedName, [](void* context, const char*, int32_t bits) {
            int32_t& first = *static_cast<int32_t*>(context);
            if (first < 0) first = bits & 0x37;
        }, &found);
    }
    return found < 0 ? 0 : found;
}

void SupportStream::LoadFile(const char* fileName, int64_t skip) {
    const int64_t position = GetPosition();
    Attach(nullptr, 0, false);
    size_t size = 0;
    uint8_t* data = LoadSave_ReadFile(fileName, &size);
    if (data && skip >= 0 && static_cast<uint64_t>(skip) <= size) {
        const size_t kept = size - static_cast<size_t>(skip);
        auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(kept ? kept : 1, kTag, __LINE__, false));
        std::memcpy(block, data + skip, kept);
        Attach(block, static_cast<int64_t>(kept), false);
    }
    MemoryManager_Free(data);
    SetPosition(position);
}
