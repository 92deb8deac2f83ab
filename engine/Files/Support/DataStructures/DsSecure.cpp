#include "engine/Files/Support/DataStructures/DsSecure.h"

#include <cstdio>
#include <cstring>

#include "engine/Files/Support/Sha1.h"
#include "engine/Files/Support/Support.h"
#include "engine/Platform/MemoryManager.h"

namespace {

// Fixed choices of this build: the identity's last character picks where the code goes, and
// the code is the character there masked by one of two bytes.
constexpr uint8_t kOddMask = 0x5A;
constexpr uint8_t kEvenMask = 0xA5;

char* NewText(size_t bytes) {
    auto* text = static_cast<char*>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, true));
    if (!text) Engine_OutOfMemoryHandler(bytes);
    return text;
}

char* CopyText(const char* text) {
    const size_t length = std::strlen(text);
    return static_cast<char*>(std::memcpy(NewText(length + 1), text, length + 1));
}

// SHA-1 of the text with its terminating zero byte.
void Digest(const char* text, Sha1Context* context) {
    SHA1_Init(context);
    SHA1_Update(context, text, std::strlen(text) + 1);
    SHA1_Final(context);
}

}  // namespace

char* DsSecure_MachineIdentity() {
    size_t size = 0;
    uint8_t* bytes = Platform_ReadFile("/etc/machine-id", 4096, __FILE__, &size);
    if (!bytes) return CopyText("NOT SUPPORTED");
    char* text = reinterpret_cast<char*>(bytes);  // zero-terminated by the read
    size = std::strlen(text);
    while (size > 0 && (text[size - 1] == '\n' || text[size - 1] == '\r' || text[size - 1] == ' ')) text[--size] = '\0';
    if (size == 0) {
        MemoryManager_Free(bytes);
        return CopyText("NOT SUPPORTED");
    }
    return text;
}

char* DsSecure_SignatureFor(const char* identity) {
    if (!identity || !*identity) identity = "NOT SUPPORTED";
    const size_t length = std::strlen(identity);
    const size_t at = static_cast<uint8_t>(identity[length - 1]) % length;
    char code[8];
    const uint8_t mask = (at & 1) ? kOddMask : kEvenMask;
    std::snprintf(code, sizeof code, "%03d", static_cast<int>(static_cast<uint8_t>(identity[at]) ^ mask));

    char* salted = NewText(length + sizeof code);
    std::memcpy(salted, identity, at);
    std::memcpy(salted + at, code, std::strlen(code));
    std::memcpy(salted + at + std::strlen(code), identity + at, length - at + 1);
    Sha1Context a, b;
    Digest(salted, &a);
    Digest(code, &b);
    MemoryManager_Free(salted);

    char* signature = NewText(DS_SECURE_SIGNATURE_LENGTH + 1);
    for (int i = 0; i < 5; ++i) {
        std::snprintf(signature + 16 * i, 17, "%08x%08x", static_cast<unsigned>(a.state[i]), static_cast<unsigned>(b.state[i]));
    }
    return signature;
}

char* DsSecure_MachineSignature() {
    char* identity = DsSecure_MachineIdentity();
    char* signature = DsSecure_SignatureFor(identity);
    MemoryManager_Free(identity);
    return signature;
}

bool DsSecure_CheckSignature(const char* text) {
    char* signature = DsSecure_MachineSignature();
    const bool same = text && std::strncmp(text, signature, DS_SECURE_SIGNATURE_LENGTH) == 0;
    MemoryManager_Free(signature);
    return same;
}

char* DsSecure_Encode(const char* json) {
    if (!json) json = "{ }";
    const size_t bytes = std::strlen(json) + 1;  // the zero byte is encoded too
    char* signature = DsSecure_MachineSignature();
    char* text = NewText(DS_SECURE_SIGNATURE_LENGTH + 4 * ((bytes + 2) / 3) + 1);
    std::memcpy(text, signature, DS_SECURE_SIGNATURE_LENGTH);
    Base64_Encode(json, bytes, text + DS_SECURE_SIGNATURE_LENGTH);
    MemoryManager_Free(signature);
    return text;
}

char* DsSecure_Decode(const uint8_t* bytes, size_t size) {
    if (!bytes || size < DS_SECURE_SIGNATURE_LENGTH) return nullptr;
    char signed80[DS_SECURE_SIGNATURE_LENGTH + 1];
    std::memcpy(signed80, bytes, DS_SECURE_SIGNATURE_LENGTH);
    signed80[DS_SECURE_SIGNATURE_LENGTH] = '\0';
    if (!DsSecure_CheckSignature(signed80)) return nullptr;
    const size_t restLength = size - DS_SECURE_SIGNATURE_LENGTH;
    char* rest = NewText(restLength + 1);
    std::memcpy(rest, bytes + DS_SECURE_SIGNATURE_LENGTH, restLength);
    const size_t capacity = (restLength + 1) * 3 / 4 + 4;
    char* json = NewText(capacity + 1);  // the extra zero ends a text that brought none
    Base64_Decode(rest, reinterpret_cast<uint8_t*>(json), capacity);
    MemoryManager_Free(rest);
    return json;
}
