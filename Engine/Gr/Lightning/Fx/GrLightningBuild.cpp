// The lightning geometry builder: every live bolt becomes a camera-facing
// ribbon. A bolt's shape is a pure function of its seed, chain points, age
// and path, so an unchanged seed draws the same bolt every frame.
//
// Vertices hold exactly the components of the system's format: the colour
// only with its bit, and as many coordinate sets as the format has (a
// flipbook blend's three pairs fill the first three, further sets repeat
// the first pair).

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/Lightning/Fx/GrLightningInt.h"

namespace {

// Keeps the floored phases and frame counts in range for uint32_t; floats of this size still step
// by 0.25, so a fraction survives.
constexpr float MAX_FLOOR = 4194288.0f;
constexpr uint32_t STACK_SAMPLES = 32;

Coord3f LightningNormalized(const Coord3f& v) {
    Coord3f out;
    MathNormalize(&out, v, 1e-12f);
    return out;
}

// NaN becomes lo.
float LightningClamp(float x, float lo, float hi) {
    // The test is negated because comparing with NaN is false: x < lo would let a NaN through to
    // the casts to uint32_t.
    if (!(x >= lo))
        return lo;
    return x > hi ? hi : x;
}

// Blends each byte separately with a weight of 0 to 255. Adding w >> 7 stretches the weight to
// 256, so 255 gives exactly b; 128 becomes 129, and a byte going from 0 to 200 gives 200 * 129 >>
// 8 = 100.
uint32_t ColorLerp(uint32_t a, uint32_t b, uint32_t w) {
    w += w >> 7;
    uint32_t out = 0;
    for (unsigned shift = 0; shift < 32; shift += 8) {
        const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= (((ca * (256 - w) + cb * w) >> 8) & 0xFF) << shift;
    }
    return out;
}

uint32_t Packed(const uint8_t c[4]) { return c[0] | c[1] << 8 | c[2] << 16 | uint32_t{c[3]} << 24; }

uint32_t FloorWeight(float x) { return static_cast<uint32_t>(std::floor(LightningClamp(x, 0, 255))); }

struct Sample {
    Coord3f position, tangent;
};

// Needs at least two points. t is spread evenly over the segments, whatever their length: with
// four points, t = 0.5 gives scaled = 1.5, so k = 1 and f = 0.5, between p[1] and p[2].
Sample SamplePath(uint32_t type, uint32_t count, float t, const Coord3f* p) {
    const uint32_t last = count - 1;
    const float scaled = LightningClamp(t, 0, 1) * static_cast<float>(last);
    const uint32_t k = static_cast<uint32_t>(std::floor(scaled));
    // t = 1 lands on the last point, which starts no segment, so it takes the direction of the one
    // before.
    if (k + 1 >= count)
        return {p[last], LightningNormalized(p[last] - p[last - 1])};
    const float f = scaled - static_cast<float>(k);
    if (type == 0)
        return {p[k] + (p[k + 1] - p[k]) * f, LightningNormalized(p[k + 1] - p[k])};
    if (type != 1)
        return {{0, 0, 0}, {0, 0, 0}};
    // A Catmull-Rom curve from p1 (f = 0) to p2 (f = 1). End segments lack an outer neighbour and
    // use their end point twice, which keeps the reads inside the chain.
    const Coord3f p0 = p[k ? k - 1 : k], p1 = p[k], p2 = p[k + 1], p3 = p[k + 2 < count ? k + 2 : k + 1];
    const Coord3f c3 = (p1 * 3 - p0 - p2 * 3 + p3) * 0.5f;
    const Coord3f c2 = (p0 * 2 - p1 * 5 + p2 * 4 - p3) * 0.5f;
    const Coord3f c1 = (p2 - p0) * 0.5f;
    return {((c3 * f + c2) * f + c1) * f + p1, LightningNormalized((c3 * (3 * f) + c2 * 2) * f + c1)};
}

// Three colours: the opacity over the bolt's life in every alpha, the
// colour swinging between begin and end at the colour rate.
void BoltColors(const LightningBoltInstance& bolt, const LightningPath& path, uint32_t out[3]) {
    // The share of life already spent: lifetime 2 with 0.5 remaining gives 0.75. A lifetime of
    // zero counts as fully spent.
    const float a = bolt.lifetime > 0 ? LightningClamp(1 - bolt.remaining / bolt.lifetime, 0, 1) : 1;
    const float o = LightningPreset(LightningOpacityPreset(path), a, path.flags & GR_LIGHTNING_REVERSE_OPACITY,
                                    path.flags & GR_LIGHTNING_INVERT_OPACITY);
    const float c = LightningClamp(bolt.opacity * o, 0, 1);
    // A triangle wave: even phases run from begin to end, odd ones back. With rate 2 and a = 0.6,
    // x is 1.2, so n = 1, f = 0.2 and the position is 0.8.
    const float x = LightningClamp(path.colorRate * a, 0, MAX_FLOOR);
    const float n = std::floor(x), f = x - n;
    const float low = path.colorFalloff[0], high = path.colorFalloff[1];
    const bool odd = std::fmod(n, 2.0f) != 0;
    // Equal falloff limits would divide by zero, so they hold the begin colour. Limits 0.2 and 0.7
    // turn position 0.45 into 0.5.
    const float l = low == high ? 0 : LightningClamp(((odd ? 1 - f : f) - low) / (high - low), 0, 1);
    for (unsigned k = 0; k < 3; ++k) {
        const uint32_t begin = Packed(path.colorBegin[k]), end = Packed(path.colorEnd[k]);
        uint32_t color = begin == end ? begin : ColorLerp(begin, end, FloorWeight(l * 255));
        const uint32_t alpha = static_cast<uint32_t>(std::floor(static_cast<float>(color >> 24) * c));
        out[k] = (color & 0xFFFFFF) | alpha << 24;
    }
}

struct Flipbook {
    float v, dv, vn, dvn, blend;
};

Flipbook FlipbookCoords(const LightningBoltInstance& bolt, const LightningPath& path) {
    const float low = path.texRange[0], high = path.texRange[1];
    Flipbook out{low, high - low, low, high - low, 0};
    if (!path.flipbookCount || !path.flipbookColumns)
        return out;
    const float frames = bolt.age * path.flipbookFps;
    uint32_t n = static_cast<uint32_t>(std::floor(LightningClamp(frames, 0, MAX_FLOOR)));
    if (path.flags & GR_LIGHTNING_RANDOM_FLIPBOOK_START)
        n += bolt.seed;
    // Loops over the frame count, then shifts by the start and wraps at the columns: with 4
    // frames, start 6 and 8 columns, i = 5 gives 7 and i = 6 gives 0.
    auto frame = [&](uint32_t i) { return (i % path.flipbookCount + path.flipbookStart) % path.flipbookColumns; };
    out.dv = out.dvn = (high - low) / static_cast<float>(path.flipbookColumns);
    out.v = low + static_cast<float>(frame(n)) * out.dv;
    // Passing n + 1 through frame() lets the last frame of the loop blend into the first.
    if (path.flags & GR_LIGHTNING_FLIPBOOK_BLEND) {
        out.vn = low + static_cast<float>(frame(n + 1)) * out.dvn;
        out.blend = LightningClamp(frames, 0, MAX_FLOOR) - std::floor(LightningClamp(frames, 0, MAX_FLOOR));
    }
    return out;
}

uint8_t* Put(uint8_t* at, const void* data, size_t bytes) {
    std::memcpy(at, data, bytes);
    return at + bytes;
}
uint8_t* Put3(uint8_t* at, const Coord3f& v) { return Put(at, &v, 12); }

// Holds every component WriteVertex may be asked for. Coordinate pair 0 belongs to the current
// frame, pair 1 to the next, and pair 2 carries the blend weight in its first value.
struct RibbonVertex {
    Coord3f position, normal, tangent, bitangent;
    uint32_t color;
    float uv[3][2];
};

// The order of these writes is the vertex layout, and the bytes must add up to GrFvfCalcStride of
// the same format, which Output checks at the end.
uint8_t* WriteVertex(uint8_t* at, uint32_t fvf, const RibbonVertex& v, bool threePairs) {
    at = Put3(at, v.position);
    if (fvf & GR_FVF_NORMAL)
        at = Put3(at, v.normal);
    if (fvf & GR_FVF_DIFFUSE)
        at = Put(at, &v.color, 4);
    if (fvf & GR_FVF_TANGENT) {
        at = Put3(at, v.tangent);
        at = Put3(at, v.bitangent);
    }
    const unsigned sets = GR_FVF_TEXCOORD_COUNT(fvf);
    for (unsigned s = 0; s < sets; ++s)
        at = Put(at, v.uv[threePairs && s < 3 ? s : 0], 8);
    return at;
}

}  // namespace

