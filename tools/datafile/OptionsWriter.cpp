#include "tools/datafile/OptionsWriter.h"

#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/WorldRecords.h"

namespace datafile {

namespace {

void Constants(DataFileWriter& w, const OptionsDef& o) {
    w.U32(static_cast<uint32_t>(o.constants.size()));
    for (const auto& [name, value] : o.constants) {
        w.StringRef(name);
        w.StringRef(value);
    }
}

void WriteFlagsLayout(DataFileWriter& w, const OptionsDef& o) {
    w.I32(-1);  // a negative first word marks this layout
    w.U32(o.layoutVersion);
    w.U64(o.flags);
    w.U32(o.legacyValueA);
    w.U32(o.windowColour);
    w.I32(o.colourDepth);
    w.I32(o.resolution);
    w.I32(o.frequency);
    w.U32(o.legacyValueB);
    w.U32(o.legacyValueC);
    w.Zeros(8);
    TextRef(w, o.legacyText);
    w.U32(o.legacySwitchD);
    Constants(w, o);
}

void WriteLegacyLayout(DataFileWriter& w, const OptionsDef& o) {
    auto sw = [&](unsigned bit) { w.U32(o.Has(bit) ? 1u : 0u); };
    sw(kOptFullScreen);
    sw(1);
    sw(kOptNewAudio);
    sw(3);
    sw(kOptShowCursor);
    w.U32(o.legacyValueA);
    sw(5);
    sw(6);
    w.U32(o.windowColour);
    sw(kOptDisplayModeSwitch);
    w.I32(o.colourDepth);
    w.I32(o.resolution);
    w.I32(o.frequency);
    sw(8);
    w.U32(o.legacyValueB);
    sw(kOptFullScreenSwitch);
    for (unsigned bit = 10; bit <= 14; ++bit) sw(bit);
    w.U32(o.legacyValueC);
    sw(kOptFreezeWhenInactive);
    sw(16);
    w.Zeros(8);
    TextRef(w, o.legacyText);
    sw(17);
    w.U32(o.legacySwitchD);
    sw(18);
    w.Zeros(4);
    sw(20);
    sw(kOptErrorsAlwaysFatal);
    sw(22);
    sw(23);
    Constants(w, o);
}

}  // namespace

void WriteOptions(DataFileWriter& w, const OptionsDef& options) {
    w.BeginChunk("OPTN");
    if (options.legacyLayout) {
        WriteLegacyLayout(w, options);
    } else {
        WriteFlagsLayout(w, options);
    }
    w.EndChunk();
}

}  // namespace datafile
