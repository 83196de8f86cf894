/*
 * Turns the points of a drawn stroke into a ribbon mesh for each attached renderer. AddPoint and
 * MoveLastPoint edit the point list; Advance ages it, drops expired points and calls BuildRibbons,
 * which samples a spline once and writes it into every mesh. OnRendererAdded has to run before
 * CreateRendererModel, which hands out the mesh made there. The stroke holds one reference to each
 * mesh and the renderer's record holds another, so each side releases its own.
 */
#include "Vara/WorldMapModel/WmmStroke.h"

#include <cfloat>
#include <cmath>

#include "Core/Basics/Assert.h"

namespace {

constexpr unsigned SAMPLES_PER_SEGMENT = 8;
constexpr float HALF_WIDTH = 1.5f;
constexpr uint32_t EDGE_RGB = 0x808080u;
constexpr uint32_t CENTRE_RGB = 0xFFFFFFu;
// The solid-colour material of the ribbons.
constexpr uint32_t RIBBON_MATERIAL = 0xFFFFFFFFu;

}  // namespace

WmmStroke::WmmStroke(uint8_t strokeId, uint32_t playerId, uint32_t serial, int32_t floor)
    : WmmModel(WORLD_MAP_MODEL_TYPE_STROKE, 0), m_playerId(playerId), m_strokeId(strokeId), m_serial(serial) {
    AddFloor(floor);
}

WmmStroke::~WmmStroke() {
    // Gives back the reference CreateMesh started with; a reference taken in CreateRendererModel
    // is not touched here.
    for (Ribbon& ribbon : m_ribbons)
        ribbon.mesh->Release();
}

bool WmmStroke::AddPoint(Coord2f point, float age) {
    // One NaN or infinite coordinate would spread through the spline to the neighbouring segments.
    // At the limit of 2731 points there are 8 * 2730 + 1 = 21841 samples and 65523 vertices, so
    // the highest index, 65522, still fits 16 bits.
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(age) ||
        m_points.Count() >= WMM_STROKE_POINTS_MAX)
        return false;
    m_points.Add({age, point.x, point.y});
    return true;
}

// Moves the newest point without renewing its age. A position that is not finite is ignored.
void WmmStroke::MoveLastPoint(Coord2f point) {
    ASSERTMSG(m_points.Count(), "m_count");
    if (m_points.Count() && std::isfinite(point.x) && std::isfinite(point.y))
        m_points.Top().x = point.x, m_points.Top().y = point.y;
}

// Vertices carry the stroke's own coordinates around a position of (0, 0), so no finite size is
// given.
Coord2f WmmStroke::GetSize(const IWmmRenderer*) const { return {FLT_MAX, FLT_MAX}; }

const CWmmQuad* WmmStroke::GetRibbon(const IWmmRenderer* renderer) const {
    for (const Ribbon& ribbon : m_ribbons)
        if (ribbon.renderer == renderer)
            return ribbon.mesh;
    return nullptr;
}

void WmmStroke::OnRendererAdded(IWmmRenderer* renderer, uint32_t, float) {
    ASSERTMSG(!GetRibbon(renderer), "iter->renderer != renderer");
    m_ribbons.Add({renderer, CWmmQuad::CreateMesh(RIBBON_MATERIAL)});
}

void WmmStroke::OnRendererRemoved(IWmmRenderer* renderer) {
    for (unsigned i = 0; i < m_ribbons.Count(); ++i)
        if (m_ribbons[i].renderer == renderer) {
            m_ribbons[i].mesh->Release();
            // The last entry fills the gap, so the order of the ribbons is not kept; lookups go by
            // renderer and do not depend on it.
            m_ribbons[i] = m_ribbons.Top();
            m_ribbons.SetCount(m_ribbons.Count() - 1);
            return;
        }
}

CWmmQuad* WmmStroke::CreateRendererModel(IWmmRenderer* renderer) {
    for (Ribbon& ribbon : m_ribbons)
        if (ribbon.renderer == renderer) {
            ribbon.mesh->AddRef();  // the record's reference
            return ribbon.mesh;
        }
    return nullptr;
}

void WmmStroke::Advance(float seconds) {
    unsigned kept = 0;
    for (unsigned i = 0; i < m_points.Count(); ++i) {
        m_points[i].age += seconds;
        // Survivors are packed towards the front in their old order. kept never passes i, so no
        // unread point is overwritten.
        if (m_points[i].age < WMM_STROKE_POINT_LIFE)
            m_points[kept++] = m_points[i];
    }
    m_points.SetCount(kept);
    // BuildRibbons needs a segment, thus two points; with none, its unsigned n - 1 would wrap
    // around.
    if (kept >= 2)
        BuildRibbons();
}

