#include "engine/Files/Code/Value/ValueText.h"

#include <cstdio>
#include <cstring>

#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Code/Object/ObjectRuntime.h"
#include "engine/Platform/MemoryManager.h"
#include "engine/Platform/NumberConvert.h"

namespace {

constexpr const char* kCodeTag = "Files/Code/Code_Main";

// ---- Print stamps ---------------------------------------------------------------------------
// Every array and object met during one outermost print gets a stamp in [start, counter];
// meeting it again inside that window prints it as already seen. That bounds a printout by
// the data's size and ends cycles.
int32_t g_stampCounter = 0;
int32_t g_printDepth = 0;
int32_t g_startStamp = 0;

// Room left for nested prints (toString calls) before the counter would overflow.
constexpr int32_t kStampHeadroom = 1 << 20;

int32_t EnterPrint() {
    if (g_printDepth == 0) {
        // Start over well before the counter could overflow; a nested print cannot move it
        // past the top, so the window of one outermost print stays ordered.
        if (g_stampCounter >= INT32_MAX - kStampHeadroom) g_stampCounter = 0;
        g_startStamp = g_stampCounter + 1;
    }
    if (g_stampCounter < INT32_MAX) ++g_stampCounter;
    ++g_printDepth;
    return g_stampCounter;
}

inline bool SeenInThisPrint(int32_t stamp) { return stamp >= g_startStamp && stamp <= g_stampCounter; }

struct TextOut {
    char** cursor;
    char** base;
    int32_t* capacity;
    void Append(const char* text) const { TextBuffer_Append(cursor, base, capacity, text); }
};

// ---- Arrays ---------------------------------------------------------------------------------
// Arrays print from an explicit stack, so nesting of any depth costs heap, not call stack.
struct ArrayFrame {
    ScriptArray* array;
    int32_t row;
    int32_t column;  // -1 until the row's "{ " is out
};

class FrameStack {
public:
    FrameStack() = default;
    FrameStack(const FrameStack&) = delete;
    FrameStack& operator=(const FrameStack&) = delete;
    ~FrameStack() {
        if (m_frames != m_inline) MemoryManager_Free(m_frames);
    }
    bool Empty() const { return m_count == 0; }
    ArrayFrame& Top() { return m_frames[m_count - 1]; }
    void Pop() { --m_count; }
    bool Push(const ArrayFrame& frame) {
        if (m_count == m_capacity) {
            const int32_t grown = m_capacity * 2;
            auto* frames = static_cast<ArrayFrame*>(
                MemoryManager_Alloc(static_cast<size_t>(grown) * sizeof(ArrayFrame), kCodeTag, __LINE__, false));
            if (!frames) return false;
            std::memcpy(frames, m_frames, static_cast<size_t>(m_count) * sizeof(ArrayFrame));
            if (m_frames != m_inline) MemoryManager_Free(m_frames);
            m_frames = frames;
            m_capacity = grown;
        }
        m_frames[m_count++] = frame;
        return true;
    }

private:
    static constexpr int32_t kInline = 16;
    ArrayFrame m_inline[kInline];
    ArrayFrame* m_frames = m_inline;
    int32_t m_count = 0;
    int32_t m_capacity = kInline;
};

// ---- Scalars --------------------------------------------------------------------------------

// The same digits as "%lld", without the formatter's cost: whole numbers are the common case.
void AppendInteger(const TextOut& out, int64_t value) {
    char text[24];
    char* p = text + sizeof text;
    *--p = 0;
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--p = '-';
    out.Append(p);
}

void AppendNumber(const TextOut& out, double d) {
    if (d != d) {
        out.Append("NaN");
        return;
    }
    const int64_t whole = Number_TruncToInt64(d);
    if (static_cast<double>(whole) == d) {
        AppendInteger(out, whole);
    } else {
        char text[512];
        std::snprintf(text, sizeof text, "%.2f", d);
        out.Append(text);
    }
}

void AppendObject(const TextOut& out, ZQObjectBase* object, int32_t stamp) {
    if (!object) {
        out.Append("null");
        return;
    }
    if (SeenInThisPrint(object->visitStamp)) return;
    object->visitStamp = stamp;
    ScriptValue member;
    JS_Object_GetProperty(object, &member, "toString");  // a view: nothing to release
    if (!JS_IsCallable(&member)) return;
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    JS_CallIfFunction(object, &result, &member, 0, nullptr);
    if (const char* text = ScriptValue_GetText(&result)) out.Append(text);
    ScriptValue_Free(&result);
}

void AppendScalar(const TextOut& out, const ScriptValue* v, int32_t stamp) {
    char text[256];
    switch (v->Kind()) {
        case VALUE_REAL:
            AppendNumber(out, v->real);
            break;
        case VALUE_STRING:
            if (const char* s = ScriptValue_GetText(v)) out.Append(s);
            break;
        case VALUE_PTR:
            std::snprintf(text, sizeof text, "%p", v->ptr);
            out.Append(text);
            break;
        case VALUE_UNDEFINED:
            out.Append("undefined");
            break;
        case VALUE_OBJECT:
            AppendObject(out, v->obj, stamp);
            break;
        case VALUE_INT32:
            AppendInteger(out, v->i32);
            break;
        case VALUE_INT64:
            AppendInteger(out, v->i64);
            break;
        case VALUE_BOOL:
            out.Append(v->real == 0.0 ? "0" : "1");
            break;
        case VALUE_UNSET:
            Error_Raise("STRING argument is unset");
            break;
        default:
            break;  // vectors, accessors, null, iterators print nothing
    }
}

// Opens an array: its frame goes on the stack, or it prints as already seen. The stack holds
// a reference, so code run by a toString cannot free an array that is still being walked.
void OpenArray(const TextOut& out, ScriptArray* array, int32_t stamp, FrameStack* stack) {
    out.Append("{ ");
    if (array && !SeenInThisPrint(array->visitStamp)) {
        array->visitStamp = stamp;
        array->refCount++;
        if (stack->Push({array, 0, -1})) return;
        ScriptArray_Release(array, nullptr);
    }
    out.Append("undefined");
    out.Append(" }");
}

void PrintValue(const TextOut& out, const ScriptValue* v, int32_t stamp) {
    if (v->Kind() != VALUE_ARRAY) {
        AppendScalar(out, v, stamp);
        return;
    }
    FrameStack stack;
    OpenArray(out, v->arr, stamp, &stack);
    while (!stack.Empty()) {
        ArrayFrame& frame = stack.Top();
        ScriptArray* a = frame.array;
        if (frame.row >= a->rowCount) {
            out.Append(" }");
            stack.Pop();
            ScriptArray_Release(a, nullptr);
            continue;
        }
        if (frame.column < 0) {
            out.Append("{ ");
            frame.column = 0;
        }
        const ArrayRow& row = a->rows[frame.row];
        if (frame.column >= row.length) {
            out.Append(" }, ");
            ++frame.row;
            frame.column = -1;
            continue;
        }
        if (frame.column > 0) out.Append(",");
        // A copy of the cell: printing an element may run code that moves the row.
        const ScriptValue element = row.values[frame.column++];
        if (element.Kind() == VALUE_ARRAY) {
            OpenArray(out, element.arr, stamp, &stack);  // frame is not used past this point
        } else {
            AppendScalar(out, &element, stamp);
        }
    }
}

// ---- Scratch arena --------------------------------------------------------------------------
// A chain of blocks: growth adds a block instead of moving one, so every text handed out
// stays where it is until the reset.
struct alignas(16) ArenaBlock {
    ArenaBlock* previous;
    size_t capacity;
    size_t used;
    unsigned char* Bytes() { return reinterpret_cast<unsigned char*>(this + 1); }
};

constexpr size_t kArenaMinimum = 4096;
constexpr size_t kArenaMaximum = size_t{1} << 31;  // the memory manager's own ceiling is 4 GB
ArenaBlock* g_arena = nullptr;
size_t g_arenaNextCapacity = kArenaMinimum;  // a reset collapses the chain into one block this big

}  // namespace

