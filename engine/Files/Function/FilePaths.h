// What the file family's sources share: the two ways a script's name becomes a path, and
// reading a text argument that may be missing.
#pragma once

#include <cstddef>
#include <cstdint>

struct ScriptValue;

// The longest path the file built-ins work with, terminator included.
constexpr size_t kFilePathBytes = 1024;

// The save area's path when the file is there, else the bundle's; false (and an empty path)
// when it is in neither. withFolders also finds a folder of that name.
bool File_ResolveForReading(char* path, const char* name, bool withFolders = false);
// The save area's path; false (and an empty path) when the sandbox refuses the name.
bool File_ResolveForWriting(char* path, const char* name);

// Argument n as text, or null when it holds no value (undefined or unset).
const char* File_ArgText(ScriptValue* args, int32_t n);

// Each source's state at shutdown: the file tables and the legacy file closed (written files
// saved), the search list freed.
void FileTables_CloseAll();
void FileSearch_End();
