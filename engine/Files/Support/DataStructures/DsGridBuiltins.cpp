// ds_grid built-ins and the grid's direct entries. Every argument is read, in order, before the
// grid index is checked; a bad index is reported and leaves the result undefined.
#include "engine/Files/Code/Compiled/BuiltinFamily.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Support/DataStructures/DsBuiltinSupport.h"
#include "engine/Files/Support/DataStructures/DsGrid.h"

WL_BUILTIN(F_DsGridGet);
WL_BUILTIN(F_DsGridSet);

namespace {

// Numbers hold no references: between two of them a copy is a plain assignment.
bool Plain(const ScriptValue* v) { return v->kind == VALUE_REAL || v->kind == VALUE_UNDEFINED || v->kind == VALUE_INT32; }

// A cell or a result takes a copy of the value (whole kind word).
void Store(ScriptValue* slot, const ScriptValue* value) {
    if (Plain(slot) && Plain(value)) {
        *slot = *value;
    } else {
        DsValue_Store(slot, value);
    }
}

// The result takes the cell, or undefined for none.
void CopyCell(ScriptValue* result, const ScriptValue* cell) {
    if (cell) {
        Store(result, cell);
    } else {
        DsResult_SetUndefined(result);
    }
}

CDS_Grid* FindGrid(int32_t index) { return static_cast<CDS_Grid*>(DsBuiltin_Find(DS_KIND_GRID, index)); }

// The cell to write, or null after the report of a bad index or the console's line for a cell
// outside the grid.
ScriptValue* CellToWrite(int32_t index, int32_t x, int32_t y) {
    CDS_Grid* grid = FindGrid(index);
    if (!grid) return nullptr;
    ScriptValue* cell = grid->CellChecked(x, y);
    if (!cell) {
        g_DebugConsole->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", index, x, y,
                               grid->Width(), grid->Height());
    }
    return cell;
}

void GetChecked(ScriptValue* result, int32_t index, int32_t x, int32_t y) {
    CDS_Grid* grid = FindGrid(index);
    const ScriptValue* cell = grid ? grid->CellChecked(x, y) : nullptr;
    if (grid && !cell) {
        g_DebugConsole->Output("Grid %d, index out of bounds reading [%d,%d] - size is [%d,%d]\n", index, x, y,
                               grid->Width(), grid->Height());
    }
    CopyCell(result, cell);
}

void SetChecked(int32_t index, int32_t x, int32_t y, const ScriptValue* value) {
    if (ScriptValue* cell = CellToWrite(index, x, y)) Store(cell, value);
}

// The cell, or null for a bad index or a cell outside the grid; nothing is reported.
ScriptValue* CellUnchecked(int32_t index, int32_t x, int32_t y) {
    CDS_Grid* grid = DsGrid_Get(index);
    return grid ? grid->CellChecked(x, y) : nullptr;
}

// The arguments of the rectangle, disc and search built-ins.
struct Region {
    explicit Region(ScriptValue* args)
        : index(Arg_GetInt32(args, 0)), x1(Arg_GetInt32(args, 1)), y1(Arg_GetInt32(args, 2)),
          x2(Arg_GetInt32(args, 3)), y2(Arg_GetInt32(args, 4)) {}
    int32_t index, x1, y1, x2, y2;
};
struct Disk {
    explicit Disk(ScriptValue* args)
        : index(Arg_GetInt32(args, 0)), cx(Arg_GetReal(args, 1)), cy(Arg_GetReal(args, 2)), r(Arg_GetReal(args, 3)) {}
    int32_t index;
    double cx, cy, r;
};

void ApplyAt(ScriptValue* args, DsGridOp op) {
    const int32_t index = Arg_GetInt32(args, 0), x = Arg_GetInt32(args, 1), y = Arg_GetInt32(args, 2);
    if (CDS_Grid* grid = FindGrid(index)) grid->ApplyAt(index, op, x, y, &args[3]);
}

void ApplyRegion(ScriptValue* args, DsGridOp op) {
    const Region a(args);
    if (CDS_Grid* grid = FindGrid(a.index)) grid->ApplyRegion(op, a.x1, a.y1, a.x2, a.y2, &args[5]);
}

void ApplyDisk(ScriptValue* args, DsGridOp op) {
    const Disk d(args);
    if (CDS_Grid* grid = FindGrid(d.index)) grid->ApplyDisk(op, d.cx, d.cy, d.r, &args[4]);
}

void ApplyGridRegion(ScriptValue* args, DsGridOp op) {
    int32_t a[8];
    for (int32_t i = 0; i < 8; ++i) a[i] = Arg_GetInt32(args, i);
    CDS_Grid* grid = FindGrid(a[0]);
    if (!grid) return;
    if (CDS_Grid* source = FindGrid(a[1])) grid->ApplyGridRegion(op, source, a[2], a[3], a[4], a[5], a[6], a[7]);
}

