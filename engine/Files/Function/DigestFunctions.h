// The platform family's digest and Base64 built-ins: MD5 and SHA-1 of a text (its UTF-8 bytes,
// or its 16-bit units) or of a file, and Base64 of a text's bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/Files/Code/Compiled/BuiltinFamily.h"

WL_BUILTIN(F_Md5StringUtf8);
WL_BUILTIN(F_Md5StringUnicode);
WL_BUILTIN(F_Md5File);
WL_BUILTIN(F_Sha1StringUtf8);
WL_BUILTIN(F_Sha1StringUnicode);
WL_BUILTIN(F_Sha1File);
WL_BUILTIN(F_Base64Encode);
WL_BUILTIN(F_Base64Decode);

// Writes one 16-bit unit per code point of the UTF-8 text and then a zero unit. A code point
// of 0x10000 or more takes two units: its low 16 bits, then the bits above them (the digests
// hash these, not a surrogate pair). Returns the units, the zero excluded; a null output only
// counts them.
size_t UTF8_ToWideUnits(const char* text, uint16_t* output);

void Digest_RegisterFunctions();
