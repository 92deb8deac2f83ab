#include "engine/Files/Function/Csv.h"

#include <string>

#include "engine/Files/Base/LoadSave.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Support/DataStructures/DsGrid.h"
#include "engine/Files/Support/DataStructures/DsTables.h"
#include "engine/Files/Support/DebugOutput.h"
#include "engine/Platform/MemoryManager.h"

namespace {

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// Whether the quote at line[i] closes a quoted field: a comma or the line's end follows.
bool ClosesQuote(const char* line, size_t i) { return line[i + 1] == ',' || line[i + 1] == '\0'; }

}  // namespace

int32_t Csv_CountLines(const char* text) {
    if (!text) return 0;
    int32_t count = 0;
    bool inCrBreak = false;
    bool pending = false;  // characters since the last break
    for (const char* p = text; *p; ++p) {
        if (IsBreak(*p)) {
            if (!inCrBreak) ++count;
            inCrBreak = inCrBreak || *p == '\r';
            pending = false;
        } else {
            inCrBreak = false;
            pending = true;
        }
    }
    return pending ? count + 1 : count;
}

char** Csv_SplitLines(char* text, int32_t count) {
    if (!text || count <= 0) return nullptr;
    auto** lines = static_cast<char**>(MemoryManager_Alloc(sizeof(char*) * static_cast<size_t>(count), __FILE__, __LINE__, true));
    int32_t n = 0;
    char* start = text;
    bool inCrBreak = false;
    char* p = text;
    for (; *p; ++p) {
        if (IsBreak(*p)) {
            if (!inCrBreak && n < count) lines[n++] = start;
            inCrBreak = inCrBreak || *p == '\r';
            *p = '\0';
            start = p + 1;
        } else {
            inCrBreak = false;
        }
    }
    if (start < p && n < count) lines[n++] = start;
    return lines;
}

int32_t Csv_CountFields(const char* line) {
    if (!line) return 0;
    int32_t fields = 1;
    bool quoted = false;
    for (size_t i = 0; line[i]; ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && ClosesQuote(line, i)) quoted = false;
        } else if (c == ',') {
            ++fields;
        } else if (c == '"' && (i == 0 || line[i - 1] == ',')) {
            quoted = true;
        }
    }
    return fields;
}

void Csv_SetCell(int32_t grid, int32_t column, int32_t row, const char* text) {
    CDS_Grid* g = DsGrid_Get(grid);
    ScriptValue* cell = g ? g->CellChecked(column, row) : nullptr;
    if (!cell) return;
    ScriptValue value{};
    ScriptValue_MakeString(&value, text);
    DsValue_Store(cell, &value);
    ScriptValue_Free(&value);
}

bool Csv_FillGrid(char** lines, int32_t count, int32_t grid, int32_t columns) {
    if (!DsGrid_Get(grid)) return false;
    std::string field;
    for (int32_t row = 0; row < count; ++row) {
        const char* line = lines[row];
        if (!line) continue;
        field.clear();
        int32_t column = 0;
        bool quoted = false;
        bool fieldStart = true;
        for (size_t i = 0; line[i]; ++i) {
            const char c = line[i];
            if (quoted) {
                if (c != '"') {
                    field += c;
                } else if (ClosesQuote(line, i)) {
                    quoted = false;
                } else if (line[i + 1] == '"') {
                    field += '"';
                    ++i;
                }
                continue;
            }
            if (c == ',') {
                // Surplus fields fall outside the grid; no need to build them.
                if (column >= columns) break;
                Csv_SetCell(grid, column++, row, field.c_str());
                field.clear();
                fieldStart = true;
                continue;
            }
            if (c == '"') {
                quoted = fieldStart;
            } else {
                field += c;
            }
            fieldStart = false;
        }
        Csv_SetCell(grid, column, row, field.c_str());
    }
    return true;
}

int32_t Csv_GridFromText(char* text) {
    const int32_t rows = Csv_CountLines(text);
    if (rows <= 0) return -1;
    char** lines = Csv_SplitLines(text, rows);
    const int32_t columns = Csv_CountFields(lines[0]);
    int32_t grid = -1;
    if (columns > 0 && int64_t{columns} * rows <= kCsvMaxCells) {
        grid = DsGrid_Create(columns, rows);
        if (!Csv_FillGrid(lines, rows, grid, columns)) {
            DsTable_Destroy(DS_KIND_GRID, grid);
            grid = -1;
        }
    } else if (columns > 0) {
        Platform_DebugOutput("load_csv: %d x %d cells are too many for a grid\n", columns, rows);
    }
    MemoryManager_Free(lines);
    return grid;
}

int32_t Csv_LoadGrid(const char* fileName) {
    size_t size = 0;
    auto* text = reinterpret_cast<char*>(LoadSave_ReadFile(fileName, &size));
    if (!text) return -1;
    const int32_t grid = Csv_GridFromText(text);
    MemoryManager_Free(text);
    return grid;
}
