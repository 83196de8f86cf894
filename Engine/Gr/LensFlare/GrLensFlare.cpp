/*
 * Turns a list of flare elements into camera-facing quads, all lying on one plane 20 units in
 * front of the eye. Creation cleans the elements once; after that the setters only change the
 * time, intensity and light position the object carries. At draw time Output takes the eye and
 * view direction from the view matrix and passes them to GrLensFlareBuild, which places the quads
 * between the light's point on that plane and the view centre. The caller's buffers must match
 * GetVertexCount and GetIndexCount, which follow from the element count.
 */
#include "Engine/Gr/LensFlare/GrLensFlare.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrFvf.h"

namespace {

// GrLensFlareBuild writes this struct straight into the caller's vertex memory, so field order and
// size are part of the vertex format.
struct FlareVertex {
    Coord3f position;
    uint8_t color[4];
    float uv[2];
    float uvNext[2];
    float blend;
    float zero;
};
static_assert(sizeof(FlareVertex) == 40 && GrFvfCalcStride(GR_LENS_FLARE_FVF) == 40);

Coord3f Unit(const Coord3f& v) {
    const float lengthSq = MathDot(v, v);
    // A vector too short to normalise gives zero rather than a division by zero; GrLensFlareBuild
    // relies on this when the light sits exactly at the view centre.
    return lengthSq < 1e-12f ? Coord3f{0, 0, 0} : v * (1 / std::sqrt(lengthSq));
}

// The cell of frame f on a sheet of a columns: u0, v0, u1, v1.
void Cell(uint64_t f, uint32_t a, uint32_t b, float out[4]) {
    // Frames run along a row first. Frame 5 on 4 columns and 2 rows is column 1, row 1, giving
    // 0.25, 0.5, 0.5, 1.
    const float du = 1.0f / static_cast<float>(a), dv = 1.0f / static_cast<float>(b);
    out[0] = static_cast<float>(f % a) * du;
    out[1] = static_cast<float>(f / a) * dv;
    out[2] = out[0] + du;
    out[3] = out[1] + dv;
}

}  // namespace

class GrLensFlare final : public GrDynaset {
public:
    uint32_t GetFvf() override { return GR_LENS_FLARE_FVF; }
    bool LosesInformation(uint32_t) override { return true; }
    uint32_t Output(const GrDynasetOutputArgs& args) override;
    uint32_t GetIndexCount() override { return 6 * m_elements.Count(); }
    uint32_t GetVertexCount() override { return 4 * m_elements.Count(); }

    TArray<LensFlareElement> m_elements{5};
    // A double, so that small steps still add up after a long run.
    double m_time = 0;
    uint32_t m_flags = 0;
    // Starts at 0, which yields collapsed quads until an intensity is set.
    float m_intensity = 0;
    Coord3f m_light{0, 0, 0};

private:
    friend struct ::MemAccess;
    GrLensFlare() : GrDynaset(0, GR_DYNASET_LENS_FLARE) {}
    ~GrLensFlare() override = default;
};

GrLensFlare* GrLensFlareCreate(const LensFlareElement* elements, uint32_t count, uint32_t flags) {
    auto* flare = MemNew<GrLensFlare>(MemCategoryGetGrLensFlare());
    flare->AddRef();
    flare->m_flags = flags;
    flare->m_elements.Assign(elements, count);
    for (LensFlareElement& e : flare->m_elements) {
        // Frame counts divide by rows and columns, so neither may stay 0.
        e.rows = e.rows ? e.rows : 1;
        e.columns = e.columns ? e.columns : 1;
        e.width = e.width != 0 ? e.width : 1;
        e.height = e.height != 0 ? e.height : 1;
        // From turns to radians, once: 0.25 becomes pi / 2.
        e.rotation *= 2 * MATH_PI;
    }
    GrDynasetClearBounds(flare);
    return flare;
}

GrDynaset* GrLensFlareAsDynaset(GrLensFlare* flare) { return flare; }

static GrLensFlare* FlareCheck(GrLensFlare* flare) {
    IGrIdCast(flare, DDI_ID_DYNASET);
    return flare;
}

void GrLensFlareAddTime(GrLensFlare* flare, float seconds) {
    // One NaN or infinity added to the sum would stay in it for good.
    if (std::isfinite(seconds))
        FlareCheck(flare)->m_time += seconds;
}
void GrLensFlareSetIntensity(GrLensFlare* flare, float intensity) {
    FlareCheck(flare)->m_intensity = std::isfinite(intensity) ? intensity : 0;
}
void GrLensFlareSetLightPosition(GrLensFlare* flare, const Coord3f& position) { FlareCheck(flare)->m_light = position; }

