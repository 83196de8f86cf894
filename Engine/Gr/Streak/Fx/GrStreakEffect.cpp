// Streaks: creation, anchors, colours, placements and the device's output.

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/Streak/Fx/GrStreakEffectInt.h"

namespace {

GrStreak* Check(GrStreak* streak) {
    IGrIdCast(streak, DDI_ID_DYNASET);
    return streak;
}

bool Closed(const GrStreak* streak) { return streak->m_params.flags & GR_STREAK_CLOSED_LOOP; }

// A closed loop stores its first anchor again as the last entry. The setters write anchor 0 and
// then call this, so the copy takes over its colours, positions and state. With a single entry the
// two are the same and there is nothing to copy.
void CopyToClosing(GrStreak* streak) {
    if (Closed(streak) && streak->m_anchors.Count() > 1)
        streak->m_anchors.Top() = streak->m_anchors[0];
}

// Normals bring tangents with them. Two coordinate sets with normals give 0x11 | 0x300 | 0x8 |
// 0x60 = 0x379. The cap of 8 sets keeps their mask within bits 8 to 15.
uint32_t StreakFvf(const GrStreakParams& p) {
    uint32_t flags = p.flags;
    if (flags & GR_STREAK_NORMALS)
        flags |= GR_STREAK_TANGENTS;
    const uint32_t sets = p.texCoordSets < 8 ? p.texCoordSets : 8;
    uint32_t fvf = 0x11 | (((1u << sets) - 1) << 8);
    if (flags & GR_STREAK_NORMALS)
        fvf |= 0x8;
    if (flags & GR_STREAK_TANGENTS)
        fvf |= 0x60;
    return fvf;
}

Coord3f StreakColumn(const Matrix43& m, unsigned c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }

}  // namespace

GrStreak::~GrStreak() { GrStreakPlatformDestroy(m_common, m_advanceRecord); }

// Holds the lock that GrStreakAdvance also takes, so the ring cannot change during the build. The
// counts passed in must still be the published ones: an advance between reading them and drawing
// trips the asserts.
uint32_t GrStreak::Output(const GrDynasetOutputArgs& args) {
    CCriticalSectionScope scope(Lock());
    ASSERTMSG(args.fvf == m_common->fvf, "vertexFvf == m_commonData->fvf");
    ASSERTMSG(args.vertexCount == m_common->vertexCount && args.indexCount == m_common->indexCount,
              "vertexCount == m_commonData->vertexCount");
    // The builder's matrix maps streak space to view space (rows applied to
    // column vectors); world-space streaks pass the view alone.
    Matrix43 toView;
    toView.SetIdentity();
    if (args.view)
        toView = *args.view;
    // Local-space rows need the group matrix as well; without group matrices the view alone is
    // used.
    if ((m_params.flags & GR_STREAK_LOCAL_SPACE) && args.groupMatrices)
        MathMatrixMultiply(&toView, toView, args.groupMatrices[0]);
    // Widens the three rows to a 4x4 matrix whose last row is 0, 0, 0, 1.
    float matrix[4][4] = {};
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 4; ++c)
            matrix[r][c] = toView.m[r][c];
    matrix[3][3] = 1;
    *args.transformed = (m_params.flags & GR_STREAK_LOCAL_SPACE) ? 0 : 1;
    if (!args.indexCount)
        return 1;  // no quad: nothing to write (vertices come only with quads)
    GrStreakPlatformBuild(m_common, matrix, args.renderFlags, args.vertices, args.indices);
    return 1;
}

// Maps an age-ordered index to its ring slot: start 14, index 3 and capacity 16 give slot 17 % 16
// = 1. The ring must be allocated, since a capacity of 0 would divide by zero, and index must be
// below liveCount.
GrStreakPoint& GrStreakSegment(GrStreak* streak, uint32_t index) {
    const GrStreakCommon* c = streak->m_common;
    return c->points[(c->ringStart + index) % c->ringCapacity];
}

