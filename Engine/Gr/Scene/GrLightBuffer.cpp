/*
 * Accumulates a frame's lights into the bound target by drawing shapes that read the depth and
 * normal textures. The setters store inputs, and a change of input texture drops the cached
 * materials, which Render rebuilds when next needed. Render derives the camera constants, has the
 * output fill the frame's light table, then draws the first SH light as the sun, the volumes, and
 * the points and spots in table order, and finally clears the table. Device work goes through an
 * output interface, so passes set constants, state and textures before drawing a full-screen shape
 * or a mesh around the light. Passes that detour into a shadow map must bind the main target
 * again, and pushed transforms must be popped in balance.
 */
#include "Engine/Gr/Scene/GrLightBuffer.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrFrustum.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrRender2d.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrBuildShapes.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/Gr/Scene/GrLightMath.h"
#include "Engine/Gr/Scene/GrLightPrograms.h"

namespace {

// Frame constants.
constexpr uint32_t TOKEN_INV_VIEW_PROJ[4] = {0x3058C384, 0x30BAF97B, 0x311D2F72, 0x317F6569};
constexpr uint32_t TOKEN_LIGHT_PARAMS = 0x31F2C092;
constexpr uint32_t TOKEN_CAMERA_POS = 0x302EFDDD;
constexpr uint32_t TOKEN_TARGET_DEPTH = 0xB9198626;
constexpr uint32_t TOKEN_DEPTH_LINEAR = 0xEF47DC2C;
constexpr uint32_t TOKEN_NEAR_FAR = 0x368078C3;
// Sun.
constexpr uint32_t TOKEN_SH[3] = {0x4C47272B, 0x5989D4A6, 0xDB81F116};
constexpr uint32_t TOKEN_MAIN_VECTOR = 0xA176387E;
constexpr uint32_t TOKEN_MAIN_DIRECTION = 0x7807744A;
constexpr uint32_t TOKEN_MAIN_COLOUR = 0x894AF0B5;
// Written by both SunPass and VolumePass with the same values, because both sample the sun shadow
// texture.
constexpr uint32_t TOKEN_SUN_SHADOW = 0x42A1E67E;
// Point.
constexpr uint32_t TOKEN_POINT_POSITION = 0xCB3C6756;
constexpr uint32_t TOKEN_POINT_COLOUR = 0xC10FAEB4;
constexpr uint32_t TOKEN_POINT_LUMINANCE = 0x30257303;
// Spot.
constexpr uint32_t TOKEN_SPOT_POSITION = 0xCB3C6D89;
constexpr uint32_t TOKEN_SPOT_DIRECTION = 0xC04F8E1A;
constexpr uint32_t TOKEN_SPOT_COLOUR = 0xC10FB4E7;
constexpr uint32_t TOKEN_SPOT_FALLOFF = 0xD5BE8CBF;
constexpr uint32_t TOKEN_SPOT_AXES[2] = {0xD168573B, 0x35B390E4};
constexpr uint32_t TOKEN_SPOT_PROJECTED[3] = {0x35037A3D, 0x3DD6536E, 0x46A92C9F};
constexpr uint32_t TOKEN_SPOT_SHADOW[4] = {0x348464BD, 0x3D573DEE, 0x462A171F, 0x4EFCF050};
constexpr uint32_t TOKEN_SPOT_SHADOW_MAP = 0x368C09EC;
// A spot's own shadow map (GrSpotLight::RenderShadowMap).
constexpr uint32_t TOKEN_SHADOW_MAP_ROWS[4] = {0x30356CF0, 0x3097A2E7, 0x30F9D8DE, 0x315C0ED5};
// Volume.
constexpr uint32_t TOKEN_VOLUME_BOX = 0xEE4ECF46;
constexpr uint32_t TOKEN_VOLUME_SIZE = 0x47E0670C;
constexpr uint32_t TOKEN_VOLUME_VALUES = 0x36B611A0;
constexpr uint32_t TOKEN_VOLUME_PARAMS = 0x337C8E42;
// Combined shadow.
constexpr uint32_t TOKEN_COMBINED_PARAMS = 0xD0A5ADA3;
constexpr uint32_t TOKEN_COMBINED_SAMPLES[6] = {0x36FC136B, 0x3FCEEC9C, 0x48A1C5CD, 0x51749EFE, 0x5A47782F, 0x631A5160};
// Zeroed at creation.
constexpr uint32_t TOKEN_ZEROED[12] = {0x368C09EC, 0x35A12FD5, 0x3E740906, 0x4746E237, 0x5019BB68, 0x30356CF0,
                                       0x3097A2E7, 0x30F9D8DE, 0x315C0ED5, 0x31BE44CC, 0x32207AC3, 0x3282B0BA};

// Indexed by the GR_LIGHT_ACCUM_ material numbers, so the entries must stay in the order of those
// constants. BuildMaterials and RenderSpotShadow both read from it.
constexpr uint32_t MATERIAL_FLAGS[GR_LIGHT_ACCUM_MATERIALS] = {0x22000, 0x22000, 0x27000, 0x22000,
                                                               0x22000, 0x27000, 0x4000};
constexpr float SPHERE_RADIUS = 1.0823922f;
// The size of the sphere mesh relative to a light's range, as PointPass's inside test needs it. It
// must follow SPHERE_RADIUS: were it smaller, a camera just within the widened mesh would count as
// outside.
constexpr float SPHERE_REACH = 1.08239f;
// Equals 1/65535, the same depth step that SetupFrame takes off in the inverse matrix, so both
// ways of rebuilding a position from depth agree.
constexpr float DEPTH_EPSILON = 0.000015259022f;
// World units added on each side of a volume's box for the inside test. A camera close to a face
// then already gets the full-screen quad, before the near plane can cut into the box mesh.
constexpr float INSIDE_WIDEN = 64.0f;

void AccumPut(IGrLightAccumOutput* out, uint32_t token, float a, float b, float c, float d) {
    const float v[4] = {a, b, c, d};
    out->SetConstant(token, v);
}

// Row-vector 4 x 4 helpers.
void AccumMultiply44(const float a[16], const float b[16], float out[16]) {
    // With row vectors, a is applied first and b second. out must not be a or b, because it is
    // written while both are still being read.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = sum;
        }
}

// Gauss-Jordan with partial pivoting; a singular matrix gives identity.
void AccumInvert44(const float in[16], float out[16]) {
    // The left half holds the input and the right half starts as identity; the row steps that turn
    // the left half into identity leave the inverse on the right. Doubles keep rounding small
    // during elimination.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c)
            a[r][c] = c < 4 ? in[r * 4 + c] : (c - 4 == r ? 1.0 : 0.0);
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        // Written as a negated comparison so that a NaN pivot also takes the identity exit, not
        // just a zero or tiny one.
        if (!(std::fabs(a[pivot][col]) > 1e-30)) {
            for (int i = 0; i < 16; ++i)
                out[i] = i % 5 == 0 ? 1.0f : 0.0f;
            return;
        }
        if (pivot != col)
            for (int c = 0; c < 8; ++c)
                std::swap(a[pivot][c], a[col][c]);
        const double inv = 1.0 / a[col][col];
        for (int c = 0; c < 8; ++c)
            a[col][c] *= inv;
        // Clears the column in the rows above as well as below the pivot, so no back substitution
        // is needed afterwards.
        for (int r = 0; r < 4; ++r)
            if (r != col) {
                // Saved first, because the loop below overwrites a[r][col] itself.
                const double f = a[r][col];
                for (int c = 0; c < 8; ++c)
                    a[r][c] -= f * a[col][c];
            }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r * 4 + c] = static_cast<float>(a[r][c + 4]);
}

// Row vector times matrix, without the divide by w, which is left to the caller. out must not be
// p.
void AccumTransform(const float p[4], const float m[16], float out[4]) {
    for (int c = 0; c < 4; ++c)
        out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + p[3] * m[12 + c];
}