using RegionQuery = void (CDS_Grid::*)(int32_t, int32_t, int32_t, int32_t, ScriptValue*) const;
using DiskQuery = void (CDS_Grid::*)(double, double, double, ScriptValue*) const;
using RegionSearch = void (CDS_Grid::*)(int32_t, int32_t, int32_t, int32_t, const ScriptValue*, ScriptValue*) const;
using DiskSearch = void (CDS_Grid::*)(double, double, double, const ScriptValue*, ScriptValue*) const;

// Maximum and minimum leave the result alone when nothing is visited: undefined then.
void QueryRegion(ScriptValue* result, ScriptValue* args, RegionQuery query) {
    const Region a(args);
    if (CDS_Grid* grid = FindGrid(a.index)) {
        DsResult_SetUndefined(result);
        (grid->*query)(a.x1, a.y1, a.x2, a.y2, result);
    }
}

void QueryDisk(ScriptValue* result, ScriptValue* args, DiskQuery query) {
    const Disk d(args);
    if (CDS_Grid* grid = FindGrid(d.index)) {
        DsResult_SetUndefined(result);
        (grid->*query)(d.cx, d.cy, d.r, result);
    }
}

void SearchRegion(ScriptValue* result, ScriptValue* args, RegionSearch search) {
    const Region a(args);
    if (CDS_Grid* grid = FindGrid(a.index)) (grid->*search)(a.x1, a.y1, a.x2, a.y2, &args[5], result);
}

void SearchDisk(ScriptValue* result, ScriptValue* args, DiskSearch search) {
    const Disk d(args);
    if (CDS_Grid* grid = FindGrid(d.index)) (grid->*search)(d.cx, d.cy, d.r, &args[4], result);
}

// The unchecked pair tsl_release_mode switches to.
WL_BUILTIN(F_DsGridGetUnchecked) {
    CopyCell(result, CellUnchecked(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)));
}

WL_BUILTIN(F_DsGridSetUnchecked) {
    if (ScriptValue* cell = CellUnchecked(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)))
        Store(cell, &args[3]);
}

}  // namespace

// Rebound as registered: padded to the arguments they read, whatever a call passes.
void DsGrid_SelectAccessors(bool checked) {
    g_DsRuntimeChecks = checked;
    Builtin_Replace("ds_grid_get", checked ? Builtin_Reading<F_DsGridGet, 3>() : Builtin_Reading<F_DsGridGetUnchecked, 3>());
    Builtin_Replace("ds_grid_set", checked ? Builtin_Reading<F_DsGridSet, 4>() : Builtin_Reading<F_DsGridSetUnchecked, 4>());
}

// A good cell is taken at once either way; the checks only decide what a bad one reports.
ScriptValue* F_DsGridGet_Direct(ScriptValue* result, int32_t grid, int32_t x, int32_t y) {
    const ScriptValue* cell = CellUnchecked(grid, x, y);
    if (cell || !g_DsRuntimeChecks) {
        CopyCell(result, cell);
    } else {
        GetChecked(result, grid, x, y);
    }
    return result;
}

void F_DsGridSet_Direct(int32_t grid, int32_t x, int32_t y, const ScriptValue* value) {
    if (ScriptValue* cell = CellUnchecked(grid, x, y)) {
        Store(cell, value);
    } else if (g_DsRuntimeChecks) {
        SetChecked(grid, x, y, value);
    }
}

WL_BUILTIN(F_DsGridCreate) {
    const int32_t width = Arg_GetInt32(args, 0), height = Arg_GetInt32(args, 1);
    DsResult_SetReal(result, DsGrid_Create(width, height));
}

WL_BUILTIN(F_DsGridDestroy) {
    const int32_t index = Arg_GetInt32(args, 0);
    if (FindGrid(index)) DsTable_Destroy(DS_KIND_GRID, index);
}

WL_BUILTIN(F_DsGridCopy) {
    const int32_t index = Arg_GetInt32(args, 0), from = Arg_GetInt32(args, 1);
    CDS_Grid* grid = FindGrid(index);
    if (!grid) return;
    if (CDS_Grid* source = FindGrid(from)) grid->Copy(source);
}

WL_BUILTIN(F_DsGridResize) {
    const int32_t index = Arg_GetInt32(args, 0), width = Arg_GetInt32(args, 1), height = Arg_GetInt32(args, 2);
    if (CDS_Grid* grid = FindGrid(index)) grid->Resize(width, height);
}

WL_BUILTIN(F_DsGridWidth) {
    DsResult_SetReal(result, 0);
    if (CDS_Grid* grid = FindGrid(Arg_GetInt32(args, 0))) DsResult_SetReal(result, grid->Width());
}

WL_BUILTIN(F_DsGridHeight) {
    DsResult_SetReal(result, 0);
    if (CDS_Grid* grid = FindGrid(Arg_GetInt32(args, 0))) DsResult_SetReal(result, grid->Height());
}

WL_BUILTIN(F_DsGridClear) {
    if (CDS_Grid* grid = FindGrid(Arg_GetInt32(args, 0))) grid->Fill(&args[1]);
}

WL_BUILTIN(F_DsGridSet) { SetChecked(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), &args[3]); }