GrStreak* GrStreakCreate(const GrStreakParams& params) {
    // Added in 64 bits, so that an anchor count of 0xFFFFFFFF plus the closing one cannot wrap to
    // 0 and pass the check. A closed loop can thus have at most 65534 anchors of its own.
    const uint64_t capacity = uint64_t{params.anchorCount} + ((params.flags & GR_STREAK_CLOSED_LOOP) ? 1 : 0);
    DATA_CHECK(capacity <= 0xFFFF, nullptr, "streak: %u anchors", params.anchorCount);
    auto* streak = MemNew<GrStreak>(MemCategoryGetGrStreak());
    streak->AddRef();
    streak->m_params = params;
    streak->m_anchorCapacity = static_cast<uint32_t>(capacity);
    // A zero or non-finite scale becomes 0, which keeps GrStreakAdvance from scrolling the
    // texture; fadeC below then takes 1 instead.
    streak->m_invTexScale = params.texScale != 0 && std::isfinite(params.texScale) ? 1 / params.texScale : 0;
    streak->m_anchors.SetAlloc(streak->m_anchorCapacity);
    GrStreakPlatformCreate(&streak->m_common, &streak->m_advanceRecord);
    GrStreakCommon* common = streak->m_common;
    common->fvf = StreakFvf(params);
    common->streakFlags = params.flags;
    common->fadeA = params.spawnDist;
    common->fadeC = streak->m_invTexScale != 0 ? streak->m_invTexScale : 1;
    // One head per possible anchor, reached through both pointers. GrStreakAddAnchor refuses to
    // pass the capacity, so FillHeads stays within this block.
    if (capacity) {
        streak->m_heads = static_cast<GrStreakHead*>(
            MEM_ALLOC_ZERO(sizeof(GrStreakHead) * capacity, MemCategoryGetGrStreak()));
        common->heads = reinterpret_cast<const uint8_t*>(streak->m_heads);
    }
    GrDynasetClearBounds(streak);
    return streak;
}

GrDynaset* GrStreakAsDynaset(GrStreak* streak) { return streak; }

// Numbers the runs of anchors and resets the trail to the new row width. With five anchors and the
// second ending a run, the sub-streak numbers are 0, 0, 1, 1, 1, giving two sub-streaks and two
// joints.
void GrStreakFinishAnchors(GrStreak* streak) {
    streak->m_subStreaks = streak->m_joints = 0;
    streak->m_longestLifetime = 0;
    const uint32_t n = streak->m_anchors.Count();
    bool inRun = false;
    uint32_t sub = 0;
    for (uint32_t i = 0; i < n; ++i) {
        GrStreakAnchor& a = streak->m_anchors[i];
        streak->m_longestLifetime = std::fmax(streak->m_longestLifetime, a.lifetime);
        // Spreads the coordinate evenly over the anchors: five get 0, 0.25, 0.5, 0.75 and 1. A
        // single anchor takes 0 rather than dividing by zero.
        if (!(streak->m_params.flags & GR_STREAK_OWN_TEX_V))
            a.texV = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0;
        a.subStreak = sub;
        if (!inRun) {
            ++streak->m_subStreaks;
            inRun = true;
        } else if (i + 1 < n) {
            ++streak->m_joints;
        }
        if (a.flags & GR_STREAK_ANCHOR_ENDS_RUN) {
            inRun = false;
            ++sub;
        }
    }
    // The cast loses nothing, as the capacity is at most 65535.
    streak->m_common->emitterCount = static_cast<uint16_t>(n);
    // Rows of the old anchor count no longer line up: start over.
    streak->m_common->liveCount = 0;
    streak->m_common->ringStart = 0;
    // The next advance allocates a ring for the new row width. Until then the empty trail makes
    // GrStreakSetAnchorTransform treat each placement as a first one.
    streak->m_capacityReset = true;
}