// ---- Text buffer ----------------------------------------------------------------------------

void TextBuffer_Append(char** cursor, char** base, int32_t* capacity, const char* text) {
    if (!text) return;
    const size_t length = std::strlen(text);
    const size_t used = *base ? static_cast<size_t>(*cursor - *base) : 0;
    const size_t needed = length + used + 1;
    // Capacities are 32-bit; a text that would not fit is dropped rather than overflowing.
    if (needed > static_cast<size_t>(INT32_MAX)) return;
    if (static_cast<size_t>(*capacity) < needed) {
        size_t grown = 2 * static_cast<size_t>(*capacity);
        if (needed + 1 >= grown) grown = needed + 1;
        if (grown > static_cast<size_t>(INT32_MAX)) grown = INT32_MAX;
        auto* block = static_cast<char*>(MemoryManager_Realloc(*base, grown, kCodeTag, 1013));
        if (!block) return;
        *base = block;
        *cursor = block + used;
        *capacity = static_cast<int32_t>(grown);
    }
    std::memcpy(*cursor, text, length + 1);
    *cursor += length;
}

void ScriptValue_AppendText(char** cursor, char** base, int32_t* capacity, const ScriptValue* value) {
    const int32_t stamp = EnterPrint();
    PrintValue(TextOut{cursor, base, capacity}, value, stamp);
    --g_printDepth;
}

