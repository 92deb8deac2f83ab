#include "engine/Files/Function/DebugOutput.h"

#include <cstring>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueText.h"
#include "engine/Files/Debug/Debug.h"
#include "engine/Files/Runner/GameHeader.h"

namespace {

constexpr size_t kLineLimit = 1024;
constexpr size_t kPiece = 1023;

}  // namespace

void Debug_PrintValue(const ScriptValue* value) {
    char* printed = nullptr;
    const char* text;
    if (value->Kind() == VALUE_STRING) {
        text = value->str && value->str->text ? value->str->text : "";
    } else {
        int32_t capacity = 256;
        printed = static_cast<char*>(Code_Alloc(static_cast<size_t>(capacity)));
        if (!printed) return;
        printed[0] = '\0';
        char* cursor = printed;
        ScriptValue_AppendText(&cursor, &printed, &capacity, value);
        text = printed;
    }

    const size_t length = std::strlen(text);
    if (length > kLineLimit) {
        char piece[kPiece + 1];
        const size_t pieces = (length - 1) / kPiece;
        for (size_t i = 0; i < pieces; ++i) {
            std::memcpy(piece, text + i * kPiece, kPiece);
            piece[kPiece] = '\0';
            g_OutputConsole->Output("%s", piece);
        }
        g_OutputConsole->Output("%s\n", text + pieces * kPiece);
    } else {
        g_OutputConsole->Output("%s\n", text);
    }

    if (g_GameHeader.version2 && g_GameHeader.debuggerDisabled == 0) Debug_AddMessage(DEBUG_MESSAGE_OUTPUT, "%s", text);
    Code_Free(printed);
}

FileNameList::~FileNameList() { Clear(); }

void FileNameList::Clear() {
    for (int32_t i = 0; i < m_count; ++i) Code_Free(m_names[i]);
    Code_Free(m_names);
    m_names = nullptr;
    m_count = 0;
}

const char* FileNameList::AddUnique(const char* name) {
    if (!name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return nullptr;
    for (int32_t i = 0; i < m_count; ++i) {
        if (std::strcmp(m_names[i], name) == 0) return nullptr;
    }
    char* copy = String_Duplicate(name);
    if (!copy) return nullptr;
    // One entry more each time: the lists are directory listings.
    auto** grown = static_cast<char**>(Code_Alloc(sizeof(char*) * (static_cast<size_t>(m_count) + 1)));
    if (!grown) {
        Code_Free(copy);
        return nullptr;
    }
    if (m_count > 0) std::memcpy(grown, m_names, sizeof(char*) * static_cast<size_t>(m_count));
    Code_Free(m_names);
    m_names = grown;
    m_names[m_count++] = copy;
    return copy;
}