void WmmStroke::BuildRibbons() {
    // The spline is sampled once into the shared sample list; every renderer
    // then writes its ribbon straight into its sized arrays (only the width
    // differs between renderers). Indices repeat the same pattern per sample.
    const unsigned n = m_points.Count();
    // Eight samples per segment plus the end point: 3 points give 17 samples, 51 vertices and 192
    // indices. The loop below must write exactly this many.
    const unsigned sampleCount = SAMPLES_PER_SEGMENT * (n - 1) + 1;
    m_samples.SetCount(sampleCount);
    Sample* out = m_samples.Data();
    for (unsigned i = 0; i < n; ++i) {
        const Point& p1 = m_points[i];
        // Missing neighbours at either end are replaced by the nearest existing point, so the
        // curve still starts and ends on real points.
        const Point& p0 = i ? m_points[i - 1] : p1;
        const Point& p2 = i + 1 < n ? m_points[i + 1] : p1;
        const Point& p3 = i + 2 < n ? m_points[i + 2] : p2;
        // Coefficients of the cubic p1 + a1 s + a2 s² + a3 s³, which is p1 at s = 0 and p2 at s =
        // 1.
        const float a1x = (p2.x - p0.x) / 2, a1y = (p2.y - p0.y) / 2;
        const float a2x = p0.x - 2.5f * p1.x + 2 * p2.x - 0.5f * p3.x, a2y = p0.y - 2.5f * p1.y + 2 * p2.y - 0.5f * p3.y;
        const float a3x = (-p0.x + 3 * p1.x - 3 * p2.x + p3.x) / 2, a3y = (-p0.y + 3 * p1.y - 3 * p2.y + p3.y) / 2;
        const float ratio = p1.age / WMM_STROKE_POINT_LIFE;
        // Falls slowly at first, then faster: at age 1.5 of 3 seconds the fade is 1 - 0.25 = 0.75,
        // which becomes alpha 191.
        const float fade = 1.0f - ratio * ratio > 0.0f ? 1.0f - ratio * ratio : 0.0f;
        const unsigned samples = i + 1 < n ? SAMPLES_PER_SEGMENT : 1;
        for (unsigned k = 0; k < samples; ++k) {
            const float s = static_cast<float>(k) / SAMPLES_PER_SEGMENT;
            Sample& sample = *out++;
            sample.x = p1.x + (a1x + (a2x + a3x * s) * s) * s;
            sample.y = p1.y + (a1y + (a2y + a3y * s) * s) * s;
            float tx = a1x + (2 * a2x + 3 * a3x * s) * s, ty = a1y + (2 * a2y + 3 * a3y * s) * s;
            const float lengthSq = tx * tx + ty * ty;
            // Coinciding points have no direction. A zero tangent narrows the ribbon to nothing
            // there instead of dividing by zero.
            if (lengthSq < 1e-12f) {
                tx = ty = 0.0f;
            } else {
                const float inverse = 1.0f / std::sqrt(lengthSq);
                tx *= inverse, ty *= inverse;
            }
            sample.tx = tx, sample.ty = ty;
            // Dims slightly along the segment. The clamp matters because converting a negative
            // float to unsigned is undefined.
            const float level = k ? (fade - 0.05f * s > 0.0f ? fade - 0.05f * s : 0.0f) : fade;
            sample.alpha = static_cast<uint32_t>(level * 255.0f) << 24;
        }
    }
    for (Ribbon& ribbon : m_ribbons) {
        const float w = HALF_WIDTH * ribbon.renderer->GetIconScale();
        TArray<WmmVertex>& vertices = ribbon.mesh->GetVertices();
        TArray<uint16_t>& indices = ribbon.mesh->GetIndices();
        vertices.SetCount(3 * sampleCount);
        indices.SetCount(12 * (sampleCount - 1));
        WmmVertex* v = vertices.Data();
        for (const Sample& sample : m_samples) {
            // The tangent turned by a quarter: direction (1, 0) gives offset (0, w), placing the
            // grey edges on both sides of the white centre.
            const float ox = -sample.ty * w, oy = sample.tx * w;
            v[0] = {sample.x + ox, sample.y + oy, 0.0f, sample.alpha | EDGE_RGB, 0.0f, 0.0f};
            v[1] = {sample.x, sample.y, 0.0f, sample.alpha | CENTRE_RGB, 0.0f, 0.0f};
            v[2] = {sample.x - ox, sample.y - oy, 0.0f, sample.alpha | EDGE_RGB, 0.0f, 0.0f};
            v += 3;
        }
        uint16_t* index = indices.Data();
        for (unsigned a = 3; a < 3 * sampleCount; a += 3) {
            const uint16_t b = static_cast<uint16_t>(a);
            // Four triangles join this row of three vertices to the previous one. For b = 3 they
            // are 0 1 3, 3 1 4, 1 2 4 and 4 2 5.
            const uint16_t quad[12] = {static_cast<uint16_t>(b - 3), static_cast<uint16_t>(b - 2), b, b,
                                       static_cast<uint16_t>(b - 2), static_cast<uint16_t>(b + 1),
                                       static_cast<uint16_t>(b - 2), static_cast<uint16_t>(b - 1),
                                       static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 1),
                                       static_cast<uint16_t>(b - 1), static_cast<uint16_t>(b + 2)};
            for (unsigned q = 0; q < 12; ++q)
                index[q] = quad[q];
            index += 12;
        }
    }
}
