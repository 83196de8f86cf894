#pragma once
// The protocol between the gameplay scene and its hosted parts (PvP,
// tournament, WvW, downed state, ground targeting, debug). The scene owns each
// part for its whole life, lends it once its frame and half-open ranges of
// child codes, depths and timer ids, calls its update every UI frame with the
// elapsed seconds while the part has work (Updates), hands it the scene's
// notifications and destroys it before the scene frame goes. A part numbers
// its children and depths from 0 and adds the first value of its range.

#include <cstdint>

struct GpFrameRanges {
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
    virtual void Create(const GpFrameRanges& ranges) = 0;
    // Every UI frame while Updates() holds. A part that keeps this one has
    // no per-frame work: its first call marks it.
    virtual void Update(float /*elapsedSeconds*/) { SetUpdates(false); }
    virtual void Notify(const GpPartNotice& /*notice*/) {}
    virtual void Destroy() {}

    // False while the part has nothing to do each frame: the scene skips
    // its update until the part sets it again.
    bool Updates() const { return m_updates; }
    // Where the scene's slot reads it.
    const bool* UpdatesFlag() const { return &m_updates; }

protected:
    void SetUpdates(bool on) { m_updates = on; }

private:
    bool m_updates = true;
};

// The frame and ranges a part was lent, with the child-code and depth
// arithmetic every part shares.
class CGpPartFrame {
public:
    // Once per part; asserts the scene frame is given and not yet set.
    void Init(const GpFrameRanges& ranges);
    uint32_t SceneFrame() const { return m_ranges.sceneFrameId; }
    // Raw child code r is child first + r.
    uint32_t Code(uint32_t raw) const;
    // The child of a raw code, 0 when absent (or before Init).
    uint32_t Child(uint32_t raw) const;
    // Raw layer l is depth first + l.
    int Depth(uint32_t rawLayer) const;
    bool OwnsCode(uint32_t childCode) const {
        return childCode >= m_ranges.childCodeFirst && childCode < m_ranges.childCodeTerm;
    }

private:
    GpFrameRanges m_ranges{};
};
