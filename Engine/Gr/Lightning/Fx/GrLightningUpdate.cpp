// The lightning update: ageing and moving the live bolts, bounds, and the
// emission of every bolt kind with the spawn of chains.

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/Lightning/Fx/GrLightningInt.h"

namespace {

// The running vertex and index totals are 16-bit fields.
constexpr uint32_t LIGHTNING_MAX_WORD = 0xFFFF;

// The nodes from a root down to the current one. Spawn takes it by value, so each branch extends
// its own copy.
struct Chain {
    GrLightningNode* nodes[GR_LIGHTNING_MAX_CHAIN];
    uint32_t count;
};

Coord3f Transform(const Matrix43& m, const Coord3f& p) { return MathTransformPoint(m, p); }

// Where a chain point is now: weight 1 follows its node, between 0 and 1
// trails behind, 0 or less stays where it was spawned.
Coord3f ChainPointNow(const LightningChainPoint& c) {
    if (c.updatePos <= 0)
        return c.spawn;
    const Coord3f now = Transform(*c.placement, c.offset);
    if (c.updatePos >= 1)
        return now;
    // Measured from the spawn point and not from the last position: with weight 0.25, a point
    // whose node has carried it 8 units away sits 2 units from its spawn.
    return c.spawn + (now - c.spawn) * c.updatePos;
}

Coord3f ShapeOffset(const GrLightningNode& node, CRandom& emission) {
    switch (node.m_shape) {
        case GR_LIGHTNING_SHAPE_DISC: {
            const float angle = emission.NextFloat() * 2 * MATH_PI;
            const float radius = ThreadRandomRange(node.m_radiusMin, node.m_radiusRange);
            return {std::cos(angle) * radius, std::sin(angle) * radius, 0};
        }
        case GR_LIGHTNING_SHAPE_HALF_BALL: {
            Coord3f p = ThreadRandomVector(node.m_radiusMin, node.m_radiusRange);
            // Folds the ball onto its negative z half, in the node's own space; the placement is
            // applied later.
            p.z = -std::fabs(p.z);
            return p;
        }
        default:
            return ThreadRandomVector(node.m_radiusMin, node.m_radiusRange);
    }
}

// Full also reports a used-up budget. It unwinds the whole recursion and ends the kind's emission
// for this update.
enum class SpawnResult { Ok, Full };

// Nodes one kind's emissions may visit per update: node graphs from files
// can branch into more chains than any table holds.
constexpr uint32_t SPAWN_BUDGET = 1u << 16;

// A live bolt along the chain; Full when the table (or the 16-bit totals)
// cannot take it.
SpawnResult AddBolt(GrLightning* lightning, GrLightningBolt* kind, const Chain& chain, float offset) {
    GrLightningPlatform* data = lightning->m_data;
    const void* token = reinterpret_cast<void*>(lightning->m_debugToken);
    if (data->boltCount >= data->boltCapacity) {
        LogPrintfAtA(LOG_ERROR, __FILE__, __LINE__, "Debug token '0x%p': Lightning ran out of space for new bolts.",
                     token);
        return SpawnResult::Full;
    }
    const uint32_t points = kind->m_path->pointCount;
    // Summed in 32 bits, so the test itself cannot wrap. A bolt of 32 points takes 64 vertices and
    // 186 indices, so 352 of them fit (65472 indices) and the next is refused. Both refusals come
    // before anything is changed.
    if (data->vertexCount + LightningBoltVertices(points) > LIGHTNING_MAX_WORD ||
        data->indexCount + LightningBoltIndices(points) > LIGHTNING_MAX_WORD) {
        LogPrintfAtA(LOG_ERROR, __FILE__, __LINE__, "Debug token '0x%p': Lightning bolt dropped past 65535 vertices.",
                     token);
        return SpawnResult::Full;
    }
    // The slot is claimed here, and every field of it is written below, so nothing of an earlier
    // bolt stays behind.
    LightningBoltInstance& bolt = lightning->Bolts()[data->boltCount++];
    bolt.lifetime = ThreadRandomRange(kind->m_lifetimeMin, kind->m_lifetimeRange);
    bolt.remaining = bolt.lifetime - offset;
    bolt.age = 0;
    bolt.kindIndex = kind->m_index;
    bolt.texOffset = lightning->m_emission.NextFloat() * kind->m_texOffset;
    bolt.opacity = ThreadRandomRange(kind->m_opacityMin, kind->m_opacityRange);
    bolt.seed = lightning->m_emission.Next();
    const float* thickness = kind->m_path->thicknessRange;
    bolt.width = ThreadRandomRange(thickness[0], thickness[1] - thickness[0]);
    bolt.chainCount = static_cast<uint16_t>(chain.count);
    bolt.chain = static_cast<LightningChainPoint*>(
        MEM_ALLOC(sizeof(LightningChainPoint) * chain.count, MemCategoryGetGrLightning()));
    bolt.world = static_cast<Coord3f*>(MEM_ALLOC(sizeof(Coord3f) * chain.count, MemCategoryGetGrLightning()));
    for (uint32_t i = 0; i < chain.count; ++i) {
        const GrLightningNode& node = *chain.nodes[i];
        LightningChainPoint& c = bolt.chain[i];
        c.offset = ShapeOffset(node, lightning->m_emission);
        // Keeps a pointer to the node's placement, which lets ChainPointNow follow a moving node;
        // the node has to outlive the bolts that follow it.
        c.placement = &node.m_placement;
        c.updatePos = node.m_updatePos;
        // The world points are filled at once because emission runs after the moving loop, and the
        // bolt may be drawn before the next update.
        c.spawn = bolt.world[i] = Transform(node.m_placement, c.offset);
    }
    // GrLightningUpdate takes the same amounts off when the bolt dies, and Output checks its
    // buffers against these totals.
    data->vertexCount = static_cast<uint16_t>(data->vertexCount + LightningBoltVertices(points));
    data->indexCount = static_cast<uint16_t>(data->indexCount + LightningBoltIndices(points));
    if (chain.count > data->longestChain)
        data->longestChain = static_cast<uint16_t>(chain.count);
    return SpawnResult::Ok;
}

// Follows the node's enabled children; the chain ends where none is
// enabled or at 32 nodes (so a cycle ends as well).
SpawnResult Spawn(GrLightning* lightning, GrLightningBolt* kind, GrLightningNode* node, Chain chain, float offset,
                  uint32_t* budget) {
    if (*budget == 0)
        return SpawnResult::Full;
    --*budget;
    chain.nodes[chain.count++] = node;
    bool anyEnabled = false;
    // At the length limit the children are not looked at, so anyEnabled stays false and the full
    // chain becomes a bolt.
    if (chain.count < GR_LIGHTNING_MAX_CHAIN) {
        for (GrLightningNode* child : node->m_children) {
            if (!child->IsEnabled())
                continue;
            // Set before the draw: when the draw fails for every enabled child, the chain is
            // dropped and does not end as a shorter bolt here. Each child that passes forks a
            // chain of its own.
            anyEnabled = true;
            if (lightning->m_emission.NextFloat() <= node->m_probability &&
                Spawn(lightning, kind, child, chain, offset, budget) == SpawnResult::Full)
                return SpawnResult::Full;
        }
    }
    // A single node has no segment to draw, and SamplePath needs two points.
    if (anyEnabled || chain.count < 2)
        return SpawnResult::Ok;
    return AddBolt(lightning, kind, chain, offset);
}

void Emit(GrLightning* lightning, GrLightningBolt* kind, float dt) {
    LightningPath* path = kind->m_path;
    // Comes before the stopped test, so a stopped kind can still be cleared. The bolts only run
    // out of time here; the ageing loop of the next update removes them and corrects the totals.
    if (kind->m_flags & 1u) {
        for (uint32_t i = 0; i < lightning->m_data->boltCount; ++i)
            if (lightning->Bolts()[i].kindIndex == kind->m_index)
                lightning->Bolts()[i].remaining = 0;
        kind->m_flags &= ~1u;
    }
    if (path->flags & GR_LIGHTNING_STOPPED)
        return;
    const bool single = path->flags & GR_LIGHTNING_SINGLE_SHOT;
    float spare = 0;
    if (single) {
        kind->m_flags |= 2u;
        path->flags |= GR_LIGHTNING_STOPPED;
        // The first round takes the interval off again, which leaves the timer and the offset at
        // zero.
        kind->m_timer = kind->m_interval;
    } else {
        // With interval 0.05, timer 0.03 and dt 0.1, spare is 0.02 and the timer 0.13; two rounds
        // follow, with offsets 0.10 and 0.05, which AddBolt takes off the remaining life.
        spare = std::fmax(kind->m_interval - kind->m_timer, 0.0f);
        // The cap keeps one long frame from emitting a large burst; ageing still uses the whole
        // dt.
        kind->m_timer += std::fmin(dt, 0.1f);
    }
    bool once = single;
    uint32_t budget = SPAWN_BUDGET;
    while (once || kind->m_timer > kind->m_interval) {
        once = false;
        kind->m_timer -= kind->m_interval;
        const float offset = kind->m_timer + spare;
        for (GrLightningNode* root : kind->m_roots) {
            if (!root->IsEnabled())
                continue;
            // The negated form makes a NaN probability emit nothing.
            if (!(kind->m_probability >= lightning->m_emission.NextFloat()))
                continue;
            // The fraction is cut off, so a draw of 3.7 starts 3 walks from this root.
            const uint32_t count =
                static_cast<uint32_t>(ThreadRandomRange(path->groupMin, path->groupMax - path->groupMin));
            for (uint32_t n = 0; n < count; ++n)
                if (Spawn(lightning, kind, root, Chain{{}, 0}, offset, &budget) == SpawnResult::Full)
                    return;
        }
    }
}

}  // namespace

