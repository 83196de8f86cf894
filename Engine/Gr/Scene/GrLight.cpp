/*
 * Lights and winds keep their values in a record, a bound derived from it, and a place in one of
 * their scene's lists. Setters check outside values, store them, and refresh both the bound and
 * the compute object that tests visibility. That object is made when a source first gets a scene,
 * and its callback stamps the source with the current frame. Relist alone decides which list holds
 * a source, from its scene, enabled state and offline flag. The scene functions at the end walk
 * those lists and compare the stamps.
 */
#include "Engine/Gr/Scene/GrLight.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/GrFrustum.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/Scene/GrCompute.h"
#include "Engine/Gr/Scene/GrLightMath.h"
#include "Engine/Gr/Scene/GrScene.h"

namespace {

// Weights for a direction's contribution: SH_BAND1 scales the three linear coefficients and
// SH_BAND0 the constant one.
constexpr float SH_BAND1 = 0.488603f;
constexpr float SH_BAND0 = 0.282095f;
constexpr uint32_t COMPUTE_FLAGS = GR_COMPUTE_SKIP_SHADOW_PASSES;

// The slot owns one reference. The new texture is retained before the old is released, and null
// just empties the slot, which is how the destructors use it.
void SwapTexture(GrTexture** slot, GrTexture* texture) {
    if (*slot == texture)
        return;
    if (texture)
        texture->AddRef();
    if (*slot)
        (*slot)->Release();
    *slot = texture;
}

// The list finds its links inside the nodes, so it must know the link's offset before the first
// insert. The offset is measured on a real node and is the same for every GrLightSource, so
// setting it once per list is enough.
void EnsureOffset(TList<GrLightSource>& list, GrLightSource* node) {
    if (list.LinkOffset() == static_cast<int>(LINK_OFFSET_UNINIT))
        list.SetLinkOffset(static_cast<int>(reinterpret_cast<const char*>(&node->m_sceneLink) -
                                            reinterpret_cast<const char*>(node)));
}

}  // namespace

// ---- Validation of outside values ----

bool GrLightCheckPosition(const char* who, const Coord3f& p) {
    // NaN fails each comparison and infinity is not below the limit, so both are refused here
    // without a test of their own.
    if (std::fabs(p.x) < HUGE_EXTENT && std::fabs(p.y) < HUGE_EXTENT && std::fabs(p.z) < HUGE_EXTENT)
        return true;
    LogPrintfA(LOG_ERROR, "%s: position (%g, %g, %g) ignored", who, static_cast<double>(p.x),
               static_cast<double>(p.y), static_cast<double>(p.z));
    return false;
}

// Zero is accepted for either distance; negative, NaN and too large values are not. The callers
// return before storing anything, so a refused call leaves the light as it was.
bool GrLightCheckRange(const char* who, float nearDist, float farDist) {
    if (nearDist >= 0 && nearDist < HUGE_EXTENT && farDist >= 0 && farDist < HUGE_EXTENT)
        return true;
    LogPrintfA(LOG_ERROR, "%s: range (%g, %g) ignored", who, static_cast<double>(nearDist),
               static_cast<double>(farDist));
    return false;
}

// A finite direction is refused too if it normalizes to zero. The output may have been written
// even when the result is false, so callers pass a local and copy it only on success.
bool GrLightCheckDirection(const char* who, const Coord3f& d, Coord3f* unit) {
    if (std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z)) {
        *unit = GrLightNormalize(d);
        if (unit->x != 0 || unit->y != 0 || unit->z != 0)
            return true;
    }
    LogPrintfA(LOG_ERROR, "%s: direction (%g, %g, %g) ignored", who, static_cast<double>(d.x),
               static_cast<double>(d.y), static_cast<double>(d.z));
    return false;
}

// ---- Common base ----

GrLightSource::GrLightSource(uint32_t type, bool computed) : m_type(type), m_computed(computed) {}

GrLightSource::~GrLightSource() {
    // The compute was created with this object as its callback argument, so it leaves the scene
    // and is detached before the memory goes.
    if (m_compute) {
        GrComputeReleaseOcclusionId(m_compute);
        GrComputeSetScene(m_compute, nullptr);
        GrComputeDetach(m_compute);
        m_compute->Release();
    }
    // The list head lives in the scene, so the link is taken out before the scene's reference is
    // given up.
    m_sceneLink.Unlink();
    if (m_scene)
        m_scene->Release();
}

