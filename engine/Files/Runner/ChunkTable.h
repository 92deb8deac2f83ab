// The chunk kinds the loader knows: for each tag, who reads it in the pre-pass and in the
// dispatch, what is reset before the dispatch, and whether its payload is kept for readers to
// come. A tag without a row is unknown and fails the load. A new chunk kind is one row in the
// table, engine/Files/Run/ChunkTable.cpp: it names every area's reader, so it sits above them
// all, and this header is what the loader sees of it.
#pragma once

#include <cstdint>

class CChunkReader;

// Reads one chunk. False ends the load: the reader marked the chunk damaged or named its load
// error (CChunkReader::Damaged, FailLoad). A version it refuses is no failure: it returns true.
using ChunkReadFunction = bool (*)(CChunkReader& reader);

struct ChunkKind {
    char tag[5];
    ChunkReadFunction prepass;  // before the window exists; null: the pre-pass skips it
    ChunkReadFunction read;     // in the dispatch; null: the dispatch reads nothing
    void (*reset)();            // before the dispatch reads any chunk; null: nothing
    bool keep;                  // the payload is kept for readers still to come
};

// The row of a tag (its four bytes as a little-endian word); null for an unknown tag.
const ChunkKind* ChunkTable_Find(uint32_t tag);
// Every row's reset, in table order.
void ChunkTable_ResetReaders();
// Every area whose records point into the image lets go of them, before the image is freed.
void ChunkTable_ReleaseReaders();
