#include "engine/Files/Support/DataStructures/DsGrid.h"

#include <cmath>
#include <cstring>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Support/DataStructures/DsSort.h"
#include "engine/Platform/MemoryManager.h"

bool g_DsRuntimeChecks = true;

namespace {

// The cells an operation visits: a clipped rectangle, and for a disc the cells within it.
struct Area {
    int32_t x0, x1, y0, y1;  // inclusive; empty when x0 > x1 or y0 > y1
    bool disk;
    double cx, cy, r;

    bool Holds(int32_t x, int32_t y) const {
        if (!disk) return true;
        const double dx = x - cx, dy = y - cy;
        return dx * dx + dy * dy <= r * r;
    }
};

Area RegionArea(int32_t w, int32_t h, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    Area a{};
    a.x0 = x1 < x2 ? x1 : x2;
    a.x1 = x1 < x2 ? x2 : x1;
    a.y0 = y1 < y2 ? y1 : y2;
    a.y1 = y1 < y2 ? y2 : y1;
    if (a.x0 < 0) a.x0 = 0;
    if (a.y0 < 0) a.y0 = 0;
    if (a.x1 > w - 1) a.x1 = w - 1;
    if (a.y1 > h - 1) a.y1 = h - 1;
    return a;
}

// Clips in doubles first, so that no far-off centre or radius overflows an integer.
void DiskRange(double lo, double hi, int32_t size, int32_t* first, int32_t* last) {
    lo = std::floor(lo);
    hi = std::ceil(hi);
    if (!(lo <= hi) || hi < 0 || lo > size - 1.0) {
        *first = 0;
        *last = -1;
        return;
    }
    *first = lo < 0 ? 0 : static_cast<int32_t>(lo);
    *last = hi > size - 1.0 ? size - 1 : static_cast<int32_t>(hi);
}

Area DiskArea(int32_t w, int32_t h, double cx, double cy, double r) {
    Area a{};
    DiskRange(cx - r, cx + r, w, &a.x0, &a.x1);
    DiskRange(cy - r, cy + r, h, &a.y0, &a.y1);
    a.disk = true;
    a.cx = cx;
    a.cy = cy;
    a.r = r;
    return a;
}

// Calls visit(x, y, cell) for every cell of the area until it returns false.
template <class Visit>
void ForEach(const CDS_Grid& grid, const Area& a, Visit visit) {
    for (int32_t x = a.x0; x <= a.x1; ++x) {
        for (int32_t y = a.y0; y <= a.y1; ++y) {
            if (a.Holds(x, y) && !visit(x, y, grid.Cell(x, y))) return;
        }
    }
}

double RealOf(const ScriptValue* v) { return v->kind == VALUE_REAL ? v->real : ScriptValue_AsReal(v); }

void Sum(const CDS_Grid& grid, const Area& a, bool numbersOnly, ScriptValue* out) {
    double sum = 0;
    ForEach(grid, a, [&](int32_t, int32_t, ScriptValue* cell) {
        if (!numbersOnly) {
            sum += Arg_GetReal(cell, 0);
        } else if (cell->kind == VALUE_REAL) {
            sum += cell->real;
        }
        return true;
    });
    ScriptValue_Free(out);
    ScriptValue_SetReal(out, sum);
}

void Mean(const CDS_Grid& grid, const Area& a, ScriptValue* out) {
    double sum = 0;
    int64_t count = 0;
    ForEach(grid, a, [&](int32_t, int32_t, ScriptValue* cell) {
        if (cell->kind == VALUE_REAL) {
            sum += cell->real;
            ++count;
        }
        return true;
    });
    ScriptValue_Free(out);
    ScriptValue_SetReal(out, count ? sum / static_cast<double>(count) : 0.0);
}

// sign +1: maximum, -1: minimum. The first of equal cells wins.
void Best(const CDS_Grid& grid, const Area& a, int sign, const char* builtin, ScriptValue* out) {
    const ScriptValue* best = nullptr;
    bool mixed = false;
    ForEach(grid, a, [&](int32_t, int32_t, ScriptValue* cell) {
        if (!best) {
            best = cell;
            return true;
        }
        if (g_DsRuntimeChecks && (cell->Kind() == VALUE_STRING) != (best->Kind() == VALUE_STRING)) mixed = true;
        if (DsValue_Compare(best, cell) * sign < 0) best = cell;
        return true;
    });
    if (mixed) g_DebugConsole->Output("Warning:: %s called on grid with mix of strings and numerical values\n", builtin);
    if (best) DsValue_Store(out, best);
}

// what: 0 exists, 1 x, 2 y.
void Search(const CDS_Grid& grid, const Area& a, const ScriptValue* value, int what, ScriptValue* out) {
    int32_t fx = -1, fy = -1;
    ForEach(grid, a, [&](int32_t x, int32_t y, ScriptValue* cell) {
        if (!DsValue_Equal(cell, value)) return true;
        fx = x;
        fy = y;
        return false;
    });
    ScriptValue_Free(out);
    ScriptValue_SetReal(out, what == 0 ? (fx >= 0 ? 1.0 : 0.0) : what == 1 ? fx : fy);
}

}  // namespace

