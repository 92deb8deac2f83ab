#include "engine/Host/System/HostFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Host/System/HostPath.h"
#include "engine/Host/System/HostProcess.h"

namespace {

std::mutex g_folderLock;
std::string g_gameFolder;  // no trailing '/'
std::atomic<unsigned> g_tempSerial{0};

HostFileStatus StatusOf(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case ELOOP:
        case ENAMETOOLONG: return HostFileStatus::NotFound;
        case EACCES:
        case EPERM:
        case EROFS: return HostFileStatus::Denied;
        case EISDIR: return HostFileStatus::NotAFile;
        case EFBIG: return HostFileStatus::TooLarge;
        default: return HostFileStatus::Failed;
    }
}

std::string WithoutTrailingSlashes(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

const std::string& ProgramFolder() {
    static const std::string folder = [] {
        const std::string program = HostSystem_ExecutablePath();
        const size_t slash = program.rfind('/');
        return slash == std::string::npos ? std::string() : WithoutTrailingSlashes(program.substr(0, slash + 1));
    }();
    return folder;
}

// The rest of path after folder and a separator, or npos when path is not inside folder.
size_t InsideAt(const std::string& path, const std::string& folder) {
    if (folder.empty()) return std::string::npos;
    if (folder == "/") return path.size() > 1 && path[0] == '/' ? 1 : std::string::npos;
    if (path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0) return std::string::npos;
    return path[folder.size()] == '/' ? folder.size() + 1 : std::string::npos;
}

// The entry of directory whose name equals name without regard to ASCII case, the first such
// in byte order so the choice never depends on the listing's order. Links are passed over.
bool MatchEntry(const std::string& directory, const std::string& name, bool needDirectory, std::string* found) {
    DIR* dir = opendir(directory.c_str());
    if (!dir) return false;
    const int dirFd = dirfd(dir);
    bool matched = false;
    while (const dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name.c_str()) != 0) continue;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        struct stat st{};
        if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (needDirectory ? !S_ISDIR(st.st_mode) : !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) continue;
        if (!matched || std::strcmp(entry->d_name, found->c_str()) < 0) *found = entry->d_name;
        matched = true;
    }
    closedir(dir);
    return matched;
}

// Walks rest under folder part by part: the exact name when it exists, else a match without
// regard to case. Fails on "..", on a link and when a part has no match.
bool FindNoCase(const std::string& folder, const std::string& rest, std::string* out) {
    std::vector<std::string> parts;
    for (size_t at = 0; at <= rest.size();) {
        size_t end = rest.find('/', at);
        if (end == std::string::npos) end = rest.size();
        std::string part = rest.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return false;
        parts.push_back(std::move(part));
    }
    if (parts.empty()) return false;
    std::string current = folder == "/" ? std::string() : folder;
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        const std::string exact = current + "/" + parts[i];
        struct stat st{};
        if (lstat(exact.c_str(), &st) == 0) {
            if (S_ISLNK(st.st_mode) || (!last && !S_ISDIR(st.st_mode))) return false;
            current = exact;
            continue;
        }
        if (errno != ENOENT) return false;
        std::string name;
        if (!MatchEntry(current.empty() ? "/" : current, parts[i], !last, &name)) return false;
        current += "/" + name;
    }
    *out = current;
    return true;
}

// The path a look-up uses: the path itself when it names something (or fails for a reason
// other than a missing name), else its match without regard to case in a game folder.
std::string LookupPath(const char* path) {
    std::string systemPath = HostPath_ToSystem(path);
    struct stat st{};
    if (systemPath.empty() || stat(systemPath.c_str(), &st) == 0 || errno != ENOENT) return systemPath;
    std::string gameFolder;
    {
        std::lock_guard<std::mutex> lock(g_folderLock);
        gameFolder = g_gameFolder;
    }
    const std::string* folders[] = {&gameFolder, &ProgramFolder()};
    for (const std::string* folder : folders) {
        const size_t rest = InsideAt(systemPath, *folder);
        std::string found;
        if (rest != std::string::npos && FindNoCase(*folder, systemPath.substr(rest), &found)) return found;
    }
    return systemPath;
}

