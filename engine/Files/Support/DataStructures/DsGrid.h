// ds_grid storage: width x height cells in one block, row after row. Rectangles take their
// corners in either order and discs a real centre and radius; both are clipped to the grid
// and visited column by column (x outer, y inner).
#pragma once

#include <cstdint>

#include "engine/Files/Support/DataStructures/DsValue.h"

struct GCRootList;

enum DsGridOp : int32_t { DS_GRID_SET = 1, DS_GRID_ADD = 2, DS_GRID_MULTIPLY = 3 };

// The runtime-checks flag (on at start): while on, the grid's direct entries check their
// arguments and the maximum and minimum warn about grids mixing strings and numbers.
extern bool g_DsRuntimeChecks;

class CDS_Grid : public DsAllocated {
public:
    CDS_Grid(int32_t width, int32_t height);  // every cell the number 0
    ~CDS_Grid();
    CDS_Grid(const CDS_Grid&) = delete;
    CDS_Grid& operator=(const CDS_Grid&) = delete;

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    // The cell, unchecked; CellChecked gives null outside the grid.
    ScriptValue* Cell(int32_t x, int32_t y) const { return &m_cells[x + static_cast<int64_t>(y) * m_width]; }
    ScriptValue* CellChecked(int32_t x, int32_t y) const {
        return static_cast<uint32_t>(x) < static_cast<uint32_t>(m_width) && static_cast<uint32_t>(y) < static_cast<uint32_t>(m_height)
                   ? Cell(x, y)
                   : nullptr;
    }

    void SetSize(int32_t width, int32_t height);  // every cell the number 0; negative sizes are 0
    void Resize(int32_t width, int32_t height);   // keeps the overlapping cells
    void Fill(const ScriptValue* value);
    void Copy(const CDS_Grid* source);  // onto itself: the size stays, every cell 0

    static void ApplyToCell(DsGridOp op, ScriptValue* cell, const ScriptValue* value);
    // Outside the grid: the debug console's "out of bounds writing" line naming gridIndex.
    void ApplyAt(int32_t gridIndex, DsGridOp op, int32_t x, int32_t y, const ScriptValue* value);
    void ApplyRegion(DsGridOp op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue* value);
    void ApplyDisk(DsGridOp op, double cx, double cy, double r, const ScriptValue* value);
    // The source's rectangle (clipped) lands with its clipped corner at (dx, dy); the source
    // may be this grid.
    void ApplyGridRegion(DsGridOp op, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dx, int32_t dy);

    // Statistics: sums and means start from 0; maximum and minimum leave out unchanged when
    // nothing is visited.
    void RegionSum(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ScriptValue* out) const;
    void RegionMean(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ScriptValue* out) const;
    void RegionMax(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ScriptValue* out) const;
    void RegionMin(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ScriptValue* out) const;
    void DiskSum(double cx, double cy, double r, ScriptValue* out) const;
    void DiskMean(double cx, double cy, double r, ScriptValue* out) const;
    void DiskMax(double cx, double cy, double r, ScriptValue* out) const;
    void DiskMin(double cx, double cy, double r, ScriptValue* out) const;
    // Searches: 1 or 0; the x or y of the first equal cell, else -1.
    void RegionValueExists(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue* value, ScriptValue* out) const;
    void RegionValueX(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue* value, ScriptValue* out) const;
    void RegionValueY(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue* value, ScriptValue* out) const;
    void DiskValueExists(double cx, double cy, double r, const ScriptValue* value, ScriptValue* out) const;
    void DiskValueX(double cx, double cy, double r, const ScriptValue* value, ScriptValue* out) const;
    void DiskValueY(double cx, double cy, double r, const ScriptValue* value, ScriptValue* out) const;

    // Rows reordered by the column (direction +1 ascending, -1 descending); a column outside
    // the grid changes nothing.
    void Sort(int32_t column, int32_t direction);
    void Shuffle(DsRandomBelow randomBelow);  // 8 * width * height random swaps
    char* Write() const;
    bool Read(const char* text, bool legacy);
    void CollectObjects(GCRootList* roots) const;

private:
    ScriptValue* m_cells = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
};
