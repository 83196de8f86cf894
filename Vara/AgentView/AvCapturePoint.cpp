/*
 * Shows a capture point as an upright band along its outline and, when it has a texture, a decal.
 * AvCaptureOutline turns the circle or polygon into points, and AvBuildRibbonMesh drops each onto
 * the ground with a ray and raises the band there. The band exists once OnCapturePointShapeSet has
 * run; AdvanceKind then moves and scrolls it, and builds its geometry on the first step and after
 * larger moves. UpdateDecal keeps the decal's colours and progress, while its transform is set
 * only along with a rebuild.
 */
#include "Vara/AgentView/AvCapturePoint.h"

#include <cfloat>
#include <cmath>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Math.h"
#include "Vara/AgentView/AvCollide.h"
#include "Vara/AgentView/AvUtil.h"

namespace AgentView {

namespace {

constexpr float kCapturePi = 3.14159265f;
// A squared distance: the mesh is built again once the centre is 5 units or more from where it was
// last built.
constexpr float kRebuildDistanceSq = 25.0f;
constexpr float kScrollRate = 0.25f;
constexpr float kBandBelow = 25.0f;
constexpr float kBandAbove = 75.0f;

// UpdateDecal indexes this directly with values below AVCAPTURE_NO_SIDE, so the table needs at
// least that many rows. AvCaptureColor checks against the 6 itself.
constexpr float kSideColors[6][4] = {
    {0.5f, 0.5f, 0.5f, 1.0f}, {0.0f, 0.29f, 0.4f, 1.0f}, {0.41f, 0.03f, 0.0f, 1.0f},
    {0.02f, 0.4f, 0.0f, 1.0f}, {0.4f, 0.4f, 0.0f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f},
};

class CNoCaptureRender final : public IAvCaptureRender {};

CNoCaptureRender s_noRender;
// Not null at any time, so callers use it unchecked. What it creates may be null, and that they do
// check.
IAvCaptureRender* s_render = &s_noRender;

// Points that practically coincide give a zero vector instead of a division by zero.
Coord2f Unit2(float x, float y) {
    const float lengthSq = x * x + y * y;
    if (lengthSq < 1e-12f)
        return {0.0f, 0.0f};
    const float length = std::sqrt(lengthSq);
    return {x / length, y / length};
}

bool Finite2(const Coord2f& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Appends a closed ring: a lower and an upper vertex per point and two triangles per edge, so 3
// points give 6 vertices and 18 indices. base is the index of the first new vertex. Indices have
// 16 bits and the mesh has two passes, four vertices per point, so an outline must not exceed
// 16384 points.
void AppendRibbonPass(const Coord3f* p, uint32_t n, float sign, uint32_t base, AvBandMesh* out) {
    // Both arrays are sized once for the pass and written in place.
    out->vertices.SetCount(base + 2 * n);
    const unsigned firstIndex = out->indices.Count();
    out->indices.SetCount(firstIndex + 6 * n);
    AvBandVertex* vertex = out->vertices.Data() + base;
    uint16_t* index = out->indices.Data() + firstIndex;
    auto addPair = [&vertex](const Coord3f& q, const Coord2f& normal, float u) {
        // z grows downward: +25 lies under the ground point, -75 above it.
        *vertex++ = {{q.x, q.y, q.z + kBandBelow}, {normal.x, normal.y, 0.0f}, u, 0.0f};
        *vertex++ = {{q.x, q.y, q.z - kBandAbove}, {normal.x, normal.y, 0.0f}, u, 1.0f};
    };
    auto addQuad = [&index](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f) {
        index[0] = static_cast<uint16_t>(a), index[1] = static_cast<uint16_t>(b), index[2] = static_cast<uint16_t>(c);
        index[3] = static_cast<uint16_t>(d), index[4] = static_cast<uint16_t>(e), index[5] = static_cast<uint16_t>(f);
        index += 6;
    };
    // The normal is square to the line between the two neighbours, here the last point and the
    // second. On a circle's outline it points inward: at (r, 0) d is (0, -1) and the normal (-1,
    // 0).
    Coord2f d = Unit2(p[n - 1].x - p[1].x, p[n - 1].y - p[1].y);
    addPair(p[0], Unit2(d.y, -d.x), 0.0f);
    float u = 0.0f;
    for (uint32_t i = 1; i < n; ++i) {
        const Coord3f& next = i + 1 < n ? p[i + 1] : p[0];
        d = Unit2(p[i - 1].x - next.x, p[i - 1].y - next.y);
        const float dx = p[i].x - p[i - 1].x, dy = p[i].y - p[i - 1].y, dz = p[i].z - p[i - 1].z;
        const float step = std::sqrt(dx * dx + dy * dy + dz * dz) * sign / 100.0f;
        // The coordinate swings back and forth instead of growing around the ring: edges of 200
        // units give 0, 2, 0, 2, and with a negative sign 0, -2, 0, -2.
        u += (i & 1) ? step : -step;
        addPair(p[i], Unit2(d.y, -d.x), u);
        const uint32_t v = base + 2 * i;
        // v and v + 1 are the lower and upper vertex of this point, v - 2 and v - 1 those of the
        // point before.
        addQuad(v - 2, v, v - 1, v, v + 1, v - 1);
    }
    // The last quad closes the ring by using the first pair again instead of adding a copy of it.
    const uint32_t v = base + 2 * n;
    addQuad(v - 2, base, v - 1, base, base + 1, v - 1);
}

}  // namespace

void AvSetCaptureRender(IAvCaptureRender* render) { s_render = render ? render : &s_noRender; }

IAvCaptureRender* AvCaptureRender() { return s_render; }

const float* AvCaptureColor(uint32_t index) { return index < 6 ? kSideColors[index] : nullptr; }

bool AvCaptureOutline(const AvCaptureShape& shape, const Coord2f& center, TArray<Coord2f>* out) {
    out->Clear();
    if (!Finite2(center))
        return false;
    if (!shape.polygon) {
        const float r = shape.radius;
        // Tested before rounding up, which also keeps a huge radius from reaching the conversion
        // to unsigned.
        DATA_CHECK(std::isfinite(r) && r > 0.0f && r * 0.125f <= static_cast<float>(AVCAPTURE_MAX_OUTLINE_POINTS),
                   false, "capture point: circle radius %f", r);
        // One point per 8 units of radius, but at least 12: a radius of 200 gives 25 points, and
        // one of 50 would give 7 and gets 12.
        unsigned n = MathCeilToUnsigned(r * 0.125f);
        if (n < 12)
            n = 12;
        for (unsigned i = 0; i < n; ++i) {
            const float a = static_cast<float>(i) * 2.0f * kCapturePi / static_cast<float>(n);
            out->Add({center.x + r * std::cos(a), center.y + r * std::sin(a)});
        }
        return true;
    }
    const uint32_t n = shape.pointCount;
    DATA_CHECK(n >= 3 && shape.points && n <= AVCAPTURE_MAX_OUTLINE_POINTS, false,
               "capture point: polygon of %u points", n);
    // Unlike the circle, polygon points are used as they stand, without adding the centre.
    const Coord2f* p = shape.points;
    for (uint32_t i = 0; i < n; ++i)
        DATA_CHECK(Finite2(p[i]), false, "capture point: polygon point %u is not finite", i);
    for (uint32_t i = 0; i < n; ++i) {
        const Coord2f& prev = p[i == 0 ? n - 1 : i - 1];
        const Coord2f& next = p[i + 1 < n ? i + 1 : 0];
        const Coord2f a = Unit2(p[i].x - prev.x, p[i].y - prev.y);
        const Coord2f c = Unit2(p[i].x - next.x, p[i].y - next.y);
        float dot = a.x * c.x + a.y * c.y;
        // Rounding can push the product of two unit vectors slightly past 1, where acos gives no
        // number.
        dot = dot < -1.0f ? -1.0f : (dot > 1.0f ? 1.0f : dot);
        const float theta = std::acos(dot);
        // Both directions point at the corner, so a straight run gives theta of pi and a turn of
        // 0, and a square corner a quarter turn for both. Turns up to 45 degrees keep their single
        // point.
        const float turn = kCapturePi - theta;
        // Points so far apart that their directions are not numbers count
        // as straight.
        if (!(turn > 0.7853982f)) {
            out->Add(p[i]);
            continue;
        }
        // A sharp corner becomes an arc whose radius grows with the turn.
        const Coord2f m = Unit2((a.x + c.x) * 0.5f, (a.y + c.y) * 0.5f);
        const float radius = turn * 25.0f / kCapturePi;
        // The arc's centre lies inside the corner on its bisector, one radius away, so the corner
        // itself is on the arc's circle.
        const Coord2f q{p[i].x - radius * m.x, p[i].y - radius * m.y};
        // About one point per 18 degrees of turn. A square corner gets radius 12.5 and 5 points,
        // at 45, 27, 9, -9 and -27 degrees from the bisector. The turn is above 45 degrees here,
        // so k is at least 2 and the division below is sound.
        const unsigned k = MathRoundToUnsigned(turn / 0.31415927f);
        for (unsigned j = 0; j < k; ++j) {
            const float angle = theta / 2.0f - (static_cast<float>(j) / static_cast<float>(k)) * theta;
            const float s = std::sin(angle), co = std::cos(angle);
            out->Add({q.x + radius * (m.x * co - m.y * s), q.y + radius * (m.x * s + m.y * co)});
        }
    }
    // Rounding corners adds points, so a polygon within the limit can still give an outline past
    // it.
    DATA_CHECK(out->Count() <= AVCAPTURE_MAX_OUTLINE_POINTS, false, "capture point: outline of %u points",
               out->Count());
    return true;
}

// The positions are relative to the centre, because the band itself is placed there; small moves
// then need no new mesh. Fewer than three points leave the mesh empty.
void AvBuildRibbonMesh(const Coord2f* points, uint32_t count, const Coord3f& center, const float heightRange[2],
                       bool collisionFlag, AvBandMesh* out) {
    out->vertices.Clear();
    out->indices.Clear();
    out->boxMin = out->boxMax = {0.0f, 0.0f, 0.0f};
    if (count <= 2)
        return;
    const uint32_t mask = collisionFlag ? AV_COLLIDE_MASK_GROUND_FLAGGED : AV_COLLIDE_MASK_GROUND;
    // z grows downward, so top is the smaller number. A ray that hits nothing puts the point at
    // the bottom.
    const float top = heightRange[0], bottom = heightRange[1];
    IAvCollide* collide = AvCollide();
    TArray<Coord3f>& positions = out->positions;
    positions.SetCount(0);
    positions.GrowFor(count);
    for (uint32_t i = 0; i < count; ++i) {
        const float x = points[i].x, y = points[i].y;
        AvRayHit hit;
        float z = collide->RayCast({x, y, top}, {x, y, bottom}, mask, &hit) ? hit.point.z : bottom;
        z = z < top ? top : (z > bottom ? bottom : z);
        const Coord3f p{x - center.x, y - center.y, z - center.z};
        positions.Add(p);
        out->boxMin = {std::fmin(out->boxMin.x, p.x), std::fmin(out->boxMin.y, p.y), std::fmin(out->boxMin.z, p.z)};
        out->boxMax = {std::fmax(out->boxMax.x, p.x), std::fmax(out->boxMax.y, p.y), std::fmax(out->boxMax.z, p.z)};
    }
    AppendRibbonPass(positions.Data(), count, 1.0f, 0, out);
    // The same ring again with the texture coordinate mirrored, its vertices numbered on from the
    // first pass.
    AppendRibbonPass(positions.Data(), count, -1.0f, out->vertices.Count(), out);
}

// ---- The view ----

CAvGadgetCapturePoint::CAvGadgetCapturePoint(IAvGadgetSource* gadget)
    : CAvGadget(gadget), m_lastCenter{FLT_MAX, FLT_MAX, FLT_MAX} {
    IAvCapturePoint* data = gadget->GetCapturePoint();
    if (!data || !data->GetDecalTexture())
        return;
    m_decal.Adopt(AvCaptureRender()->CreateDecal(data->GetDecalTexture()));
    if (!m_decal)
        return;
    static constexpr float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    m_decal->SetShaderConstant(AVCAPTURE_CONST_PROGRESS, zero);
    if (const float* color = AvCaptureColor(data->GetRadiusColor())) {
        m_decal->SetShaderConstant(AVCAPTURE_CONST_OWNED, color);
        m_decal->SetShaderConstant(AVCAPTURE_CONST_CAPTURING, color);
    }
}

CAvGadgetCapturePoint::~CAvGadgetCapturePoint() {
    ReleaseBand();
    m_decal.Reset();
}

void CAvGadgetCapturePoint::ReleaseBand() {
    if (m_band)
        m_band->Release();
    m_band = nullptr;
    // So far away that the squared distance overflows to infinity, which makes the next
    // AdvanceKind build the geometry for a new band.
    m_lastCenter = {FLT_MAX, FLT_MAX, FLT_MAX};
}

Coord3f CAvGadgetCapturePoint::GetCenter() const {
    SectionPoint p;
    GetPosition(&p);
    IAvCapturePoint* data = m_gadget ? m_gadget->GetCapturePoint() : nullptr;
    const Coord2f c = data ? data->GetCenter() : Coord2f{p.x, p.y};
    return {c.x, c.y, p.z};
}

void CAvGadgetCapturePoint::UpdateDecal() {
    IAvCapturePoint* data = m_gadget ? m_gadget->GetCapturePoint() : nullptr;
    if (!m_decal || !data)
        return;
    const bool hidden = data->IsDecalHidden();
    if (hidden != m_decalHidden) {
        m_decal->SetHidden(hidden);
        m_decalHidden = hidden;
    }
    float b = data->GetCaptureValue();
    // Written so that a value that is not a number also ends up as 0.
    b = b > 0.0f ? (b < 1.0f ? b : 1.0f) : 0.0f;
    const uint32_t owned = data->GetOwnedColor();
    const uint32_t capturing = data->GetCaptureColor();
    // Without a side the constant is not set, so the decal keeps the colour it had.
    if (owned < AVCAPTURE_NO_SIDE)
        m_decal->SetShaderConstant(AVCAPTURE_CONST_OWNED, kSideColors[owned]);
    if (capturing < AVCAPTURE_NO_SIDE)
        m_decal->SetShaderConstant(AVCAPTURE_CONST_CAPTURING, kSideColors[capturing]);
    // The condition covers the whole && expression. With a value of 0.25 and side 2 capturing, an
    // unowned point shows 0.25; one owned by side 1 shows 0.75 unless neutral is allowed.
    const float progress = capturing != 0 && (data->IsNeutralAllowed() || owned == AVCAPTURE_NO_SIDE) ? b : 1.0f - b;
    const float value[4] = {progress, 0.0f, 0.0f, 0.0f};
    m_decal->SetShaderConstant(AVCAPTURE_CONST_PROGRESS, value);
}

void CAvGadgetCapturePoint::OnCapturePointRadiusHide() {
    if (m_band)
        m_band->SetVisible(false);
}

void CAvGadgetCapturePoint::OnCapturePointShapeSet() {
    IAvCapturePoint* data = m_gadget ? m_gadget->GetCapturePoint() : nullptr;
    if (!data)
        return;
    // The server may send the shape again: the band is built anew for it.
    ReleaseBand();
    m_band = AvCaptureRender()->CreateBand();
    if (!m_band)
        return;
    SectionPoint p;
    GetPosition(&p);
    // Holds only until the first AdvanceKind, which moves the band to GetCenter.
    m_band->SetPosition({p.x, p.y, p.z});
    const uint32_t color = data->GetRadiusColor();
    m_band->SetVisible(color != AVCAPTURE_NO_SIDE);
    static constexpr float one[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_band->SetShaderConstant(AVCAPTURE_CONST_BAND, one);
    OnCapturePointRadiusUpdate(color);
}

void CAvGadgetCapturePoint::OnCapturePointRadiusShow(uint32_t color) {
    if (!m_band)
        return;
    m_band->SetVisible(true);
    OnCapturePointRadiusUpdate(color);
}

void CAvGadgetCapturePoint::OnCapturePointRadiusUpdate(uint32_t color) {
    if (!m_band)
        return;
    const float* row = AvCaptureColor(color);
    // A colour past the table leaves the band with the one it had.
    DATA_CHECK_VOID(row, "capture point %u: band colour %u past the table", GetAgentId(), color);
    m_band->SetColor(AVCAPTURE_BAND_COLOR_VALUE, row);
}

void CAvGadgetCapturePoint::AdvanceKind(float dt) {
    if (!m_band)
        return;
    IAvCapturePoint* data = m_gadget ? m_gadget->GetCapturePoint() : nullptr;
    if (!data)
        return;
    const Coord3f c = GetCenter();
    m_band->SetPosition(c);
    m_textureScroll += dt * kScrollRate;
    m_band->SetTextureScroll(m_textureScroll);
    const float dx = c.x - m_lastCenter.x, dy = c.y - m_lastCenter.y, dz = c.z - m_lastCenter.z;
    if (dx * dx + dy * dy + dz * dz < kRebuildDistanceSq)
        return;
    // Stored before the shape is tested, so a refused shape is not tried again on each step, only
    // after another move of 5 units or a new shape. Until then the band keeps the geometry it has.
    m_lastCenter = c;
    AvCaptureShape shape;
    if (!data->GetShape(&shape) || !AvCaptureOutline(shape, {c.x, c.y}, &m_outline))
        return;
    AvBuildRibbonMesh(m_outline.Data(), m_outline.Count(), c, shape.heightRange, data->GetCollisionFlag(), &m_mesh);
    m_band->SetGeometry(m_mesh.vertices.Data(), m_mesh.vertices.Count(), m_mesh.indices.Data(),
                        m_mesh.indices.Count(), m_mesh.boxMin, m_mesh.boxMax);
    ++m_buildCount;
    if (m_decal) {
        SectionPoint p;
        GetPosition(&p);
        const float size = static_cast<float>(data->GetDecalSize());
        const float scale = size > 1.0f ? size : 1.0f;
        Matrix43 m;
        AvUtilMatrixFromAngles(&m, {p.x, p.y, p.z}, {0.0f, 0.0f, -GetYaw()});
        for (auto& row : m.m)
            for (int i = 0; i < 3; ++i)
                row[i] *= scale;
        m_decal->SetTransform(m, AvUtilSectionNumber(p.section));
    }
}

}  // namespace AgentView