int OpenDescriptor(const std::string& path, int flags) {
    int fd;
    do {
        fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

HostFileInfo InfoOf(const struct stat& st) {
    const HostFileKind kind = HostPath_KindOf(st.st_mode);
    return {kind, kind == HostFileKind::File ? static_cast<int64_t>(st.st_size) : 0, static_cast<uint64_t>(st.st_dev),
            static_cast<uint64_t>(st.st_ino)};
}

}  // namespace

std::string HostPath_ToSystem(const char* path) {
    std::string p = path ? path : "";
    for (char& c : p) {
        if (c == '\\') c = '/';
    }
    return p;
}

HostFileKind HostPath_KindOf(unsigned mode) {
    if (S_ISREG(mode)) return HostFileKind::File;
    if (S_ISDIR(mode)) return HostFileKind::Directory;
    return HostFileKind::Other;
}

const char* HostFile_StatusText(HostFileStatus status) {
    switch (status) {
        case HostFileStatus::Ok: return "ok";
        case HostFileStatus::NotFound: return "not found";
        case HostFileStatus::NotAFile: return "not a regular file";
        case HostFileStatus::TooLarge: return "too large";
        case HostFileStatus::Denied: return "permission denied";
        case HostFileStatus::Failed: break;
    }
    return "read or write failed";
}

void HostFile_SetGameFolder(const char* folder) {
    std::string systemFolder = WithoutTrailingSlashes(HostPath_ToSystem(folder));
    std::lock_guard<std::mutex> lock(g_folderLock);
    g_gameFolder = std::move(systemFolder);
}

HostFileInfo HostFile_GetInfo(const char* path) {
    if (!path) return {HostFileKind::None, 0, 0, 0};
    struct stat st{};
    if (stat(LookupPath(path).c_str(), &st) != 0) return {HostFileKind::None, 0, 0, 0};
    return InfoOf(st);
}

bool HostFile_SameFile(const HostFileInfo& a, const HostFileInfo& b) {
    return a.kind != HostFileKind::None && b.kind != HostFileKind::None && a.device == b.device && a.inode == b.inode;
}

HostFileStatus HostFile_ReadAll(const char* path, size_t maxBytes, const HostFileAllocator& allocator, void** data,
                                size_t* size) {
    *data = nullptr;
    *size = 0;
    HostFile file;
    const HostFileStatus opened = HostFile_Open(&file, path, HostFileMode::Read);
    if (opened != HostFileStatus::Ok) return opened;
    struct stat st{};
    HostFileStatus status = HostFileStatus::Ok;
    void* block = nullptr;
    if (fstat(file.descriptor, &st) != 0 || st.st_size < 0) {
        status = HostFileStatus::Failed;
    } else if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        status = HostFileStatus::TooLarge;
    } else {
        const size_t length = static_cast<size_t>(st.st_size);
        block = allocator.allocate(length + 1, allocator.context);
        char probe = 0;
        // The size was taken before reading: a file that changed meanwhile is not half-read.
        if (!block || HostFile_Read(&file, block, length) != length || HostFile_Read(&file, &probe, 1) != 0) {
            if (block) allocator.release(block, allocator.context);
            block = nullptr;
            status = HostFileStatus::Failed;
        } else {
            static_cast<char*>(block)[length] = '\0';
            *data = block;
            *size = length;
        }
    }
    HostFile_Close(&file);
    return status;
}

HostFileStatus HostFile_WriteAll(const char* path, const void* data, size_t size) {
    if (!path || !*path) return HostFileStatus::NotFound;
    const std::string target = HostPath_ToSystem(path);
    const std::string temp = target + "." + std::to_string(getpid()) + "-" + std::to_string(g_tempSerial++) + ".tmp";
    HostFile file;
    file.descriptor = OpenDescriptor(temp, O_WRONLY | O_CREAT | O_EXCL);
    if (file.descriptor < 0) return StatusOf(errno);
    bool written = HostFile_Write(&file, data, size) && fsync(file.descriptor) == 0;
    written = close(file.descriptor) == 0 && written;
    if (!written) {
        unlink(temp.c_str());
        return HostFileStatus::Failed;
    }
    if (rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        unlink(temp.c_str());
        return StatusOf(error);
    }
    // The rename itself reaches the disk with the folder.
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const int folderFd = OpenDescriptor(folder, O_RDONLY | O_DIRECTORY);
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
    return HostFileStatus::Ok;
}

HostFileStatus HostFile_Append(const char* path, const void* data, size_t size) {
    HostFile file;
    const HostFileStatus opened = HostFile_Open(&file, path, HostFileMode::Append);
    if (opened != HostFileStatus::Ok) return opened;
    const bool written = HostFile_Write(&file, data, size);
    HostFile_Close(&file);
    return written ? HostFileStatus::Ok : HostFileStatus::Failed;
}

HostFileStatus HostFile_Open(HostFile* file, const char* path, HostFileMode mode) {
    HostFile_Close(file);
    if (!path || !*path) return HostFileStatus::NotFound;
    // Not blocking while it opens, so a pipe or device is refused rather than waited on (a
    // pipe nobody reads would hold a writer forever). Nothing is emptied before the kind is known.
    const bool reading = mode == HostFileMode::Read;
    const int flags = reading ? O_RDONLY : O_WRONLY | O_CREAT | (mode == HostFileMode::Append ? O_APPEND : 0);
    const int fd = OpenDescriptor(reading ? LookupPath(path) : HostPath_ToSystem(path), flags | O_NONBLOCK);
    if (fd < 0) return errno == ENXIO ? HostFileStatus::NotAFile : StatusOf(errno);
    // Logs may also go to a terminal or /dev/null: appending to a character device never waits
    // on a reader.
    struct stat st{};
    const bool accepted = fstat(fd, &st) == 0 &&
                          (S_ISREG(st.st_mode) || (mode == HostFileMode::Append && S_ISCHR(st.st_mode)));
    if (!accepted) {
        close(fd);
        return HostFileStatus::NotAFile;
    }
    if (mode == HostFileMode::Write && ftruncate(fd, 0) != 0) {
        const int error = errno;
        close(fd);
        return StatusOf(error);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file->descriptor = fd;
    return HostFileStatus::Ok;
}

bool HostFile_IsOpen(const HostFile& file) { return file.descriptor >= 0; }

HostFileInfo HostFile_GetOpenInfo(const HostFile& file) {
    struct stat st{};
    if (file.descriptor < 0 || fstat(file.descriptor, &st) != 0) return {HostFileKind::None, 0, 0, 0};
    return InfoOf(st);
}

size_t HostFile_Read(HostFile* file, void* buffer, size_t bytes) {
    if (!file || file->descriptor < 0) return 0;
    size_t done = 0;
    while (done < bytes) {
        const ssize_t got = read(file->descriptor, static_cast<char*>(buffer) + done, bytes - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

bool HostFile_Write(HostFile* file, const void* data, size_t bytes) {
    if (!file || file->descriptor < 0) return false;
    size_t done = 0;
    while (done < bytes) {
        const ssize_t put = write(file->descriptor, static_cast<const char*>(data) + done, bytes - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

void HostFile_Close(HostFile* file) {
    if (!file || file->descriptor < 0) return;
    close(file->descriptor);
    file->descriptor = -1;
}
