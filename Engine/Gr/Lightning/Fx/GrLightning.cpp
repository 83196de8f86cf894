// Lightning systems: creation, bolt kinds, nodes, setters and the recount.

#include <atomic>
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
#include "Engine/Gr/Lightning/Fx/GrLightningInt.h"

namespace {

constexpr uint32_t SUPPORTED_FVF = 0xFF79;
// The limit of the 16-bit counts kept in GrLightningPlatform: path capacity, bolt capacity, and
// vertex and index totals.
constexpr uint32_t LIGHTNING_WORD_MAX = 0xFFFF;

// System, Kind and Node run the id cast for their own handle type and hand back the same pointer,
// so a setter can check and dereference in one expression. Setters that touch the handle several
// times check it on the first use only.
GrLightning* System(GrLightning* lightning) {
    IGrIdCast(lightning, DDI_ID_DYNASET);
    return lightning;
}
GrLightningBolt* Kind(GrLightningBolt* bolt) {
    IGrIdCast(bolt, DDI_ID_LIGHTNING);
    return bolt;
}
GrLightningNode* Node(GrLightningNode* node) {
    IGrIdCast(node, DDI_ID_LIGHTNING_LIST);
    return node;
}

// Each system seeds its emission generator differently.
uint32_t NextSystemSeed() {
    static std::atomic<uint32_t> s_seed{1};
    // The step is odd, so the counter passes through all 32-bit values before one repeats. Relaxed
    // order is enough, as no other data is published through it.
    return s_seed.fetch_add(0x9E3779B9u, std::memory_order_relaxed);
}

// Starts from all zero and then sets what must differ: opaque white colours, 0..1 ranges, a group
// of one and unit scales. Two points are the least a bolt can have, the same floor
// GrLightningBoltSetNumSegments keeps.
void DefaultPath(LightningPath* p) {
    std::memset(p, 0, sizeof *p);
    p->colorFalloff[1] = 1;
    std::memset(p->colorBegin, 0xFF, sizeof p->colorBegin);
    std::memset(p->colorEnd, 0xFF, sizeof p->colorEnd);
    p->groupMin = p->groupMax = 1;
    p->colorRate = 1;
    p->texRange[1] = 1;
    p->texScale = 1;
    p->thicknessRange[0] = p->thicknessRange[1] = 1;
    p->pointCount = 2;
}

// Chain ends reachable from node, saturating at the table's size; a chain
// stops at 32 nodes, so a cycle ends too.
uint32_t Leaves(const GrLightningNode* node, uint32_t depth) {
    // A node without children ends a chain, and so does the 32nd node (depth 31). A root with
    // children A and B, where B has two children of its own, counts 1 + 2 = 3.
    if (node->m_children.Count() == 0 || depth + 1 >= GR_LIGHTNING_MAX_CHAIN)
        return 1;
    uint32_t sum = 0;
    for (const GrLightningNode* child : node->m_children) {
        sum += Leaves(child, depth + 1);
        // Stopping here also bounds the work: a cyclic graph with two children per node would
        // otherwise reach 2^31 ends.
        if (sum >= LIGHTNING_WORD_MAX)
            return LIGHTNING_WORD_MAX;
    }
    return sum;
}

// Vertex and index totals over the live bolts; bolts that do not fit the
// 16-bit totals go, newest first.
void RecountTotals(GrLightning* lightning) {
    GrLightningPlatform* data = lightning->m_data;
    for (;;) {
        uint32_t vertices = 0, indices = 0;
        for (uint32_t i = 0; i < data->boltCount; ++i) {
            // The point count is read from the kind's path, not from the bolt, so a changed
            // segment count affects bolts already alive.
            const uint32_t points = lightning->Paths()[lightning->Bolts()[i].kindIndex].pointCount;
            vertices += LightningBoltVertices(points);
            indices += LightningBoltIndices(points);
        }
        // Each failed pass drops one bolt and sums again, so the loop ends at the latest with an
        // empty table and totals of 0.
        if ((vertices <= LIGHTNING_WORD_MAX && indices <= LIGHTNING_WORD_MAX) || !data->boltCount) {
            data->vertexCount = static_cast<uint16_t>(vertices <= LIGHTNING_WORD_MAX ? vertices : 0);
            data->indexCount = static_cast<uint16_t>(indices <= LIGHTNING_WORD_MAX ? indices : 0);
            return;
        }
        LogPrintfAtA(LOG_ERROR, __FILE__, __LINE__, "Debug token '0x%p': Lightning bolt dropped past 65535 vertices.",
                     reinterpret_cast<void*>(lightning->m_debugToken));
        // Taking the last entry means LightningFreeBolt has nothing to move.
        LightningFreeBolt(lightning, data->boltCount - 1u);
    }
}

// Finite and within the range the clamps below expect.
float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

GrLightningBolt::~GrLightningBolt() {
    // Gives back the reference taken for m_nodes in GrLightningBoltAddNode. The child and root
    // lists hold plain pointers and release nothing.
    for (GrLightningNode* node : m_nodes)
        node->Release();
}

GrLightning::~GrLightning() {
    // Each live bolt owns its chain and world blocks, so these must go before the table that holds
    // their pointers.
    while (m_data->boltCount)
        LightningFreeBolt(this, m_data->boltCount - 1u);
    for (GrLightningBolt* kind : m_kinds)
        kind->Release();
    MEM_FREE(m_data->bolts);
    MEM_FREE(m_data->paths);
    m_data->bolts = m_data->paths = nullptr;
    GrLightningPlatformDestroy(m_data);
}

void LightningFreeBolt(GrLightning* lightning, uint32_t index) {
    GrLightningPlatform* data = lightning->m_data;
    LightningBoltInstance* bolts = lightning->Bolts();
    ASSERTMSG(index < data->boltCount, "index < m_data->boltCount");
    MEM_FREE(bolts[index].chain);
    MEM_FREE(bolts[index].world);
    // The last bolt fills the gap, so indices are not stable: freeing index 1 of A, B, C, D leaves
    // A, D, C. The slot past the new count still holds copied pointers and must not be read or
    // freed. The vertex and index totals are not adjusted here; RecountTotals writes them after
    // its loop.
    bolts[index] = bolts[--data->boltCount];
}

float LightningPreset(uint32_t preset, float t, bool reverse, bool invert) {
    // A stored preset has 5 bits and can exceed the curve table, hence the fallback to curve 0.
    // Reverse mirrors the input and invert flips the result: at t = 0.25 with both set, the curve
    // is sampled at 0.75, and a value of 0.2 there returns 0.8.
    const float x = MathCurveEvaluate(preset < MATH_CURVES ? preset : 0, reverse ? 1 - t : t);
    return invert ? 1 - x : x;
}

GrLightning* GrLightningCreate(uint32_t pathCapacity, uint32_t fvf, uintptr_t debugToken) {
    // The checks all come before the first allocation, so a refusal has nothing to undo.
    DATA_CHECK(pathCapacity <= LIGHTNING_WORD_MAX, nullptr, "lightning: %u bolt kinds", pathCapacity);
    DATA_CHECK(!(fvf & ~SUPPORTED_FVF), nullptr, "lightning: vertex format 0x%x", fvf);
    DATA_CHECK(fvf & GR_FVF_POSITION, nullptr, "lightning: vertex format 0x%x without positions", fvf);
    // The negations reduce two different bits to plain truth values, so the comparison asks for
    // both or neither.
    DATA_CHECK(!(fvf & GR_FVF_TANGENT) == !(fvf & GR_FVF_BITANGENT), nullptr, "lightning: vertex format 0x%x", fvf);
    auto* lightning = MemNew<GrLightning>(MemCategoryGetGrLightning());
    lightning->AddRef();
    lightning->m_debugToken = debugToken;
    lightning->m_fvf = fvf;
    lightning->m_emission.Seed(NextSystemSeed());
    lightning->m_kinds.SetAlloc(pathCapacity);
    GrLightningPlatform* data = GrLightningPlatformCreate();
    lightning->m_data = data;
    data->pathCapacity = static_cast<uint16_t>(pathCapacity);
    // The path table gets its full size here and is not moved later, because each kind keeps a
    // pointer into it. With capacity 0 there is no table, and GrLightningAddBolt refuses before
    // touching it.
    if (pathCapacity)
        data->paths = MEM_ALLOC_ZERO(sizeof(LightningPath) * pathCapacity, MemCategoryGetGrLightning());
    GrDynasetClearBounds(lightning);
    return lightning;
}

GrDynaset* GrLightningAsDynaset(GrLightning* lightning) { return lightning; }

GrLightningBolt* GrLightningAddBolt(GrLightning* lightning) {
    GrLightningPlatform* data = System(lightning)->m_data;
    DATA_CHECK(data->pathCount < data->pathCapacity, nullptr, "lightning: more than %u bolt kinds",
               uint32_t{data->pathCapacity});
    auto* bolt = MemNew<GrLightningBolt>(MemCategoryGetGrLightning());
    // One reference belongs to m_kinds and is released by the system's destructor; the other is
    // the caller's, given back through GrLightningBoltRelease.
    bolt->AddRef();
    bolt->AddRef();
    // The index and the path pointer must name the same record, so both use pathCount before it is
    // incremented.
    bolt->m_index = data->pathCount;
    bolt->m_path = &lightning->Paths()[data->pathCount++];
    DefaultPath(bolt->m_path);
    // A plain pointer that takes no reference. The path record also lives in the system's memory,
    // so the system has to outlive any use of the kind's setters.
    bolt->m_system = lightning;
    lightning->m_kinds.Add(bolt);
    return bolt;
}

GrLightningNode* GrLightningBoltAddNode(GrLightningBolt* bolt) {
    auto* node = MemNew<GrLightningNode>(MemCategoryGetGrLightning());
    // One reference for m_nodes and one for the caller, as with bolt kinds.
    node->AddRef();
    node->AddRef();
    node->m_owner = Kind(bolt);
    bolt->m_nodes.Add(node);
    return node;
}

void GrLightningBoltRelease(GrLightningBolt* bolt) { Kind(bolt)->Release(); }
void GrLightningNodeRelease(GrLightningNode* node) { Node(node)->Release(); }

void GrLightningNodeAddChild(GrLightningNode* node, GrLightningNode* child) {
    Node(node);
    // The child list takes no reference; the common owner's m_nodes is what keeps the child alive.
    DATA_CHECK_VOID(Node(child)->m_owner == node->m_owner, "lightning: a child node of another bolt");
    // A repeated child would be counted twice by Leaves. A node may be its own child, since the
    // chain limit ends that loop.
    for (GrLightningNode* present : node->m_children)
        if (present == child)
            return;
    node->m_children.Add(child);
}

void GrLightningNodeSetEnabled(GrLightningNode* node, bool enabled) {
    // Bit 0 means disabled. The other bits are kept here, while GrLightningNodeSetFlags replaces
    // the whole word, this bit included.
    Node(node)->m_flags = enabled ? node->m_flags & ~1u : node->m_flags | 1u;
}
void GrLightningNodeSetFlags(GrLightningNode* node, uint32_t flags) { Node(node)->m_flags = flags; }
void GrLightningNodeSetProbability(GrLightningNode* node, float percent) {
    // Percent becomes a fraction: 25 is stored as 0.25.
    Node(node)->m_probability = Finite(percent, 0) / 100;
}
void GrLightningNodeSetRadius(GrLightningNode* node, float min, float max) {
    Node(node)->m_radiusMin = Finite(min, 0);
    // Kept as a start and a span: 2 and 5 are stored as 2 and 3. The start is written first
    // because the span is measured from its cleaned value.
    node->m_radiusRange = Finite(max, 0) - node->m_radiusMin;
}
void GrLightningNodeSetShape(GrLightningNode* node, uint32_t shape) {
    DATA_CHECK_VOID(shape <= GR_LIGHTNING_SHAPE_BALL, "lightning: node shape %u", shape);
    Node(node)->m_shape = shape;
}
void GrLightningNodeSetRoot(GrLightningNode* node, bool root) {
    // The scan keeps a node in the list at most once; a second entry would double its share of the
    // table size. Returning right after the removal also avoids walking an array that has just
    // shifted.
    TArray<GrLightningNode*>& roots = Node(node)->m_owner->m_roots;
    for (unsigned i = 0; i < roots.Count(); ++i) {
        if (roots[i] == node) {
            if (!root)
                roots.RemoveAt(i);
            return;
        }
    }
    if (root)
        roots.Add(node);
}
void GrLightningNodeSetTransform(GrLightningNode* node, const float matrix[12]) {
    std::memcpy(Node(node)->m_placement.m, matrix, sizeof(float) * 12);
}
void GrLightningNodeSetUpdatePos(GrLightningNode* node, float weight) { Node(node)->m_updatePos = Finite(weight, 1); }

void GrLightningBoltSetColors(GrLightningBolt* bolt, const uint8_t begin[12], const uint8_t end[12]) {
    std::memcpy(Kind(bolt)->m_path->colorBegin, begin, 12);
    std::memcpy(bolt->m_path->colorEnd, end, 12);
}
void GrLightningBoltSetColorFalloff(GrLightningBolt* bolt, float low, float high) {
    Kind(bolt)->m_path->colorFalloff[0] = Finite(low, 0);
    bolt->m_path->colorFalloff[1] = Finite(high, 1);
}
void GrLightningBoltSetColorPeriod(GrLightningBolt* bolt, float period) {
    // Stored as a rate, so a period of 4 becomes 0.25. Zero and non-finite periods give rate 0.
    Kind(bolt)->m_path->colorRate = period != 0 && std::isfinite(period) ? 1 / period : 0;
}
void GrLightningBoltSetFlags(GrLightningBolt* bolt, uint32_t flags) { Kind(bolt)->m_path->flags = flags; }
void GrLightningBoltSetFlipbook(GrLightningBolt* bolt, bool randomStart, uint32_t columns, uint32_t start,
                                uint32_t count, float fps) {
    LightningPath* p = Kind(bolt)->m_path;
    // Changes just the random-start bit. GrLightningBoltSetFlags overwrites all path flags, so
    // when both are used this call must come second.
    p->flags = randomStart ? p->flags | GR_LIGHTNING_RANDOM_FLIPBOOK_START
                           : p->flags & ~GR_LIGHTNING_RANDOM_FLIPBOOK_START;
    p->flipbookColumns = columns;
    p->flipbookStart = start;
    p->flipbookCount = count;
    p->flipbookFps = Finite(fps, 0);
}
void GrLightningBoltSetFps(GrLightningBolt* bolt, float fps) {
    // Stored as seconds between reshapes: 20 fps becomes 0.05, and a rate that is not positive and
    // finite becomes 0.
    Kind(bolt)->m_reshapePeriod = fps > 0 && std::isfinite(fps) ? 1 / fps : 0;
}
void GrLightningBoltSetGroup(GrLightningBolt* bolt, float min, float max) {
    // The bounds keep the group usable as a count; GrLightningRecount rounds a fractional maximum
    // up, so 2.5 reserves for 3.
    Kind(bolt)->m_path->groupMin = std::fmin(std::fmax(Finite(min, 0), 0), LIGHTNING_WORD_MAX);
    bolt->m_path->groupMax = std::fmin(std::fmax(Finite(max, 0), 0), LIGHTNING_WORD_MAX);
}
void GrLightningBoltSetLifetime(GrLightningBolt* bolt, float min, float max) {
    Kind(bolt)->m_lifetimeMin = std::fmax(Finite(min, 0.01f), 0);
    // The span cannot go negative: 1 and 3 give 1 and 2, while 2 and 1 give 2 and 0. The recount
    // follows because longer lives let more emissions overlap.
    bolt->m_lifetimeRange = std::fmax(Finite(max, 0) - bolt->m_lifetimeMin, 0);
    GrLightningRecount(bolt->m_system);
}
void GrLightningBoltSetNoise(GrLightningBolt* bolt, float noise) { Kind(bolt)->m_path->noise = Finite(noise, 0); }
void GrLightningBoltSetNumSegments(GrLightningBolt* bolt, uint32_t segments) {
    DATA_CHECK_VOID(segments + 1 < LIGHTNING_WORD_MAX, "lightning: %u segments", segments);
    // A bolt of n segments has n + 1 points: 8 gives 9, and 0 is raised to one segment with 2
    // points.
    Kind(bolt)->m_path->pointCount = static_cast<uint16_t>(segments + 1 > 2 ? segments + 1 : 2);
    RecountTotals(bolt->m_system);
}
void GrLightningBoltSetOpacity(GrLightningBolt* bolt, float min, float max) {
    Kind(bolt)->m_opacityMin = Finite(min, 1);
    // The span may be negative, so 1 and 0.2 are stored as 1 and -0.8.
    bolt->m_opacityRange = Finite(max, 1) - bolt->m_opacityMin;
}
static void SetPresetBits(GrLightningBolt* bolt, uint32_t shift, uint32_t width, uint32_t value) {
    // Three 5-bit curve presets and a 3-bit type share one word. Masking the shifted value
    // protects the neighbouring fields: thickness preset 3 sets 0x60 under mask 0x3E0, and 33
    // loses its top bit and is stored as 1.
    const uint32_t mask = ((1u << width) - 1) << shift;
    LightningPath* p = Kind(bolt)->m_path;
    p->presets = (p->presets & ~mask) | ((value << shift) & mask);
}
void GrLightningBoltSetOpacityPreset(GrLightningBolt* bolt, uint32_t preset) { SetPresetBits(bolt, 0, 5, preset); }
void GrLightningBoltSetThicknessPreset(GrLightningBolt* bolt, uint32_t preset) { SetPresetBits(bolt, 5, 5, preset); }
void GrLightningBoltSetVariancePreset(GrLightningBolt* bolt, uint32_t preset) { SetPresetBits(bolt, 10, 5, preset); }
void GrLightningBoltSetType(GrLightningBolt* bolt, uint32_t type) { SetPresetBits(bolt, 15, 3, type); }
void GrLightningBoltSetInterval(GrLightningBolt* bolt, float seconds) {
    // The floor matters because GrLightningRecount divides by the interval.
    Kind(bolt)->m_interval = std::isfinite(seconds) ? std::fmax(seconds, 0.001f) : 1000.0f;
}
void GrLightningBoltSetProbability(GrLightningBolt* bolt, float percent) {
    Kind(bolt)->m_probability = Finite(percent, 0) / 100;
    GrLightningRecount(bolt->m_system);
}
void GrLightningBoltSetTexOffset(GrLightningBolt* bolt, float offset) { Kind(bolt)->m_texOffset = Finite(offset, 0); }
void GrLightningBoltSetTexRange(GrLightningBolt* bolt, float low, float high) {
    Kind(bolt)->m_path->texRange[0] = Finite(low, 0);
    bolt->m_path->texRange[1] = Finite(high, 1);
}
void GrLightningBoltSetTexScale(GrLightningBolt* bolt, float scale) {
    // Scales within 0.001 of zero become 1; a negative scale such as -2 is kept.
    Kind(bolt)->m_path->texScale = std::fabs(scale) > 0.001f && std::isfinite(scale) ? scale : 1;
}
void GrLightningBoltSetTexSpeed(GrLightningBolt* bolt, float speed) { Kind(bolt)->m_path->texSpeed = Finite(speed, 0); }
void GrLightningBoltSetThicknessRange(GrLightningBolt* bolt, float min, float max) {
    Kind(bolt)->m_path->thicknessRange[0] = Finite(min, 1);
    bolt->m_path->thicknessRange[1] = Finite(max, 1);
}
void GrLightningBoltSetVariance(GrLightningBolt* bolt, float variance) {
    Kind(bolt)->m_path->variance = Finite(variance, 0);
}

void GrLightningBoltSetEnabled(GrLightningBolt* bolt, bool enabled) {
    LightningPath* p = Kind(bolt)->m_path;
    if (!enabled) {
        p->flags |= GR_LIGHTNING_STOPPED;
        // Bit 1 blocks resuming. Turning the kind off clears it, so off followed by on restarts a
        // kind that on alone would leave stopped.
        bolt->m_flags &= ~2u;
    } else if (!(bolt->m_flags & 2u)) {
        p->flags &= ~GR_LIGHTNING_STOPPED;
    }
}

void GrLightningBoltSetAnimated(GrLightningBolt* bolt, const float* const colors[3][2][4], const float* const fps[3]) {
    LightningPath* p = Kind(bolt)->m_path;
    // Channels arrive as red, green, blue, alpha; bytes are blue, green, red, alpha.
    static constexpr unsigned BYTE_OF_CHANNEL[4] = {2, 1, 0, 3};
    // Non-finite input becomes 0 before the clamp, so infinity gives 0 and not 255. The product is
    // truncated: 0.5 becomes 127.
    auto byte = [](float v) { return static_cast<uint8_t>(std::fmin(std::fmax(Finite(v, 0), 0), 1) * 255); };
    for (unsigned slot = 0; slot < 3; ++slot) {
        for (unsigned c = 0; c < 4; ++c) {
            // A null channel leaves the stored byte as it was, so single channels can be animated.
            if (const float* v = colors[slot][0][c])
                p->colorBegin[slot][BYTE_OF_CHANNEL[c]] = byte(*v);
            if (const float* v = colors[slot][1][c])
                p->colorEnd[slot][BYTE_OF_CHANNEL[c]] = byte(*v);
        }
    }
    for (unsigned i = 0; i < 3; ++i)
        if (fps[i])
            GrLightningBoltSetFps(bolt, *fps[i]);
}

// Bolt table size: per kind, chain ends × the largest group, once for a
// single shot and for every emission a bolt can outlive otherwise; it only
// grows, capped at 65535.
void GrLightningRecount(GrLightning* lightning) {
    GrLightningPlatform* data = System(lightning)->m_data;
    // Summed as a double so that large products cannot wrap before they meet the cap.
    double total = 0;
    for (GrLightningBolt* kind : lightning->m_kinds) {
        double leaves = 0;
        for (const GrLightningNode* root : kind->m_roots)
            leaves += Leaves(root, 0);
        leaves *= std::ceil(kind->m_path->groupMax);
        if (kind->m_path->flags & GR_LIGHTNING_SINGLE_SHOT)
            total += leaves;
        else
            total += std::round((kind->m_lifetimeMin + kind->m_lifetimeRange + 0.1) / kind->m_interval) * leaves + 1;
        if (total >= LIGHTNING_WORD_MAX)
            break;
    }
    // Compared before the cast, since converting a double outside the integer's range is
    // undefined.
    const uint32_t wanted = total >= LIGHTNING_WORD_MAX ? LIGHTNING_WORD_MAX : static_cast<uint32_t>(total);
    if (wanted <= data->boltCapacity)
        return;
    auto* table = static_cast<LightningBoltInstance*>(
        MEM_ALLOC_ZERO(sizeof(LightningBoltInstance) * wanted, MemCategoryGetGrLightning()));
    if (data->bolts) {
        // A shallow copy: the chain and world blocks pass to the new table, so only the old array
        // itself is freed. Pointers into the old table, such as an earlier Bolts() result, are
        // invalid afterwards.
        std::memcpy(table, data->bolts, sizeof(LightningBoltInstance) * data->boltCount);
        MEM_FREE(data->bolts);
    }
    data->bolts = table;
    // The cap on wanted makes this narrowing lossless.
    data->boltCapacity = static_cast<uint16_t>(wanted);
}

float GrLightningGetRemainingTime(GrLightning* lightning) { return System(lightning)->m_remaining; }
uint32_t GrLightningGetBoltCount(GrLightning* lightning) { return System(lightning)->m_data->boltCount; }
uint32_t GrLightningGetBoltCapacity(GrLightning* lightning) { return System(lightning)->m_data->boltCapacity; }
uint32_t GrLightningGetLongestChain(GrLightning* lightning) { return System(lightning)->m_data->longestChain; }

// The debug-draw hooks draw nothing in this build.
void GrLightningDebugDraw(GrLightning* lightning) { System(lightning); }