uint32_t GrLightSource::Release() {
    ASSERTMSG(m_refCount, "m_refCount.count");
    if (--m_refCount)
        return m_refCount;
    MemDelete(this);
    return 0;
}

// The compute's callback. GrSceneCollectLightsSplit later compares this frame number with its key
// to tell which lights were seen.
void GrLightSource::StampVisible(void* user) { static_cast<GrLightSource*>(user)->m_stamp = GrComputeGetFrame(); }

// Unlinking first makes this repeatable: a source is in at most one list, and a call without a
// scene or while disabled simply leaves it out. A source that is listed again goes to the tail.
void GrLightSource::Relist() {
    m_sceneLink.Unlink();
    if (!m_scene || !m_enabled)
        return;
    // Winds are sorted out before the offline flag is looked at, so m_winds holds nothing but
    // winds and the two light lists nothing but lights. The casts in the collect functions depend
    // on this.
    TList<GrLightSource>& list = IsWind()                                          ? m_scene->m_winds
                                 : (m_flags >> GR_LIGHT_FLAG_SHIFT) & GR_LIGHT_FLAG_OFFLINE ? m_scene->m_offlineLights
                                                                                             : m_scene->m_lights;
    EnsureOffset(list, this);
    list.InsertTail(this);
}

void GrLightSource::SetSceneCommon(GrScene* scene) {
    // A call with the current scene changes nothing, not even the source's place in its list.
    if (scene == m_scene)
        return;
    if (scene)
        scene->AddRef();
    if (m_scene)
        m_scene->Release();
    m_scene = scene;
    Relist();
    // Sources built with computed false, such as the spherical harmonics light, stop here and
    // never own a compute.
    if (!m_computed)
        return;
    if (!m_compute) {
        // Setters called before this point had no compute to update, so OnFirstRegistration hands
        // over the present bounds. It runs before the compute joins the scene.
        m_compute = GrComputeCreate(&StampVisible, this, COMPUTE_FLAGS);
        OnFirstRegistration();
    }
    if (scene)
        GrComputeSetScene(m_compute, scene);
}

void GrLightSource::SetEnabledCommon(bool enabled) {
    m_enabled = enabled;
    // A disabled source gives up its occlusion id but keeps its compute, ready for when it is
    // enabled again.
    if (!enabled && m_compute)
        GrComputeReleaseOcclusionId(m_compute);
    Relist();
}

// Does nothing before the first scene is set; the values stay in the record and are passed on by
// OnFirstRegistration.
void GrLightSource::UpdateComputeSphere(const Coord3f& centre, float radius) {
    if (m_compute)
        GrComputeSetSphere(m_compute, &centre, radius);
}

void GrLightSource::UpdateComputeBox(const Coord3f& min, const Coord3f& max) {
    if (m_compute)
        GrComputeSetBounds(m_compute, &min, &max);
}

// The eight flag bits are stored shifted, and the call replaces all of m_flags.
void GrLight::SetFlags(uint32_t flags) {
    ASSERTMSG(!(flags & ~0xFFu), "!(flags & ~(GrSubmodelInfo::LIGHT_FLAG_MASK >> GrSubmodelInfo::LIGHT_FLAG_SHIFT))");
    const uint32_t old = m_flags;
    m_flags = flags << GR_LIGHT_FLAG_SHIFT;
    // The exclusive or leaves just the bits that changed. Only a change of the offline bit moves
    // the light to another list; other flags keep its place.
    if ((old ^ m_flags) & (GR_LIGHT_FLAG_OFFLINE << GR_LIGHT_FLAG_SHIFT))
        Relist();
}

// ---- Point ----

GrPointLight::GrPointLight() : GrLight(DDI_LIGHT_POINT, true) {}

GrPointLight* GrLightCreatePoint() { return MemNew<GrPointLight>(MemCategoryGetGrLight()); }

void GrPointLight::Accept(IGrLightSink* sink, uint32_t index) { sink->PointLight(index, m_record); }

