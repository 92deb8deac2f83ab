#include "engine/Files/Buffer/LoadSaveFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/Files/Base/LoadSave.h"
#include "engine/Files/Buffer/IBuffer.h"
#include "engine/Platform/MemoryManager.h"

namespace {

constexpr const char* kTag = "Files/Buffer/LoadSaveFile";
// A buffer's size is a 32-bit count with room for its alignment.
constexpr size_t kMaxFileBytes = 0x7FFF0000u;

// A file is the buffer's used extent: what was read or written, never the spare room that
// doubling left behind.
int32_t Left(const IBuffer* b) { return b->position >= 0 && b->position < b->usedSize ? b->usedSize - b->position : 0; }

int64_t Write(IBuffer* b, const void* bytes, int64_t n) {
    if (!bytes || n <= 0 || b->position < 0) return 0;
    const int64_t need = static_cast<int64_t>(b->position) + n;
    if (need > static_cast<int64_t>(kMaxFileBytes)) return 0;
    // Doubling keeps a run of small writes linear; WriteBytes itself grows to the byte.
    if (need > b->size) b->Resize(static_cast<int32_t>(std::clamp<int64_t>(int64_t{2} * b->size, need, kMaxFileBytes)));
    return b->WriteBytes(bytes, 1, static_cast<int32_t>(n));
}

bool IsSpace(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

LoadSaveFile* LoadSave_FOpen(const char* name, const char* mode) {
    if (!name || !mode) return nullptr;
    const bool text = std::strchr(mode, 't') != nullptr;
    const bool append = std::strchr(mode, 'a') != nullptr;
    const bool read = append || std::strchr(mode, 'r') != nullptr;
    const bool write = append || std::strchr(mode, 'w') != nullptr || std::strchr(mode, '+') != nullptr;
    LoadSaveFile* file = nullptr;
    if (read) {
        size_t size = 0;
        uint8_t* bytes = LoadSave_ReadBundleFile(name, &size, nullptr, kMaxFileBytes);
        if (!bytes) bytes = LoadSave_ReadSaveFile(name, &size, nullptr, kMaxFileBytes);
        if (bytes) {
            IBuffer* buffer = new Buffer_Standard(static_cast<int32_t>(size), BUFFER_GROW, 1);
            buffer->WriteBytes(bytes, 1, static_cast<int32_t>(size));
            buffer->Seek(BUFFER_SEEK_START, 0);
            MemoryManager_Free(bytes);
            file = new LoadSaveFile{buffer, text, nullptr, false};
            if (text && size >= 3 && std::memcmp(buffer->data, "\xEF\xBB\xBF", 3) == 0) buffer->Seek(BUFFER_SEEK_START, 3);
        }
    }
    if (write) {
        if (!file) {
            file = new LoadSaveFile{new Buffer_Standard(0, BUFFER_GROW, 1), text, nullptr, false};
        } else if (append) {
            file->buffer->Seek(BUFFER_SEEK_START, file->buffer->usedSize);
        }
        const size_t length = std::strlen(name);
        file->writeName = static_cast<char*>(MemoryManager_Alloc(length + 1, kTag, __LINE__, false));
        std::memcpy(file->writeName, name, length + 1);
        file->writeOnClose = true;
    }
    if (file) file->textMode = text;
    return file;
}

void LoadSave_FClose(LoadSaveFile* file) {
    if (!file) return;
    if (file->writeOnClose && file->writeName) file->buffer->Save(file->writeName, 0, -1);
    MemoryManager_Free(file->writeName);
    delete file->buffer;
    delete file;
}

int32_t LoadSave_FGetC(LoadSaveFile* file) {
    if (!file) return 0xFF;
    IBuffer* b = file->buffer;
    uint8_t c = 0xFF;
    if (Left(b) > 0) {
        b->ReadBytes(&c, 1, 1);
    } else {
        b->Seek(BUFFER_SEEK_RELATIVE, 1);
    }
    return c;
}

int64_t LoadSave_FPuts(LoadSaveFile* file, const char* text) {
    if (!file || !text || !*text) return 0;
    const size_t length = std::strlen(text);
    size_t bare = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++bare;
    }
    if (bare == 0) return Write(file->buffer, text, static_cast<int64_t>(length));
    char* copy = static_cast<char*>(MemoryManager_Alloc(length + bare, kTag, __LINE__, false));
    size_t out = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) copy[out++] = '\r';
        copy[out++] = text[i];
    }
    const int64_t written = Write(file->buffer, copy, static_cast<int64_t>(out));
    MemoryManager_Free(copy);
    return written;
}

int64_t LoadSave_FRead(void* memory, int64_t size, int64_t count, LoadSaveFile* file) {
    if (!memory || !file || size <= 0 || count <= 0) return 0;
    IBuffer* b = file->buffer;
    const int64_t wanted = size > INT32_MAX / count ? INT32_MAX : size * count;
    const int64_t n = wanted < Left(b) ? wanted : Left(b);
    return n > 0 ? b->ReadBytes(memory, 1, static_cast<int32_t>(n)) : 0;
}

int64_t LoadSave_FWrite(const void* memory, int64_t size, int64_t count, LoadSaveFile* file) {
    if (!file || size <= 0 || count <= 0 || size > INT32_MAX / count) return 0;
    return Write(file->buffer, memory, size * count);
}

int64_t LoadSave_FSeek(LoadSaveFile* file, int64_t offset, int32_t origin) {
    if (!file) return 0;
    IBuffer* b = file->buffer;
    int64_t at = b->position;
    switch (origin) {
        case 0: at = offset; break;
        case 1: at += offset; break;
        case 2: at = b->usedSize + offset; break;
        default: return b->position;
    }
    return b->Seek(BUFFER_SEEK_START, static_cast<int32_t>(std::clamp<int64_t>(at, 0, b->usedSize)));
}

int64_t LoadSave_FTell(const LoadSaveFile* file) { return file ? file->buffer->position : 0; }

bool LoadSave_FEof(const LoadSaveFile* file) { return !file || file->buffer->position >= file->buffer->usedSize; }

bool LoadSave_FEoln(const LoadSaveFile* file) {
    if (LoadSave_FEof(file)) return true;
    const uint8_t c = file->buffer->data[file->buffer->position];
    return c == '\r' || c == '\n';
}

int64_t LoadSave_FReadReal(LoadSaveFile* file, double* out) {
    if (out) *out = 0.0;
    if (!file) return 0;
    IBuffer* b = file->buffer;
    while (Left(b) > 0 && IsSpace(b->data[b->position])) b->Seek(BUFFER_SEEK_RELATIVE, 1);
    // strtod needs a terminated text: a bounded copy of what follows, never past the data.
    const int32_t start = b->position;
    char number[512];
    const int32_t take = std::min(Left(b), static_cast<int32_t>(sizeof number) - 1);
    number[take > 0 ? b->ReadBytes(number, 1, take) : 0] = '\0';
    char* end = number;
    const double value = std::strtod(number, &end);
    const int64_t used = end - number;
    b->Seek(BUFFER_SEEK_START, start + static_cast<int32_t>(used));
    if (out) *out = value;
    return used;
}
