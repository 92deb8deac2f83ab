// The data file's scripts (SCPT): per script slot a name and the index of the code entry that
// holds its body. In this program every script runs as compiled code: the prepare step binds
// each to the compiled body of its code entry, and the compiled script table (Code's
// ScriptTable.h) is what calls and look-ups by name use.
#pragma once

#include <cstddef>
#include <cstdint>

struct ScriptResource {
    const char* name;   // in the data file's image; null for a slot without a script
    int32_t codeIndex;
    bool present;
};

// Reads the SCPT payload: a count, then that many entry offsets (0: no script at the slot);
// an entry is {name offset, code index}. Offsets are from the start of the image. Outside
// input: anything outside the payload or the image gives false with the reason, and nothing
// is kept.
bool Script_Load(const uint8_t* payload, size_t payloadSize, const uint8_t* image, size_t imageSize,
                 const char** damage);
int32_t Script_ResourceCount();
// Null for an index out of range; a slot without a script has present false.
const ScriptResource* Script_Resource(int32_t index);
// Forgets the slots and empties the compiled script table (reload of the chunk, release of
// the image).
void Script_Free();

// The scripts' prepare step at start-up: binds every slot to its compiled body. A slot whose
// code entry has no compiled script stops the start with "COMPILATION ERROR in Script: %s\n%s"
// and false.
bool Script_Prepare();
