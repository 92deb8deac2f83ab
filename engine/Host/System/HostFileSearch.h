// Directory entries matching a wildcard, with the attribute bits scripts see: the search
// behind the file-finding built-ins.
#pragma once

#include <cstdint>

enum : int32_t {
    HOST_ATTR_READONLY = 0x01,  // the owner may not write it
    HOST_ATTR_HIDDEN = 0x02,    // a name that begins with '.'
    HOST_ATTR_SYSTEM = 0x04,    // never set here
    HOST_ATTR_DIRECTORY = 0x10,
    HOST_ATTR_ARCHIVE = 0x20,   // every entry that is not a folder
};

// Calls visit for every entry of the pattern's folder whose name matches its last part ('*' and
// '?', without regard to ASCII case; "*.*" matches every name, as "*" does), "." and ".."
// excepted. Links are followed for the bits; one that points nowhere is passed over. Paths
// take '\' and '/'. False when the folder cannot be read.
using HostSearchVisitor = void (*)(void* context, const char* name, int32_t attributes);
bool HostFile_Search(const char* pattern, HostSearchVisitor visit, void* context);