// The order matters: live bolts are aged and moved, then bounds and longestChain are taken from
// them, and emission comes last, so new bolts are first aged and bounded in the next update.
// longestChain is set before Emit because AddBolt may raise it.
void GrLightningUpdate(GrLightning* lightning, float seconds) {
    IGrIdCast(lightning, DDI_ID_DYNASET);
    CCriticalSectionScope scope(lightning->Lock());
    // Emission draws from the calling thread's generator, which must be seeded first.
    GrLightningPlatformInit();
    // A NaN or infinite step would stay in every bolt's age and remaining time for good.
    const float dt = std::isfinite(seconds) ? seconds : 0;
    GrLightningPlatform* data = lightning->m_data;
    lightning->m_remaining = 0;
    // No increment after a removal: the last bolt has moved into slot i and still has to be aged.
    for (uint32_t i = 0; i < data->boltCount;) {
        LightningBoltInstance& bolt = lightning->Bolts()[i];
        const GrLightningBolt* kind = lightning->m_kinds[bolt.kindIndex];
        bolt.remaining -= dt;
        bolt.age += dt;
        if (bolt.remaining <= 0) {
            // The amount is worked out from the path again, so a kind's pointCount must not change
            // while it has live bolts.
            const uint32_t points = kind->m_path->pointCount;
            ASSERTMSG(data->vertexCount >= LightningBoltVertices(points), "m_data->vertexCount >= (word)vertexCount");
            ASSERTMSG(data->indexCount >= LightningBoltIndices(points), "m_data->indexCount >= (word)indexCount");
            data->vertexCount = static_cast<uint16_t>(data->vertexCount - LightningBoltVertices(points));
            data->indexCount = static_cast<uint16_t>(data->indexCount - LightningBoltIndices(points));
            LightningFreeBolt(lightning, i);
            continue;
        }
        // A new seed gives a new shape, and the zeroed age restarts texture scroll and flipbook.
        // The remaining time is kept, so the fade goes on undisturbed.
        if (kind->m_reshapePeriod != 0 && bolt.age > kind->m_reshapePeriod) {
            bolt.seed = lightning->m_emission.Next();
            bolt.age = 0;
        }
        if (!(kind->m_path->flags & GR_LIGHTNING_SINGLE_SHOT))
            lightning->m_remaining = std::fmax(lightning->m_remaining, bolt.remaining);
        for (uint32_t c = 0; c < bolt.chainCount; ++c)
            bolt.world[c] = ChainPointNow(bolt.chain[c]);
        ++i;
    }
    float lo[4] = {HUGE_VALF, HUGE_VALF, HUGE_VALF, 0}, hi[4] = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF, 0};
    uint32_t longest = 0;
    for (uint32_t i = 0; i < data->boltCount; ++i) {
        const LightningBoltInstance& bolt = lightning->Bolts()[i];
        longest = bolt.chainCount > longest ? bolt.chainCount : longest;
        for (uint32_t c = 0; c < bolt.chainCount; ++c) {
            const float p[3] = {bolt.world[c].x, bolt.world[c].y, bolt.world[c].z};
            for (unsigned k = 0; k < 3; ++k) {
                lo[k] = std::fmin(lo[k], p[k]);
                hi[k] = std::fmax(hi[k], p[k]);
            }
        }
    }
    // With no bolts, lo and hi would still be the inverted infinities they started from.
    if (data->boltCount)
        GrDynasetSetBoundsMinMax(lightning, lo, hi, true);
    else
        GrDynasetClearBounds(lightning);
    data->longestChain = static_cast<uint16_t>(longest);
    for (GrLightningBolt* kind : lightning->m_kinds)
        Emit(lightning, kind, dt);
}
