#include "engine/Files/Code/Compiled/Code.h"

#include <cstring>

#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Platform/MemoryManager.h"

CodeTable g_CodeTable = {nullptr, 0, 0};
CodeList g_CodeList = {nullptr, 0};
bool g_CodeExecutionEnabled = true;

namespace {

constexpr const char* kCodeTag = "Files/Code/Code_Main";

// Shared by every compiled-form record.
const char kEmptyText[] = "";

const ScriptTableEntry* const* g_bodies = nullptr;
int32_t g_bodyCount = 0;

// The body bound to index; null outside the table (an index read from the data file may name
// no entry at all).
const ScriptTableEntry* BoundBody(int32_t index) {
    return index >= 0 && index < g_bodyCount ? g_bodies[index] : nullptr;
}

// The table's first size: the code entries once bound; before that (rooms come before the
// code) the number of compiled bodies.
int32_t GameCodeCount() {
    if (g_bodyCount > 0) return g_bodyCount;
    return g_GameLink && g_GameLink->scriptCount > 0 ? g_GameLink->scriptCount : 0;
}

void Bind(CCode* code) {
    code->compiled = BoundBody(code->index);
    code->name = code->compiled ? code->compiled->name : nullptr;
}

void Unlist(CCode* code) {
    for (CCode** link = &g_CodeList.head; *link; link = &(*link)->next) {
        if (*link == code) {
            *link = code->next;
            code->next = nullptr;
            --g_CodeList.count;
            return;
        }
    }
}

}  // namespace

CCode::CCode(int32_t codeIndex, int32_t flag) : index(codeIndex) {
    Bind(this);
    text = kEmptyText;
    textCopy = text;
    kind = flag == 1 ? CODE_KIND_COMPILED_FLAGGED : CODE_KIND_COMPILED;
    std::memset(&constantValue, 0, sizeof constantValue);
    if (codeIndex >= 0) {
        next = g_CodeList.head;
        g_CodeList.head = this;
        ++g_CodeList.count;
    }
}

CCode::~CCode() {
    if (unlisted == 0) Unlist(this);
    ScriptValue_Free(&constantValue);
}

const ScriptTableEntry* Code_BoundBody(int32_t index) { return BoundBody(index); }

void Code_BindBodies(const ScriptTableEntry* const* bodies, int32_t count) {
    g_bodies = count > 0 ? bodies : nullptr;
    g_bodyCount = g_bodies ? count : 0;
    for (CCode* code = g_CodeList.head; code; code = code->next) Bind(code);
}

int32_t Code_Add(int32_t index, int32_t flag) {
    CodeTable& table = g_CodeTable;
    if (table.capacity < table.count + 1) {
        int32_t capacity = (table.capacity * 3 + 1) / 2;
        if (capacity == 0) capacity = GameCodeCount();
        if (capacity > table.capacity) {
            const size_t bytes = sizeof(CCode*) * static_cast<size_t>(capacity);
            void* block = MemoryManager_Realloc(table.entries, bytes, kCodeTag, __LINE__);
            if (!block) Engine_OutOfMemoryHandler(bytes);
            table.entries = static_cast<CCode**>(block);
            table.capacity = capacity;
        }
        if (!table.entries) return 0;
    }
    // The compiled form is always selected, so records exist whether or not the file has code.
    table.entries[table.count] = index != -1 ? new CCode(index, flag) : nullptr;
    return table.count++;
}

CCode* Code_Get(int32_t position) {
    if (position < 0 || position >= g_CodeTable.count) return nullptr;
    return g_CodeTable.entries[position];
}

bool Code_Run(CInstance* self, CInstance* other, CCode* code, ScriptValue* result, int32_t argumentCount) {
    return Code_Execute(self, other, code, result, argumentCount);
}

bool Code_RunToValue(CInstance* self, CInstance* other, CCode* code, ScriptValue* result,
                     int32_t argumentCount) {
    return Code_Execute(self, other, code, result, argumentCount);
}

void Code_Clear() {
    for (int32_t i = 0; i < g_CodeTable.count; ++i) delete g_CodeTable.entries[i];
    MemoryManager_Free(g_CodeTable.entries);
    g_CodeTable = {nullptr, 0, 0};
}

void Code_Finalise() {}

bool Code_Execute(CInstance* self, CInstance* other, CCode* code, ScriptValue* result, int32_t argumentCount) {
    if (!g_CodeExecutionEnabled || !code) return true;
    g_ErrorSuppressed = false;
    switch (code->kind) {
        case CODE_KIND_COMPILED:
        case CODE_KIND_COMPILED_FLAGGED:
            if (const ScriptTableEntry* body = code->compiled) {
                if (body->event) {
                    body->event(self, other);
                } else if (body->function) {
                    body->function(self, other, result, argumentCount, nullptr);
                }
            }
            break;
        case CODE_KIND_CONSTANT:
            ScriptValue_FreeAndReset(result);
            ScriptValue_Copy(result, &code->constantValue);
            break;
        default:
            break;
    }
    return true;
}