// The light reaches as far as farDist, so that is the radius; nearDist does not affect the bound.
// It must be called after any change of position or range, or visibility would be tested against
// the old sphere.
void GrPointLight::UpdateBound() {
    const float sphere[4] = {m_record.position.x, m_record.position.y, m_record.position.z, m_record.farDist};
    GrBoundSetSphere(&m_bound, sphere);
    UpdateComputeSphere(m_record.position, m_record.farDist);
}

void GrPointLight::OnFirstRegistration() { UpdateComputeSphere(m_record.position, m_record.farDist); }

void GrPointLight::SetRange(float nearDist, float farDist) {
    if (!GrLightCheckRange("GrPointLight::SetRange", nearDist, farDist))
        return;
    m_record.nearDist = nearDist;
    m_record.farDist = farDist;
    UpdateBound();
}

void GrPointLight::SetColor(const Coord3f& color, float intensity) {
    // The intensity is multiplied in and not kept by itself, so a later call must give both again.
    // Colour has no effect on the bound, which is why it is not refreshed.
    m_record.color = {color.x * intensity, color.y * intensity, color.z * intensity};
}

void GrPointLight::SetPosition(const Coord3f& position) {
    if (!GrLightCheckPosition("GrPointLight::SetPosition", position))
        return;
    m_record.position = position;
    UpdateBound();
}

// ---- Spot ----

GrSpotLight::GrSpotLight() : GrLight(DDI_LIGHT_SPOT, true) {
    // The angles are in radians, 45 and 90 degrees. Their cosines are stored beside them, so code
    // that changes an angle must recompute its cosine, as SetCone does.
    m_record.direction = {1, 0, 0};
    m_record.innerAngle = 0.7853982f;
    m_record.outerAngle = 1.5707964f;
    m_record.cosInner = std::cos(m_record.innerAngle);
    m_record.cosOuter = std::cos(m_record.outerAngle);
}

GrSpotLight::~GrSpotLight() {
    SwapTexture(&m_projectedTexture, nullptr);
    SwapTexture(&m_shadowTexture, nullptr);
}

GrSpotLight* GrLightCreateSpot() { return MemNew<GrSpotLight>(MemCategoryGetGrLight()); }

void GrSpotLight::Accept(IGrLightSink* sink, uint32_t index) { sink->SpotLight(index, m_record); }

float GrSpotLight::TanOuter() const { return GrLightTanHalfAngle(m_record.outerAngle); }

// Gives two axes across the direction for the base of the bound. The fixed axis k is x, unless the
// direction lies close to x; then it is -y, since a cross product of nearly parallel vectors would
// be close to zero.
void GrSpotLight::GetBoundAxes(Coord3f* u, Coord3f* v) const {
    const Coord3f& d = m_record.direction;
    const Coord3f k = std::fabs(d.x) < 0.9f ? Coord3f{1, 0, 0} : Coord3f{0, -1, 0};
    *u = GrLightNormalize(GrLightCross(d, k), 1e-12f);
    *v = GrLightCross(*u, d);
}

// The box encloses the tip and the four corners of a square at the far distance. It relies on the
// direction having unit length, so that d * far lies at that distance.
void GrSpotLight::UpdateBound() {
    Coord3f u, v;
    GetBoundAxes(&u, &v);
    const Coord3f& p = m_record.position;
    const Coord3f& d = m_record.direction;
    const float far = m_record.farDist;
    // At 90 degrees the half angle's tangent is 1, so a far distance of 10 gives about 14.14. A
    // light at the origin along x then gets a box from 0 to 10 in x and 14.14 to either side in y
    // and z.
    const float r = TanOuter() * far * 1.4142135f;
    Coord3f min = p, max = p;
    for (float su : {-r, r}) {
        for (float sv : {-r, r}) {
            const Coord3f q = {p.x + d.x * far + u.x * su + v.x * sv, p.y + d.y * far + u.y * su + v.y * sv,
                               p.z + d.z * far + u.z * su + v.z * sv};
            min = {std::fmin(min.x, q.x), std::fmin(min.y, q.y), std::fmin(min.z, q.z)};
            max = {std::fmax(max.x, q.x), std::fmax(max.y, q.y), std::fmax(max.z, q.z)};
        }
    }
    GrBoundSetBox(&m_bound, &min, &max);
    UpdateComputeBox(min, max);
}

