// Values as bytes: one value written to or read from a buffer, the form in which saved games
// keep instance and global variables, and the globals of a game save.
#pragma once

#include <cstdint>

struct ScriptValue;
class IBuffer;

// At most this many arrays with rows lie inside one another; deeper ones are neither saved
// nor loaded.
constexpr int32_t kValueStateMaxNesting = 1024;

// Writes the value. False when the buffer refused a write (the rest is then skipped), or when
// an array nested too deep or inside itself had to be written as an empty array.
bool ScriptValue_SaveState(const ScriptValue* value, IBuffer* buffer);

// Reads a value written by ScriptValue_SaveState into value, whose old content the caller has
// released; the flags stay as they were. The bytes come from a save file, so a short or
// corrupt stream gives false and leaves value undefined, with everything it built released.
bool ScriptValue_LoadState(ScriptValue* value, IBuffer* buffer);

// Writes one s32 item; the buffer's Write result.
int32_t Buffer_WriteInt32(IBuffer* buffer, int32_t value);

// Writes the globals and the global flags. False when the buffer refused a write or a value
// could not be saved whole (an array inside itself is written as an empty array).
bool Globals_SaveState(IBuffer* buffer);
// Reads what Globals_SaveState wrote. A different global count raises "Save game format has
// changed" and still reads this program's globals. The bytes come from a save file: when
// they are short or corrupt, false is returned and no global or flag is changed.
bool Globals_LoadState(IBuffer* buffer);
