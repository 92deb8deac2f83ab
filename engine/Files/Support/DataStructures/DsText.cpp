#include "engine/Files/Support/DataStructures/DsText.h"

#include <cstring>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Support/DataStructures/DsGrid.h"
#include "engine/Files/Support/DataStructures/DsList.h"
#include "engine/Files/Support/DataStructures/DsMap.h"
#include "engine/Files/Support/DataStructures/DsSequence.h"
#include "engine/Files/Support/SupportStream.h"
#include "engine/Platform/MemoryManager.h"

namespace {

enum : int32_t {
    kStackHeader = 102,
    kQueueHeader = 202,
    kListHeader = 302,
    kMapHeader = 402,
    kPriorityHeader = 502,
    kGridHeader = 602,
};

// Whether the rest of the stream can hold n records: a count from outside never sizes a
// block beyond the text it came in.
bool Fits(const SupportStream& s, int64_t n, DsReadMode mode) {
    const int64_t smallest = mode == DS_READ_LEGACY ? 16 : 4;
    return n >= 0 && n <= s.Remaining() / smallest;
}

// The mode of a record with this header (current header h, older h - 1); false for any other.
bool ModeOf(int32_t header, int32_t current, bool legacy, DsReadMode* mode) {
    if (header != current && header != current - 1) return false;
    *mode = legacy ? DS_READ_LEGACY : header == current ? DS_READ_CURRENT : DS_READ_OLD;
    return true;
}

// Opens the text and reads its header.
bool Open(SupportStream* s, const char* text, int32_t current, bool legacy, DsReadMode* mode) {
    if (!text) return false;
    s->FromHex(text);
    return ModeOf(s->ReadInteger(), current, legacy, mode);
}

void SetText(ScriptValue* value, char* text) {
    value->flags = 0;
    value->i64 = 0;
    value->str = ScriptString_Create(text);
    value->kind = VALUE_STRING;
    MemoryManager_Free(text);
}

bool ReadArray(ScriptValue* value, SupportStream* s, DsReadMode mode) {
    const int32_t rows = s->ReadInteger();
    ScriptValue_SetUndefined(value);
    if (!Fits(*s, rows, mode) || rows > ARRAY_ROW_STRIDE) return false;
    value->kind = VALUE_ARRAY;
    value->arr = ScriptArray_Create(value);
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t length = s->ReadInteger();
        if (!Fits(*s, length, mode) || length > ARRAY_ROW_STRIDE) return false;
        if (length == 0) continue;
        // Sizes the row: its elements are the number 0 until read.
        ScriptValue_IndexForWrite(value, r * ARRAY_ROW_STRIDE + length - 1);
        for (int32_t i = 0; i < length; ++i) {
            if (!DsValue_Read(&value->arr->rows[r].values[i], s, mode)) return false;
        }
    }
    return true;
}

void WriteValues(SupportStream* s, const ScriptValue* items, int64_t count) {
    for (int64_t i = 0; i < count; ++i) DsValue_Write(s, &items[i]);
}

bool ReadValues(SupportStream* s, ScriptValue* items, int64_t count, DsReadMode mode) {
    for (int64_t i = 0; i < count; ++i) {
        if (!DsValue_Read(&items[i], s, mode)) return false;
    }
    return true;
}

}  // namespace

void DsValue_Write(SupportStream* s, const ScriptValue* value) {
    const uint32_t kind = value->Kind();
    s->WriteInteger(static_cast<int32_t>(kind));
    switch (kind) {
        case VALUE_REAL:
        case VALUE_BOOL: s->WriteDouble(value->real); break;
        case VALUE_STRING: s->WriteString(ScriptValue_GetText(value)); break;
        case VALUE_ARRAY: {
            const ScriptArray* a = value->arr;
            s->WriteInteger(a ? a->rowCount : 0);
            for (int32_t r = 0; a && r < a->rowCount; ++r) {
                s->WriteInteger(a->rows[r].length);
                for (int32_t i = 0; i < a->rows[r].length; ++i) DsValue_Write(s, &a->rows[r].values[i]);
            }
            break;
        }
        case VALUE_PTR: s->WriteInt64(value->i64); break;
        case VALUE_UNDEFINED: break;
        case VALUE_INT32: s->WriteInteger(value->i32); break;
        case VALUE_INT64: s->WriteInt64(value->i64); break;
        default: g_DebugConsole->Output("Attempting to WriteValue for unsupported type %d\n", static_cast<int>(value->kind)); break;
    }
}

