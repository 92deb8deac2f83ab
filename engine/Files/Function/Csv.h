// Comma-separated text files read into a new ds_grid: one row per line, one column per field
// of the first line, every cell a string. A field that starts with a double quote is quoted
// (commas inside are text, two quotes give one); fields past the first line's count are
// dropped.
#pragma once

#include <cstdint>

// The file from the save area, else the bundle; the new grid's index, or -1 when the file is
// missing, empty or would make a grid of more than kCsvMaxCells cells.
int32_t Csv_LoadGrid(const char* fileName);
// The same over text already in memory, which is edited in place.
int32_t Csv_GridFromText(char* text);
constexpr int64_t kCsvMaxCells = int64_t{1} << 25;

// A CR starts a line break, and every CR or LF after it belongs to that break until another
// character comes; an LF not inside such a break is a break of its own. Text after the last
// break is a line; nothing after it is none.
int32_t Csv_CountLines(const char* text);
// Overwrites the breaks with zero bytes; a new array (memory manager) of at most count line
// starts, or null for count 0.
char** Csv_SplitLines(char* text, int32_t count);
int32_t Csv_CountFields(const char* line);
// Fills rows 0..count-1 of the grid from the lines; false when the grid is gone.
bool Csv_FillGrid(char** lines, int32_t count, int32_t grid, int32_t columns);
// Stores the text as a string; a cell outside the grid is ignored.
void Csv_SetCell(int32_t grid, int32_t column, int32_t row, const char* text);
