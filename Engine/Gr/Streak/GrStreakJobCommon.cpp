/*
 * Turns streak points, handed over row by row, into vertices, quads and 16-bit indices.
 * GrStreakBuilderInit comes first; GrStreakBuilderAddPoints then passes points through a window of
 * two rows of slots and closes a quad at a point that has a left neighbour and a previous row;
 * GrStreakBuilderFinish runs last, on the collected quads. The running point number, the slots and
 * the written counts live in the builder, so a row may be split over several calls. A counting
 * pass takes the same path but writes no vertices or quads.
 */
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Core/Basics/MathCommon.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/Scene/GrSortDepth.h"
#include "Engine/Gr/Streak/GrStreakInt.h"

namespace {

constexpr uint16_t NO_VERTEX = 0xFFFF;

// NaN becomes lo.
float StreakClamp(float value, float lo, float hi) {
    if (!(value >= lo))
        return lo;
    return value > hi ? hi : value;
}

// A zero vector stays zero, so degenerate edges give zero normals instead of NaN.
Coord3f StreakNormalized(const Coord3f& v) {
    const float lengthSq = MathDot(v, v);
    return lengthSq > 0 ? v * (1.0f / std::sqrt(lengthSq)) : Coord3f{0, 0, 0};
}

Coord3f StreakApply(const float m[3][3], const Coord3f& v) {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

// Inverts by cofactors: those of the first row serve both for the determinant and as the first
// column of the result.
void Invert3(const float m[3][3], float out[3][3]) {
    const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    // A nearly singular matrix gives the identity, and so does a NaN determinant, since the
    // negated comparison then holds as well.
    if (!(std::fabs(det) > 1e-16f)) {
        for (unsigned r = 0; r < 3; ++r)
            for (unsigned c = 0; c < 3; ++c)
                out[r][c] = r == c ? 1.0f : 0.0f;
        return;
    }
    const float k = 1.0f / det;
    out[0][0] = c00 * k;
    out[1][0] = c01 * k;
    out[2][0] = c02 * k;
    out[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * k;
    out[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * k;
    out[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * k;
    out[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * k;
    out[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * k;
    out[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * k;
}

// Colour A, or A blended towards B by c; alpha scaled by the alpha factor.
uint32_t PointColor(const GrStreakPoint& point, float colorFactor, float alphaFactor) {
    uint32_t color = point.colorA;
    if (point.flags & GR_STREAK_POINT_BLEND) {
        const float scaled = 255.0f * colorFactor;
        // The test for a positive value sends NaN and negative factors to 0 before the conversion
        // to unsigned.
        const uint32_t f = scaled > 0 ? MathFloorToUnsigned(StreakClamp(scaled, 0, 255)) : 0;
        // Stretches 0..255 to 0..256 so that full weight gives exactly colour B: f = 255 makes w =
        // 256 and (b * 256) >> 8 = b, while f = 127 stays 127.
        const uint32_t w = f + (f >> 7);
        color = 0;
        for (unsigned shift = 0; shift < 32; shift += 8) {
            const uint32_t a = point.colorA >> shift & 0xFF, b = point.colorB >> shift & 0xFF;
            color |= ((a * (256 - w) + b * w) >> 8) << shift;
        }
    }
    const uint32_t alpha = static_cast<uint32_t>(static_cast<float>(color >> 24) * StreakClamp(alphaFactor, 0, 1));
    return (color & 0x00FFFFFF) | alpha << 24;
}

// One factor is the age fraction raised to the point's exponent, the other comes from the length
// coordinate; the smaller drives both blend and alpha. A gap point gets alpha 0, so a quad that
// still touches it fades out towards it.
uint32_t FadedColor(const GrStreakCommon& common, const GrStreakPoint& point) {
    if (point.flags & GR_STREAK_POINT_GAP)
        return PointColor(point, 0, 0);
    const float t = point.lifetime != 0 ? StreakClamp(point.age / point.lifetime, 0, 1) : 0.0f;
    const float e = StreakClamp(std::pow(t, point.fadeExponent), 0, 1);
    // Without the length fade the age only moves the blend, and alpha stays as the colours give
    // it.
    if (common.streakFlags & GR_STREAK_NO_LENGTH_FADE)
        return PointColor(point, e, 1);
    const float r = (point.u - common.fadeB) / common.fadeC / (2.0f * common.fadeA);
    // e is already within 0..1, and fmin returns it when r is NaN; a negative r passes through and
    // is clamped in PointColor.
    const float c = std::fmin(e, r);
    return PointColor(point, c, c);
}

float* StreakPut3(float* at, const Coord3f& v) {
    at[0] = v.x;
    at[1] = v.y;
    at[2] = v.z;
    return at + 3;
}

struct Frame {
    Coord3f normal, tangent, bitangent;
};

// The attribute order is fixed: position, normal, colour, tangent, bitangent, then the same u and
// v for each texture coordinate set. The next vertex starts one stride on, whichever attributes
// were present.
uint8_t* WriteVertex(const GrStreakBuilder& b, uint8_t* out, const GrStreakSlot& slot, const Coord3f& position,
                     const Frame& frame) {
    const uint32_t fvf = b.common->fvf;
    float* at = StreakPut3(reinterpret_cast<float*>(out), position);
    if (fvf & GR_FVF_NORMAL)
        at = StreakPut3(at, frame.normal);
    std::memcpy(at++, &slot.color, 4);
    if (fvf & GR_FVF_TANGENT)
        at = StreakPut3(at, frame.tangent);
    if (fvf & GR_FVF_BITANGENT)
        at = StreakPut3(at, frame.bitangent);
    for (unsigned set = 0; set < GR_FVF_TEXCOORD_COUNT(fvf); ++set) {
        *at++ = slot.u;
        *at++ = slot.v;
    }
    return out + b.stride;
}

// Rebuilds both rows' pairs about their midpoints across the travel, as seen
// from the camera; a degenerate travel leaves them.
void FaceCamera(const GrStreakBuilder& b, Coord3f corner[4]) {
    const Coord3f travel = (corner[3] - corner[1]) + (corner[2] - corner[0]);
    if (MathDot(travel, travel) < 0.000001f)
        return;
    // The matrix part has no translation, so it turns this direction into view space correctly.
    const Coord3f inView = StreakApply(b.matrix, StreakNormalized(travel) * 2.0f);
    // A quarter turn in the view plane, (x, y) to (y, -x) with no depth, brought back to streak
    // space. Travel straight along the view axis leaves almost nothing here, and the corners then
    // stay as recorded.
    const Coord3f perpendicular = StreakApply(b.inverse, Coord3f{inView.y, -inView.x, 0});
    if (MathDot(perpendicular, perpendicular) < 0.000001f)
        return;
    const Coord3f p = StreakNormalized(perpendicular);
    for (unsigned row = 0; row < 2; ++row) {
        Coord3f& left = corner[2 * row];
        Coord3f& right = corner[2 * row + 1];
        const Coord3f mid = (left + right) * 0.5f;
        // Each row keeps its own width; only the direction across the ribbon changes.
        const float half = std::sqrt(MathDot(right - left, right - left)) * 0.5f;
        left = mid + p * half;
        right = mid - p * half;
    }
}

// The quad is two triangles split along the diagonal from previous right to this left. The two
// corners on that diagonal get the averaged frame, the outer two the frame of their own triangle.
// Tangents run from this row back to the previous one.
void StreakFrames(const Coord3f corner[4], Frame frames[4]) {
    const Coord3f &pl = corner[0], &pr = corner[1], &tl = corner[2], &tr = corner[3];
    const Coord3f n1 = StreakNormalized(MathCross(pl - tl, pr - pl));
    const Coord3f n2 = StreakNormalized(MathCross(pr - tr, tr - tl));
    const Coord3f b1 = StreakNormalized(MathCross(n1, pl - tl));
    const Coord3f b2 = StreakNormalized(MathCross(n2, pr - tr));
    const Frame first = {n1, MathCross(b1, n1), b1};
    const Frame second = {n2, MathCross(b2, n2), b2};
    const Frame shared = {StreakNormalized(n1 + n2), StreakNormalized(first.tangent + second.tangent),
                          StreakNormalized(b1 + b2)};
    frames[0] = first;
    frames[1] = shared;
    frames[2] = shared;
    frames[3] = second;
}

// F is the running number of the quad's last corner, this row right. With n = 3 and F = 7 the
// corners are points 3, 4, 6 and 7, in slots 3, 4, 0 and 1. The caller guarantees F > n, so the
// subtractions cannot wrap.
uint8_t* EndQuad(GrStreakBuilder* b, uint32_t F, uint8_t* vertices) {
    const uint32_t n = b->common->emitterCount, ring = 2 * n;
    GrStreakSlot* slot[4] = {&b->slots[(F - n - 1) % ring], &b->slots[(F - n) % ring], &b->slots[(F - 1) % ring],
                             &b->slots[F % ring]};
    const bool own = b->common->streakFlags & GR_STREAK_OWN_VERTICES;
    // New vertices are counted before anything is written, so a quad is made whole or not at all.
    // With sharing and n = 3, the first quad needs four, the next in its row two, and one further
    // along a later row just one.
    uint32_t fresh = 0;
    for (GrStreakSlot* s : slot)
        fresh += own || s->vertex == NO_VERTEX;
    if (b->quadsWritten >= b->quadLimit || b->verticesWritten + fresh > b->vertexLimit) {
        b->full = true;
        return vertices;
    }
    Coord3f corner[4] = {slot[0]->position, slot[1]->position, slot[2]->position, slot[3]->position};
    Frame frames[4] = {};
    if (!b->counting) {
        // FaceCamera moves the local corners, not the slots, so the next row starts again from the
        // recorded positions.
        if (slot[0]->flags & GR_STREAK_POINT_FACE_CAMERA)
            FaceCamera(*b, corner);
        if (b->common->fvf & (GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT))
            StreakFrames(corner, frames);
    }
    GrStreakQuad quad;
    for (unsigned i = 0; i < 4; ++i) {
        uint16_t vertex = slot[i]->vertex;
        if (own || vertex == NO_VERTEX) {
            vertex = static_cast<uint16_t>(b->verticesWritten++);
            if (!b->counting)
                vertices = WriteVertex(*b, vertices, *slot[i], corner[i], frames[i]);
            // Remembering the number lets later quads share the vertex; with own vertices the slot
            // stays unnumbered and each quad writes four.
            if (!own)
                slot[i]->vertex = vertex;
        }
        quad.corner[i] = vertex;
    }
    if (!b->counting) {
        const Coord3f centre = (corner[0] + corner[1] + corner[2] + corner[3]) * 0.25f;
        // The depth leaves out the matrix translation, which would add the same amount to each key
        // and not change the order.
        quad.key = centre.x * b->depthRow[0] + centre.y * b->depthRow[1] + centre.z * b->depthRow[2];
        b->quads[b->quadsWritten] = quad;
    }
    ++b->quadsWritten;
    return vertices;
}

}  // namespace

uint32_t GrStreakQuadLimit(const GrStreakCommon* common) {
    // Every quad writes its this-row right corner anew, so no build makes
    // more quads than vertices it can number.
    uint32_t limit = common->indexCount / 6;
    // The smallest bound wins: 24 indices allow four quads even if quadCount says more.
    limit = common->quadCount < limit ? common->quadCount : limit;
    return limit < GR_STREAK_MAX_VERTICES ? limit : GR_STREAK_MAX_VERTICES;
}

void GrStreakBuilderInit(GrStreakBuilder* builder, const float matrix[4][4], const GrStreakCommon* common,
                         GrStreakQuad* quads, GrStreakSlot* slots, uint32_t buildFlags, bool counting) {
    // Zeroing also resets the running number, the written counts and the full flag.
    std::memset(builder, 0, sizeof *builder);
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 3; ++c)
            builder->matrix[r][c] = matrix[r][c];
    Invert3(builder->matrix, builder->inverse);
    for (unsigned c = 0; c < 3; ++c)
        builder->depthRow[c] = matrix[2][c];
    builder->common = common;
    builder->quads = quads;
    builder->slots = slots;
    builder->buildFlags = buildFlags;
    builder->counting = counting;
    builder->stride = GrFvfCalcStride(common->fvf);
    // Counting ignores the published counts, since it is there to produce them, but keeps the
    // bound of the 16-bit numbering.
    if (counting) {
        builder->quadLimit = 0xFFFFFFFF;
        // At most 0xFFFF vertices means the highest number is 0xFFFE, so none collides with
        // NO_VERTEX.
        builder->vertexLimit = GR_STREAK_MAX_VERTICES;
    } else {
        builder->quadLimit = GrStreakQuadLimit(common);
        builder->vertexLimit = common->vertexCount < GR_STREAK_MAX_VERTICES ? common->vertexCount
                                                                            : GR_STREAK_MAX_VERTICES;
    }
}

uint8_t* GrStreakBuilderAddPoints(GrStreakBuilder* b, uint32_t count, const uint8_t* points, uint32_t stride,
                                  uint8_t* vertices) {
    const GrStreakCommon& common = *b->common;
    const uint32_t n = common.emitterCount;
    for (uint32_t i = 0; i < count; ++i, ++b->running) {
        const uint32_t F = b->running;
        // The running number stays at liveCount after this, so later calls add nothing either.
        if (common.stop && F >= common.liveCount)
            break;
        const auto& point = *reinterpret_cast<const GrStreakPoint*>(points + size_t{i} * stride);
        // Point F replaces point F - 2n, which no later quad needs. emitterCount must not be 0
        // here, or the remainder divides by zero.
        GrStreakSlot& slot = b->slots[F % (2 * n)];
        slot.position = point.position;
        slot.flags = point.flags;
        slot.u = point.u;
        slot.v = point.v;
        // The slot still holds the number of an older point's vertex, which must not be shared.
        slot.vertex = NO_VERTEX;
        if (!b->counting)
            slot.color = FadedColor(common, point);
        // A quad needs the previous row of this build: the oldest row ends none.
        const bool ends = !(point.flags & GR_STREAK_POINT_GAP) && F % n != 0 && F > n &&
                          !(b->slots[(F - 1) % (2 * n)].flags & GR_STREAK_POINT_NO_JOIN);
        if (ends && !b->full)
            vertices = EndQuad(b, F, vertices);
    }
    return vertices;
}

void GrStreakBuilderFinish(GrStreakBuilder* b, uint16_t* indices) {
    ASSERTMSG(b, "builder");
    ASSERTMSG(indices, "indices");
    // Sorting moves whole quads, largest depth first; the vertices stay where they were written,
    // as the corners refer to them by number.
    if ((b->buildFlags & GR_STREAK_BUILD_SORT_BITS) && b->quadsWritten > 1)
        GrSortByKeyDescending(b->quads, b->quadsWritten, [](const GrStreakQuad& quad) { return quad.key; });
    for (uint32_t q = 0; q < b->quadsWritten; ++q) {
        const uint16_t* c = b->quads[q].corner;
        // Two triangles sharing the edge between corners 1 and 2, the same diagonal StreakFrames
        // uses.
        const uint16_t six[6] = {c[0], c[1], c[2], c[2], c[1], c[3]};
        std::memcpy(indices + 6 * q, six, sizeof six);
    }
}