CDS_Grid::CDS_Grid(int32_t width, int32_t height) { SetSize(width, height); }

CDS_Grid::~CDS_Grid() { SetSize(0, 0); }

void CDS_Grid::SetSize(int32_t width, int32_t height) {
    DsSlots_Release(m_cells, static_cast<int64_t>(m_width) * m_height);
    MemoryManager_Free(m_cells);
    m_cells = nullptr;
    m_width = width > 0 ? width : 0;
    m_height = height > 0 ? height : 0;
    const int64_t cells = static_cast<int64_t>(m_width) * m_height;
    if (cells == 0) return;
    const auto bytes = sizeof(ScriptValue) * static_cast<size_t>(cells);
    m_cells = static_cast<ScriptValue*>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, true));
    if (!m_cells) Engine_OutOfMemoryHandler(bytes);
}

void CDS_Grid::Resize(int32_t width, int32_t height) {
    ScriptValue* old = m_cells;
    const int32_t oldWidth = m_width, oldHeight = m_height;
    m_cells = nullptr;
    m_width = m_height = 0;
    SetSize(width, height);
    // Kept cells move as raw bytes and are cleared in the old block; the rest are released.
    for (int32_t y = 0; y < oldHeight && y < m_height; ++y) {
        for (int32_t x = 0; x < oldWidth && x < m_width; ++x) {
            ScriptValue* from = &old[x + static_cast<int64_t>(y) * oldWidth];
            *Cell(x, y) = *from;
            std::memset(from, 0, sizeof *from);
        }
    }
    DsSlots_Release(old, static_cast<int64_t>(oldWidth) * oldHeight);
    MemoryManager_Free(old);
}

void CDS_Grid::Fill(const ScriptValue* value) {
    const int64_t cells = static_cast<int64_t>(m_width) * m_height;
    for (int64_t i = 0; i < cells; ++i) DsValue_Store(&m_cells[i], value);
}

void CDS_Grid::Copy(const CDS_Grid* source) {
    if (source == this) {
        SetSize(m_width, m_height);
        return;
    }
    SetSize(source->m_width, source->m_height);
    const int64_t cells = static_cast<int64_t>(m_width) * m_height;
    for (int64_t i = 0; i < cells; ++i) ScriptValue_Copy(&m_cells[i], &source->m_cells[i]);
}