WL_BUILTIN(F_DsGridSetPre) {
    const int32_t index = Arg_GetInt32(args, 0), x = Arg_GetInt32(args, 1), y = Arg_GetInt32(args, 2);
    if (ScriptValue* cell = CellToWrite(index, x, y)) {
        DsValue_Store(cell, &args[3]);
        DsValue_Store(result, &args[3]);
    } else {
        DsResult_SetUndefined(result);
    }
}

WL_BUILTIN(F_DsGridSetPost) {
    const int32_t index = Arg_GetInt32(args, 0), x = Arg_GetInt32(args, 1), y = Arg_GetInt32(args, 2);
    if (ScriptValue* cell = CellToWrite(index, x, y)) {
        DsValue_Store(result, cell);
        DsValue_Store(cell, &args[3]);
    } else {
        DsResult_SetUndefined(result);
    }
}

WL_BUILTIN(F_DsGridAdd) { ApplyAt(args, DS_GRID_ADD); }
WL_BUILTIN(F_DsGridMultiply) { ApplyAt(args, DS_GRID_MULTIPLY); }
WL_BUILTIN(F_DsGridSetRegion) { ApplyRegion(args, DS_GRID_SET); }
WL_BUILTIN(F_DsGridAddRegion) { ApplyRegion(args, DS_GRID_ADD); }
WL_BUILTIN(F_DsGridMultiplyRegion) { ApplyRegion(args, DS_GRID_MULTIPLY); }
WL_BUILTIN(F_DsGridSetDisk) { ApplyDisk(args, DS_GRID_SET); }
WL_BUILTIN(F_DsGridAddDisk) { ApplyDisk(args, DS_GRID_ADD); }
WL_BUILTIN(F_DsGridMultiplyDisk) { ApplyDisk(args, DS_GRID_MULTIPLY); }
WL_BUILTIN(F_DsGridSetGridRegion) { ApplyGridRegion(args, DS_GRID_SET); }
WL_BUILTIN(F_DsGridAddGridRegion) { ApplyGridRegion(args, DS_GRID_ADD); }
WL_BUILTIN(F_DsGridMultiplyGridRegion) { ApplyGridRegion(args, DS_GRID_MULTIPLY); }

WL_BUILTIN(F_DsGridGet) { GetChecked(result, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)); }

WL_BUILTIN(F_DsGridGetSum) { QueryRegion(result, args, &CDS_Grid::RegionSum); }
WL_BUILTIN(F_DsGridGetMax) { QueryRegion(result, args, &CDS_Grid::RegionMax); }
WL_BUILTIN(F_DsGridGetMin) { QueryRegion(result, args, &CDS_Grid::RegionMin); }
WL_BUILTIN(F_DsGridGetMean) { QueryRegion(result, args, &CDS_Grid::RegionMean); }
WL_BUILTIN(F_DsGridGetDiskSum) { QueryDisk(result, args, &CDS_Grid::DiskSum); }
WL_BUILTIN(F_DsGridGetDiskMax) { QueryDisk(result, args, &CDS_Grid::DiskMax); }
WL_BUILTIN(F_DsGridGetDiskMin) { QueryDisk(result, args, &CDS_Grid::DiskMin); }
WL_BUILTIN(F_DsGridGetDiskMean) { QueryDisk(result, args, &CDS_Grid::DiskMean); }
WL_BUILTIN(F_DsGridValueExists) { SearchRegion(result, args, &CDS_Grid::RegionValueExists); }
WL_BUILTIN(F_DsGridValueX) { SearchRegion(result, args, &CDS_Grid::RegionValueX); }
WL_BUILTIN(F_DsGridValueY) { SearchRegion(result, args, &CDS_Grid::RegionValueY); }
WL_BUILTIN(F_DsGridValueDiskExists) { SearchDisk(result, args, &CDS_Grid::DiskValueExists); }
WL_BUILTIN(F_DsGridValueDiskX) { SearchDisk(result, args, &CDS_Grid::DiskValueX); }
WL_BUILTIN(F_DsGridValueDiskY) { SearchDisk(result, args, &CDS_Grid::DiskValueY); }

WL_BUILTIN(F_DsGridShuffle) {
    CDS_Grid* grid = FindGrid(Arg_GetInt32(args, 0));
    if (grid && g_DsHooks.randomBelow) grid->Shuffle(g_DsHooks.randomBelow);
}

WL_BUILTIN(F_DsGridWrite) {
    if (CDS_Grid* grid = FindGrid(Arg_GetInt32(args, 0))) DsResult_TakeText(result, grid->Write());
}

WL_BUILTIN(F_DsGridRead) {
    const int32_t index = Arg_GetInt32(args, 0);
    const char* text = Arg_GetString(args, 1);
    const bool legacy = DsArg_LegacyFlag(argc, args);
    if (CDS_Grid* grid = FindGrid(index)) grid->Read(text, legacy);
}

// Ascending is direction +1, descending -1; a column outside the grid changes nothing.
WL_BUILTIN(F_DsGridSort) {
    const int32_t index = Arg_GetInt32(args, 0), column = Arg_GetInt32(args, 1);
    const bool ascending = Arg_GetBool(args, 2);
    if (CDS_Grid* grid = FindGrid(index)) grid->Sort(column, ascending ? 1 : -1);
}
