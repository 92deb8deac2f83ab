#include "engine/Host/System/HostConfine.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "engine/Host/System/HostPath.h"

namespace {

// The path with the links of its longest existing part followed and the rest appended as
// written; false for a relative path or a dangling link.
bool Canonical(const std::string& path, std::string* out) {
    if (path.empty() || path[0] != '/') return false;
    std::string existing = path;
    std::string tail;
    for (;;) {
        char resolved[PATH_MAX];
        if (realpath(existing.c_str(), resolved)) {
            *out = resolved;
            if (!tail.empty()) {
                if (out->back() != '/') *out += '/';
                *out += tail;
            }
            return true;
        }
        struct stat st;
        if (lstat(existing.c_str(), &st) == 0) return false;  // there, yet unresolvable: a dangling link
        const size_t slash = existing.find_last_of('/');
        if (slash == std::string::npos) return false;
        const std::string part = existing.substr(slash + 1);
        if (!part.empty()) tail = tail.empty() ? part : part + "/" + tail;
        existing.erase(slash == 0 ? 1 : slash);
    }
}

}  // namespace

bool HostFile_StaysInside(const char* folder, const char* path) {
    std::string root, full;
    if (!Canonical(HostPath_ToSystem(folder), &root) || !Canonical(HostPath_ToSystem(path), &full)) return false;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (full == root) return true;
    if (root == "/") return true;
    return full.size() > root.size() && full.compare(0, root.size(), root) == 0 && full[root.size()] == '/';
}
