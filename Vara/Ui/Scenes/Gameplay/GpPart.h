#pragma once
// The protocol between the gameplay scene and its parts. The scene owns each
// part for its whole life, lends it once its frame and half-open ranges of
// child codes, depths and timer ids, calls its update every UI frame with the
// elapsed seconds, hands it the scene's notifications and destroys it before
// the scene frame goes. A part numbers its children and depths from 0 and
// adds the first value of its range.

#include <cstdint>

struct GpPartRanges {
    uint32_t sceneFrameId = 0;
    uint32_t childCodeFirst = 0, childCodeTerm = 0;
    uint32_t layerFirst = 0, layerTerm = 0;
    uint32_t timerFirst = 0, timerTerm = 0;
};

// A scene notification: its kind (the part's own numbering) and up to two
// values or a record the kind names.
struct GpPartNotice {
    uint32_t kind = 0;
    uint64_t a = 0, b = 0;
    const void* record = nullptr;
};

class IGpPart {
public:
    virtual ~IGpPart() = default;
    virtual void Create(const GpPartRanges& ranges) = 0;
    virtual void Update(float /*elapsedSeconds*/) {}
    virtual void Notify(const GpPartNotice& /*notice*/) {}
    virtual void Destroy() {}
};