void GrLensFlareBuild(GrLensFlare* flare, void* vertices, uint16_t* indices, const Coord3f& eye, const Coord3f& dir) {
    const uint32_t count = FlareCheck(flare)->m_elements.Count();
    if (!count)
        return;
    // Cleared before the early return below, so a hidden flare still fills its promised counts
    // with zero-area triangles.
    std::memset(vertices, 0, sizeof(FlareVertex) * 4 * count);
    std::memset(indices, 0, sizeof(uint16_t) * 6 * count);
    const Coord3f L = Unit(flare->m_light - eye);
    const float m = MathDot(dir, L);
    // Written as a negated comparison so that a NaN also leaves; it keeps 20 / m finite for a
    // light beside or behind the camera.
    if (!(m >= 1e-6f) || flare->m_intensity == 0)
        return;
    // The reference must not be nearly parallel to dir, or the cross product would vanish.
    const Coord3f reference = std::fabs(dir.z) < 0.99f ? Coord3f{0, 0, -1} : Coord3f{0, 1, 0};
    const Coord3f right = Unit(MathCross(dir, reference));
    const Coord3f up = Unit(MathCross(dir, right));
    // Dividing by the cosine m puts S on the same plane as C, 20 units along dir.
    const Coord3f S = eye + L * (20 / m);
    const Coord3f C = eye + dir * 20;
    const Coord3f T = Unit(C - S);
    const Coord3f N = MathCross(T, dir);
    // Equals 1 at the centre (m = 1) and 2.5 at 60 degrees (m = 0.5).
    const float k = (flare->m_flags & GR_LENS_FLARE_GROW) ? 3 * (1 - m * m) + m * m : 1;
    // How far the flare line has turned about the view centre.
    const float lineAngle = std::atan2(MathDot(T, up), MathDot(T, right));
    auto* out = static_cast<FlareVertex*>(vertices);
    for (uint32_t e = 0; e < count; ++e) {
        const LensFlareElement& el = flare->m_elements[e];
        const uint64_t frames = uint64_t{el.columns} * el.rows;
        // Wrapped by the sheet's period first: the frame and the fade stay exact.
        double t = el.fps > 0 ? std::fmod(static_cast<double>(el.fps) * flare->m_time, static_cast<double>(frames)) : 0;
        t = t > 0 ? t : 0;
        const uint64_t whole = static_cast<uint64_t>(t);
        // With 8 frames, 10 fps, time 1.25 and firstFrame 5: 12.5 wraps to 4.5, so f is 9 % 8 = 1,
        // next is 2 and the fade is 0.5.
        const uint64_t f = (whole + el.firstFrame) % frames, next = (f + 1) % frames;
        float cell[4], cellNext[4];
        Cell(f, el.columns, el.rows, cell);
        Cell(next, el.columns, el.rows, cellNext);
        const float fade = static_cast<float>(t - std::trunc(t));
        const float angle = el.rotation + el.spin * lineAngle;
        const float c = std::cos(angle), s = std::sin(angle);
        const Coord3f r = right * c + up * s, u = up * c - right * s;
        // Positions are not limited to 0..1: 2 mirrors the light's point through the view centre.
        const Coord3f centre = C * el.position + S * (1 - el.position) + N * el.offset;
        const Coord3f R = r * (el.width * k), U = u * (el.height * k);
        const Coord3f corners[4] = {centre - R - U, centre - R + U, centre + R - U, centre + R + U};
        // Clamped before the byte cast: alpha 128 at intensity 3 is 384 and becomes 255.
        const float alpha = std::fmin(std::fmax(static_cast<float>(el.color[3]) * flare->m_intensity, 0.0f), 255.0f);
        for (unsigned q = 0; q < 4; ++q) {
            FlareVertex& v = out[4 * e + q];
            // Must follow the order of corners: q >= 2 is the +R side, odd q the +U side.
            const bool bigU = q >= 2, bigV = q & 1;
            v.position = corners[q];
            std::memcpy(v.color, el.color, 3);
            v.color[3] = static_cast<uint8_t>(alpha);
            v.uv[0] = bigU ? cell[2] : cell[0];
            v.uv[1] = bigV ? cell[3] : cell[1];
            v.uvNext[0] = bigU ? cellNext[2] : cellNext[0];
            v.uvNext[1] = bigV ? cellNext[3] : cellNext[1];
            v.blend = fade;
            v.zero = 0;
        }
        const uint16_t base = static_cast<uint16_t>(4 * e);
        // Two triangles sharing the edge 1-2; element 1 gives 4, 5, 6, 6, 5, 7.
        const uint16_t six[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                 static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 1),
                                 static_cast<uint16_t>(base + 3)};
        std::memcpy(indices + 6 * e, six, sizeof six);
    }
}

uint32_t GrLensFlare::Output(const GrDynasetOutputArgs& args) {
    ASSERTMSG(args.fvf == GR_LENS_FLARE_FVF, "vertexFvf == 0x711");
    ASSERTMSG(args.vertexCount == GetVertexCount() && args.indexCount == GetIndexCount() && args.indices,
              "vertexCount == 4 * m_elements.Count()");
    Matrix43 view;
    view.SetIdentity();
    if (args.view)
        view = *args.view;
    Matrix43 inverse = view;
    inverse.Invert();
    // The eye is the translation column of the inverse view, and the view's third row is the
    // looking direction in world space. Without a view the camera is at the origin looking along
    // +z.
    const Coord3f eye{inverse.m[0][3], inverse.m[1][3], inverse.m[2][3]};
    const Coord3f dir = Unit({view.m[2][0], view.m[2][1], view.m[2][2]});
    GrLensFlareBuild(this, args.vertices, args.indices, eye, dir);
    *args.transformed = 1;
    return 1;
}
