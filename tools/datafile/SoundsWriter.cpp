#include "tools/datafile/SoundsWriter.h"

#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/WorldRecords.h"

namespace datafile {

void WriteSounds(DataFileWriter& w, const std::vector<SoundDef>& sounds) {
    w.BeginChunk("SOND");
    std::vector<Label> records = SlotList(w, sounds);
    for (size_t i = 0; i < sounds.size(); ++i) {
        const SoundDef& s = sounds[i];
        if (s.absent) continue;
        w.Bind(records[i]);
        w.StringRef(s.name);
        w.I32(s.kind);
        TextRef(w, s.extension);
        TextRef(w, s.file);
        w.I32(s.effects);
        w.F32(s.gain);
        w.F32(s.pan);
        w.U32(s.audioGroup);
        w.I32(s.audioIndex);
    }
    w.EndChunk();
}

void WriteAudioGroups(DataFileWriter& w, const std::vector<std::string>& groupNames) {
    w.BeginChunk("AGRP");
    std::vector<Label> records = w.OffsetList(groupNames.size());
    for (size_t i = 0; i < groupNames.size(); ++i) {
        w.Bind(records[i]);
        w.StringRef(groupNames[i]);
    }
    w.EndChunk();
}

void WriteAudio(DataFileWriter& w, const std::vector<AudioFileDef>& files) {
    w.BeginChunk("AUDO");
    std::vector<Label> records = SlotList(w, files);
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i].absent) continue;
        w.Bind(records[i]);
        w.U32(static_cast<uint32_t>(files[i].data.size()));
        w.Bytes(files[i].data.data(), files[i].data.size());
    }
    w.EndChunk();
}

}  // namespace datafile