void GrSpotLight::OnFirstRegistration() {
    Coord3f min, max;
    // The record does not hold the box, so its corners are recovered from the bound's centre and
    // extents. The indexing relies on x, y and z being three consecutive floats.
    for (int a = 0; a < 3; ++a) {
        (&min.x)[a] = (&m_bound.m_center.x)[a] - (&m_bound.m_boxExtent.x)[a];
        (&max.x)[a] = (&m_bound.m_center.x)[a] + (&m_bound.m_boxExtent.x)[a];
    }
    UpdateComputeBox(min, max);
}

void GrSpotLight::SetCone(float innerAngle, float outerAngle, float nearDist, float farDist) {
    if (!GrLightCheckRange("GrSpotLight::SetCone", nearDist, farDist))
        return;
    // Both checks come before the first assignment, so angles and distances change together or not
    // at all.
    if (!std::isfinite(innerAngle) || !std::isfinite(outerAngle)) {
        LogPrintfA(LOG_ERROR, "GrSpotLight::SetCone: angles (%g, %g) ignored", static_cast<double>(innerAngle),
                   static_cast<double>(outerAngle));
        return;
    }
    m_record.innerAngle = innerAngle;
    m_record.outerAngle = outerAngle;
    m_record.cosInner = std::cos(innerAngle);
    m_record.cosOuter = std::cos(outerAngle);
    m_record.nearDist = nearDist;
    m_record.farDist = farDist;
    UpdateBound();
}

void GrSpotLight::SetShadowTexture(GrTexture* texture) { SwapTexture(&m_shadowTexture, texture); }
void GrSpotLight::SetProjectedTexture(GrTexture* texture) { SwapTexture(&m_projectedTexture, texture); }

void GrSpotLight::SetColor(const Coord3f& color, float intensity) {
    m_record.color = {color.x * intensity, color.y * intensity, color.z * intensity};
}

void GrSpotLight::SetDirection(const Coord3f& direction) {
    Coord3f unit;
    if (!GrLightCheckDirection("GrSpotLight::SetDirection", direction, &unit))
        return;
    // The normalized copy is stored, not the caller's vector, because UpdateBound and GetBoundAxes
    // work with a unit direction.
    m_record.direction = unit;
    UpdateBound();
}

void GrSpotLight::SetPosition(const Coord3f& position) {
    if (!GrLightCheckPosition("GrSpotLight::SetPosition", position))
        return;
    m_record.position = position;
    UpdateBound();
}

// ---- Spherical harmonics ----

GrShLight::GrShLight() : GrLight(DDI_LIGHT_SH, false) {}

GrShLight* GrLightCreate() { return MemNew<GrShLight>(MemCategoryGetGrLight()); }

void GrShLight::Accept(IGrLightSink* sink, uint32_t index) { sink->ShLight(index, m_record); }

// The first light added becomes the main one and is kept apart from the colour channels; every
// later one is summed into red, green and blue.
void GrShLight::AddDirectional(const Coord3f& d, const Coord3f& c, float w) {
    const float b[3] = {d.x * w * SH_BAND1, d.y * w * SH_BAND1, d.z * w * SH_BAND1};
    const float e = w * SH_BAND0;
    GrShLightRecord& r = m_record;
    // A zero main direction marks the main slot as free.
    if (r.mainDirection.x == 0 && r.mainDirection.y == 0 && r.mainDirection.z == 0) {
        r.mainDirection = d;
        r.mainColor = {c.x * w, c.y * w, c.z * w};
        r.mainIntensity = w;
        // When split, the main vector holds the weighted coefficients, to which AddMainDirection
        // can add. Otherwise it is the plain direction with 0 in the fourth place.
        if (m_split) {
            const float v[4] = {b[0], b[1], b[2], e};
            std::memcpy(r.mainVector, v, sizeof v);
        } else {
            const float v[4] = {d.x, d.y, d.z, 0};
            std::memcpy(r.mainVector, v, sizeof v);
        }
        return;
    }
    float* channels[3] = {r.red, r.green, r.blue};
    const float scale[3] = {c.x, c.y, c.z};
    // For d = (0, 0, 1), w = 2 and colour (1, 0.5, 0), red gains about 0.977 in its third place
    // and 0.564 in its fourth, green gains half of each, and blue nothing.
    for (int ch = 0; ch < 3; ++ch) {
        for (int i = 0; i < 3; ++i)
            channels[ch][i] += b[i] * scale[ch];
        channels[ch][3] += e * scale[ch];
    }
}

