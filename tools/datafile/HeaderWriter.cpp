#include "tools/datafile/HeaderWriter.h"

#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/WorldRecords.h"

namespace datafile {

void WriteHeader(DataFileWriter& w, const HeaderDef& h) {
    const unsigned v = h.version;
    w.BeginChunk("GEN8");
    const uint32_t payload = w.Position();
    w.U8(h.debuggerDisabled);
    w.U8(h.version);
    w.Zeros(6);
    TextRef(w, h.configName);
    w.U32(h.lastInstanceId);
    w.U32(h.lastTileId);
    w.U32(h.gameId);
    if (v <= 7) {
        // Old headers end their fixed part early: the room order starts at 36, over the
        // GUID's last four bytes.
        w.Bytes(h.guid, 12);
    } else {
        w.Bytes(h.guid, 16);
        TextRef(w, h.projectName);
        w.U32(h.major);
        w.Zeros(12);
        w.U32(h.windowWidth);
        w.U32(h.windowHeight);
        w.U32(h.flags);
        w.Zeros(28);
        if (v >= 10) TextRef(w, h.displayName);
        if (v >= 11) w.U64(h.optionMaskA);
        if (v >= 12) w.U64(h.optionMaskB);
        if (v >= 13) w.U32(h.steamAppId);
        if (v >= 14) w.U32(h.debuggerPort);
    }
    w.U32(static_cast<uint32_t>(h.roomOrder.size()));
    for (int32_t room : h.roomOrder) w.I32(room);
    // The words at 40 and 44 are read for every version, so an old header with a short room
    // list still reaches 48 bytes.
    if (v <= 7 && w.Position() - payload < 48) w.Zeros(48 - (w.Position() - payload));
    if (v >= 14) {
        w.Zeros(40);
        w.F32(h.frameRate);
    }
    w.EndChunk();
}

}  // namespace datafile