void CDS_Grid::ApplyToCell(DsGridOp op, ScriptValue* cell, const ScriptValue* value) {
    const bool cellText = cell->Kind() == VALUE_STRING, valueText = value->Kind() == VALUE_STRING;
    switch (op) {
        case DS_GRID_SET: DsValue_Store(cell, value); return;
        case DS_GRID_ADD:
            if (cell->kind == VALUE_STRING && value->kind == VALUE_STRING) {
                // Joined in full: no fixed buffer limits the text.
                const char* a = ScriptValue_GetText(cell);
                const char* b = ScriptValue_GetText(value);
                const size_t la = a ? std::strlen(a) : 0, lb = b ? std::strlen(b) : 0;
                auto* joined = static_cast<char*>(MemoryManager_Alloc(la + lb + 1, __FILE__, __LINE__, false));
                if (!joined) Engine_OutOfMemoryHandler(la + lb + 1);
                if (la) std::memcpy(joined, a, la);
                if (lb) std::memcpy(joined + la, b, lb);
                joined[la + lb] = '\0';
                ScriptValue_SetString(cell, joined);
                MemoryManager_Free(joined);
            } else if (cellText || valueText) {
                DsValue_Store(cell, value);
            } else {
                const double sum = RealOf(cell) + RealOf(value);
                ScriptValue_Free(cell);
                ScriptValue_SetReal(cell, sum);
            }
            return;
        case DS_GRID_MULTIPLY:
            if (!cellText && !valueText) {
                const double product = RealOf(cell) * RealOf(value);
                ScriptValue_Free(cell);
                ScriptValue_SetReal(cell, product);
            }
            return;
    }
}

void CDS_Grid::ApplyAt(int32_t gridIndex, DsGridOp op, int32_t x, int32_t y, const ScriptValue* value) {
    if (ScriptValue* cell = CellChecked(x, y)) {
        ApplyToCell(op, cell, value);
        return;
    }
    g_DebugConsole->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", gridIndex, x, y, m_width, m_height);
}

void CDS_Grid::ApplyRegion(DsGridOp op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue* value) {
    ForEach(*this, RegionArea(m_width, m_height, x1, y1, x2, y2), [&](int32_t, int32_t, ScriptValue* cell) {
        ApplyToCell(op, cell, value);
        return true;
    });
}

void CDS_Grid::ApplyDisk(DsGridOp op, double cx, double cy, double r, const ScriptValue* value) {
    ForEach(*this, DiskArea(m_width, m_height, cx, cy, r), [&](int32_t, int32_t, ScriptValue* cell) {
        ApplyToCell(op, cell, value);
        return true;
    });
}

void CDS_Grid::ApplyGridRegion(DsGridOp op, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dx, int32_t dy) {
    const Area a = RegionArea(source->m_width, source->m_height, x1, y1, x2, y2);
    if (a.x0 > a.x1 || a.y0 > a.y1) return;
    // Walking away from the destination lets a grid copy onto itself without reading a cell
    // it has already written.
    const bool xDown = a.x0 < dx, yDown = a.y0 < dy;
    for (int32_t i = 0; i <= a.x1 - a.x0; ++i) {
        const int32_t x = xDown ? a.x1 - i : a.x0 + i;
        const int64_t tx = static_cast<int64_t>(dx) + x - a.x0;
        if (tx < 0 || tx >= m_width) continue;
        for (int32_t j = 0; j <= a.y1 - a.y0; ++j) {
            const int32_t y = yDown ? a.y1 - j : a.y0 + j;
            const int64_t ty = static_cast<int64_t>(dy) + y - a.y0;
            if (ty < 0 || ty >= m_height) continue;
            ApplyToCell(op, Cell(static_cast<int32_t>(tx), static_cast<int32_t>(ty)), source->Cell(x, y));
        }
    }
}

void CDS_Grid::RegionSum(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ScriptValue* out) const {
    Sum(*this, RegionArea(m_width, m_height, x1, y1, x2, y2), false, out);
}
void CDS_Grid::RegionMean(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ScriptValue* out) const {
    Mean(*this, RegionArea(m_width, m_height, x1, y1, x2, y2), out);
}
void CDS_Grid::RegionMax(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ScriptValue* out) const {
    Best(*this, RegionArea(m_width, m_height, x1, y1, x2, y2), 1, "ds_grid_get_max", out);
}
void CDS_Grid::RegionMin(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ScriptValue* out) const {
    Best(*this, RegionArea(m_width, m_height, x1, y1, x2, y2), -1, "ds_grid_get_min", out);
}
void CDS_Grid::DiskSum(double cx, double cy, double r, ScriptValue* out) const {
    Sum(*this, DiskArea(m_width, m_height, cx, cy, r), true, out);
}
void CDS_Grid::DiskMean(double cx, double cy, double r, ScriptValue* out) const {
    Mean(*this, DiskArea(m_width, m_height, cx, cy, r), out);
}
void CDS_Grid::DiskMax(double cx, double cy, double r, ScriptValue* out) const {
    Best(*this, DiskArea(m_width, m_height, cx, cy, r), 1, "ds_grid_get_max", out);
}
void CDS_Grid::DiskMin(double cx, double cy, double r, ScriptValue* out) const {
    Best(*this, DiskArea(m_width, m_height, cx, cy, r), -1, "ds_grid_get_disk_min", out);
}