void LightningBuilderInit(LightningBuilder* builder, uint32_t fvf, const Coord3f& viewDir, float scale, CRandom* rand) {
    ASSERTMSG(builder, "builder");
    ASSERTMSG(rand, "builder->rand");
    builder->fvf = fvf;
    builder->viewDir = viewDir;
    builder->scale = scale;
    builder->rand = rand;
}

// The path needs at least two points, since t divides by points - 1. Each point yields two
// vertices, first the +side edge and then the other, and the index loop relies on that order.
void LightningBuildBolt(LightningBuilder* builder, const LightningBoltInstance& bolt, const LightningPath& path,
                        uint32_t startVertex, uint8_t** vertices, uint16_t** indices) {
    ASSERTMSG(builder, "builder");
    ASSERTMSG(vertices && *vertices, "vertices");
    ASSERTMSG(indices && *indices, "indices");
    CRandom& r = *builder->rand;
    // Reseeding makes the bolt independent of those built before it. The order of the draws is
    // part of the shape: one for the starting angle, then two per point.
    r.Seed(bolt.seed);
    const uint32_t points = path.pointCount;
    const float scale = builder->scale;
    const bool arc = path.flags & GR_LIGHTNING_TEX_ALONG_ARC;
    const bool threePairs = path.flags & GR_LIGHTNING_FLIPBOOK_BLEND;
    Sample stackSamples[STACK_SAMPLES];
    Sample* samples = points <= STACK_SAMPLES
                          ? stackSamples
                          : static_cast<Sample*>(MEM_ALLOC(sizeof(Sample) * points, MemCategoryGetGrLightning()));
    const uint32_t type = LightningPathType(path);
    for (uint32_t i = 0; i < points; ++i)
        samples[i] = bolt.chainCount > 1
                         ? SamplePath(type, bolt.chainCount, static_cast<float>(i) / static_cast<float>(points - 1),
                                      bolt.world)
                         : Sample{{0, 0, 0}, {0, 0, 0}};
    float angle = r.NextFloat() * 2 * MATH_PI, smooth = 1;
    float u = bolt.age * path.texSpeed + bolt.texOffset;
    float du = 0, total = 0.001f;
    if (arc) {
        float sum = 0;
        for (uint32_t i = 1; i < points; ++i)
            sum += std::sqrt(MathDot(samples[i].position - samples[i - 1].position,
                                     samples[i].position - samples[i - 1].position));
        // Dividing by the whole sampled length makes u rise by 1 from end to end; the floor covers
        // bolts of no length.
        total = std::fmax(sum, 0.001f);
    } else {
        float length = 0;
        for (uint32_t i = 1; i < bolt.chainCount; ++i)
            length += std::sqrt(MathDot(bolt.world[i] - bolt.world[i - 1], bolt.world[i] - bolt.world[i - 1]));
        // Here u grows evenly with the chain length: length 10, texScale 2, scale 1 and 6 points
        // give 0.2 * 10 / 2 = 1 per point.
        du = (1.0f / static_cast<float>(points - 1)) * length / std::fmax(path.texScale * scale, 1e-6f);
    }
    const Flipbook book = FlipbookCoords(bolt, path);
    uint32_t slots[3];
    BoltColors(bolt, path, slots);
    uint8_t* out = *vertices;
    for (uint32_t i = 0; i < points; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(points - 1);
        const Sample& s = samples[i];
        const Coord3f side = LightningNormalized(MathCross(s.tangent, builder->viewDir));
        angle += (r.NextFloat() - 0.5f) * path.noise;
        const float r2 = r.NextFloat();
        // Moves halfway towards a random target, so neighbouring points differ gently. With no
        // noise the target is 0.5 and the values run 0.75, 0.625 and so on.
        smooth += (r2 * path.noise + 0.5f - smooth) * 0.5f;
        const float variance = LightningPreset(LightningVariancePreset(path), t,
                                               path.flags & GR_LIGHTNING_REVERSE_VARIANCE,
                                               path.flags & GR_LIGHTNING_INVERT_VARIANCE);
        const float amplitude = smooth * path.variance * variance * scale;
        const Coord3f displacement =
            Coord3f{std::cos(angle), std::sin(angle), -std::sin(angle) * std::cos(angle)} * amplitude;
        // w is applied to both sides of the centre line, so the ribbon is 2 * w wide.
        const float w = LightningPreset(LightningThicknessPreset(path), t, path.flags & GR_LIGHTNING_REVERSE_THICKNESS,
                                        path.flags & GR_LIGHTNING_INVERT_THICKNESS) *
                        bolt.width * scale;
        uint32_t color;
        if (t < 0.5f)
            color = slots[0] == slots[1] ? slots[0] : ColorLerp(slots[0], slots[1], FloorWeight(t * 2 * 255));
        else
            color = slots[1] == slots[2] ? slots[1] : ColorLerp(slots[1], slots[2], FloorWeight((t - 0.5f) * 2 * 255));
        // The arc step comes before the vertices and the even step after them, so in both modes
        // the first point keeps the starting u.
        if (arc && i > 0)
            u += std::sqrt(MathDot(s.position - samples[i - 1].position, s.position - samples[i - 1].position)) / total;
        RibbonVertex a{}, b{};
        a.position = s.position + side * w + displacement;
        b.position = s.position - side * w + displacement;
        a.normal = b.normal = LightningNormalized(MathCross(side, s.tangent));
        a.tangent = b.tangent = s.tangent * -1;
        a.bitangent = b.bitangent = side * -1;
        a.color = b.color = color;
        a.uv[0][0] = a.uv[1][0] = b.uv[0][0] = b.uv[1][0] = u;
        a.uv[0][1] = book.v;
        b.uv[0][1] = book.v + book.dv;
        a.uv[1][1] = book.vn;
        b.uv[1][1] = book.vn + book.dvn;
        a.uv[2][0] = b.uv[2][0] = book.blend;
        a.uv[2][1] = book.v;
        b.uv[2][1] = book.v + book.dv;
        out = WriteVertex(out, builder->fvf, a, threePairs);
        out = WriteVertex(out, builder->fvf, b, threePairs);
        if (!arc)
            u += du;
    }
    if (samples != stackSamples)
        MEM_FREE(samples);
    uint16_t* idx = *indices;
    for (uint32_t i = 0; i + 1 < points; ++i) {
        // With startVertex 10 the first quad is 10, 12, 11 and 11, 12, 13. AddBolt keeps the
        // vertex total within 16 bits, so these casts lose nothing.
        const auto a = static_cast<uint16_t>(startVertex + 2 * i);
        const auto a1 = static_cast<uint16_t>(a + 1), a2 = static_cast<uint16_t>(a + 2);
        const uint16_t tri[6] = {a, a2, a1, a1, a2, static_cast<uint16_t>(a + 3)};
        std::memcpy(idx, tri, sizeof tri);
        idx += 6;
    }
    *vertices = out;
    *indices = idx;
}

