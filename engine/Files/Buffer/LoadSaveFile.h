// Files opened by scripts (text and binary file built-ins, secure maps, game loads, digests,
// the image writer): the whole file is read into a grow buffer at open, read and written there,
// and written to the save area as a whole at close. Names go through the file sandbox
// (engine/Files/Base/LoadSave.h).
#pragma once

#include <cstddef>
#include <cstdint>

class IBuffer;

struct LoadSaveFile {
    IBuffer* buffer;
    bool textMode;
    char* writeName;  // the name as opened, written at close; null for a read-only file
    bool writeOnClose;
};

// Mode letters anywhere in the text: 't' text, 'r' read, 'w' write, 'a' append (read, write,
// at the end), '+' write as well. Reading takes the bundle's file, else the save area's; a
// text-mode read starts after a UTF-8 byte-order mark. Null when nothing was read and writing
// was not asked.
LoadSaveFile* LoadSave_FOpen(const char* name, const char* mode);
// Writes the used bytes to the save area when the file was opened for writing, then frees it.
void LoadSave_FClose(LoadSaveFile* file);
// The byte at the position (which moves on); past the end 0xFF, and the position still moves.
int32_t LoadSave_FGetC(LoadSaveFile* file);
// Writes the text with a CR put before every LF that has none; returns the bytes written.
int64_t LoadSave_FPuts(LoadSaveFile* file, const char* text);
// Items of size bytes: returns the bytes copied.
int64_t LoadSave_FRead(void* memory, int64_t size, int64_t count, LoadSaveFile* file);
int64_t LoadSave_FWrite(const void* memory, int64_t size, int64_t count, LoadSaveFile* file);
// Origin 0 start, 1 position, 2 end (clamped to the data); returns the position.
int64_t LoadSave_FSeek(LoadSaveFile* file, int64_t offset, int32_t origin);
int64_t LoadSave_FTell(const LoadSaveFile* file);
bool LoadSave_FEof(const LoadSaveFile* file);
// At the end, or at a CR or LF.
bool LoadSave_FEoln(const LoadSaveFile* file);
// Skips white space, then reads a decimal number as strtod does, never past the data; returns
// the characters taken (0 and *out = 0 when there is no number).
int64_t LoadSave_FReadReal(LoadSaveFile* file, double* out);
