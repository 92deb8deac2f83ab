#include "engine/Files/Function/DigestFunctions.h"

#include <algorithm>
#include <cstring>

#include "engine/Files/Base/LoadSave.h"
#include "engine/Files/Buffer/IBuffer.h"
#include "engine/Files/Buffer/LoadSaveFile.h"
#include "engine/Files/Code/Compiled/BuiltinRows.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Function/Utf8Text.h"
#include "engine/Files/Support/Md5.h"
#include "engine/Files/Support/Sha1.h"
#include "engine/Files/Support/Support.h"
#include "engine/Platform/MemoryManager.h"

namespace {

constexpr const char* kTag = "Files/Function/DigestFunctions";

// The two digests behind one interface, so each input is read by one routine for both.
struct Md5Digest {
    Md5Context context;
    Md5Digest() { MD5_Init(&context); }
    void Add(const void* bytes, size_t n) { MD5_Update(&context, bytes, n); }
    void Finish(char text[41]) {
        uint8_t digest[16];
        MD5_Final(digest, &context);
        MD5_DigestText(digest, text);
    }
};

struct Sha1Digest {
    Sha1Context context;
    Sha1Digest() { SHA1_Init(&context); }
    void Add(const void* bytes, size_t n) { SHA1_Update(&context, bytes, n); }
    void Finish(char text[41]) {
        // Only a message of 2^64 bits or more corrupts the context; no text can be one.
        if (SHA1_Final(&context)) {
            SHA1_DigestText(&context, text);
        } else {
            text[0] = '\0';
        }
    }
};

void SetText(ScriptValue* result, const char* text) {
    ScriptValue_Free(result);
    ScriptValue_SetString(result, text);
}

template <typename Digest>
void SetDigest(ScriptValue* result, Digest& digest) {
    char text[41];
    digest.Finish(text);
    SetText(result, text);
}

template <typename Digest>
void DigestUtf8(ScriptValue* result, ScriptValue* args) {
    const char* text = Arg_GetString(args, 0);
    Digest digest;
    digest.Add(text, std::strlen(text));
    SetDigest(result, digest);
}

// Two bytes per unit, low byte first, whatever the host's byte order.
template <typename Digest>
void DigestUnicode(ScriptValue* result, ScriptValue* args) {
    const char* text = Arg_GetString(args, 0);
    const size_t count = UTF8_ToWideUnits(text, nullptr);
    auto* units = static_cast<uint16_t*>(MemoryManager_Alloc(2 * (count + 1), kTag, __LINE__, false));
    if (!units) {
        SetText(result, "");
        return;
    }
    UTF8_ToWideUnits(text, units);
    auto* bytes = reinterpret_cast<uint8_t*>(units);
    for (size_t i = 0; i < count; ++i) {
        const uint16_t unit = units[i];
        bytes[2 * i] = static_cast<uint8_t>(unit);
        bytes[2 * i + 1] = static_cast<uint8_t>(unit >> 8);
    }
    Digest digest;
    digest.Add(bytes, 2 * count);
    MemoryManager_Free(units);
    SetDigest(result, digest);
}

// The save area's copy wins over the bundle's. A file that cannot be read gives the empty
// text, as a missing one does.
template <typename Digest>
void DigestFile(ScriptValue* result, ScriptValue* args) {
    const char* name = Arg_GetString(args, 0);
    Digest digest;
    if (LoadSave_SaveFileExists(name)) {
        char path[kLoadSavePathBytes];
        HostFile file;
        if (LoadSave_GetSavePath(path, sizeof path, name) != 0 ||
            LoadSave_OpenFile(&file, path, HostFileMode::Read) != HostFileStatus::Ok) {
            SetText(result, "");
            return;
        }
        int64_t left = HostFile_GetOpenInfo(file).size;
        uint8_t piece[2048];
        while (left > 0) {
            const size_t n = HostFile_Read(&file, piece, static_cast<size_t>(std::min<int64_t>(left, sizeof piece)));
            if (n == 0) break;
            digest.Add(piece, n);
            left -= static_cast<int64_t>(n);
        }
        HostFile_Close(&file);
    } else {
        LoadSaveFile* file = LoadSave_BundleFileExists(name) ? LoadSave_FOpen(name, "rb") : nullptr;
        if (!file) {
            SetText(result, "");
            return;
        }
        digest.Add(file->buffer->data, static_cast<size_t>(file->buffer->usedSize));
        LoadSave_FClose(file);
    }
    SetDigest(result, digest);
}

}  // namespace

size_t UTF8_ToWideUnits(const char* text, uint16_t* output) {
    size_t count = 0;
    if (text) {
        for (const char* p = text; *p;) {
            const uint32_t cp = UTF8_DecodeChar(&p);
            if (output) output[count] = static_cast<uint16_t>(cp);
            ++count;
            if (cp >= 0x10000) {
                if (output) output[count] = static_cast<uint16_t>(cp >> 16);
                ++count;
            }
        }
    }
    if (output) output[count] = 0;
    return count;
}

WL_BUILTIN(F_Md5StringUtf8) { DigestUtf8<Md5Digest>(result, args); }
WL_BUILTIN(F_Md5StringUnicode) { DigestUnicode<Md5Digest>(result, args); }
WL_BUILTIN(F_Md5File) { DigestFile<Md5Digest>(result, args); }
WL_BUILTIN(F_Sha1StringUtf8) { DigestUtf8<Sha1Digest>(result, args); }
WL_BUILTIN(F_Sha1StringUnicode) { DigestUnicode<Sha1Digest>(result, args); }
WL_BUILTIN(F_Sha1File) { DigestFile<Sha1Digest>(result, args); }

WL_BUILTIN(F_Base64Encode) {
    const char* text = Arg_GetString(args, 0);
    const size_t length = std::strlen(text);
    const size_t capacity = length * 4 / 3 + 4;  // the encoder's 4·ceil(length/3) + 1 at most
    char* out = static_cast<char*>(MemoryManager_Alloc(capacity, kTag, __LINE__, true));
    if (!out) {
        SetText(result, "");
        return;
    }
    Base64_Encode(text, length, out);
    SetText(result, out);
    MemoryManager_Free(out);
}

// The decoded bytes read as text: they end at the first zero byte.
WL_BUILTIN(F_Base64Decode) {
    const char* text = Arg_GetString(args, 0);
    const size_t capacity = std::strlen(text) * 3 / 4 + 4;
    auto* out = static_cast<uint8_t*>(MemoryManager_Alloc(capacity, kTag, __LINE__, true));
    if (!out) {
        SetText(result, "");
        return;
    }
    out[Base64_Decode(text, out, capacity - 1)] = 0;
    SetText(result, reinterpret_cast<const char*>(out));
    MemoryManager_Free(out);
}

namespace {
const BuiltinRow kDigestRows[] = {
#include "engine/Files/Function/DigestBuiltins.def"
};
}  // namespace

void Digest_RegisterFunctions() { Builtin_RegisterRows(kDigestRows); }