// Holds the same lock as GrLightningUpdate, so bolts and totals cannot change during the copy. The
// builder does no bounds checks of its own; the count assertions stand in for them.
uint32_t GrLightning::Output(const GrDynasetOutputArgs& args) {
    CCriticalSectionScope scope(Lock());
    ASSERTMSG(args.fvf == m_fvf, "vertexFvf == m_fvf");
    *args.transformed = 1;
    const uint32_t stride = GrFvfCalcStride(m_fvf);
    ASSERTMSG(args.vertexCount == m_data->vertexCount, "vertexCount == m_data->vertexCount");
    if (!args.vertexCount)
        return 1;
    std::memset(args.vertices, 0, size_t{stride} * args.vertexCount);
    if (args.indices)
        std::memset(args.indices, 0, size_t{args.indexCount} * 2);
    Coord3f viewDir{0, 0, 1};
    if (args.view)
        viewDir = LightningNormalized({args.view->m[2][0], args.view->m[2][1], args.view->m[2][2]});
    float scale = 1;
    if (args.groupMatrices) {
        const Matrix43& g = args.groupMatrices[0];
        // The length of the matrix's first column, which a rotation leaves at 1 and a uniform
        // scale of 2 makes 2. It widens the ribbon and its displacement; the positions are in
        // world space already.
        scale = std::sqrt(g.m[0][0] * g.m[0][0] + g.m[1][0] * g.m[1][0] + g.m[2][0] * g.m[2][0]);
    }
    LightningBuilder builder;
    // Building reseeds m_builder for each bolt; m_emission stays untouched, so drawing does not
    // alter what is emitted next.
    LightningBuilderInit(&builder, m_fvf, viewDir, scale, &m_builder);
    ASSERTMSG(args.vertexCount == m_data->vertexCount && args.indexCount == m_data->indexCount && args.indices,
              "vertexCount == m_data->vertexCount");
    auto* vertices = static_cast<uint8_t*>(args.vertices);
    uint16_t* indices = args.indices;
    uint32_t start = 0;
    for (uint32_t i = 0; i < m_data->boltCount; ++i) {
        const LightningBoltInstance& bolt = Bolts()[i];
        const LightningPath& path = Paths()[bolt.kindIndex];
        LightningBuildBolt(&builder, bolt, path, start, &vertices, &indices);
        // Must advance by exactly what the builder wrote, or the next bolt's indices would point
        // at the wrong vertices.
        start += LightningBoltVertices(path.pointCount);
    }
    ASSERTMSG(start == args.vertexCount, "startIndex == (word)vertexCount");
    ASSERTMSG(vertices == static_cast<uint8_t*>(args.vertices) + size_t{stride} * start, "vertex stride");
    return 1;
}
