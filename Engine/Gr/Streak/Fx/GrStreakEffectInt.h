#pragma once
// The streak object: anchors, the segment ring (the builder's point
// records) and the per-frame state.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/Streak/Fx/GrStreakEffect.h"
#include "Engine/Gr/Streak/GrStreak.h"
#include "Services/Random/RandomGenerators.h"

// The head record the builder reads: the anchor's current point first.
struct GrStreakHead {
    GrStreakPoint point;
    uint8_t reserved[GR_STREAK_HEAD_STRIDE - sizeof(GrStreakPoint)];
};
static_assert(sizeof(GrStreakHead) == GR_STREAK_HEAD_STRIDE);

// Anchor state bits.
constexpr uint32_t STREAK_ANCHOR_FRESH = 0x1;
constexpr uint32_t STREAK_ANCHOR_FIRST_MOVE = 0x2;
constexpr uint32_t STREAK_ANCHOR_CALLER = 0x4;

struct GrStreakAnchor {
    Coord3f direction;
    Coord3f current, previous, older;
    Coord3f tangentPrev, tangentCur;
    float texV;
    uint32_t colorStart, colorEnd;
    float lifetime, initialLifetime;
    float falloff;
    uint32_t flags;
    uint32_t subStreak;
    Coord3f jitter;
    uint32_t state;
};

// Segment words in the builder's point records.
inline Coord3f& StreakVelocity(GrStreakPoint& p) { return *reinterpret_cast<Coord3f*>(p.moduleWords); }
inline uint32_t& StreakSubStreak(GrStreakPoint& p) { return *reinterpret_cast<uint32_t*>(p.moduleWords3); }

class GrStreak final : public GrDynaset {
public:
    uint32_t GetFvf() override { return m_common->fvf; }
    bool LosesInformation(uint32_t) override { return true; }
    // The builder writes the published counts from the rows and heads.
    uint32_t Output(const GrDynasetOutputArgs& args) override;
    uint32_t GetIndexCount() override { return m_common->indexCount; }
    uint32_t GetVertexCount() override { return m_common->vertexCount; }

    GrStreakCommon* m_common = nullptr;
    GrStreakAdvanceRecord* m_advanceRecord = nullptr;
    GrStreakHead* m_heads = nullptr;  // m_common->heads
    TArray<GrStreakAnchor> m_anchors{8};
    uint32_t m_anchorCapacity = 0;
    GrStreakParams m_params{};
    float m_invTexScale = 0;
    float m_texOffset = 0;
    Coord3f m_lastDrift{}, m_noiseDir{0, 0, 1};
    float m_noiseTime = 0;
    float m_accumulator = 0;
    float m_longestLifetime = 0;
    float m_longestRemaining = 0;
    uint32_t m_subStreaks = 0, m_joints = 0;
    bool m_emitting = false, m_emittingPrev = false;
    bool m_capacityReset = true;
    bool m_restart = false;
    CRandom m_random{0};

private:
    friend struct ::MemAccess;
    GrStreak() : GrDynaset(0, GR_DYNASET_STREAK) {}
    ~GrStreak() override;
};

// Walks the anchors: sub-streak numbers, counts, texture v and the head
// records' fixed words.
void GrStreakFinishAnchors(GrStreak* streak);
// The ring's point in age order.
GrStreakPoint& GrStreakSegment(GrStreak* streak, uint32_t index);
