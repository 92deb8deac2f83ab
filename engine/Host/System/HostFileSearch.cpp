#include "engine/Host/System/HostFileSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "engine/Host/System/HostPath.h"

bool HostFile_Search(const char* pattern, HostSearchVisitor visit, void* context) {
    if (!pattern || !*pattern || !visit) return false;
    const std::string path = HostPath_ToSystem(pattern);
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string mask = slash == std::string::npos ? path : path.substr(slash + 1);
    if (mask == "*.*") mask = "*";
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    const int dirFd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (fnmatch(mask.c_str(), name, FNM_CASEFOLD) != 0) continue;
        struct stat st{};
        if (fstatat(dirFd, name, &st, 0) != 0) continue;
        int32_t bits = S_ISDIR(st.st_mode) ? HOST_ATTR_DIRECTORY : HOST_ATTR_ARCHIVE;
        if (!(st.st_mode & S_IWUSR)) bits |= HOST_ATTR_READONLY;
        if (name[0] == '.') bits |= HOST_ATTR_HIDDEN;
        visit(context, name, bits);
    }
    closedir(dir);
    return true;
}
