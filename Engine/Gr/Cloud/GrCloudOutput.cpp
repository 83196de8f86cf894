// The device's read of a cloud: four vertices and six indices per live
// particle in the cloud's vertex format, optionally back to front.

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/Cloud/GrCloudInt.h"
#include "Engine/Gr/Cloud/GrCloudMath.h"
#include "Engine/Gr/Scene/GrSortDepth.h"
#include "Engine/Gr/GrFvf.h"

namespace {

// Turns the live particles of a cloud into quads in the device's buffers. Output fills an
// OutputView once, then an EmitterPlan per emitter, and hands both to a WriteEmitter instance
// chosen by vertex layout; WriteParticle then works out size, axes, colour and texture cell for
// one particle and returns the next write address. Particles are numbered across emitters in
// writing order, and that number ties a sort pair to its four vertices. Sorting reorders the
// indices and leaves the vertices where they are. The whole run holds the cloud's lock, and the
// bytes written must agree with the stride of the vertex format.
constexpr uint32_t STACK_SORT_PAIRS = 0x4000 / 8;
// Brings a rounded normal back to about unit length: two perpendicular unit vectors add up to
// length 1.4142, which times this is roughly 1.0001.
constexpr float ROUNDED_NORMAL_SCALE = 0.7072052f;

// key is the depth along the view's third row; particle is the number counted across emitters, so
// its vertices start at 4 * particle.
struct SortPair {
    float key;
    uint32_t particle;
};

struct OutputView {
    const Matrix43* view;
    Matrix43 inverse;
    Coord3f eye;         // corner 0 of a perspective frustum
    Coord3f viewerEye;   // the view's inverse applied to the origin
    bool perspective;
    float groupScale;    // local-space particles: the first group matrix's row length
    uint32_t fvf;
    uint32_t uvCount;
};

// The row is a view axis expressed in world space, so its dot product with a world vector gives
// that vector's component along the axis. The translation is left out.
Coord3f CloudViewRow(const Matrix43& m, unsigned row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

// a and b are half axes, from the centre to the middle of an edge. flipped asks WriteParticle to
// exchange the top and bottom texture coordinates.
struct Quad {
    Coord3f centre, a, b;
    bool flipped;
};

// The half axes (in locals: the view transform reads them straight back).
[[gnu::always_inline]] inline Quad Axes(const GrCloudEmitterRecord& emitter, const GrCloudParticle& p,
                                        const OutputView& out, const Coord3f& centre, float hx, float hy) {
    const GrCloudRenderRecord& render = *emitter.render;
    const Coord3f& wv = p.worldVelocity;
    // Below this speed the direction would be mostly rounding noise, so the cases that follow the
    // velocity use a substitute.
    const bool still = std::fabs(wv.x) <= 1e-4f && std::fabs(wv.y) <= 1e-4f && std::fabs(wv.z) <= 1e-4f;
    const bool flip = p.flags & GR_CLOUD_PARTICLE_FLIP_BACKFACING;
    const float c = std::cos(p.rotation), s = std::sin(p.rotation);
    Coord3f k, r = {0, 0, -1}, side, up, a, b;
    switch (render.alignmentType) {
    case GR_CLOUD_ALIGN_VELOCITY_FACING: {
        // The quad's long axis follows the velocity, and the other axis is perpendicular to both
        // that and the line to the viewer, so the quad rolls about its path to face the viewer.
        // The particle's rotation plays no part. A path pointing straight at the viewer makes the
        // cross product zero and the quad a line.
        const Coord3f along = still ? Coord3f{1, 0, 0} : GrCloudNormalized(wv);
        const Coord3f across = GrCloudNormalized(MathCross(along, out.viewerEye - centre));
        a = along * hx;
        // Flipped when the long axis points toward negative view x.
        return {centre, a, across * hy, flip && -MathDot(CloudViewRow(*out.view, 0), a) > 0};
    }
    case GR_CLOUD_ALIGN_SCREEN_VELOCITY: {
        // Projects the velocity onto the view's x and y axes. A view velocity of (3, 4) gives
        // along = (0.6, 0.8), and b gets the same direction turned a quarter, (-0.8, 0.6).
        const float vx = MathDot(CloudViewRow(*out.view, 0), wv), vy = MathDot(CloudViewRow(*out.view, 1), wv);
        Coord3f along = {1, 0, 0};
        if (std::fabs(vx) + std::fabs(vy) > 1e-6f) {
            const float lengthSq = vx * vx + vy * vy;
            along = lengthSq < 1e-12f ? Coord3f{0, 0, 0} : Coord3f{vx, vy, 0} * (1.0f / std::sqrt(lengthSq));
        }
        a = along * hx;
        b = Coord3f{-along.y, along.x, 0} * hy;
        // This test needs the axis in view space, so it comes before the change to world space.
        const bool flipped = flip && a.x < 0;
        // The axes were built in the view's plane, and the inverse rotates them into the world. A
        // WORLD_QUAD particle skips that and lies in the world's own x-y plane.
        if (!(p.flags & GR_CLOUD_PARTICLE_WORLD_QUAD)) {
            a = GrCloudTransformVector(out.inverse, a);
            b = GrCloudTransformVector(out.inverse, b);
        }
        return {centre, a, b, flipped};
    }
    case GR_CLOUD_ALIGN_VELOCITY:
    case GR_CLOUD_ALIGN_VELOCITY_REVERSED:
        // The velocity becomes the quad's normal here, not an edge. A still particle uses the
        // direction from the world origin to its centre.
        k = GrCloudNormalized(still ? centre : wv);
        // A normal along z would be parallel to r, and their cross product would vanish, so x
        // serves as the reference instead.
        if (std::fabs(k.x) <= 1e-4f && std::fabs(k.y) <= 1e-4f && std::fabs(k.z) > 1e-4f)
            r = {1, 0, 0};
        if (render.alignmentType == GR_CLOUD_ALIGN_VELOCITY_REVERSED)
            k = k * -1.0f;
        side = GrCloudNormalized(MathCross(k, r));
        // side and k are perpendicular unit vectors, so up has unit length without normalising.
        // The rotation then turns both axes within the plane across k.
        up = MathCross(side, k);
        return {centre, (side * c + up * s) * hx, (up * c - side * s) * hy, false};
    case GR_CLOUD_ALIGN_DIRECTION:
        // The direction goes through the emitter's world matrix, so the quads turn with the
        // emitter. Its length is not brought to one, hence the normalised up below.
        k = MathTransformVector(emitter.world, render.alignmentDir);
        if (k.z == 1.0f || k.z == -1.0f)
            r = {1, 0, 0};
        side = GrCloudNormalized(MathCross(k, r));
        up = GrCloudNormalized(MathCross(side, k));
        return {centre, (side * c + up * s) * hx, (up * c - side * s) * hy, false};
    default:
        // The default quad faces the view: it is rotated in the view's plane and then carried into
        // the world.
        a = Coord3f{c, s, 0} * hx;
        b = Coord3f{-s, c, 0} * hy;
        if (!(p.flags & GR_CLOUD_PARTICLE_WORLD_QUAD)) {
            a = GrCloudTransformVector(out.inverse, a);
            b = GrCloudTransformVector(out.inverse, b);
        }
        return {centre, a, b, false};
    }
}

// The colour weight of the colour period's position x (0 at a period's
// start) through the falloff.
float FalloffFactor(const GrCloudRenderRecord& render, float x) {
    const float f0 = render.colorFalloff.minimum, f1 = render.colorFalloff.maximum;
    // Equal limits would divide by zero, so they act as a step instead. With limits 0.25 and 0.75
    // the ramp turns x = 0.5 into 0.5 and holds 0 and 1 outside them.
    if (f0 == f1)
        return x > f1 ? 1.0f : 0.0f;
    return GrCloudClamp((x - f0) / (f1 - f0), 0.0f, 1.0f);
}

// The colour runs forward through one period and back through the next, with the period given as a
// fraction of the lifetime. For period 0.25, age 0.0625 gives 0.25 going out; age 0.3125 has n = 1
// and m = 0.0625 and gives 0.75 on the way back. A zero period would divide by zero here, but
// PlanEmitter marks it as fixedColor and it never arrives.
float ColorFactor(const GrCloudRenderRecord& render, const GrCloudParticle& p) {
    const float age = 1.0f - p.remainingLife / p.lifetime;
    const float period = render.colorPeriod;
    const uint32_t n = GrCloudFloor(age / period);
    const float m = std::fmod(age, period);
    const float f = (n % 2 == 0) ? (period - m) / period : m / period;
    return FalloffFactor(render, 1.0f - f);
}

// The colour between begin and end at factor, with the emitter's channel
// multipliers, before the opacity.
uint32_t EmitterColor(const GrCloudEmitterRecord& emitter, float factor) {
    const GrCloudRenderRecord& render = *emitter.render;
    uint32_t color = GrCloudLerpColor(render.colorBegin, render.colorEnd, factor);
    // Multiplier i (red, green, blue, alpha) scales the byte at shift[i].
    static constexpr unsigned SHIFTS[4] = {16, 8, 0, 24};
    for (unsigned i = 0; i < 4; ++i) {
        // The four channel bits are consecutive in the same order as SHIFTS, so shifting RED by i
        // selects the matching one. A channel whose bit is clear keeps its byte.
        if (!(emitter.state & (GR_CLOUD_EMITTER_RED << i)))
            continue;
        const float scaled = static_cast<float>(color >> SHIFTS[i] & 0xFF) * render.colorMultiplier[i];
        // The clamp keeps the result within its byte: 200 * 1.5 = 300 becomes 255 and cannot spill
        // into the next channel.
        const uint32_t byte = GrCloudFloor(GrCloudClamp(scaled, 0.0f, 255.0f));
        color = (color & ~(0xFFu << SHIFTS[i])) | byte << SHIFTS[i];
    }
    return color;
}

// What the particles of one emitter share, read once.
struct EmitterPlan {
    // Points into the cloud's data block, so a plan is good just while Output holds the lock.
    const GrCloudEmitterRecord* emitter;
    const GrCloudRenderRecord* render;
    uint32_t scalePreset, opacityPreset;  // in range
    // Without a colour period every particle's colour before its opacity
    // is the same.
    bool fixedColor;
    uint32_t color;
};

EmitterPlan PlanEmitter(const GrCloudEmitterRecord& emitter) {
    const GrCloudRenderRecord& render = *emitter.render;
    EmitterPlan plan;
    plan.emitter = &emitter;
    plan.render = &render;
    // An unknown preset falls back to 0, the constant 1, which leaves size or opacity unchanged
    // over the lifetime.
    plan.scalePreset = render.scalePreset < GR_CLOUD_CURVE_PRESETS ? render.scalePreset : 0;
    plan.opacityPreset = render.opacityPreset < GR_CLOUD_CURVE_PRESETS ? render.opacityPreset : 0;
    plan.fixedColor = render.colorPeriod == 0.0f;
    // Position 0 is the start of a period, so a cloud without one shows its starting colour unless
    // the falloff step already lies below 0.
    plan.color = plan.fixedColor ? EmitterColor(emitter, FalloffFactor(render, 0.0f)) : 0;
    return plan;
}

// g is the age as a fraction, 0 at birth and 1 at the end. A table takes precedence over the
// preset, and the reverse and invert flags then have no effect.
[[gnu::always_inline]] inline uint32_t ParticleColor(const EmitterPlan& plan, const GrCloudParticle& p, float g) {
    const GrCloudRenderRecord& render = *plan.render;
    const uint32_t color = plan.fixedColor ? plan.color : EmitterColor(*plan.emitter, ColorFactor(render, p));
    float o;
    if (render.opacityTableLength) {
        o = GrCloudSampleTable(render.opacityTable, render.opacityTableLength, g);
    } else {
        o = GrCloudPolynomialPreset(plan.opacityPreset, (p.flags & GR_CLOUD_PARTICLE_OPACITY_REVERSE) ? 1.0f - g : g);
        if (p.flags & GR_CLOUD_PARTICLE_OPACITY_INVERT)
            o = 1.0f - o;
    }
    // Opacity multiplies the alpha the colour already has, and the cast truncates: 255 * 0.5 =
    // 127.5 becomes 127.
    const uint32_t alpha = static_cast<uint32_t>(static_cast<float>(color >> 24) * GrCloudClamp(o, 0.0f, 1.0f));
    return (color & 0x00FFFFFF) | alpha << 24;
}

// The cell's rectangle (left u, va, right u, vb) of a flipbook frame.
void CellRect(const GrCloudRenderRecord& render, uint64_t frame, float rect[4]) {
    const GrCloudFlipbook& book = *render.flipbook;
    const uint64_t cells = uint64_t{book.columns} * book.rows;
    // Frames repeat after count and then wrap at the end of the sheet. With 4 columns, 2 rows,
    // start 6 and count 4, frame 3 gives (3 + 6) % 8 = cell 1, which is column 1 of row 0. The
    // caller checks that count is not zero; columns and rows must not be either.
    const uint64_t cell = (frame % book.count + book.start) % cells;
    const uint64_t column = cell % book.columns, row = cell / book.columns;
    const float du = (render.texRect[2] - render.texRect[0]) / static_cast<float>(book.columns);
    const float dv = (render.texRect[3] - render.texRect[1]) / static_cast<float>(book.rows);
    rect[0] = render.texRect[0] + du * static_cast<float>(column);
    rect[2] = rect[0] + du;
    rect[1] = render.texRect[1] + dv * static_cast<float>(row);
    rect[3] = rect[1] + dv;
}

// n must lie in 0 to 7. Masking the second shift makes n = 0 shift by 0 instead of 8, which
// returns the value itself.
uint8_t RotateLeft(uint8_t value, unsigned n) { return static_cast<uint8_t>(value << n | value >> ((8 - n) & 7)); }
uint8_t RotateRight(uint8_t value, unsigned n) { return static_cast<uint8_t>(value >> n | value << ((8 - n) & 7)); }

float* CloudPut3(float* at, const Coord3f& v) {
    at[0] = v.x;
    at[1] = v.y;
    at[2] = v.z;
    return at + 3;
}

// The vertex layouts written without normals, tangents or more than one
// texture set have their own loops (the usual particle vertex).
enum CloudLayout : unsigned {
    CLOUD_LAYOUT_FULL,        // any component, any number of sets
    CLOUD_LAYOUT_POSITION,
    CLOUD_LAYOUT_DIFFUSE,     // position, colour
    CLOUD_LAYOUT_UV,          // position, one set
    CLOUD_LAYOUT_DIFFUSE_UV,  // position, colour, one set
};

// Normals, tangents or a second texture set send the format to the general loop. The remaining
// four combinations of colour and one set have a specialised writer.
CloudLayout LayoutOf(uint32_t fvf, uint32_t uvCount) {
    if ((fvf & (GR_FVF_NORMAL | GR_FVF_TANGENT)) || uvCount > 1)
        return CLOUD_LAYOUT_FULL;
    if (fvf & GR_FVF_DIFFUSE)
        return uvCount ? CLOUD_LAYOUT_DIFFUSE_UV : CLOUD_LAYOUT_DIFFUSE;
    return uvCount ? CLOUD_LAYOUT_UV : CLOUD_LAYOUT_POSITION;
}

// Writes four vertices and returns the address after them. The layout is a template argument, so
// its tests are settled at compile time and not repeated per particle.
template <CloudLayout LAYOUT>
uint8_t* WriteParticle(uint8_t* vertex, const EmitterPlan& plan, const GrCloudParticle& p, const OutputView& out,
                       SortPair* sort) {
    const GrCloudEmitterRecord& emitter = *plan.emitter;
    const GrCloudRenderRecord& render = *plan.render;
    Coord3f d;
    // d is the direction in which render.offset shifts the quad. In perspective it runs from the
    // eye through the particle; otherwise it is the view's depth axis. A particle practically at
    // the eye has no direction and is not shifted.
    if (out.perspective) {
        const Coord3f to = p.worldPosition - out.eye;
        d = MathDot(to, to) < 1e-12f ? Coord3f{0, 0, 0} : GrCloudNormalized(to);
    } else {
        d = CloudViewRow(*out.view, 2);
    }
    const Coord3f centre = p.worldPosition + d * render.offset;
    // Local-space particles take their size from the group matrix as well, since their half sizes
    // are applied in world space.
    const float m = (p.flags & GR_CLOUD_PARTICLE_LOCAL_SPACE) ? out.groupScale : 1.0f;
    // A lifetime of zero with no life left divides to NaN, which the clamp turns into 0, so the
    // particle counts as fully aged.
    const float g = 1.0f - GrCloudClamp(p.remainingLife / p.lifetime, 0.0f, 1.0f);
    // The key leaves out the view's translation. That shifts the keys by one common amount and
    // does not change their order.
    if (sort)
        sort->key = MathDot(CloudViewRow(*out.view, 2), centre);
    float z;
    if (render.scaleTableLength) {
        z = GrCloudSampleTable(render.scaleTable, render.scaleTableLength, g) * m;
    } else {
        z = GrCloudPolynomialPreset(plan.scalePreset, (p.flags & GR_CLOUD_PARTICLE_SCALE_REVERSE) ? 1.0f - g : g);
        if (p.flags & GR_CLOUD_PARTICLE_SCALE_INVERT)
            z = 1.0f - z;
        z *= m;
    }
    z *= render.sizeMultiplier;
    // A negative or NaN size becomes zero. The quad shrinks but its four vertices are still
    // written, as the vertex count in Output demands.
    const float hx = GrCloudNonNegative(p.scaleX * z), hy = GrCloudNonNegative(p.scaleY * z);
    const Quad quad = Axes(emitter, p, out, centre, hx, hy);
    const Coord3f& C = quad.centre;
    // The corners stay in registers: an array in memory is read back in
    // wider pieces than it was written, which stalls the stores.
    Coord3f c0 = C - quad.a + quad.b, c3 = C - quad.a - quad.b;
    const Coord3f c1 = C + quad.a + quad.b, c2 = C + quad.a - quad.b;
    // Moves the edge on the -a side up to the centre, so the quad reaches from the particle
    // forward along a and is half as long.
    if (p.flags & GR_CLOUD_PARTICLE_EDGE_ANCHOR) {
        c0 = c0 + quad.a;
        c3 = c3 + quad.a;
    }
    constexpr bool DIFFUSE = LAYOUT == CLOUD_LAYOUT_DIFFUSE || LAYOUT == CLOUD_LAYOUT_DIFFUSE_UV;
    constexpr bool UV = LAYOUT == CLOUD_LAYOUT_UV || LAYOUT == CLOUD_LAYOUT_DIFFUSE_UV;
    const uint32_t color =
        (LAYOUT == CLOUD_LAYOUT_FULL ? (out.fvf & GR_FVF_DIFFUSE) != 0 : DIFFUSE) ? ParticleColor(plan, p, g) : 0;

    float rect[4] = {render.texRect[0], render.texRect[1], render.texRect[2], render.texRect[3]};
    float next[4] = {rect[0], rect[1], rect[2], rect[3]};
    float blend = 0;
    // Blending needs exactly three sets: the current cell, the next cell, and the weight between
    // them.
    const bool blending = (p.flags & GR_CLOUD_PARTICLE_FLIPBOOK_BLEND) && out.uvCount == 3;
    if (render.flipbook && render.flipbook->count) {
        // Age counted in frames. At 2.75 the frame is 2, the next cell is that of frame 3 and the
        // blend weight is 0.75.
        const float age = (p.lifetime - p.remainingLife) * render.flipbook->fps;
        uint64_t frame = GrCloudFloor(age);
        // Offsets the starting frame per particle, so that particles born together do not animate
        // in step.
        if (p.flags & GR_CLOUD_PARTICLE_FLIPBOOK_RANDOM)
            frame += p.randomByte;
        CellRect(render, frame, rect);
        if (blending) {
            CellRect(render, frame + 1, next);
            blend = age - std::floor(age);
        }
    }
    // A quad whose long axis points the other way across the view is turned about half round;
    // exchanging the v coordinates keeps its picture from appearing upside down. The next cell
    // must follow, or a blend would mix two orientations.
    if (quad.flipped) {
        std::swap(rect[1], rect[3]);
        std::swap(next[1], next[3]);
    }

    // Indices into rect by corner. Corners 0 and 1 share the first v, 1 and 2 the right u, 2 and 3
    // the second v, and 3 and 0 the left u, matching the order of c0 to c3.
    static constexpr unsigned U_OF[4] = {0, 2, 2, 0};
    static constexpr unsigned V_OF[4] = {1, 1, 3, 3};
    if constexpr (LAYOUT != CLOUD_LAYOUT_FULL) {
        // The usual particle vertex: position, perhaps a colour, perhaps
        // one texture set (which neither blending nor random coordinates
        // touch).
        auto* at = reinterpret_cast<float*>(vertex);
        auto put = [&](const Coord3f& corner, float u, float v) {
            at = CloudPut3(at, corner);
            if constexpr (DIFFUSE) {
                // Copies the colour's bits into the slot; assigning it would convert the number to
                // a float.
                std::memcpy(at, &color, 4);
                ++at;
            }
            if constexpr (UV) {
                at[0] = u;
                at[1] = v;
                at += 2;
            }
        };
        put(c0, rect[U_OF[0]], rect[V_OF[0]]);
        put(c1, rect[U_OF[1]], rect[V_OF[1]]);
        put(c2, rect[U_OF[2]], rect[V_OF[2]]);
        put(c3, rect[U_OF[3]], rect[V_OF[3]]);
        return reinterpret_cast<uint8_t*>(at);
    }

    const Coord3f corners[4] = {c0, c1, c2, c3};
    Coord3f normals[4] = {};
    if (!(out.fvf & (GR_FVF_NORMAL | GR_FVF_TANGENT))) {
        // Neither normals nor a tangent frame are written.
    } else if (p.flags & GR_CLOUD_PARTICLE_FLAT_NORMALS) {
        // The cross product of two edges from corner 0 gives one normal for the whole quad.
        const Coord3f n = GrCloudNormalized(MathCross(corners[1] - corners[0], corners[3] - corners[0]));
        for (Coord3f& normal : normals)
            normal = n;
    } else {
        // Each normal leans from the direction toward the viewer out to its corner, so lighting
        // treats the flat quad as a bulge.
        for (unsigned i = 0; i < 4; ++i)
            normals[i] = (GrCloudNormalized(corners[i] - C) - CloudViewRow(*out.view, 2)) * ROUNDED_NORMAL_SCALE;
    }
    // The components go out as position, normal, colour, tangent pair, then texture sets. The
    // order and sizes have to match the vertex format.
    for (unsigned i = 0; i < 4; ++i) {
        float* at = CloudPut3(reinterpret_cast<float*>(vertex), corners[i]);
        if (out.fvf & GR_FVF_NORMAL)
            at = CloudPut3(at, normals[i]);
        if (out.fvf & GR_FVF_DIFFUSE) {
            std::memcpy(at, &color, 4);
            ++at;
        }
        if (out.fvf & GR_FVF_TANGENT) {
            // b is perpendicular to the normal and the a axis. Crossing it with the normal again
            // gives a tangent that is a without its part along the normal, so the frame stays at
            // right angles under rounded normals.
            const Coord3f b = GrCloudNormalized(MathCross(normals[i], quad.a));
            at = CloudPut3(at, MathCross(b, normals[i]));
            at = CloudPut3(at, b);
        }
        for (uint32_t set = 0; set < out.uvCount; ++set) {
            float u = rect[U_OF[i]], v = rect[V_OF[i]];
            if (blending && set == 1) {
                u = next[U_OF[i]];
                v = next[V_OF[i]];
            } else if (blending && set == 2) {
                u = blend;
                v = 0;
            } else if (!blending && set && (p.flags & GR_CLOUD_PARTICLE_RANDOM_TEXCOORDS)) {
                // Rotating the byte by the set number gives the sets different values from one
                // random byte. Byte 0x81 in set 1 gives u = 0x03 / 255 and v = 0xC0 / 255. Set 0
                // keeps its normal coordinates.
                u = RotateLeft(p.randomByte, set % 8) / 255.0f;
                v = RotateRight(p.randomByte, set % 8) / 255.0f;
            }
            *at++ = u;
            *at++ = v;
        }
        vertex = reinterpret_cast<uint8_t*>(at);
    }
    return vertex;
}

template <CloudLayout LAYOUT>
uint8_t* WriteEmitter(uint8_t* vertex, const EmitterPlan& plan, const OutputView& out, SortPair* pairs,
                      uint32_t* number) {
    const GrCloudEmitterRecord& emitter = *plan.emitter;
    // The arrays' addresses in a local: the vertices written cannot change them.
    const GrCloudParticles particles = emitter.particles;
    // number runs on from the previous emitter, so it stays equal to the count of quads already
    // written.
    for (uint32_t i = 0; i < emitter.particleCount; ++i, ++*number) {
        SortPair* pair = pairs ? &pairs[*number] : nullptr;
        if (pair)
            pair->particle = *number;
        vertex = WriteParticle<LAYOUT>(vertex, plan, particles.Get(i), out, pair);
    }
    return vertex;
}

// Stored one by one: a copy through a stack array reads back halves of
// words just written, which the processor cannot forward.
void WriteQuadIndices(uint16_t* at, uint32_t particle) {
    // Two triangles share the diagonal from corner 1 to corner 3. Particle 2 gives 8, 9, 11 and
    // 11, 9, 10.
    const uint16_t b = static_cast<uint16_t>(4 * particle);
    at[0] = b;
    at[1] = static_cast<uint16_t>(b + 1);
    at[2] = static_cast<uint16_t>(b + 3);
    at[3] = static_cast<uint16_t>(b + 3);
    at[4] = static_cast<uint16_t>(b + 1);
    at[5] = static_cast<uint16_t>(b + 2);
}

}  // namespace

// Writes vertices first and indices second, since the sort keys are filled in while the vertices
// are written.
uint32_t GrCloud::Output(const GrDynasetOutputArgs& args) {
    // The device holds the lock, and a job advances under it: the particles
    // cannot change while they are written.
    CCriticalSectionScope scope(Lock());
    const GrCloudData* data = m_cloudData;
    ASSERTMSG(args.fvf == data->fvf, "vertexFvf == m_cloudData->fvf");
    *args.transformed = 1;
    const uint32_t total = data->particleTotal;
    ASSERTMSG(args.vertexCount == 4 * total, "vertexCount == 4 * particleTotal");
    // Room for 2048 pairs of 8 bytes, 16 KB of stack. A larger sorted cloud takes its pairs from
    // the heap.
    SortPair stackPairs[STACK_SORT_PAIRS];
    SortPair* pairs = nullptr;
    if (args.renderFlags & GR_CLOUD_RENDER_SORT_BITS) {
        pairs = total <= STACK_SORT_PAIRS
                    ? stackPairs
                    : static_cast<SortPair*>(MEM_ALLOC(sizeof(SortPair) * total, MemCategoryGetGrCloud()));
    }
    OutputView out{};
    out.view = args.view;
    out.inverse = *args.view;
    out.inverse.Invert();
    // The inverse view maps the origin to the viewer's position, and its translation is that
    // point.
    out.viewerEye = GrCloudTranslation(out.inverse);
    out.eye = args.corners ? args.corners[0] : Coord3f{0, 0, 0};
    out.perspective = args.perspective;
    out.groupScale = args.groupMatrices ? GrCloudRowLength(args.groupMatrices[0]) : 1.0f;
    out.fvf = data->fvf;
    out.uvCount = GR_FVF_TEXCOORD_COUNT(data->fvf);
    const uint32_t stride = GrFvfCalcStride(data->fvf);
    auto* vertex = static_cast<uint8_t*>(args.vertices);
    uint32_t number = 0;
    // The format is the same for the whole cloud, so the layout is chosen once and the switch
    // below runs per emitter, not per particle.
    const CloudLayout layout = LayoutOf(out.fvf, out.uvCount);
    for (uint32_t e = 0; e < data->emitterCount; ++e) {
        const EmitterPlan plan = PlanEmitter(data->emitters[e]);
        switch (layout) {
        case CLOUD_LAYOUT_POSITION: vertex = WriteEmitter<CLOUD_LAYOUT_POSITION>(vertex, plan, out, pairs, &number); break;
        case CLOUD_LAYOUT_DIFFUSE: vertex = WriteEmitter<CLOUD_LAYOUT_DIFFUSE>(vertex, plan, out, pairs, &number); break;
        case CLOUD_LAYOUT_UV: vertex = WriteEmitter<CLOUD_LAYOUT_UV>(vertex, plan, out, pairs, &number); break;
        case CLOUD_LAYOUT_DIFFUSE_UV:
            vertex = WriteEmitter<CLOUD_LAYOUT_DIFFUSE_UV>(vertex, plan, out, pairs, &number);
            break;
        default: vertex = WriteEmitter<CLOUD_LAYOUT_FULL>(vertex, plan, out, pairs, &number); break;
        }
    }
    // Catches a writer whose components disagree with the format's stride, or emitter counts that
    // do not add up to the total.
    ASSERTMSG(vertex == static_cast<uint8_t*>(args.vertices) + size_t{args.vertexCount} * stride,
              "currVertex == (byte *)vertices + vertexCount * vertexStride");
    if (args.indices) {
        ASSERTMSG(args.indexCount == 6 * total, "indexCount == 6 * particleTotal");
        // The largest key, the farthest quad, is drawn first so that nearer ones blend over it.
        // Without an index buffer there is nothing to reorder and the sort is skipped.
        if (pairs)
            GrSortByKeyDescending(pairs, total, [](const SortPair& pair) { return pair.key; });
        uint16_t* indices = args.indices;
        if (pairs) {
            for (uint32_t n = 0; n < total; ++n)
                WriteQuadIndices(indices + 6 * n, pairs[n].particle);
        } else {
            for (uint32_t n = 0; n < total; ++n)
                WriteQuadIndices(indices + 6 * n, n);
        }
    }
    // The pairs are freed here even when no indices were requested; the stack array must not reach
    // MEM_FREE.
    if (pairs && pairs != stackPairs)
        MEM_FREE(pairs);
    return 1;
}