bool DsValue_Read(ScriptValue* value, SupportStream* s, DsReadMode mode) {
    ScriptValue_Free(value);
    const int32_t kind = s->ReadInteger();
    value->flags = 0;
    value->i64 = 0;
    if (mode == DS_READ_LEGACY) {
        s->ReadDouble();
        SetText(value, s->ReadString());
        return true;
    }
    if (mode == DS_READ_OLD && kind != VALUE_REAL && kind != VALUE_STRING && kind != VALUE_ARRAY) {
        // Old texts keep only the kind of other values. Kinds whose payload is a pointer (or
        // that this engine does not know) would be values nothing can handle: undefined.
        const bool plain = kind == VALUE_UNDEFINED || kind == VALUE_INT32 || kind == VALUE_INT64 ||
                           kind == VALUE_NULL || kind == VALUE_BOOL;
        value->kind = plain ? static_cast<uint32_t>(kind) : VALUE_UNDEFINED;
        return true;
    }
    switch (kind) {
        case VALUE_REAL:
        case VALUE_BOOL:
            value->real = s->ReadDouble();
            value->kind = static_cast<uint32_t>(kind);
            return true;
        case VALUE_STRING: SetText(value, s->ReadString()); return true;
        case VALUE_ARRAY: return ReadArray(value, s, mode);
        case VALUE_PTR:
            // A number from a text never becomes a pointer: it reads as the integer it holds.
            value->i64 = s->ReadInt64();
            value->kind = VALUE_INT64;
            return true;
        case VALUE_UNDEFINED: value->kind = VALUE_UNDEFINED; return true;
        case VALUE_INT32:
            value->i32 = s->ReadInteger();
            value->kind = VALUE_INT32;
            return true;
        case VALUE_INT64:
            value->i64 = s->ReadInt64();
            value->kind = VALUE_INT64;
            return true;
        default:
            g_DebugConsole->Output("Attempting to ReadValue for unsupported type %d\n", kind);
            value->kind = VALUE_UNDEFINED;
            return true;
    }
}

// ---- Writers --------------------------------------------------------------------------------

char* CDS_List::Write() const {
    SupportStream s;
    s.WriteInteger(kListHeader);
    s.WriteInteger(m_count);
    WriteValues(&s, m_items, m_count);
    return s.ToHex();
}

char* CDS_Stack::Write() const {
    SupportStream s;
    s.WriteInteger(kStackHeader);
    s.WriteInteger(m_count);
    WriteValues(&s, m_items, m_count);
    return s.ToHex();
}

char* CDS_Queue::Write() const {
    SupportStream s;
    s.WriteInteger(kQueueHeader);
    s.WriteInteger(m_end);
    s.WriteInteger(m_head);
    s.WriteInteger(m_capacity);
    WriteValues(&s, m_items, m_capacity);
    return s.ToHex();
}

char* CDS_Priority::Write() const {
    SupportStream s;
    s.WriteInteger(kPriorityHeader);
    s.WriteInteger(m_count);
    WriteValues(&s, m_priorities, m_count);
    WriteValues(&s, m_values, m_count);
    return s.ToHex();
}

char* CDS_Map::Write() const {
    SupportStream s;
    s.WriteInteger(kMapHeader);
    s.WriteInteger(m_count);
    for (const CDS_MapEntry* e = FindFirst(); e; e = Next(e)) {
        DsValue_Write(&s, &e->key);
        DsValue_Write(&s, &e->value);
    }
    return s.ToHex();
}

char* CDS_Grid::Write() const {
    SupportStream s;
    s.WriteInteger(kGridHeader);
    s.WriteInteger(m_width);
    s.WriteInteger(m_height);
    for (int32_t x = 0; x < m_width; ++x) {
        for (int32_t y = 0; y < m_height; ++y) DsValue_Write(&s, Cell(x, y));
    }
    return s.ToHex();
}

// ---- Readers --------------------------------------------------------------------------------
// A header that is not the kind's, or a count the text cannot hold, fails before anything
// changes; a value record that turns out too large leaves the structure empty.

bool CDS_List::Read(const char* text, bool legacy) {
    SupportStream s;
    DsReadMode mode;
    if (!Open(&s, text, kListHeader, legacy, &mode)) return false;
    const int32_t count = s.ReadInteger();
    if (!Fits(s, count, mode)) return false;
    Clear();
    Reserve(count);
    m_count = count;  // slots not read yet are the number 0
    if (ReadValues(&s, m_items, count, mode)) return true;
    Clear();
    return false;
}

bool CDS_Stack::Read(const char* text, bool legacy) {
    SupportStream s;
    DsReadMode mode;
    if (!Open(&s, text, kStackHeader, legacy, &mode)) return false;
    const int32_t count = s.ReadInteger();
    if (!Fits(s, count, mode)) return false;
    Clear();
    DsSlots_Grow(&m_items, &m_capacity, count);
    m_count = count;
    if (ReadValues(&s, m_items, count, mode)) return true;
    Clear();
    return false;
}