Coord3f AccumSub(const Coord3f& a, const Coord3f& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Coord3f AccumScale(const Coord3f& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
// One channel above zero is enough. Black and purely negative colours give false, which selects
// PointPass's other states.
bool AccumPositive(const Coord3f& c) { return c.x > 0 || c.y > 0 || c.z > 0; }

// Takes the new reference before dropping the old one, so passing the texture already in the slot
// cannot free it in between. A null texture just empties the slot.
void AccumSwap(GrTexture** slot, GrTexture* texture) {
    if (texture)
        texture->AddRef();
    if (*slot)
        (*slot)->Release();
    *slot = texture;
}

// A spot shadow map's region of its target, drawn from the shadow camera.
struct ShadowMapJob {
    // Holds plain pointers without references: the textures, camera and size array must outlive
    // the ShadowMapBegin call that reads them.
    GrTexture* target;
    GrCamera* shadowCamera;
    GrScene* scene;
    const uint32_t* targetSize;
    // Side of the region in target pixels. ShadowMapBegin divides it by the target's width alone
    // and uses the fraction for both axes.
    float texels;
    uint32_t renderFlags;
    bool casters;
};

// The region (texels over the target width, clamped to the target) at the
// target's lower left, its depth cleared, the shadow camera on the current
// transforms and, when asked, the casters drawn with a depth bias.
void ShadowMapBegin(IGrLightAccumOutput* out, const ShadowMapJob& job) {
    // For example, 512 texels on a target 2048 wide give c = 0.25 and the viewport (0, 0.75, 0.25,
    // 1). A target narrower than the region is clamped to 1, and a width of 0 also gives 1.
    const float c =
        std::fmin(std::fmax(job.targetSize[0] ? job.texels / static_cast<float>(job.targetSize[0]) : 1.0f, 0.0f), 1.0f);
    out->SetRenderTarget(job.target, job.target);
    out->SetViewport(0, 1 - c, c, 1);
    out->ClearDepth();
    GrCameraSetScene(job.shadowCamera, job.scene);
    // Captures the view and projection now on the transform stacks, so the caller must have loaded
    // the spot's exact projection before this, and the casters must be drawn after it.
    GrCameraCaptureFrustum(job.shadowCamera);
    if (job.casters) {
        out->SetDepthBias(3.0f);
        out->RenderCasters(job.shadowCamera, job.renderFlags);
        // Set back to 0 so that the bias does not carry over into the light passes.
        out->SetDepthBias(0.0f);
    }
}

// Publishes the texel size (1/width, 1/height, with 1 for a zero size) and restores the full
// viewport. The shadow target stays bound: whoever draws next into another target must bind it.
void ShadowMapEnd(IGrLightAccumOutput* out, const uint32_t targetSize[2]) {
    AccumPut(out, TOKEN_SPOT_SHADOW_MAP, 0.000030518044f, 0, targetSize[0] ? 1.0f / targetSize[0] : 1.0f,
        targetSize[1] ? 1.0f / targetSize[1] : 1.0f);
    out->SetViewport(0, 0, 1, 1);
}

// The cone's side axes: u across the direction from a helper that is not
// parallel to it, v across both.
void SpotAxes(const Coord3f& dir, Coord3f* u, Coord3f* v) {
    // Near the y axis the cross product with (0, 1, 0) would shrink towards zero and could not be
    // normalised, so z takes over from |y| = 0.95. A direction of (0, 0, 1) gives u = (1, 0, 0)
    // and v = (0, 1, 0).
    const Coord3f h = std::fabs(dir.y) < 0.95f ? Coord3f{0, 1, 0} : Coord3f{0, 0, -1};
    *u = GrLightNormalize(GrLightCross(h, dir));
    *v = GrLightNormalize(GrLightCross(dir, *u));
}

// Loads the spot's view and a slightly deeper projection into the pushed
// stacks and gives their product; the caller loads the exact projection
// with SpotExactProjection once it has read the product.
void SpotViewProjection(const GrSpotLightRecord& r, float halfWidth, const Coord3f& u, float viewProjection[16]) {
    // Writes over the top of both stacks, so the caller must have pushed them. u serves as the up
    // vector, which keeps the map's axes in line with the cone axes that SpotPass sends.
    GrTransLoadIdentity(GR_TRANSFORM_VIEW);
    const Coord3f target = {r.position.x + r.direction.x, r.position.y + r.direction.y, r.position.z + r.direction.z};
    GrTransLookAt(GR_TRANSFORM_VIEW, &r.position, &target, &u);
    const float rect[4] = {-halfWidth, -halfWidth, halfWidth, halfWidth};
    // The near distance is a 1024th of the range, at least 10 but always 0.1 short of the far
    // distance: a range of 20480 gives 20, 2048 gives 10, and 5 gives 4.9. SpotHasFrustum's limit
    // of 0.1 keeps it positive.
    const float nearDist = std::fmin(std::fmax(r.farDist / 1024.0f, 10.0f), r.farDist - 0.1f);
    GrTransLoadIdentity(GR_TRANSFORM_PROJECTION);
    // Both distances are scaled by 1.003, so depths computed through this matrix differ slightly
    // from those drawn into the map with SpotExactProjection.
    GrTransFrustumInfinite(GR_TRANSFORM_PROJECTION, rect, nearDist * 1.003f, r.farDist * 1.003f);
    float view44[16], projection44[16];
    GrTransGetMatrices44(view44, projection44);
    AccumMultiply44(view44, projection44, viewProjection);
}

void SpotExactProjection(const GrSpotLightRecord& r, float halfWidth) {
    const float rect[4] = {-halfWidth, -halfWidth, halfWidth, halfWidth};
    // Must stay the same formula as in SpotViewProjection; otherwise the drawn map and the matrix
    // used to read it would disagree by more than the 1.003 factor.
    const float nearDist = std::fmin(std::fmax(r.farDist / 1024.0f, 10.0f), r.farDist - 0.1f);
    GrTransLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrTransFrustumInfinite(GR_TRANSFORM_PROJECTION, rect, nearDist, r.farDist);
}

// The shadow-map matrix: the spot's view-projection into the map's region
// (e = shadow texels over the target width), transposed into four rows.
void SpotShadowRows(IGrLightAccumOutput* out, const uint32_t tokens[4], const float viewProjection[16], float e) {
    // After the divide by w, x from -1 to 1 becomes 0 to e, and y is flipped so that 1 becomes 0
    // and -1 becomes e. With 512 texels on a target 2048 wide, e is 0.25 and the middle of the
    // spot's view lands at (0.125, 0.125).
    const float scale[16] = {e / 2, 0, 0, 0, 0, -e / 2, 0, 0, 0, 0, 1, 0, e / 2, e / 2, 0, 1};
    float m[16];
    AccumMultiply44(viewProjection, scale, m);
    for (int row = 0; row < 4; ++row)
        AccumPut(out, tokens[row], m[row], m[4 + row], m[8 + row], m[12 + row]);
}

// Whether the spot has a frustum to project or cast shadows through: a
// cone with width and a range beyond its near plane.
bool SpotHasFrustum(const GrSpotLightRecord& r, float halfWidth) {
    // The comparisons also reject NaN, and isfinite rejects an infinite width. The lower limit on
    // the range matches the 0.1 that the near-plane formula subtracts.
    return r.farDist > 0.1f && halfWidth >= 0.001f && std::isfinite(halfWidth);
}

// Reference counted, starting at one reference held by the creator. It keeps a reference on each
// texture it is given and owns its meshes, materials, white texture and shadow camera. Materials
// are a cache over the input textures, rebuilt by Render after SetInput has dropped them.
class CGrLightAccum final : public IGrLightAccum {
public:
    explicit CGrLightAccum(IGrLightAccumOutput* output);
    ~CGrLightAccum() override;

    uint32_t Release() override {
        const uint32_t left = --m_refCount;
        if (!left)
            MemDelete(this);
        return left;
    }
    void AddRef() override { ++m_refCount; }
    uint32_t GetRefCount() override { return m_refCount; }
    void SetDepth(GrTexture* texture) override { SetInput(&m_depth, texture); }
    void SetLargeShadowMaps(bool large) override { m_largeShadow = large; }
    void SetSunAmbient(GrTexture* texture) override { SetInput(&m_sunAmbient, texture); }
    void SetSpotShadowTarget(GrTexture* texture) override { SetInput(&m_spotShadowTarget, texture); }
    void SetNormalSpec(GrTexture* texture) override { SetInput(&m_normalSpec, texture); }
    // s above zero selects the states that use the shadow, and it also scales p when the constant
    // is written. The numbers go out with each pass, so changing them alone keeps the materials.
    void SetSunShadow(GrTexture* texture, float s, float p, float q) override {
        SetInput(&m_sunShadow, texture);
        m_sunS = s;
        m_sunP = p;
        m_sunQ = q;
    }
    // These choose among the sun's states and switch the combined shadow on or off. No material
    // depends on them, so nothing is rebuilt.
    void SetSunOptions(bool selector1, bool selector2, bool combinedShadow) override {
        m_selector1 = selector1;
        m_selector2 = selector2;
        m_combinedOn = combinedShadow;
    }
    // Swaps the target without dropping the materials, because no material lists it: it is drawn
    // into and then bound to a stage directly. The source texture, in contrast, is in a material's
    // list and goes through SetInput.
    void SetCombinedShadow(GrTexture* target, int32_t size, const float parameters[4]) override {
        m_combinedSize = size;
        std::memcpy(m_combinedParams, parameters, sizeof m_combinedParams);
        if (target != m_combinedTarget)
            AccumSwap(&m_combinedTarget, target);
    }
    void SetCombinedShadowSource(GrTexture* texture) override { SetInput(&m_combinedSource, texture); }
    void SetTarget(GrTexture* texture) override { SetInput(&m_target, texture); }
    void SetLightParameters(float a, float b) override {
        m_paramA = a;
        m_paramB = b;
    }
    void Render(GrCamera* camera) override;

private:
    // Returns early for an unchanged texture, so callers may set the same inputs every frame
    // without forcing a rebuild. A real change drops the materials, since they were created with
    // the old texture list.
    void SetInput(GrTexture** slot, GrTexture* texture) {
        if (*slot == texture)
            return;
        AccumSwap(slot, texture);
        ReleaseMaterials();
    }
    void ReleaseMaterials();
    void BuildMaterials();
    // Fills the slot of an absent optional texture with white, so that texture lists keep their
    // fixed order and length. The result is borrowed, with no added reference.
    GrTexture* OrWhite(GrTexture* t) const { return t ? t : m_white; }
    void SetupFrame(GrCamera* camera);
    void UpdateCombinedShadow();
    void SunPass(const GrShLightRecord& sun);
    void VolumePass(const GrVolumeLight* light);
    void PointPass(const Coord3f& position, const Coord3f& colour, float nearDist, float farDist);
    void SpotPass(GrCamera* camera, const GrSpotLight* light, float fade);
    void LoadCameraTransforms();
    void RenderSpotShadow(GrCamera* camera, const GrSpotLight* light);

    // Either the caller's output, which is not owned and must outlive this object, or the same
    // object as m_ownOutput.
    IGrLightAccumOutput* m_out;
    CGrLightAccumDeviceOutput* m_ownOutput = nullptr;
    uint32_t m_refCount = 1;
    int32_t m_combinedSize = -1;
    float m_combinedParams[4] = {};
    GrTexture* m_depth = nullptr;
    GrGeoSet* m_box = nullptr;
    GrGeoSet* m_cone = nullptr;
    GrGeoSet* m_sphere = nullptr;
    GrGeoSet* m_triangle = nullptr;
    bool m_materialsValid = false;
    bool m_largeShadow = false;
    GrMaterial* m_materials[GR_LIGHT_ACCUM_MATERIALS] = {};
    bool m_combinedOn = false, m_selector1 = false, m_selector2 = false;
    GrTexture* m_sunAmbient = nullptr;
    GrTexture* m_spotShadowTarget = nullptr;
    GrTexture* m_normalSpec = nullptr;
    GrTexture* m_sunShadow = nullptr;
    float m_sunS = 0, m_sunP = 0, m_sunQ = 0;
    GrTexture* m_white = nullptr;
    float m_paramB = 4.0f, m_paramA = 0.25f;
    GrCamera* m_shadowCamera = nullptr;
    GrTexture* m_combinedTarget = nullptr;
    GrTexture* m_combinedSource = nullptr;
    GrTexture* m_target = nullptr;
    float m_viewProjection[16] = {};
    GrMatrix m_view = {}, m_projection = {};
    // The frame's camera record.
    Coord3f m_eye = {}, m_apex = {}, m_viewAxis = {};
    // m_nearCorner is the distance from the middle of the near plane to one of its corners;
    // PointPass adds it to a light's reach.
    float m_nearCorner = 0, m_near = 0, m_far = 0;
    uint32_t m_targetSize[2] = {};
    // The reciprocal of the sun's main intensity for this frame, or 1 without a sun. It scales the
    // luminance that PointPass sends.
    float m_pointScale = 1;
};

CGrLightAccum::CGrLightAccum(IGrLightAccumOutput* output) : m_out(output) {
    if (!m_out) {
        m_ownOutput = MemNew<CGrLightAccumDeviceOutput>(MemCategoryGetGrLight());
        m_out = m_ownOutput;
    }
    // One triangle that covers the whole square from -1 to 1: its slanted edge runs from (-1, -3)
    // to (3, 1) and passes exactly through the corner (1, -1).
    const float triangle[9] = {-1, -3, 0, -1, 1, 0, 3, 1, 0};
    const uint16_t triangleIndices[3] = {0, 1, 2};
    m_triangle = GrGeoCreate(3, GR_FVF_POSITION, triangle, 3, triangleIndices, MemCategoryGetGrLight(), 1);
    // Vertex 0 is the tip at the origin; vertices 1 to 16 form a circle of radius 1 at z = 1. The
    // mesh has unit size, so it serves every spot.
    float cone[17 * 3] = {};
    for (int i = 0; i < 16; ++i) {
        const double a = 2.0 * M_PI * i / 16.0;
        cone[3 + i * 3] = static_cast<float>(std::cos(a));
        cone[3 + i * 3 + 1] = static_cast<float>(std::sin(a));
        cone[3 + i * 3 + 2] = 1;
    }
    // 16 side triangles and 14 cap triangles of 3 indices each: 48 + 42 = 90. Changing the number
    // of segments means changing this size, the vertex array and the counts given to GrGeoCreate
    // together.
    uint16_t coneIndices[90];
    uint32_t n = 0;
    for (uint16_t j = 1; j <= 16; ++j) {
        coneIndices[n++] = 0;
        // The modulo closes the ring: for j = 16 it gives 0 + 1, the first circle vertex again.
        coneIndices[n++] = static_cast<uint16_t>(j % 16 + 1);
        coneIndices[n++] = j;
    }
    // The cap is a fan around vertex 1, from (1, 2, 3) for k = 0 to (1, 15, 16) for k = 13.
    for (uint16_t k = 0; k < 14; ++k) {
        coneIndices[n++] = 1;
        coneIndices[n++] = static_cast<uint16_t>(k + 2);
        coneIndices[n++] = static_cast<uint16_t>(k + 3);
    }
    m_cone = GrGeoCreate(17, GR_FVF_POSITION, cone, 90, coneIndices, MemCategoryGetGrLight(), 1);
    const Coord3f origin = {0, 0, 0}, one = {1, 1, 1};
    m_sphere = GrBuildSphere(&origin, 8, SPHERE_RADIUS, 8);
    m_box = GrBuildBox(&origin, &one);
    m_white = GrBuildColorTextureDefault(0xFFFFFFFF);
    m_shadowCamera = GrCameraCreateWithOcclusion();
    AccumPut(m_out, TOKEN_LIGHT_PARAMS, 0, 0, 0, 0);
    // The list includes the tokens for the spot shadow map's texel size and the four shadow map
    // rows, so these read as zero until a shadow pass writes them.
    for (uint32_t token : TOKEN_ZEROED)
        AccumPut(m_out, token, 0, 0, 0, 0);
}

CGrLightAccum::~CGrLightAccum() {
    ReleaseMaterials();
    for (GrTexture** t : {&m_depth, &m_sunAmbient, &m_spotShadowTarget, &m_normalSpec, &m_sunShadow, &m_white,
                          &m_combinedTarget, &m_combinedSource, &m_target})
        AccumSwap(t, nullptr);
    for (GrGeoSet* g : {m_box, m_cone, m_sphere, m_triangle})
        if (g)
            GrGeoRelease(g);
    if (m_shadowCamera)
        m_shadowCamera->Release();
    // Deleted last, and only when the constructor made it; an output passed in by the caller is
    // left alone.
    if (m_ownOutput)
        MemDelete(m_ownOutput);
}

void CGrLightAccum::ReleaseMaterials() {
    for (GrMaterial*& m : m_materials) {
        if (m)
            m->Release();
        m = nullptr;
    }
    m_materialsValid = false;
}

// Starts by releasing whatever is left, so it can be called at any time without leaking. m_depth
// and m_normalSpec go in as they are, since Render returns early when either is null, while the
// optional textures fall back to white.
void CGrLightAccum::BuildMaterials() {
    ReleaseMaterials();
    const bool second = (m_out->GetMetric(28) & 0x20) != 0;
    auto make = [&](uint32_t which, std::initializer_list<GrTexture*> list) {
        // The second program set reads a RAWZ depth texture.
        m_materials[which] = m_out->CreateMaterial(which | (second ? GR_LIGHT_ACCUM_RAWZ : 0),
                                                   static_cast<uint32_t>(list.size()),
                                                   list.begin(), MATERIAL_FLAGS[which]);
    };
    make(GR_LIGHT_ACCUM_SUN, {OrWhite(m_sunAmbient), m_normalSpec, m_depth, m_white});
    make(GR_LIGHT_ACCUM_SPOT, {OrWhite(m_spotShadowTarget), m_normalSpec, m_depth, m_white});
    make(GR_LIGHT_ACCUM_POINT, {m_normalSpec, m_depth});
    make(GR_LIGHT_ACCUM_PORTAL, {m_normalSpec, m_depth});
    // The four white entries hold the places where VolumePass puts the volume's rgbm, sh, offset
    // and sparse textures, so one material serves all volumes.
    make(GR_LIGHT_ACCUM_VOLUME,
         {m_normalSpec, m_depth, m_white, m_white, m_white, m_white, OrWhite(m_sunShadow)});
    make(GR_LIGHT_ACCUM_COMBINED, {OrWhite(m_combinedSource), m_white});
    make(GR_LIGHT_ACCUM_PICKUP, {m_white});
    m_materialsValid = true;
}

// Fills the camera record that the passes test against and sends the constants that are the same
// for the whole frame. It must run before any pass, and while the main target is still bound,
// because it reads that target's size.
void CGrLightAccum::SetupFrame(GrCamera* camera) {
    const GrFrustum* frustum = camera->m_frustum;
    GrFrustumGetViewProjection44(frustum, m_viewProjection);
    m_view = frustum->m_view;
    m_projection = frustum->m_projection;
    float inverse[16];
    AccumInvert44(m_viewProjection, inverse);
    // Subtracting a 65535th of the z row from the constant row is the same as lowering every depth
    // by 1/65535 before it is transformed back to world space.
    for (int c = 0; c < 4; ++c)
        inverse[12 + c] -= inverse[8 + c] / 65535.0f;
    const float w = inverse[15] != 0 ? inverse[15] : 1.0f;
    // This is the clip point (0, 0, 0) taken back to world space, the middle of the near plane.
    // The distance from it to the corner below is thus half the near plane's diagonal.
    m_eye = {inverse[12] / w, inverse[13] / w, inverse[14] / w};
    const float corner[4] = {1, 1, 0, 1};
    float unprojected[4];
    AccumTransform(corner, inverse, unprojected);
    const float cw = unprojected[3] != 0 ? unprojected[3] : 1.0f;
    const Coord3f nearCorner = {unprojected[0] / cw, unprojected[1] / cw, unprojected[2] / cw};
    const Coord3f toCorner = AccumSub(nearCorner, m_eye);
    m_nearCorner = std::sqrt(GrLightDot(toCorner, toCorner));
    // The view's forward axis in world space: the view rotation's third
    // row read as a column.
    m_viewAxis = GrLightNormalize({m_view.m[2][0], m_view.m[2][1], m_view.m[2][2]});

    // Each constant holds one matrix column, so a dot product of the clip position with constant r
    // gives component r of the result.
    for (int r = 0; r < 4; ++r)
        AccumPut(m_out, TOKEN_INV_VIEW_PROJ[r], inverse[r], inverse[4 + r], inverse[8 + r], inverse[12 + r]);
    AccumPut(m_out, TOKEN_LIGHT_PARAMS, m_paramA, m_paramB, 0.0078125f, 128.0f);
    // The point that the inside tests start from, and also the camera position sent to the
    // shaders.
    m_apex = frustum->m_corners[0];
    AccumPut(m_out, TOKEN_CAMERA_POS, m_apex.x, m_apex.y, m_apex.z, 0);
    // RenderSpotShadow uses this size for the spot shadow target too, so that texture must have
    // the same dimensions as the main target.
    m_out->GetTargetSize(m_targetSize);
    const float* range = GrFrustumGetDepthRange(frustum);
    m_near = range[0];
    m_far = range[1];
    const float depth = m_far - m_near != 0 ? m_far - m_near : 1.0f;
    // The last two values map view depth to 0 at near and 1 at far as depth * z - w. With near 10
    // and far 1010 they are 0.001 and 0.01, so a depth of 510 gives 0.5.
    AccumPut(m_out, TOKEN_TARGET_DEPTH, 1.0f / static_cast<float>(m_targetSize[0] ? m_targetSize[0] : 1),
        1.0f / static_cast<float>(m_targetSize[1] ? m_targetSize[1] : 1), 1.0f / depth, m_near / depth);
    // These turn a stored depth d back into view depth as x / (d + y). With near 10 and far 1000,
    // x is about -10.1 and y about -1.0101, so d = 0 gives about 10.
    AccumPut(m_out, TOKEN_DEPTH_LINEAR, -m_near * m_far / depth, -m_far / depth - DEPTH_EPSILON, 0, 0);
    AccumPut(m_out, TOKEN_NEAR_FAR, m_near, m_far, 0, 0);
}

// Needed before drawing a box, sphere or cone mesh, which stands in the world, unlike the
// full-screen shapes. It overwrites the stack tops that Render pushed, and Render's pops bring
// back the caller's transforms.
void CGrLightAccum::LoadCameraTransforms() {
    GrTransLoadMatrix(GR_TRANSFORM_VIEW, &m_view);
    GrTransLoadMatrix(GR_TRANSFORM_PROJECTION, &m_projection);
}

// Needs the depth and normal textures and a camera with a frustum; otherwise it returns before
// touching the light table or the transforms. It does not bind m_target at the start, only after
// shadow detours, so the caller must already have m_target and m_depth bound.
void CGrLightAccum::Render(GrCamera* camera) {
    ASSERTMSG(camera, "camera");
    ASSERTMSG(m_depth, "m_depth");
    ASSERTMSG(m_normalSpec, "m_normalSpec");
    if (!camera || !m_depth || !m_normalSpec || !camera->m_frustum)
        return;
    if (!m_materialsValid)
        BuildMaterials();
    SetupFrame(camera);

    GrTransPush(GR_TRANSFORM_VIEW);
    GrTransPush(GR_TRANSFORM_PROJECTION);
    GrTransLoadIdentity(GR_TRANSFORM_VIEW);
    const Coord3f eye = {0, 0, -1}, origin = {0, 0, 0}, up = {0, 1, 0};
    GrTransLookAt(GR_TRANSFORM_VIEW, &eye, &origin, &up);
    GrTransLoadIdentity(GR_TRANSFORM_PROJECTION);
    const float unit[4] = {0, 0, 1, 1};
    GrTransOrtho(GR_TRANSFORM_PROJECTION, unit, m_near, m_far);

    // Fills the frame's light table, which all the counts, indices and weights below read. It must
    // come before the passes, and GrLightClearFrame only after the last of them.
    m_out->SetupLights(camera);
    m_pointScale = 1;
    if (GrLightGetCount(DDI_LIGHT_SH)) {
        // Runs before the sun pass because its result must already be bound when the sun is drawn.
        UpdateCombinedShadow();
        GrLight* light = GrLightGetTableLight(GrLightGetFirstIndex(DDI_LIGHT_SH));
        ASSERTMSG(light && light->m_type == DDI_LIGHT_SH, "light.m_type == DDI_LIGHT_SH");
        if (light && light->m_type == DDI_LIGHT_SH) {
            const GrShLightRecord& sun = static_cast<GrShLight*>(light)->Record();
            SunPass(sun);
            // An intensity of 2 gives 0.5. The floor of 0.001 limits the scale to 1000 when the
            // sun is dark. It is set before the point loop, which uses it.
            m_pointScale = 1.0f / std::fmax(sun.mainIntensity, 0.001f);
        }
    }
    // The table is ordered by kind, so the volumes occupy consecutive places from this index on.
    const uint32_t firstVolume = GrLightGetFirstIndex(DDI_LIGHT_VOLUME);
    for (uint32_t i = 0; i < GrLightGetCount(DDI_LIGHT_VOLUME); ++i) {
        GrLight* light = GrLightGetTableLight(firstVolume + i);
        ASSERTMSG(light && light->m_type == DDI_LIGHT_VOLUME, "light.m_type == DDI_LIGHT_VOLUME");
        if (light && light->m_type == DDI_LIGHT_VOLUME)
            VolumePass(static_cast<GrVolumeLight*>(light));
    }
    // Points and spots, in table order.
    for (uint32_t i = 0; i < GrLightGetCount(DDI_LIGHTS); ++i) {
        GrLight* light = GrLightGetTableLight(i);
        const float fade = GrLightGetTableWeight(i);
        if (!light)
            continue;
        if (light->m_type == DDI_LIGHT_POINT) {
            const GrPointLightRecord& r = static_cast<GrPointLight*>(light)->Record();
            // A point light fades by its colour alone. SpotPass receives the weight itself,
            // because it also decides whether a shadow is drawn.
            PointPass(r.position, AccumScale(r.color, fade), r.nearDist, r.farDist);
        } else if (light->m_type == DDI_LIGHT_SPOT) {
            SpotPass(camera, static_cast<GrSpotLight*>(light), fade);
        }
    }
    GrLightClearFrame();
    GrTransPop(GR_TRANSFORM_VIEW, 1);
    GrTransPop(GR_TRANSFORM_PROJECTION, 1);
}

// Does nothing unless the option is on, the device reports feature bit 1, and a target with a
// positive size is set. Otherwise it filters the source into m_combinedTarget, binds the main
// target and depth again for the passes that follow, and puts the result on stage 5.
void CGrLightAccum::UpdateCombinedShadow() {
    if (!m_combinedOn || !(GrDeviceGetFeatureFlags() & 1) || !m_combinedTarget || m_combinedSize <= 0)
        return;
    m_out->Begin("UpdateCombinedShadow");
    m_out->SetMaterial(m_materials[GR_LIGHT_ACCUM_COMBINED]);
    m_out->SetConstant(TOKEN_COMBINED_PARAMS, m_combinedParams);
    float samples[6][4];
    GrLightAccumCombinedSamples(m_combinedParams[0], m_combinedParams[1], m_combinedSize, samples);
    for (int i = 0; i < 6; ++i)
        m_out->SetConstant(TOKEN_COMBINED_SAMPLES[i], samples[i]);
    m_out->SetRenderTarget(m_combinedTarget, nullptr);
    m_out->DrawQuad(1);
    m_out->End();
    m_out->SetRenderTarget(m_target, m_depth);
    m_out->BindTexture(m_combinedTarget, 5);
}

void CGrLightAccum::SunPass(const GrShLightRecord& sun) {
    const float* sh[3] = {sun.red, sun.green, sun.blue};
    for (int i = 0; i < 3; ++i)
        m_out->SetConstant(TOKEN_SH[i], sh[i]);
    m_out->SetConstant(TOKEN_MAIN_VECTOR, sun.mainVector);
    AccumPut(m_out, TOKEN_MAIN_DIRECTION, sun.mainDirection.x, sun.mainDirection.y, sun.mainDirection.z,
        sun.mainParameter);
    AccumPut(m_out, TOKEN_MAIN_COLOUR, sun.mainColor.x, sun.mainColor.y, sun.mainColor.z, sun.mainIntensity);
    // The second value is already multiplied by s, so it vanishes together with the shadow when s
    // is 0.
    AccumPut(m_out, TOKEN_SUN_SHADOW, m_sunS, m_sunP * m_sunS, m_sunQ, 0);
    m_out->Begin("AccumLightSunSh");
    m_out->SetMaterial(m_materials[GR_LIGHT_ACCUM_SUN]);
    // The materials stay the same for all options; the state pair picks the variant and must agree
    // with the constants and textures set around it.
    const GrLightAccumState state = GrLightAccumSunState(m_selector1, m_selector2, m_combinedOn, m_sunS);
    m_out->SetState(state.low, state.high);
    GrTexture* textures[4] = {m_normalSpec, m_depth, OrWhite(m_sunAmbient), OrWhite(m_sunShadow)};
    m_out->SetTextures(4, textures);
    m_out->DrawGeo(m_triangle);
    m_out->End();
}

void CGrLightAccum::VolumePass(const GrVolumeLight* light) {
    const GrVolumeLightData& v = light->Data();
    float margin;
    // A volume without its main texture, or whose parameters give no usable margin, is skipped
    // before any constant is written.
    if (!v.rgbm || !GrLightAccumVolumeMargin(v, &margin))
        return;
    const Coord3f mins = {v.mins.x - margin, v.mins.y - margin, v.mins.z - margin};
    const Coord3f maxs = {v.maxs.x + margin, v.maxs.y + margin, v.maxs.z + margin};
    const Coord3f size = AccumSub(maxs, mins);
    // The longest side, held above zero for the divisions below. The size is sent relative to it:
    // a box of 200 by 100 by 50 gives edge 200 and proportions (1, 0.5, 0.25).
    const float edge = std::fmax(std::fmax(std::fmax(size.x, size.y), size.z), 0.000001f);
    AccumPut(m_out, TOKEN_VOLUME_BOX, mins.x, mins.y, mins.z, edge);
    AccumPut(m_out, TOKEN_VOLUME_SIZE, size.x / edge, size.y / edge, size.z / edge, margin);
    AccumPut(m_out, TOKEN_VOLUME_VALUES, static_cast<float>(v.firstValue), static_cast<float>(v.secondValue),
        static_cast<float>(v.further[1]), v.scalar);
    m_out->SetConstant(TOKEN_VOLUME_PARAMS, v.params);
    AccumPut(m_out, TOKEN_SUN_SHADOW, m_sunS, m_sunP * m_sunS, m_sunQ, 0);
    const bool inside = m_apex.x >= mins.x - INSIDE_WIDEN && m_apex.x <= maxs.x + INSIDE_WIDEN &&
                        m_apex.y >= mins.y - INSIDE_WIDEN && m_apex.y <= maxs.y + INSIDE_WIDEN &&
                        m_apex.z >= mins.z - INSIDE_WIDEN && m_apex.z <= maxs.z + INSIDE_WIDEN;
    const bool flag = (light->GetFlags() & GR_LIGHT_FLAG_VOLUME_STATES) != 0;
    m_out->Begin("AccumLightVolume");
    m_out->SetMaterial(m_materials[GR_LIGHT_ACCUM_VOLUME]);
    // The state depends on inside just as the shape drawn below does; the two choices must stay in
    // step.
    const GrLightAccumState state = GrLightAccumVolumeState(inside, flag, m_sunS);
    m_out->SetState(state.low, state.high);
    GrTexture* textures[7] = {m_normalSpec, m_depth, v.rgbm, OrWhite(v.sh), OrWhite(v.offset), OrWhite(v.sparse),
                              OrWhite(m_sunShadow)};
    m_out->SetTextures(7, textures);
    if (inside) {
        m_out->DrawQuad(0);
    } else {
        LoadCameraTransforms();
        m_out->DrawGeo(m_box);
    }
    m_out->End();
}

void CGrLightAccum::PointPass(const Coord3f& position, const Coord3f& colour, float nearDist, float farDist) {
    AccumPut(m_out, TOKEN_POINT_POSITION, position.x, position.y, position.z, farDist);
    const float span = farDist - nearDist;
    // The colour goes out as absolute values, and its sign is carried by the state instead: (-1,
    // -0.5, 0) is sent as (1, 0.5, 0) with the states for a non-positive colour. The last value
    // falls back to 1 when near and far coincide.
    AccumPut(m_out, TOKEN_POINT_COLOUR, std::fabs(colour.x), std::fabs(colour.y), std::fabs(colour.z),
        span != 0 ? 1.0f / span : 1.0f);
    // Uses the signed colour, unlike the constant above. The weights add up to 1, so white of
    // strength 1 under a sun of intensity 2 gives 0.5.
    AccumPut(m_out, TOKEN_POINT_LUMINANCE, (0.2125f * colour.x + 0.7154f * colour.y + 0.0721f * colour.z) * m_pointScale,
        0, 0, 0);
    const Coord3f d = AccumSub(m_apex, position);
    // With a range of 100 and a near corner distance of 12, a camera closer than about 120.2
    // counts as inside. The near plane could then cut the sphere mesh open, so a full-screen quad
    // is drawn instead. Squares are compared to avoid a root.
    const float reach = farDist * SPHERE_REACH + m_nearCorner;
    const bool inside = reach * reach > GrLightDot(d, d);
    m_out->Begin("AccumLightPoint");
    m_out->SetMaterial(m_materials[GR_LIGHT_ACCUM_POINT]);
    const GrLightAccumState state = GrLightAccumPointState(inside, AccumPositive(colour));
    m_out->SetState(state.low, state.high);
    GrTexture* textures[2] = {m_normalSpec, m_depth};
    m_out->SetTextures(2, textures);
    if (inside) {
        m_out->DrawQuad(0);
    } else {
        LoadCameraTransforms();
        m_out->DrawGeo(m_sphere);
    }
    m_out->End();
}

// Works in two stages: first, if needed, the projection matrices and the shadow map, which leave
// the main target and change the transforms; then, with both restored, the constants and the light
// itself. Drawing the light first would have it read the shadow map before this spot has filled
// it.
void CGrLightAccum::SpotPass(GrCamera* camera, const GrSpotLight* light, float fade) {
    const GrSpotLightRecord& r = light->Record();
    const Coord3f& dir = r.direction;
    Coord3f u, v;
    SpotAxes(dir, &u, &v);
    const uint32_t flags = light->GetFlags();
    GrTexture* projected = light->GetProjectedTexture();
    const float tanOuter = light->TanOuter();
    const float halfWidth = tanOuter * r.farDist;
    // Without a frustum the spot can neither project nor cast shadows.
    const bool hasFrustum = SpotHasFrustum(r, halfWidth);
    if (!hasFrustum)
        projected = nullptr;
    // A shadow needs a way to fill the map (metric 14 at 2 or more, or a static shadow texture), a
    // target to draw it into, a light that has not faded out, and a shadow mode in the flags.
    const bool shadowed = hasFrustum && (m_out->GetMetric(14) >= 2 || light->GetShadowTexture()) &&
                          m_spotShadowTarget && fade > 0 && (flags & GR_LIGHT_FLAG_SHADOW_MASK) != 0;
    if (projected || shadowed) {
        GrTransPush(GR_TRANSFORM_VIEW);
        GrTransPush(GR_TRANSFORM_PROJECTION);
        float viewProjection[16];
        SpotViewProjection(r, halfWidth, u, viewProjection);
        if (projected) {
            // Clip space to texture space: (u w, v w, w), divided by the
            // third in the shader.
            const float bias[16] = {0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f, 1, 1};
            float m[16];
            AccumMultiply44(viewProjection, bias, m);
            // Three rows are enough, since the matrix's fourth column equals its third. A clip
            // point with x = 2, y = 0 and w = 4 gives (3, 2, 4), which divides to the texture
            // position (0.75, 0.5).
            for (int row = 0; row < 3; ++row)
                AccumPut(m_out, TOKEN_SPOT_PROJECTED[row], m[row], m[4 + row], m[8 + row], m[12 + row]);
        }
        if (shadowed) {
            const float texels = m_largeShadow ? 2048.0f : 512.0f;
            SpotShadowRows(m_out, TOKEN_SPOT_SHADOW, viewProjection,
                           m_targetSize[0] ? texels / static_cast<float>(m_targetSize[0]) : 1.0f);
        }
        // The deeper projection has been read into the constants by now; the shadow camera must
        // capture the exact one, so it replaces it before RenderSpotShadow.
        SpotExactProjection(r, halfWidth);
        if (shadowed) {
            RenderSpotShadow(camera, light);
            // RenderSpotShadow leaves the shadow target bound, so without this the light would be
            // drawn into its own shadow map.
            m_out->SetRenderTarget(m_target, m_depth);
        }
        GrTransPop(GR_TRANSFORM_VIEW, 1);
        GrTransPop(GR_TRANSFORM_PROJECTION, 1);
    }

    const Coord3f colour = AccumScale(r.color, fade);
    AccumPut(m_out, TOKEN_SPOT_POSITION, r.position.x, r.position.y, r.position.z, 0);
    AccumPut(m_out, TOKEN_SPOT_DIRECTION, dir.x, dir.y, dir.z, r.farDist);
    AccumPut(m_out, TOKEN_SPOT_COLOUR, colour.x, colour.y, colour.z, fade);
    // Equal inner and outer angles would make the divisor zero; the floor turns them into a very
    // sharp edge instead.
    const float c = std::fmax(r.cosInner - r.cosOuter, 0.001f);
    float d = r.farDist - r.nearDist;
    // The negated test also catches NaN and a near distance beyond the far one.
    if (!(d > 0.001f))
        d = 0.001f;
    // Two linear ramps. With cosines 0.9 and 0.8 the first is 10 * cos - 8: 0 at the outer edge, 1
    // at the inner one. With near 100 and far 300 the second is 1.5 - 0.005 * distance, which is 1
    // at near and 0 at far.
    AccumPut(m_out, TOKEN_SPOT_FALLOFF, 1.0f / c, -r.cosOuter / c, -1.0f / d, r.farDist / d);
    // The cone's radius at the far distance, so the axes sent below carry the size of the cone's
    // base as their length.
    const float reach = tanOuter * r.farDist;
    AccumPut(m_out, TOKEN_SPOT_AXES[0], u.x * reach, u.y * reach, u.z * reach, 0);
    AccumPut(m_out, TOKEN_SPOT_AXES[1], v.x * reach, v.y * reach, v.z * reach, 0);

    // The inside test uses a point a little beyond the near distance along the view, not the
    // camera position itself, because what matters is whether the near plane may cut the cone.
    const float ahead = m_near * 1.4142135f;
    const Coord3f probe = {m_apex.x + m_viewAxis.x * ahead, m_apex.y + m_viewAxis.y * ahead,
                           m_apex.z + m_viewAxis.z * ahead};
    const Coord3f toProbe = AccumSub(probe, r.position);
    const float length = std::sqrt(GrLightDot(toProbe, toProbe));
    const float cosine = length > 0 ? GrLightDot(dir, toProbe) / length : 1.0f;
    // Deliberately generous: an outer angle of 0.5 radians is tested as about 0.707, and a range
    // of 200 as 300. A probe exactly at the light has cosine 1 and counts as inside.
    const bool inside = std::cos(1.4142135f * r.outerAngle) <= cosine && length <= 1.5f * r.farDist;

    m_out->Begin("AccumLightSpot");
    m_out->SetMaterial(m_materials[GR_LIGHT_ACCUM_SPOT]);
    const GrLightAccumState state =
        GrLightAccumSpotState(inside, (flags & GR_LIGHT_FLAG_SPOT_STATES) != 0, shadowed);
    m_out->SetState(state.low, state.high);
    GrTexture* textures[4] = {m_normalSpec, m_depth, OrWhite(projected), m_spotShadowTarget};
    // The shadow target is last in the list so that it can be left off when none is set, without
    // moving the other slots.
    m_out->SetTextures(m_spotShadowTarget ? 4 : 3, textures);
    if (inside) {
        m_out->DrawQuad(0);
    } else {
        LoadCameraTransforms();
        m_out->DrawGeo(m_cone);
    }
    m_out->End();
}

// Expects the spot's view and exact projection on pushed stacks, and leaves the shadow target
// bound. The map may combine two sources: casters drawn now, and the light's own static shadow
// texture.
void CGrLightAccum::RenderSpotShadow(GrCamera* camera, const GrSpotLight* light) {
    const uint32_t renderFlags = m_largeShadow ? 0x2380 : 0x2180;
    // Large maps draw the casters whatever the flags or metric say, because the static texture is
    // left out for them below. Without casters the region is still cleared, ready for the static
    // shadow.
    const bool casters = ((light->GetFlags() & 0x2) && m_out->GetMetric(14) > 1) || m_largeShadow;
    ShadowMapBegin(m_out, {m_spotShadowTarget, m_shadowCamera, camera->m_scene, m_targetSize,
                           m_largeShadow ? 2048.0f : 512.0f, renderFlags, casters});
    GrTexture* staticShadow = light->GetShadowTexture();
    if (staticShadow && !m_largeShadow) {
        // Made for this one draw, because its texture belongs to the light and differs from spot
        // to spot.
        GrMaterial* pickup =
            m_out->CreateMaterial(GR_LIGHT_ACCUM_PICKUP, 1, &staticShadow, MATERIAL_FLAGS[GR_LIGHT_ACCUM_PICKUP]);
        m_out->DrawStaticShadow(pickup, m_triangle, m_shadowCamera);
        if (pickup)
            pickup->Release();
    }
    ShadowMapEnd(m_out, m_targetSize);
}

}  // namespace

// Fills one spot's map outside the accumulation, with casters always drawn and the matrix going to
// its own set of constants. The transforms and viewport are restored, but target stays bound, so
// the caller must bind its own target afterwards.
void GrLightSpotRenderShadowMap(const GrSpotLight* light, GrCamera* camera, GrCamera* shadowCamera, GrTexture* target,
                                IGrLightAccumOutput* output) {
    ASSERTMSG(light && camera && shadowCamera && target, "light && camera && shadowCamera && target");
    const GrSpotLightRecord& r = light->Record();
    const float halfWidth = light->TanOuter() * r.farDist;
    // A spot without a cone or range has no frustum to see casters through.
    if (!light || !camera || !shadowCamera || !target || !SpotHasFrustum(r, halfWidth))
        return;
    CGrLightAccumDeviceOutput* own = nullptr;
    if (!output)
        output = own = MemNew<CGrLightAccumDeviceOutput>(MemCategoryGetGrLight());
    uint32_t size[2] = {};
    GrTextureGetDims(target, size);
    Coord3f u, v;
    SpotAxes(r.direction, &u, &v);
    GrTransPush(GR_TRANSFORM_VIEW);
    GrTransPush(GR_TRANSFORM_PROJECTION);
    float viewProjection[16];
    SpotViewProjection(r, halfWidth, u, viewProjection);
    // With e = 1 the rows map the spot's view onto the whole texture, which the 512-texel region
    // below fills when the target is at most 512 wide.
    SpotShadowRows(output, TOKEN_SHADOW_MAP_ROWS, viewProjection, 1.0f);
    SpotExactProjection(r, halfWidth);
    ShadowMapBegin(output, {target, shadowCamera, camera->m_scene, size, 512.0f, 0x2280, true});
    ShadowMapEnd(output, size);
    GrTransPop(GR_TRANSFORM_VIEW, 1);
    GrTransPop(GR_TRANSFORM_PROJECTION, 1);
    if (own)
        MemDelete(own);
}

void GrSpotLight::RenderShadowMap(GrCamera* camera, GrCamera* shadowCamera, GrTexture* target) {
    GrLightSpotRenderShadowMap(this, camera, shadowCamera, target, nullptr);
}

CGrLightAccumDeviceOutput::CGrLightAccumDeviceOutput() : m_renderer(GrRender2dCreate()) {}
CGrLightAccumDeviceOutput::~CGrLightAccumDeviceOutput() { m_renderer->Release(); }

// which carries the material number in its low bits and the RAWZ bit beside it; the two are
// separated here to find the program.
GrMaterial* CGrLightAccumDeviceOutput::CreateMaterial(uint32_t which, uint32_t count, GrTexture* const* textures,
                                                      uint32_t flags) {
    const uint32_t program =
        GrLightProgramIndex(which & GR_LIGHT_ACCUM_MATERIAL_MASK, (which & GR_LIGHT_ACCUM_RAWZ) != 0);
    const TArray<uint8_t>& image = GrLightProgramImage(program);
    return GrMaterialCreate(image.Count(), image.Data(), count, textures, flags, 0);
}
void CGrLightAccumDeviceOutput::SetConstant(uint32_t token, const float value[4]) {
    GrDeviceSetShaderConstant(token, value);
}
// The pass name is ignored here; it is there for outputs that want to tell the passes apart.
void CGrLightAccumDeviceOutput::Begin(const char*) { m_renderer->Begin(); }
void CGrLightAccumDeviceOutput::SetMaterial(GrMaterial* material) { m_renderer->SetMaterial(material); }
void CGrLightAccumDeviceOutput::SetState(uint32_t low, uint32_t high) {
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined. A high half of
    // 0xB and a low half of 0x4AE48E66 give 0xB4AE48E66.
    m_renderer->SetTechniqueToken(static_cast<uint64_t>(high) << 32 | low);
}
void CGrLightAccumDeviceOutput::SetTextures(uint32_t count, GrTexture* const* textures) {
    m_renderer->SetTextures(count, textures, nullptr);
}
// texCoordSets may be 0 or 1, since there is just one texture matrix to pass; with 0, none is
// passed at all.
void CGrLightAccumDeviceOutput::DrawQuad(uint32_t texCoordSets) {
    Matrix43 identity;
    identity.SetIdentity();
    const Matrix43 tex[1] = {identity};
    m_renderer->AddQuad({0, 0, 1, 1}, identity, texCoordSets, texCoordSets ? tex : nullptr);
}
void CGrLightAccumDeviceOutput::DrawGeo(GrGeoSet* geoset) { m_renderer->AddGeoset(geoset); }
void CGrLightAccumDeviceOutput::End() { m_renderer->End(); }
void CGrLightAccumDeviceOutput::SetRenderTarget(GrTexture* target, GrTexture* depth) {
    if (depth)
        GrDeviceSetRenderTargetsDepth(1, &target, depth);
    else
        GrDeviceSetRenderTarget(target, false);
}
void CGrLightAccumDeviceOutput::SetViewport(float x0, float y0, float x1, float y1) {
    GrDeviceSetViewport(x0, y0, x1, y1);
}
void CGrLightAccumDeviceOutput::ClearDepth() { GrDeviceClear(2, nullptr); }
void CGrLightAccumDeviceOutput::SetDepthBias(float bias) { GrDeviceSetDepthBias(bias); }
void CGrLightAccumDeviceOutput::RenderCasters(GrCamera* shadowCamera, uint32_t flags) {
    GrDeviceRenderCamera(shadowCamera, flags);
}
// Overwrites view and projection with identity so that the triangle covers the whole viewport. It
// must therefore come after ShadowMapBegin has captured the shadow camera and drawn the casters.
void CGrLightAccumDeviceOutput::DrawStaticShadow(GrMaterial* pickup, GrGeoSet* triangle, GrCamera* shadowCamera) {
    // The world stack is kept as found; view and projection belong to the
    // spot pass, which pops them afterwards.
    GrTransPush(GR_TRANSFORM_WORLD);
    for (uint32_t t : {GR_TRANSFORM_PROJECTION, GR_TRANSFORM_VIEW, GR_TRANSFORM_WORLD})
        GrTransLoadIdentity(t);
    GrIdObject* geosets[1] = {GrGeoAsIdObject(triangle)};
    GrModel* model = GrModelCreate(1, geosets, &pickup, 0, nullptr, nullptr, 0, nullptr);
    if (model) {
        GrModelResetTransform(model, 0);
        GrModelsCaptureFrustum(1, &model);
        GrDeviceRenderModelList(1, &model, shadowCamera, 0x2080);
        // The model exists for this one draw only; a failed creation skips the draw but still
        // reaches the pop below.
        model->Release();
    }
    GrTransPop(GR_TRANSFORM_WORLD, 1);
}
void CGrLightAccumDeviceOutput::BindTexture(GrTexture* texture, uint32_t stage) { GrDeviceSetTexture(texture, stage); }
void CGrLightAccumDeviceOutput::GetTargetSize(uint32_t size[2]) { GrDeviceGetTargetSize(size); }
int32_t CGrLightAccumDeviceOutput::GetMetric(uint32_t metric) { return GrDeviceGetMetricValue(metric, false); }
// Flags of 0 limit the table to lights that the compute pass has stamped visible. The returned
// number of candidates is not needed, since the passes ask for the counts of the chosen lights.
void CGrLightAccumDeviceOutput::SetupLights(GrCamera* camera) {
    GrLightSetupFrame(GrLightGetDdiSink(DdiGetInterface()), camera, 0);
}

// Without selector1 the other two options have no effect, and selector2 matters only together with
// the combined shadow. Within each case, s above 0 picks the variant with the sun shadow.
GrLightAccumState GrLightAccumSunState(bool selector1, bool selector2, bool combinedShadow, float s) {
    const bool lit = s > 0;
    if (!selector1)
        return lit ? GrLightAccumState{0xC6F2CC22, 0} : GrLightAccumState{0x0002CC22, 0};
    if (combinedShadow && selector2)
        return {0xC23904AE, lit ? 0x0794811Cu : 0x0014811Cu};
    if (combinedShadow)
        return {0x826904AE, lit ? 0x637Cu : 4u};
    return lit ? GrLightAccumState{0xC6F904AE, 0} : GrLightAccumState{0x000904AE, 0};
}

// Seen from outside and without the flag, a volume uses the same states as the plain sun, so a
// change to that pair in GrLightAccumSunState changes volumes too.
GrLightAccumState GrLightAccumVolumeState(bool inside, bool volumeFlag, float s) {
    const bool lit = s > 0;
    if (!inside)
        return volumeFlag ? GrLightAccumState{0x6132CC22, lit ? 0x000C6F19u : 0x19u}
                          : GrLightAccumSunState(false, false, false, s);
    if (!volumeFlag)
        return {lit ? 0x0031BE66u : 0x266u, 0};
    return lit ? GrLightAccumState{0xC6584E66, 0x31B} : GrLightAccumState{0x06584E66, 0};
}

GrLightAccumState GrLightAccumPointState(bool inside, bool positiveColour) {
    if (inside)
        return {positiveColour ? 0x01331081u : 0x01330AB3u, 0};
    return {positiveColour ? 0x1081u : 0xAB3u, 0};
}

// The alternative states take precedence: when they are asked for, whether the spot is shadowed
// makes no difference to the state.
GrLightAccumState GrLightAccumSpotState(bool inside, bool alternative, bool shadowed) {
    if (inside)
        return alternative ? GrLightAccumState{0x4AE48E66, 0xB}
                           : shadowed ? GrLightAccumState{0xC8144E66, 0xBB} : GrLightAccumState{0x266, 0};
    return alternative ? GrLightAccumState{0x9232CC22, 0x2D2B}
                       : shadowed ? GrLightAccumState{0x2EF20513, 0} : GrLightAccumState{0x2CC22, 0};
}

// The longest side divided by the third parameter less 2, rounded to whole units: a side of 300
// with a parameter of 32 gives 300 / 30 = 10. A parameter of 2 or less, or NaN, returns false and
// leaves margin untouched.
bool GrLightAccumVolumeMargin(const GrVolumeLightData& volume, float* margin) {
    const float divisor = volume.params[2] - 2.0f;
    if (!(divisor > 0))
        return false;
    const float edge =
        std::fmax(std::fmax(volume.maxs.x - volume.mins.x, volume.maxs.y - volume.mins.y), volume.maxs.z - volume.mins.z);
    const float m = std::round(edge / divisor);
    if (!std::isfinite(m))
        return false;
    *margin = m;
    return true;
}

void GrLightAccumCombinedSamples(float centreX, float centreY, int32_t size, float out[6][4]) {
    // One texel of a square map. A size of 0 or less gives 0, which puts all nine samples on the
    // centre.
    const float t = size > 0 ? 1.0f / static_cast<float>(size) : 0.0f;
    out[0][0] = -t;
    out[0][1] = 0;
    out[0][2] = t;
    out[0][3] = FLT_MAX;
    // Treats rows 1 to 5 as one run of 20 floats: nine (x, y) pairs fill 18, and the last two are
    // padded with FLT_MAX. For a size of 4 and a centre of (0.5, 0.5), the pairs run from (0.25,
    // 0.25) to (0.75, 0.75), x changing fastest.
    float* flat = &out[1][0];
    uint32_t n = 0;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            flat[n++] = centreX + static_cast<float>(i) * t;
            flat[n++] = centreY + static_cast<float>(j) * t;
        }
    flat[n++] = FLT_MAX;
    flat[n++] = FLT_MAX;
}

// The caller receives the first reference and gives it back with Release. A null output makes the
// object create and own a device output; any other must outlive it.
IGrLightAccum* GrLightAccumCreate(IGrLightAccumOutput* output) {
    return MemNew<CGrLightAccum>(MemCategoryGetGrLight(), output);
}

IGrLightAccum* GrLightBufferCreate() { return GrLightAccumCreate(nullptr); }
