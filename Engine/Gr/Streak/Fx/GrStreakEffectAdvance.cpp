// The streak's step: dead rows, wind drift, the anchors' curves, texture
// scrolling, emission of rows, ageing, bounds and the published counts.

#include <cmath>
#include <cstring>

#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/Streak/Fx/GrStreakEffectInt.h"

namespace {

constexpr float STREAK_BOUNDS_LIMIT = 1000000.0f;

struct Hermite {
    Coord3f a, b, c, d;
    Coord3f At(float s) const { return ((a * s + b) * s + c) * s + d; }
};

// Cubic from p0 with tangent t0 at s = 0 to p1 with tangent t1 at s = 1. In one dimension, p0 = 0,
// p1 = 2 and both tangents 2 give a = b = 0 and c = 2, a straight line at even speed.
Hermite Curve(const Coord3f& p0, const Coord3f& p1, const Coord3f& t0, const Coord3f& t1) {
    return {p0 * 2 - p1 * 2 + t0 + t1, p1 * 3 - p0 * 3 - t0 * 2 - t1, t0, p0};
}

float StreakLength(const Coord3f& v) { return std::sqrt(MathDot(v, v)); }

// Unrolls the live segments into age order from slot 0, so the old start and capacity must be read
// before they are replaced. The new capacity must hold liveCount; with nothing live the loop is
// skipped, and an old capacity of 0 is never divided by.
void Reallocate(GrStreakCommon* c, uint32_t capacity) {
    auto* ring =
        static_cast<GrStreakPoint*>(MEM_ALLOC_ZERO(sizeof(GrStreakPoint) * capacity, MemCategoryGetGrStreak()));
    for (uint32_t i = 0; i < c->liveCount; ++i)
        ring[i] = c->points[(c->ringStart + i) % c->ringCapacity];
    MEM_FREE(c->points);
    c->points = ring;
    c->ringCapacity = static_cast<uint16_t>(capacity);
    c->ringStart = 0;
}

// Room for one more row of n segments: the ring doubles (from 16) as far as
// the segment limit allows.
bool MakeRoom(GrStreakCommon* c, uint32_t n) {
    const uint32_t needed = uint32_t{c->liveCount} + n;
    if (needed > GR_STREAK_MAX_SEGMENTS)
        return false;
    if (needed <= c->ringCapacity)
        return true;
    uint32_t capacity = c->ringCapacity ? c->ringCapacity : 16;
    // A need of 70 takes a ring of 16 through 32 and 64 to 128. The cap below still fits, because
    // a need above the limit was refused earlier.
    while (capacity < needed)
        capacity *= 2;
    Reallocate(c, capacity < GR_STREAK_MAX_SEGMENTS ? capacity : GR_STREAK_MAX_SEGMENTS);
    return true;
}

// age is the life left, so the search runs from the oldest segment to the first with some
// remaining. Only whole rows go: nine dead segments in rows of four make two dead rows, and one is
// dropped. A single dead row is kept while others follow it, and removed once it is the only one.
void DropDeadRows(GrStreakCommon* c, uint32_t n) {
    uint32_t dead = 0;
    while (dead < c->liveCount && c->points[(c->ringStart + dead) % c->ringCapacity].age <= 0)
        ++dead;
    uint32_t rows = dead / n;
    const uint32_t allRows = c->liveCount / n;
    if (rows == 1 && allRows != 1)
        rows = 0;
    else if (rows > 1)
        rows -= 1;  // the last dead row stays as the fading end
    c->ringStart = static_cast<uint16_t>((c->ringStart + rows * n) % c->ringCapacity);
    c->liveCount = static_cast<uint16_t>(c->liveCount - rows * n);
}

// Returns this step's displacement, and with noise also moves the wander state on, so it must run
// once per step.
Coord3f Drift(GrStreak* s, float t) {
    const Coord3f v = s->m_params.velocity;
    const float factor = s->m_params.noise * 0.75f;
    const float vv = MathDot(v, v);
    if (factor == 0 || vv == 0)
        return v * t;
    s->m_noiseTime += t;
    const float tau = s->m_noiseTime;
    Coord3f wander;
    MathNormalize(&wander, {std::sin(3 * tau), std::sin(1.5f * tau + 1.6f), std::cos(tau)}, 1e-12f);
    MathNormalize(&s->m_noiseDir, s->m_noiseDir + (wander - s->m_noiseDir) * t, 1e-12f);
    const Coord3f w = s->m_noiseDir;
    const float speed = std::sqrt(vv);
    const Coord3f vHat = v * (1 / speed);
    // Removes from the wander direction its part along the velocity, then blends the heading
    // toward what is left. A noise of 1 makes the factor 0.75: a quarter of the heading plus three
    // quarters sideways.
    return (vHat + (w - v * (MathDot(w, v) / vv) - vHat) * factor) * speed * t;
}

// Points outside the unit sphere are drawn again, so the jitter does not favour the corners of the
// cube.
Coord3f JitterDraw(CRandom& random) {
    for (;;) {
        const Coord3f p{random.NextFloat() * 2 - 1, random.NextFloat() * 2 - 1, random.NextFloat() * 2 - 1};
        if (MathDot(p, p) <= 1)
            return p;
    }
}

// Without the keep flag the top byte is cleared: 0xFF8040C0 becomes 0x008040C0.
uint32_t RowColor(uint32_t color, const GrStreakAnchor& a) {
    return (a.flags & GR_STREAK_ANCHOR_KEEP_ALPHA) ? color : color & 0x00FFFFFF;
}

void FillPoint(GrStreakPoint& p, const GrStreakAnchor& a, float remaining, float u, uint32_t flags) {
    // The builder blends colour A toward B as the remaining life ratio
    // rises to 1: A is where a segment ends, B where it starts.
    p.colorA = RowColor(a.colorEnd, a);
    p.colorB = RowColor(a.colorStart, a);
    p.v = a.texV;
    p.u = u;
    p.age = remaining;
    p.lifetime = a.initialLifetime;
    p.fadeExponent = a.falloff;
    // Compared after the alpha was masked, so colours that differ only in a cleared alpha do not
    // ask for blending.
    p.flags = flags | ((p.colorA != p.colorB) ? GR_STREAK_POINT_BLEND : 0) |
              ((a.flags & GR_STREAK_ANCHOR_ENDS_RUN) ? GR_STREAK_POINT_NO_JOIN : 0);
    StreakSubStreak(p) = a.subStreak;
}

// What one step shares among its rows. f is the part of the step's distance that lies after the
// row: 1 at the start of the step, 0 at its end. The two pointers borrow arrays local to
// GrStreakAdvance.
struct StepState {
    float t, scale, N, f;
    Coord3f D;
    bool brk;
    const Hermite* curves;
    const Coord3f* centres;
    float emitOffset;
};

// Writes one row behind the newest; MakeRoom must have succeeded just before, or the row would
// overwrite the oldest segments.
void AppendRow(GrStreak* s, const StepState& st) {
    GrStreakCommon* c = s->m_common;
    const uint32_t n = s->m_anchors.Count();
    const bool closed = s->m_params.flags & GR_STREAK_CLOSED_LOOP;
    const bool noScroll = s->m_params.flags & GR_STREAK_NO_SCROLL;
    // Interpolates between the offsets before and after this step's scroll, so rows laid in one
    // step get spaced coordinates.
    const float u = noScroll ? 0 : s->m_texOffset + (st.emitOffset - s->m_texOffset) * st.f;
    const uint32_t first = (c->ringStart + c->liveCount) % c->ringCapacity;
    for (uint32_t i = 0; i < n; ++i) {
        GrStreakPoint& p = c->points[(first + i) % c->ringCapacity];
        std::memset(&p, 0, sizeof p);
        // The closing segment copies the row's first one whole. Computing it separately would draw
        // other jitter and open the loop.
        if (closed && i + 1 == n && n > 1) {
            p = c->points[first % c->ringCapacity];
            continue;
        }
        GrStreakAnchor& a = s->m_anchors[i];
        uint32_t flags = 0;
        // A break row ends the old trail where the anchors were; the first row after it starts at
        // their current places and is marked as a gap, so the two are not bridged.
        if (st.brk)
            p.position = a.previous;
        else if (s->m_restart) {
            p.position = a.current;
            flags = GR_STREAK_POINT_GAP;
        } else {
            p.position = st.curves[i].At(1 - st.f);
        }
        FillPoint(p, a, std::fmax(a.lifetime - st.f * st.t, 0.0f), u, flags);
        Coord3f& velocity = StreakVelocity(p);
        // Speed that would bring the segment to its sub-streak's centre within its lifetime: 3
        // units away with a lifetime of 0.5 adds 6 units per second. A lifetime of 0 would divide
        // by zero.
        if ((s->m_params.flags & GR_STREAK_CENTRE_SUBSTREAKS) && a.initialLifetime > 0)
            velocity = velocity + (st.centres[a.subStreak] - p.position) * (1 / a.initialLifetime);
        if (s->m_params.jitter > 0) {
            // Moves only a tenth of the way to each new draw, so neighbouring rows shake smoothly.
            a.jitter = a.jitter + (JitterDraw(s->m_random) - a.jitter) * 0.1f;
            velocity = velocity + a.jitter * (s->m_params.jitter * 100);
        }
    }
    c->liveCount = static_cast<uint16_t>(c->liveCount + n);
}

// Heads are the anchors' current points at full life, so the trail reaches them between emitted
// rows.
void FillHeads(GrStreak* s) {
    const uint32_t n = s->m_anchors.Count();
    const bool noScroll = s->m_params.flags & GR_STREAK_NO_SCROLL;
    for (uint32_t i = 0; i < n; ++i) {
        const GrStreakAnchor& a = s->m_anchors[i];
        GrStreakPoint& p = s->m_heads[i].point;
        p.position = a.current;
        FillPoint(p, a, a.lifetime, noScroll ? 0 : s->m_texOffset, 0);
    }
    s->m_common->stop = s->m_restart ? 1 : 0;
}

// Sets the counts that Output later asserts against; an empty ring publishes zeros.
void Publish(GrStreak* s) {
    GrStreakCommon* c = s->m_common;
    c->quadCount = c->vertexCount = c->indexCount = 0;
    if (!c->liveCount)
        return;
    uint32_t quads = 0, vertices = 0;
    GrStreakPlatformCount(c, &quads, &vertices);
    c->quadCount = quads;
    c->vertexCount = vertices;
    c->indexCount = 6 * quads;
}

void ZeroAll(GrStreak* s) {
    s->m_common->quadCount = s->m_common->vertexCount = s->m_common->indexCount = 0;
    GrDynasetClearBounds(s);
}

}  // namespace