void CDS_Grid::RegionValueExists(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue* value, ScriptValue* out) const {
    Search(*this, RegionArea(m_width, m_height, x1, y1, x2, y2), value, 0, out);
}
void CDS_Grid::RegionValueX(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue* value, ScriptValue* out) const {
    Search(*this, RegionArea(m_width, m_height, x1, y1, x2, y2), value, 1, out);
}
void CDS_Grid::RegionValueY(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue* value, ScriptValue* out) const {
    Search(*this, RegionArea(m_width, m_height, x1, y1, x2, y2), value, 2, out);
}
void CDS_Grid::DiskValueExists(double cx, double cy, double r, const ScriptValue* value, ScriptValue* out) const {
    Search(*this, DiskArea(m_width, m_height, cx, cy, r), value, 0, out);
}
void CDS_Grid::DiskValueX(double cx, double cy, double r, const ScriptValue* value, ScriptValue* out) const {
    Search(*this, DiskArea(m_width, m_height, cx, cy, r), value, 1, out);
}
void CDS_Grid::DiskValueY(double cx, double cy, double r, const ScriptValue* value, ScriptValue* out) const {
    Search(*this, DiskArea(m_width, m_height, cx, cy, r), value, 2, out);
}

void CDS_Grid::Sort(int32_t column, int32_t direction) {
    if (column < 0 || column >= m_width || m_height < 2) return;
    const auto orderBytes = sizeof(int32_t) * static_cast<size_t>(m_height);
    auto* order = static_cast<int32_t*>(MemoryManager_Alloc(orderBytes, __FILE__, __LINE__, false));
    if (!order) Engine_OutOfMemoryHandler(orderBytes);
    DsSort_Order(order, m_height, &m_cells[column], m_width, direction);
    // Rows move whole, as raw bytes.
    const auto rowBytes = sizeof(ScriptValue) * static_cast<size_t>(m_width);
    const auto bytes = rowBytes * static_cast<size_t>(m_height);
    auto* scratch = static_cast<ScriptValue*>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, false));
    if (!scratch) Engine_OutOfMemoryHandler(bytes);
    std::memcpy(scratch, m_cells, bytes);
    for (int32_t i = 0; i < m_height; ++i)
        std::memcpy(Cell(0, i), &scratch[static_cast<int64_t>(order[i]) * m_width], rowBytes);
    MemoryManager_Free(scratch);
    MemoryManager_Free(order);
}

void CDS_Grid::Shuffle(DsRandomBelow randomBelow) {
    const int64_t swaps = 8 * static_cast<int64_t>(m_width) * m_height;
    for (int64_t i = 1; i <= swaps; ++i) {
        const int32_t x1 = randomBelow(m_width), x2 = randomBelow(m_width);
        const int32_t y1 = randomBelow(m_height), y2 = randomBelow(m_height);
        if (x1 == x2 && y1 == y2) continue;
        const ScriptValue t = *Cell(x1, y1);
        *Cell(x1, y1) = *Cell(x2, y2);
        *Cell(x2, y2) = t;
    }
}

void CDS_Grid::CollectObjects(GCRootList* roots) const {
    const int64_t cells = static_cast<int64_t>(m_width) * m_height;
    for (int64_t i = 0; i < cells; ++i) GC_CollectValueObject(&m_cells[i], roots);
}
