/*
 * Cuts one square texture into slots and draws models into them, each seen from the game camera's
 * side. CreateTarget has to succeed before BeginPass can open a pass, and RenderModel draws only
 * while that pass is open. A render measures the models' world box, takes a slot near the size
 * they would have on screen, and draws them there through an orthographic view fitted to the box.
 * The bits of m_used record the taken slots, which stay taken across passes until ReleaseSlot;
 * BindSlot shows a slot's part of the texture on another model.
 */
#include "Vara/Effect/Cli/EfxAtlas.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/PostProc/PostProc.h"
#include "Vara/AgentView/AvModelPort.h"
#include "Vara/WorldView/WvContext.h"

namespace EffectClient {

namespace {

// The post-processing features a render into the atlas goes without.
constexpr uint32_t ATLAS_SUSPENDED_FEATURES = POST_FEATURE_SHADOW_OPTION | POST_FEATURE_SHADOW_MAPS;

Coord3f Cross(const Coord3f& a, const Coord3f& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Leaves the vector as it was and returns false when its length is 1e-6 or less; the negated test
// refuses NaN as well.
bool Normalise(Coord3f* v) {
    const float lengthSq = MathDot(*v, *v);
    if (!(lengthSq > 1e-12f))
        return false;
    *v = *v * (1.0f / std::sqrt(lengthSq));
    return true;
}

}  // namespace

bool EffectAtlasFrame(GrModel* const* models, uint32_t count, const Coord3f& cameraEye, bool levelled,
                      float backWidth, float backHeight, EffectAtlasFraming* out) {
    Coord3f lo{FLT_MAX, FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    bool any = false;
    for (uint32_t i = 0; i < count; ++i) {
        if (!models[i])
            continue;
        Coord3f a, b;
        GrModelGetWorldBounds(models[i], &a, &b);
        // Inverted bounds count as empty, and the negated test drops NaN too, so neither can spoil
        // the union.
        if (!(a.x <= b.x && a.y <= b.y && a.z <= b.z))
            continue;
        lo = {std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z)};
        hi = {std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z)};
        any = true;
    }
    if (!any)
        return false;
    const Coord3f centre{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    Coord3f toCam = cameraEye - centre;
    // Measured before levelling, so the eye keeps the camera's full distance: an offset of (3, 0,
    // -4) gives 5, and a levelled view then stands 5 units off along x, not 3.
    const float distance = std::sqrt(MathDot(toCam, toCam));
    if (levelled)
        toCam.z = 0;  // up is -z
    // The camera inside the model's centre has no side to see it from.
    if (!Normalise(&toCam))
        return false;
    const Coord3f eye = centre + toCam * distance;
    const Coord3f up{0, 0, -1};
    Coord3f forward = toCam * -1.0f;
    Coord3f right = Cross(forward, up);
    // Looking straight up or down makes forward parallel to up and their cross product zero; the x
    // axis then serves as right.
    if (!Normalise(&right))
        right = Coord3f{1, 0, 0};
    const Coord3f upward = Cross(right, forward);
    float halfX = 0, halfY = 0, zNear = FLT_MAX, zFar = 0;
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of corner pick the high or low x, y and z. The box is symmetric about
        // its centre, so the largest absolute offset along an axis is the half extent there.
        const Coord3f p{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
        const Coord3f d = p - centre;
        halfX = std::max(halfX, std::fabs(MathDot(d, right)));
        halfY = std::max(halfY, std::fabs(MathDot(d, upward)));
        const float z = MathDot(p - eye, forward);
        zNear = std::min(zNear, z);
        zFar = std::max(zFar, z);
    }
    if (!(halfX > 0 || halfY > 0))
        return false;
    // A box seen edge on has no extent along one axis; the minimum keeps the orthographic
    // rectangle from collapsing.
    halfX = std::max(halfX, 1e-3f);
    halfY = std::max(halfY, 1e-3f);
    out->centre = centre;
    out->eye = eye;
    out->up = up;
    out->box[0] = -halfX;
    out->box[1] = -halfY;
    out->box[2] = halfX;
    out->box[3] = halfY;
    // One unit of slack on both sides: corners at depths 8 to 12 give planes at 7 and 13. With the
    // eye inside the box zNear can be negative, and the floor of a 1024th of the far distance
    // keeps the near plane in front of the eye.
    out->farDist = std::max(zFar, 1.0f) + 1.0f;
    out->nearDist = std::max(zNear - 1.0f, out->farDist / 1024.0f);
    // On the game's screen through a 90 degree view: x / z across the
    // back buffer's half.
    const float depth = std::max(distance, 1e-3f);
    // This is the full size, since the 2 of the whole width cancels the 2 of the half screen:
    // halfX 50 at depth 500 on a 1920 wide buffer wants 192 texels.
    out->pixels[0] = halfX / depth * backWidth;
    out->pixels[1] = halfY / depth * backHeight;
    return true;
}

CRenderTargetAtlas::CRenderTargetAtlas() { BuildSlots(); }

CRenderTargetAtlas::~CRenderTargetAtlas() {
    // An open pass still has the texture as its target and features switched off, so it is closed
    // before anything is released.
    EndPass();
    if (m_texture)
        m_texture->Release();
    if (m_depth)
        m_depth->Release();
    if (m_camera)
        m_camera->Release();
}

// Each level halves the square left: three quarters become slots, the
// fourth is cut again while a quarter stays at least the smallest size;
// the last square is the final slot.
void CRenderTargetAtlas::BuildSlots() {
    float x = 0, y = 0, size = static_cast<float>(EFFECT_ATLAS_SIZE);
    const float unit = static_cast<float>(EFFECT_ATLAS_SIZE);
    while (size / 2 >= static_cast<float>(EFFECT_ATLAS_SMALLEST)) {
        const float h = size / 2;
        const Pair quarters[3] = {{x, y}, {x + h, y}, {x, y + h}};
        for (const Pair& q : quarters) {
            m_offsets.Add(Pair{q.x / unit, q.y / unit});
            m_sizes.Add(Pair{h / unit, h / unit});
        }
        x += h;
        y += h;
        size = h;
    }
    // With 512 and 64 the loop cuts at halves of 256, 128 and 64, and stops because 32 is too
    // small, leaving one square of 64. Slots thus run from large to small, the order TakeSlot
    // relies on.
    m_offsets.Add(Pair{x / unit, y / unit});
    m_sizes.Add(Pair{size / unit, size / unit});
}

bool CRenderTargetAtlas::CreateTarget() {
    if (m_texture)
        return true;
    if (!GrDeviceIsAvailable())
        return false;
    m_texture = GrTex2dCreateRenderTargetEx(Coord2u{EFFECT_ATLAS_SIZE, EFFECT_ATLAS_SIZE}, MemCategoryGetGrTexture(),
                                            GR_FORMAT_ARGB_8888, 0, false);
    if (!m_texture)
        return false;
    // Without a depth buffer of its own the atlas draws with the back
    // buffer's.
    m_depth = GrTex2dCreateDepth(GR_FORMAT_D24, Coord2u{EFFECT_ATLAS_SIZE, EFFECT_ATLAS_SIZE}, MemCategoryGetGrTexture());
    if (!m_camera)
        m_camera = GrCameraCreate();
    return true;
}

void CRenderTargetAtlas::BeginPass(GrScene* scene) {
    if (m_passActive || !m_texture || !m_camera)
        return;
    if (!scene) {
        CWvContext* view = WorldViewPeek();
        scene = view ? view->GetScene() : nullptr;
    }
    if (!scene)
        return;
    GrCameraSetScene(m_camera, scene);
    m_savedFlags = 0;
    // Remembers just the features that are on now, so EndPass doesn't enable one that was already
    // off.
    for (uint32_t bit : {POST_FEATURE_SHADOW_OPTION, POST_FEATURE_SHADOW_MAPS})
        if (PostProcIsEnabled(bit))
            m_savedFlags |= bit;
    PostProcClearFlags(ATLAS_SUSPENDED_FEATURES);
    if (m_depth)
        GrDeviceSetRenderTargetsDepth(1, &m_texture, m_depth);
    else
        GrDeviceSetRenderTarget(m_texture, true);
    m_passActive = true;
}

void CRenderTargetAtlas::EndPass() {
    if (!m_passActive)
        return;
    m_passActive = false;
    GrDeviceSetRenderTarget(nullptr, true);
    if (m_savedFlags)
        PostProcSetFlags(m_savedFlags);
    m_savedFlags = 0;
}

EffectAtlasRect CRenderTargetAtlas::GetSlotRect(uint32_t slot) const {
    if (slot >= m_offsets.Count())
        return {0, 0, 0, 0};
    const Pair& o = m_offsets[slot];
    const Pair& s = m_sizes[slot];
    return {o.x, o.y, o.x + s.x, o.y + s.y};
}

// In an empty atlas a wish of 192 x 108 passes slots 0 to 2 (256) and stops at slot 3 (128),
// taking slot 2; a wish of 100 x 100 takes slot 5, the last of 128. A wish of 600 x 600 gets slot
// 0, as the first free slot is accepted without a size test.
bool CRenderTargetAtlas::TakeSlot(float wantWidth, float wantHeight, uint32_t* slot, EffectAtlasRect* rect) {
    int32_t candidate = -1;
    for (uint32_t i = 0; i < m_offsets.Count(); ++i) {
        if (m_used & (1u << i))
            continue;
        if (candidate < 0) {
            candidate = static_cast<int32_t>(i);
            continue;
        }
        // Sizes don't grow with the index, so no slot after the first too small one could fit
        // either.
        if (m_sizes[i].x * m_width < wantWidth || m_sizes[i].y * m_height < wantHeight)
            break;
        candidate = static_cast<int32_t>(i);
    }
    if (candidate < 0)
        return false;
    m_used |= 1u << candidate;
    *slot = static_cast<uint32_t>(candidate);
    *rect = GetSlotRect(*slot);
    return true;
}

bool CRenderTargetAtlas::RenderModel(GrModel* const* models, uint32_t count, const Coord3f& cameraEye,
                                     bool levelled, uint32_t* slot, EffectAtlasRect* rect) {
    // Ten slots make the full mask 1023. Testing it here avoids framing a model that could get no
    // slot.
    if (!m_passActive || m_used == (1u << m_offsets.Count()) - 1)
        return false;
    EffectAtlasFraming framing;
    const float backWidth = static_cast<float>(GrDeviceGetMetricValue(GR_METRIC_WIDTH, false));
    const float backHeight = static_cast<float>(GrDeviceGetMetricValue(GR_METRIC_HEIGHT, false));
    // A model that cannot be framed (the camera at its centre) shows
    // without the atlas.
    if (!EffectAtlasFrame(models, count, cameraEye, levelled, backWidth, backHeight, &framing))
        return false;
    // The last step that can fail, so a false return leaves no slot taken.
    if (!TakeSlot(framing.pixels[0], framing.pixels[1], slot, rect))
        return false;

    // The caller's three transforms are saved here and return with the pops below; a return added
    // in between would leave them pushed.
    GrTransPush(GR_TRANSFORM_PROJECTION);
    GrTransPush(GR_TRANSFORM_VIEW);
    GrTransPush(GR_TRANSFORM_WORLD);
    GrTransLoadIdentity(GR_TRANSFORM_WORLD);
    GrTransLoadIdentity(GR_TRANSFORM_VIEW);
    GrTransLookAt(GR_TRANSFORM_VIEW, &framing.eye, &framing.centre, &framing.up);
    GrTransLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrTransOrtho(GR_TRANSFORM_PROJECTION, framing.box, framing.nearDist, framing.farDist);
    GrCameraCaptureFrustum(m_camera);
    // Slot rows count from the texture's top, the viewport's from its
    // bottom.
    GrDeviceSetViewport(rect->x0, 1.0f - rect->y1, rect->x1, 1.0f - rect->y0);
    // Zero includes the alpha, so texels the model does not cover stay transparent.
    const uint32_t clear = 0;
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &clear);
    GrDeviceRenderCameraModels(m_camera, count, models, EFFECT_ATLAS_DRAW_FLAGS);
    GrDeviceSetViewport(0, 0, 1, 1);
    GrTransPop(GR_TRANSFORM_WORLD, 1);
    GrTransPop(GR_TRANSFORM_VIEW, 1);
    GrTransPop(GR_TRANSFORM_PROJECTION, 1);
    ++m_renders;
    return true;
}

// Clears just the bit; the texels stay until another render takes the slot. The bound also keeps
// the shift within the mask's width.
void CRenderTargetAtlas::ReleaseSlot(uint32_t slot) {
    if (slot < EFFECT_ATLAS_SLOTS)
        m_used &= ~(1u << slot);
}

// Slot 4 has offset (0.75, 0.5) and size 0.25, so u from 0 to 1 lands on 0.75 to 1 and v on 0.5 to
// 0.75.
bool CRenderTargetAtlas::GetSlotTransform(uint32_t slot, float rows[12]) const {
    if (slot >= m_offsets.Count())
        return false;
    const Pair& o = m_offsets[slot];
    const Pair& s = m_sizes[slot];
    // Texture rows count from the top, as the slot rectangles do (the
    // render's viewport is the one that counts from the bottom).
    const float values[12] = {s.x, 0, 0, o.x, 0, s.y, 0, o.y, 0, 0, 1, 0};
    std::copy(values, values + 12, rows);
    return true;
}

// Doesn't check that the slot is taken; the caller must still hold it, or a later render may
// replace the picture.
bool CRenderTargetAtlas::BindSlot(uint32_t slot, AgentView::IAvModel* model, uint64_t textureName) const {
    float rows[12];
    if (!model || !m_texture || !GetSlotTransform(slot, rows))
        return false;
    return model->BindRenderTexture(textureName, m_texture, rows);
}

}  // namespace EffectClient