void GrStreakAdvance(GrStreak* streak, const Coord3f& wind, float seconds, float scale) {
    IGrIdCast(streak, DDI_ID_DYNASET);
    // Written negated so that a NaN step is refused too.
    if (!(seconds > 0))
        return;
    CCriticalSectionScope scope(streak->Lock());
    GrStreak* s = streak;
    const float t = seconds < 0.1f ? seconds : 0.1f;
    GrStreakCommon* c = s->m_common;
    const uint32_t n = s->m_anchors.Count();
    if (n < 2) {
        ZeroAll(s);
        return;
    }
    if (s->m_capacityReset) {
        s->m_capacityReset = false;
        s->m_texOffset = 0;
        uint32_t bytes = 1;
        // Takes the smallest power of two that holds a row in bytes, then four times that, so the
        // ring starts with room for at least four rows unless the limit cuts it.
        while (bytes < n * uint32_t{sizeof(GrStreakPoint)})
            bytes *= 2;
        uint32_t capacity = static_cast<uint32_t>(uint64_t{bytes} * 4 / sizeof(GrStreakPoint));
        capacity = capacity < GR_STREAK_MAX_SEGMENTS ? capacity : GR_STREAK_MAX_SEGMENTS;
        // Cleared first, so that Reallocate does not copy rows of the old width.
        c->liveCount = 0;
        Reallocate(c, capacity > 16 ? capacity : 16);
    }
    // Must follow the reset above, which provides the ring capacity it divides by.
    DropDeadRows(c, n);
    const Coord3f D = Drift(s, t);
    // Curves, and the largest moves of the caller's flagged anchors (G) and
    // of the others (H).
    TArray<Hermite> curves;
    curves.SetCount(n);
    float G = 0, H = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const GrStreakAnchor& a = s->m_anchors[i];
        curves[i] = Curve(a.previous + D, a.current, a.tangentPrev, a.tangentCur);
        const float move = StreakLength(a.current - a.previous);
        float& largest = (a.state & STREAK_ANCHOR_CALLER) ? G : H;
        largest = std::fmax(largest, move);
    }
    const float N = G + StreakLength(D);
    // Only unflagged anchors moved, so there is no caller's move to space rows by; the trail is
    // broken instead.
    bool brk = G == 0 && H != 0;
    const bool standStill = brk;
    const float emitOffset = s->m_texOffset;
    if (!(s->m_params.flags & GR_STREAK_NO_SCROLL) && s->m_invTexScale * N / scale > 0) {
        s->m_texOffset -= s->m_invTexScale * N / scale;
        // Starts again from 0 because near a million neighbouring floats are 0.0625 apart, too
        // coarse for smooth scrolling.
        if (s->m_texOffset < -1000000.0f)
            s->m_texOffset = 0;
    }
    TArray<Coord3f> centres;
    if (s->m_params.flags & GR_STREAK_CENTRE_SUBSTREAKS) {
        // The extra slot takes any number past the last sub-streak; the member test below keeps an
        // empty slot from dividing by zero.
        centres.SetCount(s->m_subStreaks + 1);
        TArray<uint32_t> members;
        members.SetCount(s->m_subStreaks + 1);
        for (uint32_t i = 0; i <= s->m_subStreaks; ++i) {
            centres[i] = {0, 0, 0};
            members[i] = 0;
        }
        for (const GrStreakAnchor& a : s->m_anchors) {
            const uint32_t k = a.subStreak <= s->m_subStreaks ? a.subStreak : s->m_subStreaks;
            centres[k] = centres[k] + a.current;
            ++members[k];
        }
        for (uint32_t i = 0; i <= s->m_subStreaks; ++i)
            if (members[i])
                centres[i] = centres[i] * (1.0f / static_cast<float>(members[i]));
    }
    const bool changed = s->m_emitting != s->m_emittingPrev;
    // A jump of more than 1000 scaled units, or emission starting or stopping, breaks the trail
    // rather than stretching a quad across it.
    if (N > scale * 1000 || changed)
        brk = true;
    const float spacing = s->m_params.spawnDist * scale;
    if ((s->m_emitting && spacing != 0) || changed || standStill) {
        s->m_accumulator += N;
        bool firstPass = true;
        StepState st{t, scale, N, 0, D, brk, curves.Data(), centres.Data(), emitOffset};
        // With spacing 2 and a distance of 5, rows are laid at 5, 3 and 1 left, so f is 1, 0.6 and
        // 0.2. The remaining -1 carries over, and the next row comes 1 unit into the following
        // step, keeping the spacing even. The second condition lays a break row even when no
        // distance has built up, but not twice in a row.
        while ((s->m_accumulator > 1e-6f || (firstPass && brk && !s->m_restart)) && MakeRoom(c, n)) {
            // Without any distance the row counts as laid at the start of the step.
            st.f = N > 0 ? std::fmin(std::fmax(s->m_accumulator / N, 0.0f), 1.0f) : 1.0f;
            AppendRow(s, st);
            firstPass = false;
            if (brk) {
                // Remembered across steps: the next ordinary row is marked as a gap and clears it.
                s->m_restart = true;
                s->m_accumulator = 0;
                break;
            }
            s->m_restart = false;
            s->m_accumulator -= spacing;
            if (!(spacing > 0))
                break;  // a spacing of 0 or less would never use the distance up
        }
    }
    s->m_emittingPrev = s->m_emitting;
    // Age and move every segment; bounds of what remains.
    Coord3f lo{HUGE_VALF, HUGE_VALF, HUGE_VALF}, hi{-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
    s->m_longestRemaining = 0;
    const Coord3f push = (s->m_params.acceleration + wind * s->m_params.wind) * t;
    for (uint32_t i = c->liveCount; i-- > 0;) {
        GrStreakPoint& p = GrStreakSegment(s, i);
        // Stops at exactly 0, which DropDeadRows tests for in the next step.
        p.age = std::fmax(p.age - t, 0.0f);
        s->m_longestRemaining = std::fmax(s->m_longestRemaining, p.age);
        Coord3f& velocity = StreakVelocity(p);
        velocity = velocity + push;
        p.position = p.position + velocity * t + D;
        // Streaks that do not scroll stretch the texture over time instead: a step of 0.1 with a
        // longest lifetime of 2 adds 0.05.
        if ((s->m_params.flags & GR_STREAK_NO_SCROLL) && p.age > 0 && s->m_longestLifetime > 0)
            p.u += t / s->m_longestLifetime;
        lo = {std::fmin(lo.x, p.position.x), std::fmin(lo.y, p.position.y), std::fmin(lo.z, p.position.z)};
        hi = {std::fmax(hi.x, p.position.x), std::fmax(hi.y, p.position.y), std::fmax(hi.z, p.position.z)};
    }
    // The heads are drawn at these points, so the bounds must include them even when no row is
    // live.
    for (const GrStreakAnchor& a : s->m_anchors) {
        lo = {std::fmin(lo.x, a.current.x), std::fmin(lo.y, a.current.y), std::fmin(lo.z, a.current.z)};
        hi = {std::fmax(hi.x, a.current.x), std::fmax(hi.y, a.current.y), std::fmax(hi.z, a.current.z)};
    }
    const bool worldSpace = !(s->m_params.flags & GR_STREAK_LOCAL_SPACE);
    // Infinities fail these comparisons as well as coordinates beyond the limit.
    const bool valid = std::fabs(lo.x) <= STREAK_BOUNDS_LIMIT && std::fabs(lo.y) <= STREAK_BOUNDS_LIMIT &&
                       std::fabs(lo.z) <= STREAK_BOUNDS_LIMIT && std::fabs(hi.x) <= STREAK_BOUNDS_LIMIT &&
                       std::fabs(hi.y) <= STREAK_BOUNDS_LIMIT && std::fabs(hi.z) <= STREAK_BOUNDS_LIMIT;
    if (valid) {
        const float mn[4] = {lo.x, lo.y, lo.z, 0}, mx[4] = {hi.x, hi.y, hi.z, 0};
        GrDynasetSetBoundsMinMax(s, mn, mx, worldSpace);
    } else {
        LogPrintfA(LOG_ERROR, "Invalid streak bounds (world space=%s)", worldSpace ? "true" : "false");
        GrDynasetClearBounds(s);
    }
    // Heads come before the counts, so that the builder counts the state it will draw.
    FillHeads(s);
    Publish(s);
    // GrStreakSetAnchorTransform uses it as the direction of an anchor that hardly moved.
    s->m_lastDrift = D;
}
