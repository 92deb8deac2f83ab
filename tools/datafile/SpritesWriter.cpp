#include "tools/datafile/SpritesWriter.h"

#include <algorithm>
#include <stdexcept>

#include "tools/datafile/WorldRecords.h"

namespace datafile {

namespace {

uint32_t Flag(bool b) { return b ? 1 : 0; }

bool IsExtended(const SpriteDef& s) { return s.extended || s.kind != SpriteKind::Bitmap; }

void EntryRef(DataFileWriter& out, const std::vector<Label>& pageEntries, int32_t index) {
    if (index < 0) out.NullRef(); else out.LabelRef(pageEntries[static_cast<size_t>(index)]);
}

void CheckEntries(const std::vector<int32_t>& indexes, const std::vector<Label>& pageEntries) {
    for (int32_t index : indexes) {
        if (index >= static_cast<int32_t>(pageEntries.size())) {
            throw std::invalid_argument("sprite frame names a missing texture-page entry");
        }
    }
}

// Checked before anything is written, so a refused sprite leaves the writer as it was.
void Validate(const SpriteDef& s, const std::vector<Label>& pageEntries, bool layerRuntime) {
    switch (s.kind) {
        case SpriteKind::Bitmap: {
            CheckEntries(s.frames, pageEntries);
            if (IsExtended(s) && !layerRuntime && !s.frames.empty()) {
                throw std::invalid_argument(
                    "an extended bitmap record has frames only in the layer runtime");
            }
            if (!s.masks.empty() && (s.width < 0 || s.height < 0)) {
                throw std::invalid_argument("masks of a sprite with a negative size");
            }
            const size_t size = static_cast<size_t>(s.width) * static_cast<size_t>(s.height);
            for (const std::vector<uint8_t>& mask : s.masks) {
                if (mask.size() != size) {
                    throw std::invalid_argument("mask size is not width * height");
                }
            }
            break;
        }
        case SpriteKind::Vector:
            CheckEntries(s.vectorEntries, pageEntries);
            if (s.vectorVersion < 8 && !s.vectorEntries.empty()) {
                throw std::invalid_argument("vector payloads list entries from version 8 on");
            }
            break;
        case SpriteKind::Skeletal:
            if ((s.skeletonVersion == 0 || s.skeletonVersion == 1) && s.pages.size() != 1) {
                throw std::invalid_argument("skeleton versions 0 and 1 store exactly one page");
            }
            break;
    }
}

// h rows of ceil(w / 8) bytes, most significant bit first; a set bit is solid.
void WritePackedMask(DataFileWriter& out, const std::vector<uint8_t>& mask, int32_t w, int32_t h) {
    const size_t width = static_cast<size_t>(w);
    std::vector<uint8_t> row((width + 7) / 8);
    for (size_t y = 0; y < static_cast<size_t>(h); ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (size_t x = 0; x < width; ++x) {
            if (mask[y * width + x] != 0) row[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
        }
        out.Bytes(row.data(), row.size());
    }
}

void WriteBitmapPayload(DataFileWriter& out, const SpriteDef& s,
                        const std::vector<Label>& pageEntries, bool layerRuntime) {
    // The reader takes a frame count here when it has none yet: always for an extended
    // record, and for a plain record whose own count is 0.
    if (layerRuntime && (IsExtended(s) || s.frames.empty())) {
        out.U32(static_cast<uint32_t>(s.frames.size()));
    }
    for (int32_t frame : s.frames) EntryRef(out, pageEntries, frame);
    out.U32(static_cast<uint32_t>(s.masks.size()));
    for (const std::vector<uint8_t>& mask : s.masks) WritePackedMask(out, mask, s.width, s.height);
}

void WriteVectorPayload(DataFileWriter& out, const SpriteDef& s,
                        const std::vector<Label>& pageEntries) {
    out.I32(s.vectorVersion);
    if (s.vectorVersion >= 8) {
        out.U32(static_cast<uint32_t>(s.vectorEntries.size()));
        for (int32_t entry : s.vectorEntries) EntryRef(out, pageEntries, entry);
    }
    out.Bytes(s.vectorData.data(), s.vectorData.size());
}

void WriteSkeletalPayload(DataFileWriter& out, const SpriteDef& s) {
    out.I32(s.skeletonVersion);
    out.U32(static_cast<uint32_t>(s.skeletonText.size()));
    out.U32(static_cast<uint32_t>(s.atlasText.size()));
    const bool onePage = s.skeletonVersion == 0 || s.skeletonVersion == 1;
    if (onePage) {
        const SkeletonPageDef& page = s.pages[0];
        out.U32(static_cast<uint32_t>(page.image.size()));
        out.I32(page.width);
        out.I32(page.height);
    } else if (s.skeletonVersion == 2) {
        out.U32(static_cast<uint32_t>(s.pages.size()));
    }
    out.Bytes(s.skeletonText.data(), s.skeletonText.size());
    out.Bytes(s.atlasText.data(), s.atlasText.size());
    if (onePage) {
        out.Bytes(s.pages[0].image.data(), s.pages[0].image.size());
    } else if (s.skeletonVersion == 2) {
        for (const SkeletonPageDef& page : s.pages) {
            out.I32(page.width);
            out.I32(page.height);
            out.U32(static_cast<uint32_t>(page.image.size()));
            out.Bytes(page.image.data(), page.image.size());
        }
    }
}

void WriteSprite(DataFileWriter& out, const SpriteDef& s, const std::vector<Label>& pageEntries,
                 bool layerRuntime) {
    TextRef(out, s.name);
    out.I32(s.width);
    out.I32(s.height);
    out.I32(s.bboxLeft);
    out.I32(s.bboxRight);
    out.I32(s.bboxBottom);
    out.I32(s.bboxTop);
    out.U32(Flag(s.transparent));
    out.U32(Flag(s.smooth));
    out.U32(Flag(s.preload));
    out.I32(s.bboxMode);
    out.I32(s.collisionKind);
    out.I32(s.xOrigin);
    out.I32(s.yOrigin);
    if (IsExtended(s)) {
        out.I32(-1);
        out.I32(s.recordVersion);
        out.I32(static_cast<int32_t>(s.kind));
        if (layerRuntime) {
            out.F32(s.playbackSpeed);
            out.I32(s.playbackSpeedType);
        }
    } else {
        out.U32(static_cast<uint32_t>(s.frames.size()));
    }
    switch (s.kind) {
        case SpriteKind::Bitmap: WriteBitmapPayload(out, s, pageEntries, layerRuntime); break;
        case SpriteKind::Vector: WriteVectorPayload(out, s, pageEntries); break;
        case SpriteKind::Skeletal: WriteSkeletalPayload(out, s); break;
    }
    // Masks and opaque payloads have any length; keep the next record on a word boundary.
    out.AlignTo(4);
}

}  // namespace

void WriteSprites(DataFileWriter& out, const std::vector<SpriteDef>& sprites,
                  const std::vector<Label>& pageEntries, bool layerRuntime) {
    for (const SpriteDef& s : sprites) {
        if (!s.absent) Validate(s, pageEntries, layerRuntime);
    }
    out.BeginChunk("SPRT");
    std::vector<Label> records = SlotList(out, sprites);
    for (size_t i = 0; i < sprites.size(); ++i) {
        if (sprites[i].absent) continue;
        out.Bind(records[i]);
        WriteSprite(out, sprites[i], pageEntries, layerRuntime);
    }
    out.EndChunk();
}

}  // namespace datafile
