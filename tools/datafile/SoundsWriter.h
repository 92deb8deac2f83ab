// The sound chunks: SOND (sound entries), AGRP (audio groups) and AUDO (embedded audio
// file images).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace datafile {

class DataFileWriter;

// Storage kinds of the new audio system.
enum SoundKind : int32_t {
    kSoundStreamedCompressed = 100,
    kSoundUncompressed = 101,
    kSoundCompressed = 102,
    kSoundDecodeOnLoad = 103,
};

// One 36-byte SOND entry. The legacy sound layer reads the same words as kind, extension,
// file, effects, volume, pan, preload and audio index.
struct SoundDef {
    bool absent = false;  // a slot without a sound (offset 0)
    std::string name;
    int32_t kind = kSoundUncompressed;
    std::string extension = ".wav";
    std::string file;
    int32_t effects = 0;
    float gain = 1.0f;
    float pan = 0.0f;
    uint32_t audioGroup = 0;  // the legacy layer's preload word
    int32_t audioIndex = -1;  // index into the group's AUDO list
};

void WriteSounds(DataFileWriter& w, const std::vector<SoundDef>& sounds);
void WriteAudioGroups(DataFileWriter& w, const std::vector<std::string>& groupNames);
struct AudioFileDef {
    bool absent = false;            // a slot without audio (offset 0)
    std::span<const uint8_t> data;  // a RIFF WAVE or Ogg Vorbis file image
};

// Each entry: a 32-bit byte count followed by the file image.
void WriteAudio(DataFileWriter& w, const std::vector<AudioFileDef>& files);

}  // namespace datafile
