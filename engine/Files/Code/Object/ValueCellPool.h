// The shared pool of 16-byte value cells that slot maps hold their values in. Cells come from
// 1 MiB blocks and are never returned to the system; released cells wait on their own free
// list (freedCells), which is always tried first.
#pragma once

#include <cstdint>

struct ScriptValue;

// A chain of released cells linked through their first word: the collector's thread builds
// one while it clears objects, and the main thread splices it in afterwards.
struct ValueCellChain {
    ScriptValue* head;
    ScriptValue* tail;
};

// A cleared cell (payload 0, flags 0) of the given kind word.
ScriptValue* ValueCellPool_Take(uint32_t kind);
// Puts a cell whose content was already released on freedCells.
void ValueCellPool_Release(ScriptValue* cell);
// Appends a cell whose content was already released to the chain.
void ValueCellChain_Append(ValueCellChain* chain, ScriptValue* cell);
// Puts the whole chain in front of freedCells and empties it.
void ValueCellPool_SpliceFreed(ValueCellChain* chain);

// Cells handed out by the blocks so far; cells on freedCells still count.
int32_t ValueCellPool_CellsInUse();
// Cells waiting on freedCells (walks the list; for statistics).
int32_t ValueCellPool_FreedCount();