// On a closed loop the first call adds the anchor and its closing copy, and later ones insert
// before that copy. Three calls return 0, 1 and 2 and leave four entries, which is why the first
// call needs room for two.
uint32_t GrStreakAddAnchor(GrStreak* streak, uint32_t anchorFlags, float lifetime, float falloff, float texV,
                           bool last) {
    Check(streak);
    const bool closed = Closed(streak);
    const uint32_t needed = streak->m_anchors.Count() + ((closed && streak->m_anchors.Count() == 0) ? 2 : 1);
    DATA_CHECK(needed <= streak->m_anchorCapacity, 0xFFFFFFFF, "streak: more than %u anchors",
               streak->m_anchorCapacity);
    GrStreakAnchor a{};
    // Negative and non-finite lifetimes become 0, so the later lifetime divisions need only test
    // for a value above zero.
    a.lifetime = a.initialLifetime = std::isfinite(lifetime) ? std::fmax(lifetime, 0.0f) : 0;
    a.falloff = falloff;
    a.flags = anchorFlags;
    a.texV = texV;
    a.colorStart = a.colorEnd = 0xFFFFFFFF;
    a.state = STREAK_ANCHOR_FRESH;
    uint32_t index;
    if (closed && streak->m_anchors.Count() == 0) {
        streak->m_anchors.Add(a);
        streak->m_anchors.Add(a);
        index = 0;
    } else if (closed) {
        index = streak->m_anchors.Count() - 1;
        streak->m_anchors.InsertAt(index) = a;
    } else {
        index = streak->m_anchors.Add(a);
    }
    // Sub-streak numbers and the emitter count are settled only here, so the last anchor must be
    // added with this set.
    if (last)
        GrStreakFinishAnchors(streak);
    return index;
}

void GrStreakSetAnchorColors(GrStreak* streak, uint32_t anchor, uint32_t start, uint32_t end) {
    DATA_CHECK_VOID(anchor < Check(streak)->m_anchors.Count(), "streak: anchor %u", anchor);
    streak->m_anchors[anchor].colorStart = start;
    streak->m_anchors[anchor].colorEnd = end;
    if (anchor == 0)
        CopyToClosing(streak);
}

void GrStreakSetAnchorColorsF(GrStreak* streak, uint32_t anchor, const float* const values[8]) {
    DATA_CHECK_VOID(anchor < Check(streak)->m_anchors.Count(), "streak: anchor %u", anchor);
    GrStreakAnchor& a = streak->m_anchors[anchor];
    static constexpr unsigned SHIFT_OF_CHANNEL[4] = {16, 8, 0, 24};  // red, green, blue, alpha
    for (unsigned i = 0; i < 8; ++i) {
        if (!values[i])
            continue;
        const float v = std::isfinite(*values[i]) ? std::fmin(std::fmax(*values[i], 0.0f), 1.0f) : 0;
        uint32_t& color = i < 4 ? a.colorStart : a.colorEnd;
        // Entry 5 is the end colour's green: 5 % 4 = 1 selects shift 8. A value of 0.5 becomes
        // 127, as the fraction is cut off, and lands as 0x7F00 with the other bytes kept.
        const unsigned shift = SHIFT_OF_CHANNEL[i % 4];
        color = (color & ~(0xFFu << shift)) | (static_cast<uint32_t>(v * 255) << shift);
    }
    if (anchor == 0)
        CopyToClosing(streak);
}

// Records one move of an anchor for the next advance, whose curve runs from previous to current.
// Call it once per anchor and step: a second call shifts the history again, and the curve would
// cover only the last part of the move.
void GrStreakSetAnchorTransform(GrStreak* streak, uint32_t anchor, const Matrix43& placement, bool flag) {
    DATA_CHECK_VOID(anchor < Check(streak)->m_anchors.Count(), "streak: anchor %u", anchor);
    GrStreakAnchor& a = streak->m_anchors[anchor];
    const Coord3f t = StreakColumn(placement, 3);
    const Coord3f y = StreakColumn(placement, 1) * -1;
    // Flagged anchors are measured apart in GrStreakAdvance: their largest move sets the distance
    // that rows are spaced by.
    a.state = flag ? a.state | STREAK_ANCHOR_CALLER : a.state & ~STREAK_ANCHOR_CALLER;
    // A first placement puts all three positions in one spot, so no move is measured from a place
    // the anchor never had.
    if ((a.state & STREAK_ANCHOR_FRESH) || streak->m_common->liveCount == 0) {
        a.current = a.previous = a.older = t;
        a.direction = {0, 0, 0};
        a.tangentPrev = a.tangentCur = y;
        a.state = (a.state & ~STREAK_ANCHOR_FRESH) | STREAK_ANCHOR_FIRST_MOVE;
    } else {
        a.older = a.previous;
        a.previous = a.current;
        a.current = t;
        const Coord3f move = a.current - a.previous;
        const float d = std::sqrt(MathDot(move, move));
        // Below a move of 0.001 units the length may be zero, so the direction is taken against
        // the last drift instead of dividing by it.
        if (MathDot(move, move) < 1e-6f)
            a.direction = streak->m_lastDrift * -1;
        else
            a.direction = move * (1 / d);
        a.tangentPrev = a.tangentCur;
        if (a.state & STREAK_ANCHOR_FIRST_MOVE) {
            // The tangent stored so far had no move to scale it; both ends now get this move's
            // length.
            a.tangentPrev = a.tangentCur = y * d;
            a.state &= ~STREAK_ANCHOR_FIRST_MOVE;
        } else {
            // Along the last tangent at this move's length, bent toward the
            // chord through the older and current positions.
            Coord3f along;
            MathNormalize(&along, a.tangentPrev, 1e-12f);
            // On a straight path with moves of 2, the tangent part is 2 and half the chord of 4 is
            // 2, so their mean is again 2.
            a.tangentCur = (along * d + (a.current - a.older) * 0.5f) * 0.5f;
        }
    }
    if (anchor == 0)
        CopyToClosing(streak);
}