bool CDS_Queue::Read(const char* text, bool legacy) {
    SupportStream s;
    DsReadMode mode;
    if (!Open(&s, text, kQueueHeader, legacy, &mode)) return false;
    const int32_t end = s.ReadInteger();
    const int32_t head = s.ReadInteger();
    const int32_t slots = s.ReadInteger();
    // The head and end must lie in the storage the text gives.
    if (!Fits(s, slots, mode) || head < 0 || head > end || end > slots) return false;
    Clear();
    DsSlots_Grow(&m_items, &m_capacity, slots);
    if (!ReadValues(&s, m_items, slots, mode)) {
        Clear();
        return false;
    }
    m_end = end;
    m_head = head;
    return true;
}

bool CDS_Priority::Read(const char* text, bool legacy) {
    SupportStream s;
    DsReadMode mode;
    if (!Open(&s, text, kPriorityHeader, legacy, &mode)) return false;
    const int32_t count = s.ReadInteger();
    if (!Fits(s, 2 * static_cast<int64_t>(count), mode)) return false;
    Clear();
    Reserve(count);
    const bool ok = ReadValues(&s, m_priorities, count, mode) && ReadValues(&s, m_values, count, mode);
    m_count = count;
    if (!ok) Clear();
    return ok;
}

bool CDS_Grid::Read(const char* text, bool legacy) {
    SupportStream s;
    DsReadMode mode;
    if (!Open(&s, text, kGridHeader, legacy, &mode)) return false;
    const int32_t width = s.ReadInteger();
    const int32_t height = s.ReadInteger();
    if (width < 0 || height < 0 || !Fits(s, static_cast<int64_t>(width) * height, mode)) return false;
    SetSize(width, height);
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) {
            if (!DsValue_Read(Cell(x, y), &s, mode)) {
                SetSize(width, height);
                return false;
            }
        }
    }
    return true;
}

namespace {

// 0-15 for the compact form's digits (upper case only), else -1.
int CompactDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One field of the compact form, from p to the next ',' or ':' or the end; returns its end.
const char* CompactField(const char* p, bool isText, ScriptValue* out) {
    const char* end = p;
    while (*end && *end != ',' && *end != ':') ++end;
    if (isText) {
        const size_t pairs = static_cast<size_t>(end - p) / 2;
        auto* text = static_cast<char*>(MemoryManager_Alloc(pairs + 1, __FILE__, __LINE__, true));
        if (!text) Engine_OutOfMemoryHandler(pairs + 1);
        for (size_t i = 0; i < pairs; ++i) {
            const int hi = CompactDigit(p[2 * i]), lo = CompactDigit(p[2 * i + 1]);
            if (hi < 0 || lo < 0) break;
            text[i] = static_cast<char>(hi << 4 | lo);
        }
        SetText(out, text);
    } else {
        // Most significant digit first; digits past the sixteenth are ignored.
        uint64_t bits = 0;
        for (int i = 0; i < 16 && p + i < end; ++i) {
            const int d = CompactDigit(p[i]);
            if (d < 0) break;
            bits |= static_cast<uint64_t>(d) << (60 - 4 * i);
        }
        double d;
        std::memcpy(&d, &bits, sizeof d);
        ScriptValue_SetReal(out, d);
    }
    return end;
}

void ReadCompact(CDS_Map* map, const char* p) {
    while (p[0] >= '0' && p[0] <= '3' && p[1] == ':') {
        const int flags = p[0] - '0';
        ScriptValue key{}, value{};
        p = CompactField(p + 2, (flags & 1) != 0, &key);
        if (*p) ++p;
        p = CompactField(p, (flags & 2) != 0, &value);
        map->Append(&key, &value);
        ScriptValue_Free(&key);
        ScriptValue_Free(&value);
        if (*p) ++p;
    }
}

}  // namespace

bool CDS_Map::Read(const char* text) {
    Clear();
    if (!text || !text[0] || !text[1]) return false;
    if (text[1] == ':') {
        ReadCompact(this, text);
        return true;
    }
    SupportStream s;
    s.FromHex(text);
    const int32_t header = s.ReadInteger();
    if (header != kMapHeader && header != kMapHeader - 1) return false;
    const int32_t count = s.ReadInteger();
    if (!Fits(s, 2 * static_cast<int64_t>(count), DS_READ_CURRENT)) return false;
    ScriptValue key{}, value{};
    bool ok = true;
    for (int32_t i = 0; ok && i < count; ++i) {
        ok = DsValue_Read(&key, &s, DS_READ_CURRENT) && DsValue_Read(&value, &s, DS_READ_CURRENT);
        if (ok) Add(&key, &value);
    }
    ScriptValue_Free(&key);
    ScriptValue_Free(&value);
    if (!ok) Clear();
    return ok;
}
