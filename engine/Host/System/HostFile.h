// Files as the engine reads and writes them: whole files, appends, and open files read or
// written piece by piece (logs, input recordings), and what a path names. Paths may use '\' or
// '/'; both reach the system as '/'. Every call says why it failed, so callers can give a
// clear error. Nothing here allocates through the engine's memory manager: whole-file reads
// take the caller's allocator.
//
// Look-ups (kind and size, reads, opening for reading) in the game's own folders, the
// program's folder and the one given to HostFile_SetGameFolder, fall back to a match of each
// path part without regard to ASCII case when the exact name is missing. The fallback never
// takes "..", an absolute part or a symbolic link, so it never leaves the folder.
#pragma once

#include <cstddef>
#include <cstdint>

enum class HostFileKind { None, File, Directory, Other };

enum class HostFileStatus { Ok, NotFound, NotAFile, TooLarge, Denied, Failed };
// A short text for messages: "not found", "not a regular file", ...
const char* HostFile_StatusText(HostFileStatus status);

// The data file's folder (null or empty: none). The program's folder is always a game folder.
void HostFile_SetGameFolder(const char* folder);

struct HostFileInfo {
    HostFileKind kind;  // following symbolic links; Other: devices, pipes, sockets
    int64_t size;       // bytes of a regular file, else 0
    uint64_t device;    // with inode, what the file is, whatever path names it (0, 0: none)
    uint64_t inode;
};
HostFileInfo HostFile_GetInfo(const char* path);
// True when both name one existing file (by device and inode, not by text).
bool HostFile_SameFile(const HostFileInfo& a, const HostFileInfo& b);

// Memory for a whole-file read. allocate returns null when it cannot; release takes back a
// block when the read fails after allocating.
struct HostFileAllocator {
    void* (*allocate)(size_t bytes, void* context);
    void (*release)(void* block, void* context);
    void* context;
};

// Reads a whole regular file of at most maxBytes. The size is checked before anything is
// allocated; the block holds size + 1 bytes, the last one 0, so a text ends in a NUL. A file
// that grows or shrinks while it is read fails with Failed.
HostFileStatus HostFile_ReadAll(const char* path, size_t maxBytes, const HostFileAllocator& allocator, void** data,
                                size_t* size);
// Replaces the file with the bytes: they are written to a new file beside it, synced and
// renamed over it, so a reader finds the old contents or the new, never a part.
HostFileStatus HostFile_WriteAll(const char* path, const void* data, size_t size);
// Appends the bytes, creating the file when it is missing.
HostFileStatus HostFile_Append(const char* path, const void* data, size_t size);

// An open file. Every mode takes regular files only, except that Append also takes a character
// device (a terminal, /dev/null) for logs: a pipe, other device or folder is refused with
// NotAFile, and opening never waits on one. Write creates or empties the file; Append creates
// it or writes at its end. Writes go straight to the system (no buffering here).
enum class HostFileMode { Read, Write, Append };
struct HostFile {
    int descriptor = -1;
};
HostFileStatus HostFile_Open(HostFile* file, const char* path, HostFileMode mode);
bool HostFile_IsOpen(const HostFile& file);
// What the open file is now (kind None when it is not open).
HostFileInfo HostFile_GetOpenInfo(const HostFile& file);
// Reads up to bytes; returns how many were read: fewer only at the end or on an error.
size_t HostFile_Read(HostFile* file, void* buffer, size_t bytes);
// Writes every byte; false when the system took fewer.
bool HostFile_Write(HostFile* file, const void* data, size_t bytes);
// Closes the file; nothing when it is not open.
void HostFile_Close(HostFile* file);