void GrStreakRemoveAnchors(GrStreak* streak, uint32_t count) {
    const uint32_t n = Check(streak)->m_anchors.Count();
    // The first test keeps n - count from wrapping below zero; the second leaves the two anchors
    // that a row needs.
    DATA_CHECK_VOID(count <= n && n - count > 1, "streak: removing %u of %u anchors", count, n);
    if (Closed(streak)) {
        // Anchors go from the end but the closing copy must survive. Removing two of five entries
        // cuts the array to three and writes the copy over the third.
        const GrStreakAnchor closing = streak->m_anchors.Top();
        streak->m_anchors.SetCount(n - count);
        streak->m_anchors.Top() = closing;
    } else {
        streak->m_anchors.SetCount(n - count);
    }
    GrStreakFinishAnchors(streak);
}

// The ring memory and texture offset are kept; only the rows and the emission state are reset.
void GrStreakRestart(GrStreak* streak) {
    CCriticalSectionScope scope(Check(streak)->Lock());
    GrStreakCommon* c = streak->m_common;
    c->liveCount = 0;
    c->ringStart = 0;
    c->stop = 0;
    // Nothing left to draw until the next step publishes new rows.
    c->quadCount = c->vertexCount = c->indexCount = 0;
    streak->m_accumulator = 0;
    streak->m_restart = false;
    // As a new streak: the next step that emits lays the first row where
    // the anchors then are (an empty trail takes each placement as the
    // first, so only that row starts it again).
    streak->m_emittingPrev = false;
    // FIRST_MOVE is cleared because the fresh placement sets it again; the caller's flag stays.
    for (GrStreakAnchor& a : streak->m_anchors)
        a.state = (a.state & ~STREAK_ANCHOR_FIRST_MOVE) | STREAK_ANCHOR_FRESH;
    GrDynasetClearBounds(streak);
}

// Takes effect at the next advance, which compares it with the previous state and lays a break row
// on a change.
void GrStreakSetEmitting(GrStreak* streak, bool emitting) { Check(streak)->m_emitting = emitting; }
float GrStreakGetLifetimeLeft(GrStreak* streak) { return Check(streak)->m_longestRemaining; }
CCriticalSection* GrStreakGetLock(GrStreak* streak) { return &Check(streak)->Lock(); }
// The debug line hook draws nothing in this build.
void GrStreakDebugDraw(GrStreak* streak) { Check(streak); }

uint32_t GrStreakGetAnchorCount(GrStreak* streak) { return Check(streak)->m_anchors.Count(); }
// Counts segments, not rows: three rows of four anchors give 12.
uint32_t GrStreakGetSegmentCount(GrStreak* streak) { return Check(streak)->m_common->liveCount; }
uint32_t GrStreakGetVertexCount(GrStreak* streak) { return Check(streak)->m_common->vertexCount; }
uint32_t GrStreakGetIndexCount(GrStreak* streak) { return Check(streak)->m_common->indexCount; }
// The anchor must be below the anchor count.
Coord3f GrStreakGetAnchorPosition(GrStreak* streak, uint32_t anchor) {
    return Check(streak)->m_anchors[anchor].current;
}
Coord3f GrStreakGetSegmentPosition(GrStreak* streak, uint32_t index) {
    return GrStreakSegment(Check(streak), index).position;
}
uint32_t GrStreakGetSegmentFlags(GrStreak* streak, uint32_t index) {
    return GrStreakSegment(Check(streak), index).flags;
}