// When split, only the main vector grows; the main direction, colour and intensity stay as first
// set. Otherwise the light is added in the main colour, which already includes the main light's
// own weight.
void GrShLight::AddMainDirection(const Coord3f& d, float w) {
    if (!m_split) {
        AddDirectional(d, m_record.mainColor, w);
        return;
    }
    m_record.mainVector[0] += d.x * w * SH_BAND1;
    m_record.mainVector[1] += d.y * w * SH_BAND1;
    m_record.mainVector[2] += d.z * w * SH_BAND1;
    m_record.mainVector[3] += w * SH_BAND0;
}

// Each channel is a dot product with (x, y, z, 1), so the fourth coefficient is the part that does
// not depend on direction. The main light is not included.
Coord3f GrShLight::Evaluate(const Coord3f& d) const {
    auto dot = [&d](const float q[4]) { return q[0] * d.x + q[1] * d.y + q[2] * d.z + q[3]; };
    return {dot(m_record.red), dot(m_record.green), dot(m_record.blue)};
}

// The full figure weights the channel lengths by luminance, with weights that sum to 1, and leaves
// the main light out. Without the split, the main vector is a plain direction, so mainOnly gives 1
// for a unit direction.
float GrShLight::GetIntensity(bool mainOnly) const {
    auto length = [](const float q[4]) { return std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]); };
    if (mainOnly)
        return length(m_record.mainVector);
    return 0.2125f * length(m_record.red) + 0.7154f * length(m_record.green) + 0.0721f * length(m_record.blue);
}

// ---- Volume ----

GrVolumeLight::GrVolumeLight() : GrLight(DDI_LIGHT_VOLUME, true) { m_data.scalar = 1.0f; }

GrVolumeLight::~GrVolumeLight() {
    for (GrTexture** slot : {&m_data.rgbm, &m_data.sh, &m_data.offset, &m_data.sparse})
        SwapTexture(slot, nullptr);
}

GrVolumeLight* GrLightCreateVolume() { return MemNew<GrVolumeLight>(MemCategoryGetGrLight()); }

void GrVolumeLight::OnFirstRegistration() { UpdateComputeBox(m_data.mins, m_data.maxs); }

// All four textures are required, and each slot takes its own reference. The params are copied, so
// the caller's array need not outlive the call.
void GrVolumeLight::SetVolume(const Coord3f& mins, const Coord3f& maxs, const float params[4], uint32_t firstValue,
                              GrTexture* rgbm, GrTexture* sh, uint32_t secondValue, GrTexture* offset,
                              const uint32_t further[2], GrTexture* sparse) {
    ASSERTMSG(rgbm, "rgbm");
    ASSERTMSG(sh, "sh");
    ASSERTMSG(offset, "offset");
    ASSERTMSG(sparse, "sparse");
    if (!GrLightCheckPosition("GrVolumeLight::SetVolume", mins) ||
        !GrLightCheckPosition("GrVolumeLight::SetVolume", maxs))
        return;
    // A box with equal edges is accepted, so a flat volume is possible. A refused box leaves the
    // earlier data and textures in place.
    if (!(maxs.x >= mins.x && maxs.y >= mins.y && maxs.z >= mins.z)) {
        LogPrintfA(LOG_ERROR, "GrVolumeLight::SetVolume: inverted box ignored");
        return;
    }
    m_data.mins = mins;
    m_data.maxs = maxs;
    std::memcpy(m_data.params, params, sizeof m_data.params);
    m_data.firstValue = firstValue;
    m_data.secondValue = secondValue;
    m_data.further[0] = further[0];
    m_data.further[1] = further[1];
    SwapTexture(&m_data.rgbm, rgbm);
    SwapTexture(&m_data.sh, sh);
    SwapTexture(&m_data.offset, offset);
    SwapTexture(&m_data.sparse, sparse);
    GrBoundSetBox(&m_bound, &mins, &maxs);
    UpdateComputeBox(mins, maxs);
}

