#include "engine/Files/Code/Object/ValueCellPool.h"

#include <cstring>

#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Platform/Bucket.h"

namespace {

// 65,535 cells per 1 MiB block; the blocks are this pool's own, not the manager's.
CBucket<16, 1048576, false> g_cellBlocks;

ScriptValue* g_freedCells = nullptr;

// A released cell keeps only its link word readable; the rest stays poisoned until reuse.
#if defined(WL_BUCKET_ASAN)
void PoisonPayload(ScriptValue* cell) { ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(cell) + 8, 8); }
void UnpoisonPayload(ScriptValue* cell) { ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<char*>(cell) + 8, 8); }
#else
void PoisonPayload(ScriptValue*) {}
void UnpoisonPayload(ScriptValue*) {}
#endif

ScriptValue*& Link(ScriptValue* cell) { return *reinterpret_cast<ScriptValue**>(cell); }

}  // namespace

ScriptValue* ValueCellPool_Take(uint32_t kind) {
    ScriptValue* cell;
    if (g_freedCells) {
        cell = g_freedCells;
        g_freedCells = Link(cell);
        UnpoisonPayload(cell);
    } else {
        cell = static_cast<ScriptValue*>(g_cellBlocks.Take(false));
    }
    // A new block's cells hold filler bytes: the flags word is cleared with the payload.
    cell->i64 = 0;
    cell->flags = 0;
    cell->kind = kind;
    return cell;
}

void ValueCellPool_Release(ScriptValue* cell) {
    Link(cell) = g_freedCells;
    g_freedCells = cell;
    PoisonPayload(cell);
}

void ValueCellChain_Append(ValueCellChain* chain, ScriptValue* cell) {
    Link(cell) = nullptr;
    PoisonPayload(cell);
    if (chain->tail) {
        Link(chain->tail) = cell;
    } else {
        chain->head = cell;
    }
    chain->tail = cell;
}

void ValueCellPool_SpliceFreed(ValueCellChain* chain) {
    if (!chain->head) return;
    Link(chain->tail) = g_freedCells;
    g_freedCells = chain->head;
    chain->head = chain->tail = nullptr;
}

int32_t ValueCellPool_CellsInUse() { return g_cellBlocks.CellsInUse(); }

int32_t ValueCellPool_FreedCount() {
    int32_t n = 0;
    for (ScriptValue* cell = g_freedCells; cell; cell = Link(cell)) ++n;
    return n;
}