// ---- String builder -------------------------------------------------------------------------

StringBuilder::~StringBuilder() {
    if (m_data) Code_Free(m_data);
    m_data = nullptr;
    m_capacity = 0;
    m_length = 0;
}

void StringBuilder::AppendValue(const ScriptValue* value) {
    if (value->Kind() == VALUE_UNDEFINED) {
        Error_Raise("unable to add undefined to a string");
        return;
    }
    int32_t tempCapacity = 256;
    char* temp = static_cast<char*>(Code_Alloc(static_cast<size_t>(tempCapacity)));
    if (!temp) return;
    temp[0] = 0;
    char* cursor = temp;
    ScriptValue_AppendText(&cursor, &temp, &tempCapacity, value);
    const int64_t textLength = cursor - temp;
    const int64_t n = textLength + 1;
    if (static_cast<int64_t>(m_capacity) - m_length - 1 < n) {
        int64_t grown = (m_capacity ? m_capacity : n) * 3 / 2;
        const int64_t wanted = (m_length + n) * 3 / 2;
        if (wanted > grown) grown = wanted;
        if (grown > INT32_MAX) grown = INT32_MAX;
        char* block = grown >= m_length + n ? static_cast<char*>(Code_Alloc(static_cast<size_t>(grown))) : nullptr;
        if (!block) {
            Code_Free(temp);
            return;
        }
        if (m_data) {
            std::memcpy(block, m_data, static_cast<size_t>(m_capacity));
            Code_Free(m_data);
        }
        m_data = block;
        m_capacity = static_cast<int32_t>(grown);
    }
    std::memcpy(m_data + m_length, temp, static_cast<size_t>(n));
    m_length += static_cast<int32_t>(textLength);
    Code_Free(temp);
}

// ---- Scratch arena --------------------------------------------------------------------------

void* ScratchArena_Alloc(size_t bytes) {
    if (bytes > kArenaMaximum) return nullptr;
    const size_t n = (bytes + 15) & ~size_t{15};  // keeps every block start 16-byte aligned
    if (!g_arena || g_arena->capacity - g_arena->used < n) {
        size_t capacity = g_arena ? g_arena->capacity * 3 / 2 : g_arenaNextCapacity;
        if (capacity < n * 3 / 2) capacity = n * 3 / 2;
        if (capacity < kArenaMinimum) capacity = kArenaMinimum;
        if (capacity > kArenaMaximum) capacity = kArenaMaximum;  // still >= n
        auto* block = static_cast<ArenaBlock*>(
            MemoryManager_Alloc(sizeof(ArenaBlock) + capacity, "Platform/MemoryManager", 74, false));
        if (!block) return nullptr;
        block->previous = g_arena;
        block->capacity = capacity;
        block->used = 0;
        g_arena = block;
    }
    void* result = g_arena->Bytes() + g_arena->used;
    g_arena->used += n;
    return result;
}

void ScratchArena_Reset() {
    if (!g_arena) return;
    if (!g_arena->previous) {
        g_arena->used = 0;
        return;
    }
    // More than one block: the next frame gets one block as large as the whole chain was,
    // so a steady load settles into a single block instead of chaining every frame.
    size_t total = 0;
    while (g_arena) {
        ArenaBlock* previous = g_arena->previous;
        total += g_arena->capacity;
        MemoryManager_Free(g_arena);
        g_arena = previous;
    }
    g_arenaNextCapacity = total < kArenaMaximum ? total : kArenaMaximum;
}