void GrVolumeLight::SetVolumeFlags(uint32_t flags) {
    // Setting flags this way must not move a volume light to the offline list.
    ASSERTMSG(!(flags & GR_LIGHT_FLAG_OFFLINE), "!(flags & GR_LIGHT_FLAG_OFFLINE)");
    SetFlags(flags);
}

// ---- Wind ----

GrWind::GrWind() : GrLightSource(0, true) {}

GrWind* GrWindCreate() { return MemNew<GrWind>(MemCategoryGetGrWind()); }

void GrWind::UpdateBound() {
    const float sphere[4] = {m_record.position.x, m_record.position.y, m_record.position.z, m_record.farDist};
    GrBoundSetSphere(&m_bound, sphere);
    UpdateComputeSphere(m_record.position, m_record.farDist);
}

void GrWind::OnFirstRegistration() { UpdateComputeSphere(m_record.position, m_record.farDist); }

// Winds follow the same path as point lights: check, store, then refresh the sphere around the
// position.
void GrWind::SetRange(float nearDist, float farDist) {
    if (!GrLightCheckRange("GrWind::SetRange", nearDist, farDist))
        return;
    m_record.nearDist = nearDist;
    m_record.farDist = farDist;
    UpdateBound();
}

void GrWind::SetPosition(const Coord3f& position) {
    if (!GrLightCheckPosition("GrWind::SetPosition", position))
        return;
    m_record.position = position;
    UpdateBound();
}

// ---- Scene lists ----

void GrSceneAddLight(GrScene* scene, GrLight* light) {
    // A source is listed only when it has a scene and is enabled, so both are set here. Because
    // Relist unlinks before it inserts, adding the same light twice does not list it twice.
    ASSERT(scene && light);
    light->SetScene(scene);
    light->SetEnabled(true);
}

void GrSceneAddWind(GrScene* scene, GrWind* wind) {
    ASSERT(scene && wind);
    wind->SetScene(scene);
    wind->SetEnabled(true);
}

// Appends ordinary lights first and offline ones after them, without emptying the array or taking
// references. Visibility is not considered, but disabled lights are absent because they are in no
// list.
void GrSceneCollectLights(GrScene* scene, TArray<GrLight*>* out) {
    for (TList<GrLightSource>* list : {&scene->m_lights, &scene->m_offlineLights})
        for (GrLightSource* s = list->Head(); s; s = list->Next(s))
            out->Add(static_cast<GrLight*>(s));
}

// A light is taken if its stamp equals the key or if its bound has no radius. With key 42, a light
// last stamped in frame 41 is left out unless its radius is 0.
void GrSceneCollectLightsSplit(GrScene* scene, uint32_t key, TArray<GrLight*>* out, TArray<GrLight*>* offline) {
    for (GrLightSource* s = scene->m_lights.Head(); s; s = scene->m_lights.Next(s))
        if (s->m_bound.m_sphereRadius == 0 || s->m_stamp == key)
            out->Add(static_cast<GrLight*>(s));
    for (GrLightSource* s = scene->m_offlineLights.Head(); s; s = scene->m_offlineLights.Next(s))
        if (s->m_bound.m_sphereRadius == 0 || s->m_stamp == key)
            offline->Add(static_cast<GrLight*>(s));
}

void GrSceneTriggerLightComputes(GrScene* scene, uint32_t renderFlags, const GrFrustum* view) {
    const float(*planes)[4] = nullptr;
    float depth = 0;
    uint32_t id;
    // The planes and depth are fetched once from the view and used for every light. Lights without
    // a compute are skipped, and winds are not triggered here.
    GrFrustumGetPlanes(view, &id, &planes, &depth);
    for (TList<GrLightSource>* list : {&scene->m_lights, &scene->m_offlineLights})
        for (GrLightSource* s = list->Head(); s; s = list->Next(s))
            if (GrCompute* compute = s->GetCompute())
                IGrComputeTriggerInView(compute, renderFlags, planes, depth);
}

// Takes every listed wind whatever its stamp, so unlike the split light collection it does not
// depend on what was seen.
void GrSceneCollectWinds(GrScene* scene, TArray<GrWind*>* out) {
    for (GrLightSource* s = scene->m_winds.Head(); s; s = scene->m_winds.Next(s))
        out->Add(static_cast<GrWind*>(s));
}
