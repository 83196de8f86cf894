// Point, spot, portal and volume lights.

#include "Engine/Map/Light/LightObjects.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Services/Packfile/Packfile.h"

namespace {

// The clock all group lights share: CurveValue adds each light's own offset to it, so lights with
// the same phase and offset stay in step.
float s_lightTime = 0.0f;

// Takes three floats from a place that need not be aligned, as in the packed chunk records, hence
// the byte copy.
Coord3f LightLoad3(const float* p) {
    Coord3f v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// The Update methods pass 1 - timeOfDay as t, so t = 0 (day) yields group 0 exactly and t = 1
// (night) yields group 1.
Coord3f LightLerp(const Coord3f& a, const Coord3f& b, float t) { return a + (b - a) * t; }
float LightLerp(float a, float b, float t) { return a + (b - a) * t; }

// Takes the handle by reference and nulls it even when no release hook is set, so a second call on
// the same handle does nothing.
void LightRelease(void*& handle) {
    if (handle && MapHooksGet().lightRelease)
        MapHooksGet().lightRelease(handle);
    handle = nullptr;
}

// A name inside the light chunk may start at any byte.
void LightCopyName(TArray<char16_t>* to, const char16_t* name) {
    // Clearing first means an empty name leaves a count of 0, which LightNameOf turns into a null
    // pointer. Otherwise the count includes the terminator: a name of three characters has a count
    // of 4.
    to->Clear();
    const size_t length = PackTextLength(name);
    if (!length)
        return;
    to->SetCount(static_cast<uint32_t>(length + 1));
    PackTextCopy(name, to->begin(), length + 1);
}

const char16_t* LightNameOf(const TArray<char16_t>& name) { return name.Count() ? name.begin() : nullptr; }

}  // namespace

// Moves record bits 4, 5 and 6 to flag bits 3, 2 and 4, keeps bits 0 and 1, and adds 0x20 when
// neither bit 5 nor bit 6 is set. A record of 0x31 gives 0x0D; 0x10 gives 0x28.
// CMapGroupLight::ExportGroup maps the bits back, so a change here needs the same change there.
uint32_t LightFlagsFromRecord(uint32_t r) {
    uint32_t flags = (r & 0x1) | (r & 0x2);
    flags |= (r >> 4 & 1) << 3;
    flags |= (r >> 5 & 1) << 2;
    flags |= (r >> 6 & 1) << 4;
    if (!(r & 0x60))
        flags |= 0x20;
    return flags;
}

// Repacks the internal flags, not the record's, for the renderer: bits 1, 2, 4 and 3 go to bits 0,
// 1, 2 and 4. Flags of 0x0D give 0x12.
uint32_t LightKindFlags(uint32_t flags) {
    return (flags >> 1 & 1) | (flags >> 2 & 1) << 1 | (flags >> 4 & 1) << 2 | (flags >> 3 & 1) << 4;
}

// The type is a bit mask. The loop runs to the end, so the highest set bit below MATH_CURVES wins,
// and no set bit means shape 0. The mask drops bit 18, which marks the random walk.
unsigned LightCurveShape(uint32_t curveType) {
    const uint32_t bits = curveType & 0x3FFFF;
    unsigned shape = 0;
    for (unsigned i = 0; i < MATH_CURVES; ++i)
        if (bits >> i & 1)
            shape = i;
    return shape;
}

// Inverse of LightCurveShape for a single shape: shape 3 with a random walk gives 0x40008. The
// shape must be below MATH_CURVES.
uint32_t LightCurveType(unsigned shape, bool randomWalk) {
    ASSERTMSG(shape < MATH_CURVES, "curve < arrsize(CURVE_MAPPING)");
    return (1u << shape) | (randomWalk ? 0x40000u : 0u);
}

// 0 stands for an unknown code; CMapVolumeLight::InitVolume rejects the volume on it.
uint32_t LightFormatFromPack(uint32_t code) {
    switch (code) {
        case PackFourCC("888 "):
            return 18;
        case PackFourCC("DXT1"):
            return 22;
        case PackFourCC("DXT5"):
            return 26;
        case PackFourCC("RGBA"):
            return 3;
        default:
            return 0;
    }
}

float LightGetTime() { return s_lightTime; }
void LightAddTime(float dt) { s_lightTime += dt; }
void LightSetTime(float time) { s_lightTime = time; }

// Cuts a simple polygon into triangles by ear clipping, judged in x, y only, and appends count - 2
// triangles to indices. The square (0,0), (1,0), (1,1), (0,1) gives 3,0,1 and then 3,1,2. On
// failure indices is back at its old length. The count limit keeps every index within 16 bits.
bool LightTriangulate(const Coord3f* points, unsigned count, TArray<uint16_t>* indices) {
    if (count < 3 || count > 0xFFFF)
        return false;
    // Twice the signed area; only its sign matters. It is positive for a counter-clockwise
    // outline.
    float area = 0;
    for (unsigned i = 0; i < count; ++i) {
        const Coord3f& a = points[i];
        const Coord3f& b = points[(i + 1) % count];
        area += a.x * b.y - b.x * a.y;
    }
    TArray<uint16_t> remaining;
    // A clockwise outline is walked backwards, so that the convex test below can expect left turns
    // in either case.
    for (unsigned i = 0; i < count; ++i)
        remaining.Add(static_cast<uint16_t>(area > 0 ? i : count - 1 - i));
    const unsigned start = indices->Count();
    unsigned fruitless = 0;
    unsigned at = 0;
    while (remaining.Count() > 2) {
        // Each failed corner counts, and a cut ear resets the count. More than two rounds' worth
        // of failures means no ear is left, as with a self-crossing or flat outline, and without
        // this exit the loop would not end.
        if (fruitless > 2 * count) {
            indices->SetCount(start);
            return false;
        }
        const unsigned n = remaining.Count();
        // Adding n before subtracting 1 keeps the unsigned index from wrapping when at is 0.
        const unsigned ip = (at + n - 1) % n, in = (at + 1) % n;
        const Coord3f& a = points[remaining[ip]];
        const Coord3f& b = points[remaining[at]];
        const Coord3f& c = points[remaining[in]];
        const Coord3f normal = MathCross(b - a, c - a);
        const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
        // A corner of the walked order turns left in x, y when convex.
        bool ear = length >= 1e-10f && (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) > 0;
        // An ear may not contain any other remaining point. u and v are the point's coordinates
        // along the two edges from a; points on the border count as inside, so a duplicate of a
        // corner also blocks the ear.
        for (unsigned k = 0; ear && k < n; ++k) {
            if (k == ip || k == at || k == in)
                continue;
            const Coord3f& p = points[remaining[k]];
            const float e0x = b.x - a.x, e0y = b.y - a.y, e1x = c.x - a.x, e1y = c.y - a.y;
            const float det = e0x * e1y - e0y * e1x;
            if (std::fabs(det) < 1e-6f)
                continue;
            const float px = p.x - a.x, py = p.y - a.y;
            const float u = (px * e1y - py * e1x) / det;
            const float v = (e0x * py - e0y * px) / det;
            if (u >= 0 && v >= 0 && u + v <= 1)
                ear = false;
        }
        if (!ear) {
            ++fruitless;
            at = (at + 1) % n;
            continue;
        }
        indices->Add(remaining[ip]);
        indices->Add(remaining[at]);
        indices->Add(remaining[in]);
        remaining.RemoveAt(at);
        // After the removal, at already names the next corner, except when the last one was
        // removed.
        if (at >= remaining.Count())
            at = 0;
        fruitless = 0;
    }
    return true;
}

// The base.

void LiInt::GetParams(LightParams* params) const { *params = {}; }

void CMapLight::Activate() {
    // The fade start is left alone here: point and spot lights set it to 0 before they call this,
    // and only when they were off.
    m_fadeProgress = 0;
    m_fadeEnd = 1;
    SetState(LIGHT_STATE_FADING_IN);
}

void CMapLight::FadeOut() {
    // A light stays in the fading-in state after its fade has finished, since StepFade changes the
    // state only on the way out. This therefore covers a fully lit light too, and the fade down
    // starts from 1.
    if (GetState() == LIGHT_STATE_FADING_IN)
        m_fadeStart = 1;
    m_fadeProgress = 0;
    m_fadeEnd = 0;
    SetState(LIGHT_STATE_FADING_OUT);
}

void CMapLight::Deactivate() { SetState(LIGHT_STATE_OFF); }

void CMapLight::Notify(uintptr_t value) {
    // The first value is only stored, whatever it is; a later, different value means the render
    // objects belong to an old context and are made again. Repeating the same value costs nothing.
    const bool changed = m_notified && value != m_context;
    m_context = value;
    m_notified = true;
    if (changed)
        RemakeRender();
}

float CMapLight::StepFade(float dt) {
    // Progress grows by dt and stops at 1, so a fade lasts one unit of time: with steps of 0.25 it
    // ends on the fourth. A fade-out changes to the faded-out state in that same step.
    m_fadeProgress = m_fadeProgress + dt < 1.0f ? m_fadeProgress + dt : 1.0f;
    if (GetState() == LIGHT_STATE_FADING_OUT && m_fadeProgress >= 1.0f)
        SetState(LIGHT_STATE_FADED_OUT);
    return GetFade();
}

// Point and spot lights.

CMapGroupLight::~CMapGroupLight() { LightRelease(m_light); }

// Fills both groups from the chunk. The position comes from the caller, already in map space, and
// the records' own positions are not used. The array must have the stride of PackMapLight, so spot
// records have to be cut down to it first.
bool CMapGroupLight::ReadGroups(uint64_t guid, const PackMapLight* lights, const PackMapCurve& curve,
                                const Coord3f& position) {
    m_guid = guid;
    for (unsigned g = 0; g < MAP_LIGHT_GROUPS; ++g) {
        PackMapLight light;
        std::memcpy(&light, &lights[g], sizeof(light));
        Group& group = m_groups[g];
        group.position = position;
        std::memcpy(group.color, light.color, 3);
        group.intensity = light.intensity;
        group.nearDistance = light.nearDistance;
        group.farDistance = light.farDistance;
        // The flags of the first group count for the whole light.
        if (!g)
            SetRecordFlags(light.flags);
    }
    SetCurve(curve);
    // Stored intensities are one below the real level, so this is the level of group 0. Update
    // compares against it to notice when the light crosses zero.
    m_lastOffset = m_groups[0].intensity + 1.0f;
    return true;
}

void CMapGroupLight::SetCurve(const PackMapCurve& record) {
    PackMapCurve c;
    // The record is packed, so its fields are read from an aligned copy. Bit 18 of the type
    // selects the random walk, in which case Update does not use the shape.
    std::memcpy(&c, &record, sizeof(c));
    m_curve = {c.gust, c.gustFreq, c.noise, c.phase, c.offset, c.amplitude, LightCurveShape(c.curveType),
               (c.curveType & 0x40000) != 0};
}

// Without a create hook the light simply has no render light; its fade still runs. A new render
// light takes its enabled state from the current state, which matters when RemakeRender replaces
// one that is on.
void CMapGroupLight::CreateRenderLight(unsigned kind) {
    const MapHooks& hooks = MapHooksGet();
    if (!hooks.lightCreate)
        return;
    m_light = hooks.lightCreate(kind);
    if (m_light && hooks.lightSetEnabled)
        hooks.lightSetEnabled(m_light, GetState() != LIGHT_STATE_OFF);
}

void CMapGroupLight::RemakeRender() {
    // m_kind has to be right by now, as it decides what is created; InitSpot sets it for this
    // reason.
    LightRelease(m_light);
    CreateRenderLight(m_kind);
}

void CMapGroupLight::Deactivate() {
    // The render light is only disabled and kept, so that the next activation can enable it again.
    if (m_light && MapHooksGet().lightSetEnabled)
        MapHooksGet().lightSetEnabled(m_light, false);
    CMapLight::Deactivate();
}

void CMapGroupLight::GetBounds(BpRect* bounds) const {
    // A square around group 0, with height ignored: position (100, 50) and a far distance of 20
    // give 80, 30 to 120, 70. Group 1's distance plays no part.
    const Group& g = m_groups[0];
    *bounds = {g.position.x - g.farDistance, g.position.y - g.farDistance, g.position.x + g.farDistance,
               g.position.y + g.farDistance};
}

void CMapGroupLight::ApplyParams(const LightParams& params) {
    // Intensities are copied in their stored form, one below the level. GetParams hands them out
    // in the same form, so the pair round-trips without a conversion.
    for (unsigned g = 0; g < MAP_LIGHT_GROUPS; ++g) {
        m_groups[g].intensity = params.intensity[g];
        std::memcpy(m_groups[g].color, params.color[g], 3);
    }
}

void CMapGroupLight::GetParams(LightParams* params) const {
    for (unsigned g = 0; g < MAP_LIGHT_GROUPS; ++g) {
        params->intensity[g] = m_groups[g].intensity;
        std::memcpy(params->color[g], m_groups[g].color, 3);
    }
}

void CMapGroupLight::SetGroupColor(unsigned index, const uint8_t color[3]) {
    if (Locked() || index >= MAP_LIGHT_GROUPS)
        return;
    // With the shared flag an edit of either group goes to both, so that day and night stay equal.
    for (unsigned g = 0; g < MAP_LIGHT_GROUPS; ++g)
        if (g == index || (m_flags & LIGHT_FLAG_SHARED_GROUP))
            std::memcpy(m_groups[g].color, color, 3);
}

// Takes the real level and stores it less one: 3 is stored as 2, and 0 as -1, at which Update
// disables the render light. SetGroup, in contrast, stores the record's intensity unchanged.
void CMapGroupLight::SetGroupIntensity(unsigned index, float value) {
    if (Locked() || index >= MAP_LIGHT_GROUPS)
        return;
    for (unsigned g = 0; g < MAP_LIGHT_GROUPS; ++g)
        if (g == index || (m_flags & LIGHT_FLAG_SHARED_GROUP))
            m_groups[g].intensity = value - 1.0f;
}

void CMapGroupLight::SetGroup(unsigned index, const PackMapLight& source) {
    if (Locked() || index >= MAP_LIGHT_GROUPS)
        return;
    PackMapLight record;
    std::memcpy(&record, &source, sizeof(record));
    for (unsigned g = 0; g < MAP_LIGHT_GROUPS; ++g) {
        // This tests the flags from before the edit; the record's own flags are applied after the
        // loop.
        if (g != index && !(m_flags & LIGHT_FLAG_SHARED_GROUP))
            continue;
        Group& group = m_groups[g];
        group.position = LightLoad3(record.position);
        std::memcpy(group.color, record.color, 3);
        group.intensity = record.intensity;
        group.nearDistance = record.nearDistance;
        group.farDistance = record.farDistance;
    }
    SetRecordFlags(record.flags);
    // The two groups share one position even when the rest differs, or the light would drift
    // between day and night. The index 1 - index relies on there being exactly two groups.
    m_groups[1 - index].position = m_groups[index].position;
    OnGroupEdited(index);
}

// Builds a record from a group; an index out of range gives group 0. Bits 0x4 and 0x8 tell the
// kind and are ignored by LightFlagsFromRecord, while flag 0x20 is not written because reading
// derives it again.
PackMapLight CMapGroupLight::ExportGroup(unsigned index) const {
    const Group& group = m_groups[index < MAP_LIGHT_GROUPS ? index : 0];
    PackMapLight record = {};
    std::memcpy(record.position, &group.position, sizeof(record.position));
    std::memcpy(record.color, group.color, 3);
    record.intensity = group.intensity;
    record.nearDistance = group.nearDistance;
    // The far distance is at least 12 beyond the near one: near 10 and far 15 export as 10 and 22.
    record.farDistance = group.farDistance > group.nearDistance + 12 ? group.farDistance : group.nearDistance + 12;
    uint32_t flags = (m_flags & 0x1) | (m_flags & 0x2);
    flags |= (m_flags >> 3 & 1) << 4;
    flags |= (m_flags >> 2 & 1) << 5;
    flags |= (m_flags >> 4 & 1) << 6;
    flags |= m_kind == 0 ? 0x4 : 0x8;
    record.flags = flags;
    return record;
}

// Sums the curve shape, a wobble and a gust. It advances m_noisePhase, so it must run once per
// frame; a second call would speed up the gusts.
float CMapGroupLight::CurveValue(float dt) {
    const float phase = m_curve.phase;
    // The place in the cycle, from 0 to 1: phase 4, offset 1 and time 9 give fmod(10, 4) / 4 =
    // 0.5. A phase of 0 or less stays at 0, and the negated test below also turns NaN into 0.
    float c = phase > 0 ? std::fmod(m_curve.offset + LightGetTime(), phase) / phase : 0.0f;
    if (!(c >= 0))
        c = 0;
    const float shape = MathCurveEvaluate(m_curve.shape, c < 1 ? c : 1);
    // The first sine is 0 at both ends of the cycle, so the wobble causes no jump when the cycle
    // wraps.
    const float wobble = std::sin(2 * MATH_PI * c) * std::cos(MATH_PI * c + 0.7f) * m_curve.noise * 0.5f;
    const float p = m_noisePhase;
    // This is the slope of the gust curve further down, taken at the old phase (0.73692 * 1.357 is
    // 1). The two formulas belong together: changing one without the other breaks the pacing.
    float u = -((std::sin(1.357f * p + 1.8f) * std::cos(p) + 0.73692f * std::cos(p - 1)) * 1.357f +
                std::cos(1.357f * p + 1.8f) * std::sin(p)) /
              6;
    if (u < 0)
        u = -0.5f * u;
    // The phase moves faster where the gust curve is steep and at half that rate where it falls.
    // The floor of 0.01 keeps it from sticking at a peak or trough, where the slope is 0.
    m_noisePhase = p + m_curve.gustFreq * dt * (u > 0.01f ? u : 0.01f);
    const float q = m_noisePhase;
    // The sum in brackets lies between 1 and 5, so the gust stays between 1/6 and 5/6 of its
    // setting.
    const float gust = (std::cos(1.357f * q + 1.8f) * std::cos(q) + std::sin(1 - q) + 3) / 6 * m_curve.gust;
    return gust + wobble + shape;
}

void CMapGroupLight::Update(float dt, float timeOfDay) {
    if (dt == 0)
        return;
    // The fade runs without a render light too, so that a light that left
    // the view still finishes.
    const float fade = StepFade(dt);
    const float t = 1.0f - timeOfDay;
    const Group& a = m_groups[0];
    const Group& b = m_groups[1];
    // Still one below the level; each branch below handles that offset in its own way, and only
    // the steady one adds the 1 back directly.
    const float e = LightLerp(a.intensity, b.intensity, t);
    if (m_flags & LIGHT_FLAG_NO_FLICKER) {
        m_brightness = e + 1;
    } else if (m_curve.randomWalk) {
        // In random walk mode the curve fields change meaning: phase, held between 0.0001 and 1,
        // is the rate of the walk, and gust scales its time step.
        const float rate = m_curve.phase < 0.0001f ? 0.0001f : m_curve.phase > 1 ? 1 : m_curve.phase;
        m_walk.SetRate(rate);
        m_walk.Update(m_curve.gust * dt);
        m_brightness = m_walk.GetValue() * m_curve.amplitude + e;
    } else {
        m_brightness = (CurveValue(dt) + e) * m_curve.amplitude;
    }
    const MapHooks& hooks = MapHooksGet();
    if (!m_light)
        return;
    MapLightRender state = {};
    // The stored bytes are in the opposite order to the render colour, so bytes 0, 128, 255 become
    // 1.0, 0.5, 0.0.
    for (int k = 0; k < 3; ++k)
        state.color[k] = LightLerp(a.color[2 - k] / 255.0f, b.color[2 - k] / 255.0f, t);
    state.strength = m_brightness * fade;
    const Coord3f position = LightLerp(a.position, b.position, t);
    std::memcpy(state.position, &position, sizeof(state.position));
    state.nearDistance = LightLerp(a.nearDistance, b.nearDistance, t);
    state.farDistance = LightLerp(a.farDistance, b.farDistance, t);
    state.kindFlags = LightKindFlags(m_flags);
    // Lets the derived kind add its part, the cone and texture of a spot light, before the state
    // is handed over.
    FillRender(&state, t, timeOfDay);
    if (hooks.lightSet)
        hooks.lightSet(m_light, state);
    // The enable hook is called only when the level crosses zero, not each frame. Going from e =
    // -0.5 to e = -1 takes the offset from 0.5 to 0 and disables the light once.
    const float offset = std::fabs(e + 1);
    const float last = std::fabs(m_lastOffset);
    if (offset < 0.0001f && last >= 0.0001f) {
        if (hooks.lightSetEnabled)
            hooks.lightSetEnabled(m_light, false);
    } else if (offset >= 0.0001f && last < 0.0001f) {
        if (hooks.lightSetEnabled)
            hooks.lightSetEnabled(m_light, true);
        OnRenderEnabled();
    }
    m_lastOffset = e + 1;
}

bool CMapPointLight::InitPoint(const PackMapPointLightgroups& packed, const Coord3f& position) {
    // Records are packed: fields are read from an aligned copy.
    PackMapPointLightgroups record;
    std::memcpy(&record, &packed, sizeof(record));
    // The rest of the code assumes exactly two groups and reads one curve, so other counts are
    // refused before anything is read through the pointers.
    if (!DATA_CHECK_OK(record.lightCount == MAP_LIGHT_GROUPS && record.curveCount == 1,
                       "lght: point light %llu has %u groups and %u curves", static_cast<unsigned long long>(record.guid),
                       record.lightCount, record.curveCount))
        return false;
    ReadGroups(record.guid, record.lights, record.curves[0], position);
    CreateRenderLight(0);
    return true;
}

void CMapPointLight::Activate() {
    // Only a light that was off is enabled and starts from 0. The test must come before the base
    // call, which changes the state.
    if (GetState() == LIGHT_STATE_OFF) {
        if (m_light && MapHooksGet().lightSetEnabled)
            MapHooksGet().lightSetEnabled(m_light, true);
        m_fadeStart = 0;
    }
    CMapLight::Activate();
}

CMapSpotLight::~CMapSpotLight() {
    // The render light itself goes afterwards, in the base class destructor.
    LightRelease(m_texture);
    LightRelease(m_shadowTexture);
}

bool CMapSpotLight::InitSpot(const PackMapSpotLightgroups& packed, const Matrix43& orientation) {
    PackMapSpotLightgroups record;
    std::memcpy(&record, &packed, sizeof(record));
    if (!DATA_CHECK_OK(record.lightCount == MAP_LIGHT_GROUPS && record.curveCount == 1,
                       "lght: spot light %llu has %u groups and %u curves", static_cast<unsigned long long>(record.guid),
                       record.lightCount, record.curveCount))
        return false;
    PackMapLight groups[MAP_LIGHT_GROUPS];
    // Spot records are longer than the common part, so their leading parts are gathered into an
    // array with the stride that ReadGroups expects.
    for (unsigned g = 0; g < MAP_LIGHT_GROUPS; ++g)
        std::memcpy(&groups[g], &record.lights[g], sizeof(PackMapLight));
    // Both groups take the transformed position of the first record.
    const Coord3f position = MathTransformPoint(orientation, LightLoad3(groups[0].position));
    ReadGroups(record.guid, groups, record.curves[0], position);
    m_kind = 1;
    for (unsigned g = 0; g < MAP_LIGHT_GROUPS; ++g) {
        PackMapSpotLight spot;
        std::memcpy(&spot, &record.lights[g], sizeof(spot));
        Coord3f d = MathTransformVector(orientation, LightLoad3(spot.direction));
        // This is the squared length. A direction that is not of unit length is replaced by +x,
        // not scaled: (0, 0, 2) has 4 here and becomes (1, 0, 0). The negated test catches NaN as
        // well.
        const float length = d.x * d.x + d.y * d.y + d.z * d.z;
        if (!(length >= 0.999998f && length <= 1.0000019f))
            d = {1, 0, 0};
        m_direction[g] = d;
        m_inner[g] = spot.innerAngle;
        m_outer[g] = spot.outerAngle;
        LightCopyName(&m_textureName[g], spot.textureName);
        // The shadow texture belongs to the whole light, so only the first group's name is kept;
        // LoadShadowTexture loads it when the light goes on.
        if (!g && spot.shadowData)
            LightCopyName(&m_shadowName, spot.shadowData->shadowFilename);
    }
    CreateRenderLight(1);
    return true;
}

void CMapSpotLight::SetSpotGroup(unsigned index, const PackMapSpotLight& source) {
    if (Locked() || index >= MAP_LIGHT_GROUPS)
        return;
    PackMapSpotLight record;
    std::memcpy(&record, &source, sizeof(record));
    PackMapLight common;
    // Relies on a spot record beginning with the same fields as PackMapLight.
    std::memcpy(&common, &record, sizeof(common));
    // This also applies the record's flags, so the loop below tests the shared flag after the
    // edit, whereas the loop inside SetGroup tests it before.
    SetGroup(index, common);
    for (unsigned g = 0; g < MAP_LIGHT_GROUPS; ++g) {
        if (g != index && !(m_flags & LIGHT_FLAG_SHARED_GROUP))
            continue;
        Coord3f d = LightLoad3(record.direction);
        const float length = d.x * d.x + d.y * d.y + d.z * d.z;
        if (!(length >= 0.999998f && length <= 1.0000019f))
            d = {1, 0, 0};
        m_direction[g] = d;
        m_inner[g] = record.innerAngle;
        m_outer[g] = record.outerAngle;
        LightCopyName(&m_textureName[g], record.textureName);
    }
    // The render light takes the new settings with its next frame; the
    // texture is looked up again.
    m_currentName = nullptr;
    LightRelease(m_texture);
    if (m_light && MapHooksGet().lightSetTexture)
        MapHooksGet().lightSetTexture(m_light, nullptr);
}

// Called each frame from FillRender, so an unchanged name returns at once. m_currentName is not a
// copy but points into m_textureName; code that changes those names must null it before the next
// call, or it may compare freed text.
void CMapSpotLight::SetTexture(const char16_t* name) {
    const MapHooks& hooks = MapHooksGet();
    if (name == m_currentName || (name && m_currentName && !StrCmp(name, m_currentName)))
        return;
    m_currentName = name;
    LightRelease(m_texture);
    if (name && hooks.lightTextureLoad)
        m_texture = hooks.lightTextureLoad(name, 0);
    if (m_light && hooks.lightSetTexture)
        hooks.lightSetTexture(m_light, m_texture);
}

void CMapSpotLight::Activate() {
    const MapHooks& hooks = MapHooksGet();
    if (GetState() == LIGHT_STATE_OFF) {
        if (m_light && hooks.lightSetEnabled)
            hooks.lightSetEnabled(m_light, true);
        // The shadow texture is loaded on switching on. The ordinary one follows with the next
        // Update, because Deactivate has cleared m_currentName.
        LoadShadowTexture();
        m_fadeStart = 0;
    }
    CMapLight::Activate();
}

void CMapSpotLight::LoadShadowTexture() {
    const MapHooks& hooks = MapHooksGet();
    // Needs the render light to exist, and keeps a texture that is already loaded.
    if (m_light && m_shadowName.Count() && !m_shadowTexture && hooks.lightTextureLoad) {
        m_shadowTexture = hooks.lightTextureLoad(m_shadowName.begin(), 0);
        if (hooks.lightSetShadowTexture)
            hooks.lightSetShadowTexture(m_light, m_shadowTexture);
    }
}

// The textures go with the old light; the next frame sets the one its time
// of day picks.
void CMapSpotLight::RemakeRender() {
    m_currentName = nullptr;
    LightRelease(m_texture);
    LightRelease(m_shadowTexture);
    // The new render light has to exist before the shadow texture is loaded, since
    // LoadShadowTexture attaches it. A light that is off holds no textures and gets none here.
    CMapGroupLight::RemakeRender();
    if (GetState() != LIGHT_STATE_OFF)
        LoadShadowTexture();
}

void CMapSpotLight::Deactivate() {
    // Without this the next activation would find the name unchanged and never load the texture
    // again.
    m_currentName = nullptr;
    LightRelease(m_texture);
    if (m_shadowTexture) {
        LightRelease(m_shadowTexture);
        if (m_light && MapHooksGet().lightSetShadowTexture)
            MapHooksGet().lightSetShadowTexture(m_light, nullptr);
    }
    if (m_light && MapHooksGet().lightSetTexture)
        MapHooksGet().lightSetTexture(m_light, nullptr);
    CMapGroupLight::Deactivate();
}

void CMapSpotLight::FillRender(MapLightRender* state, float t, float timeOfDay) {
    Coord3f d = LightLerp(m_direction[0], m_direction[1], t);
    // Opposite directions cancel out halfway, for example (1, 0, 0) and (-1, 0, 0) at t = 0.5; the
    // day direction then stands in.
    if (!MathNormalize(&d, d, 1e-6f))
        d = m_direction[0];
    std::memcpy(state->direction, &d, sizeof(state->direction));
    state->innerAngle = LightLerp(m_inner[0], m_inner[1], t);
    state->outerAngle = LightLerp(m_outer[0], m_outer[1], t);
    // The texture is switched, not blended: group 0's from a time of day of 0.5 up, group 1's
    // below that.
    SetTexture(LightNameOf(m_textureName[timeOfDay < 0.5f ? 1 : 0]));
}

void CMapSpotLight::OnRenderEnabled() {
    // SetTexture would skip an unchanged name, so the texture is sent to the render light
    // directly.
    if (m_light && MapHooksGet().lightSetTexture)
        MapHooksGet().lightSetTexture(m_light, m_texture);
}

// Portal lights.

CMapPortalLight::~CMapPortalLight() { LightRelease(m_portalModel); }

bool CMapPortalLight::InitPortal(const PackMapPortalLight& packed, const Matrix43& orientation) {
    PackMapPortalLight record;
    std::memcpy(&record, &packed, sizeof(record));
    // The fade records are copied as a block of fixed size, so their count must match; the point
    // limit fits the 16-bit indices of the model.
    if (!DATA_CHECK_OK(record.portalDataCount == MAP_LIGHT_GROUPS && record.pointCount <= 0xFFFF,
                       "lght: portal light %llu has %u fade records and %u points",
                       static_cast<unsigned long long>(record.guid), record.portalDataCount, record.pointCount))
        return false;
    m_guid = record.guid;
    std::memcpy(m_data, record.portalData, sizeof(m_data));
    Matrix43 identity;
    identity.SetIdentity();
    // Compares bytes, so only an exact identity skips the transform and leaves the points
    // untouched.
    const bool turn = std::memcmp(&identity, &orientation, sizeof(identity)) != 0;
    for (uint32_t i = 0; i < record.pointCount; ++i) {
        const Coord3f p = LightLoad3(record.points[i]);
        m_points.Add(turn ? MathTransformPoint(orientation, p) : p);
    }
    return true;
}

// The mean of the corners, not the centre of the area; with no points it is the origin.
Coord3f CMapPortalLight::GetPosition() const {
    Coord3f sum = {0, 0, 0};
    for (const Coord3f& p : m_points)
        sum = sum + p;
    return m_points.Count() ? sum * (1.0f / static_cast<float>(m_points.Count())) : sum;
}

void CMapPortalLight::Move(const Coord3f& position) {
    if ((m_flags & LIGHT_FLAG_LOCKED) || !m_points.Count())
        return;
    const Coord3f shift = position - GetPosition();
    for (Coord3f& p : m_points)
        p = p + shift;
    // The corners are baked into the model, so it is built anew. A portal without a model gets one
    // from the moved points on activation.
    if (m_portalModel) {
        LightRelease(m_portalModel);
        BuildPortalModel();
    }
}

void CMapPortalLight::BuildPortalModel() {
    ASSERTMSG(!m_portalModel, "!m_portalModel");
    const MapHooks& hooks = MapHooksGet();
    const unsigned n = m_points.Count();
    if (!n || !hooks.lightPortalModelCreate)
        return;
    TArray<uint16_t> indices(128);
    // If ear clipping fails, the first four corners are drawn as a quad; any further corners are
    // then left out of the index list.
    if (!LightTriangulate(m_points.begin(), n, &indices)) {
        // The quad names four vertices: a smaller polygon draws nothing.
        if (n < 4)
            return;
        for (const uint16_t i : {0, 1, 2, 2, 3, 0})
            indices.Add(i);
    }
    TArray<MapLightPortalVertex> vertices;
    vertices.SetCount(n);
    for (unsigned i = 0; i < n; ++i) {
        const Coord3f& cur = m_points[i];
        // The edges to the previous and next corner give each vertex its own normal. Negated, it
        // points to +z at a convex corner of a counter-clockwise outline; corners on a straight
        // line get a zero normal.
        const Coord3f e1 = m_points[(i + n - 1) % n] - cur;
        const Coord3f e2 = m_points[(i + 1) % n] - cur;
        Coord3f normal;
        if (!MathNormalize(&normal, MathCross(e1, e2), 1e-10f))
            normal = {0, 0, 0};
        normal = normal * -1.0f;
        std::memcpy(vertices[i].position, &cur, sizeof(cur));
        std::memcpy(vertices[i].normal, &normal, sizeof(normal));
    }
    m_portalModel = hooks.lightPortalModelCreate(vertices.begin(), n, indices.begin(), indices.Count());
}

void CMapPortalLight::RemakeRender() {
    // A portal that is off has no model, and Activate will build it in the new context.
    if (!m_portalModel)
        return;
    LightRelease(m_portalModel);
    BuildPortalModel();
}

void CMapPortalLight::Activate() {
    // The model is still there when the portal comes back while fading out, and is then reused.
    if (!m_portalModel)
        BuildPortalModel();
    CMapLight::Activate();
}

void CMapPortalLight::Deactivate() {
    LightRelease(m_portalModel);
    CMapLight::Deactivate();
}

void CMapPortalLight::Update(float dt, float timeOfDay) {
    if (dt == 0)
        return;
    // The fade runs before the model is checked, so a portal without one still finishes fading.
    const float fade = StepFade(dt);
    const MapHooks& hooks = MapHooksGet();
    if (!m_portalModel || !hooks.lightPortalModelSetConstant)
        return;
    const float t = 1.0f - timeOfDay;
    const PackMapPortalData& a = m_data[0];
    const PackMapPortalData& b = m_data[1];
    const float darken = LightLerp(a.darken, b.darken, t), lighten = LightLerp(a.lighten, b.lighten, t);
    const float first[4] = {fade, 0, 0, 0};
    // Darken and lighten never go below 0.025, so a blended 0.01 is sent as 0.025; the other two
    // values go out as blended.
    const float second[4] = {darken > 0.025f ? darken : 0.025f, lighten > 0.025f ? lighten : 0.025f,
                             LightLerp(a.fadeCamera, b.fadeCamera, t), LightLerp(a.fadeLight, b.fadeLight, t)};
    hooks.lightPortalModelSetConstant(m_portalModel, TOKEN_FADE, first);
    hooks.lightPortalModelSetConstant(m_portalModel, TOKEN_PORTAL, second);
}

void CMapPortalLight::GetBounds(BpRect* bounds) const {
    if (!m_points.Count()) {
        *bounds = {0, 0, 0, 0};
        return;
    }
    BpRect r = {m_points[0].x, m_points[0].y, m_points[0].x, m_points[0].y};
    for (const Coord3f& p : m_points) {
        r.x0 = p.x < r.x0 ? p.x : r.x0;
        r.y0 = p.y < r.y0 ? p.y : r.y0;
        r.x1 = p.x > r.x1 ? p.x : r.x1;
        r.y1 = p.y > r.y1 ? p.y : r.y1;
    }
    // An upright portal is only a line when seen from above. A side of 10 or less grows by 10 at
    // its upper end: 0 to 4 becomes 0 to 14.
    if (r.x1 - r.x0 <= 10)
        r.x1 += 10;
    if (r.y1 - r.y0 <= 10)
        r.y1 += 10;
    *bounds = r;
}

// Light volumes.

CMapVolumeLight::~CMapVolumeLight() {
    ReleaseTextures();
    LightRelease(m_volume);
}

// May return false after some images have textures; the destructor releases those. The render
// volume is created last, once all images have passed.
bool CMapVolumeLight::InitVolume(const PackMapVolumeLight& packed, const Coord3f& position,
                                 const Coord3f& extents) {
    PackMapVolumeLight record;
    std::memcpy(&record, &packed, sizeof(record));
    const unsigned long long guid = record.guid;
    if (!DATA_CHECK_OK(record.imageCount == MAP_LIGHT_VOLUME_IMAGES, "lght: volume %llu has %u images", guid,
                       record.imageCount))
        return false;
    m_guid = record.guid;
    m_min = position - extents;
    m_max = position + extents;
    // Negative or NaN extents fail here, while a box of zero size passes.
    if (!DATA_CHECK_OK(m_min.x <= m_max.x && m_min.y <= m_max.y && m_min.z <= m_max.z,
                       "lght: volume %llu has no valid box", guid))
        return false;
    std::memcpy(m_intensities, record.intensities, sizeof(m_intensities));
    std::memcpy(m_pack, record.pack, sizeof(m_pack));
    SetRecordFlags(record.flags);
    m_flags &= ~LIGHT_FLAG_NO_FLICKER;
    m_kindFlags = LightKindFlags(m_flags);
    m_startsDisabled = (record.flags & 0x40) != 0;
    const MapHooks& hooks = MapHooksGet();
    for (unsigned i = 0; i < MAP_LIGHT_VOLUME_IMAGES; ++i) {
        PackMapVolumeImage source;
        std::memcpy(&source, &record.images[i], sizeof(source));
        Image& image = m_images[i];
        image.format = LightFormatFromPack(source.format);
        if (!DATA_CHECK_OK(image.format, "lght: volume %llu image %u has format %08x", guid, i, source.format) ||
            !DATA_CHECK_OK(source.dims[0] && source.dims[1] && source.dims[0] <= 8192 && source.dims[1] <= 8192,
                           "lght: volume %llu image %u is %u x %u", guid, i, source.dims[0], source.dims[1]))
            return false;
        image.dims[0] = source.dims[0];
        image.dims[1] = source.dims[1];
        LightCopyName(&image.name, source.filename);
        // Pixels that come with the record become a texture at once; otherwise LoadTextures fills
        // the place on activation.
        if (source.imageCount && hooks.lightTextureFromImage)
            image.texture = hooks.lightTextureFromImage(image.format, image.dims[0], image.dims[1], source.image,
                                                        source.imageCount);
    }
    if (hooks.lightVolumeCreate) {
        m_volume = hooks.lightVolumeCreate();
        if (m_volume && hooks.lightVolumeSetEnabled)
            hooks.lightVolumeSetEnabled(m_volume, GetState() != LIGHT_STATE_OFF && !m_startsDisabled);
    }
    return true;
}

void CMapVolumeLight::ReleaseTextures() {
    // The names are kept, so LoadTextures can fill the places again.
    for (Image& image : m_images)
        LightRelease(image.texture);
}

// Sends the complete state each time, with the strength as the last Update left it. An intensity
// changed in between therefore shows from the next Update on.
void CMapVolumeLight::PushRender() {
    const MapHooks& hooks = MapHooksGet();
    if (!m_volume || !hooks.lightVolumeSet)
        return;
    MapLightVolumeRender state = {};
    std::memcpy(state.minimum, &m_min, sizeof(state.minimum));
    std::memcpy(state.maximum, &m_max, sizeof(state.maximum));
    state.strength = m_strength;
    std::memcpy(state.pack, m_pack, sizeof(state.pack));
    state.kindFlags = m_kindFlags;
    for (unsigned i = 0; i < MAP_LIGHT_VOLUME_IMAGES; ++i)
        state.textures[i] = m_images[i].texture;
    hooks.lightVolumeSet(m_volume, state);
}

void CMapVolumeLight::Activate() {
    const MapHooks& hooks = MapHooksGet();
    if (GetState() == LIGHT_STATE_OFF) {
        // Loading comes before PushRender, which hands over the texture handles.
        LoadTextures();
        if (!m_volume && hooks.lightVolumeCreate)
            m_volume = hooks.lightVolumeCreate();
        if (m_volume && hooks.lightVolumeSetEnabled)
            hooks.lightVolumeSetEnabled(m_volume, true);
        PushRender();
    }
    CMapLight::Activate();
}

void CMapVolumeLight::LoadTextures() {
    const MapHooks& hooks = MapHooksGet();
    for (Image& image : m_images) {
        // A texture made from inline pixels is kept and takes precedence over the named file.
        if (image.texture)
            continue;
        if (image.name.Count() && hooks.lightTextureLoad)
            image.texture = hooks.lightTextureLoad(image.name.begin(), 48);
        else if (!image.name.Count() && hooks.lightTextureSolid)
            image.texture = hooks.lightTextureSolid(0xFFFFFFFF);
    }
}

// Images that came inline with the chunk are not kept: as after any
// switch-off, their places take the named file or a white texture.
void CMapVolumeLight::RemakeRender() {
    const MapHooks& hooks = MapHooksGet();
    const bool on = GetState() != LIGHT_STATE_OFF;
    ReleaseTextures();
    LightRelease(m_volume);
    // A volume that is off is recreated without textures; Activate loads them and sends the state.
    if (on)
        LoadTextures();
    if (hooks.lightVolumeCreate)
        m_volume = hooks.lightVolumeCreate();
    if (m_volume && hooks.lightVolumeSetEnabled)
        hooks.lightVolumeSetEnabled(m_volume, on);
    if (on)
        PushRender();
}

void CMapVolumeLight::Deactivate() {
    // Disabled first, because the volume was last given handles to the textures released next.
    if (m_volume && MapHooksGet().lightVolumeSetEnabled)
        MapHooksGet().lightVolumeSetEnabled(m_volume, false);
    ReleaseTextures();
    CMapLight::Deactivate();
}

void CMapVolumeLight::Update(float dt, float timeOfDay) {
    if (dt == 0)
        return;
    const float fade = StepFade(dt);
    // Intensities are plain levels here, not one below as in point and spot lights. With 2 and 4,
    // a time of day of 0.25 and a fade of 0.5 the strength is 0.5 * 3.5 = 1.75.
    m_strength = fade * LightLerp(m_intensities[0], m_intensities[1], 1.0f - timeOfDay);
    PushRender();
}

void CMapVolumeLight::GetBounds(BpRect* bounds) const { *bounds = {m_min.x, m_min.y, m_max.x, m_max.y}; }

// Only the intensities apply to a volume; GetParams clears the rest, so no stale colours reach the
// caller.
void CMapVolumeLight::ApplyParams(const LightParams& params) {
    m_intensities[0] = params.intensity[0];
    m_intensities[1] = params.intensity[1];
}

void CMapVolumeLight::GetParams(LightParams* params) const {
    *params = {};
    params->intensity[0] = m_intensities[0];
    params->intensity[1] = m_intensities[1];
}

void CMapVolumeLight::Move(const Coord3f& position, unsigned group, float intensity) {
    if ((m_flags & LIGHT_FLAG_LOCKED) || group >= MAP_LIGHT_GROUPS)
        return;
    // Moves the centre of the box to the position and keeps its size.
    const Coord3f shift = position - (m_min + m_max) * 0.5f;
    m_min = m_min + shift;
    m_max = m_max + shift;
    m_intensities[group] = intensity;
    PushRender();
}

bool CMapVolumeLight::SetBounds(const Coord3f& minimum, const Coord3f& maximum) {
    if (m_flags & LIGHT_FLAG_LOCKED)
        return false;
    // Written so that NaN is refused too; the old box then stays.
    if (!(minimum.x <= maximum.x && minimum.y <= maximum.y && minimum.z <= maximum.z))
        return false;
    const MapHooks& hooks = MapHooksGet();
    if (!m_volume && hooks.lightVolumeCreate)
        m_volume = hooks.lightVolumeCreate();
    const Coord3f centre = (minimum + maximum) * 0.5f;
    const Coord3f half = (maximum - minimum) * 0.5f;
    // The limit applies to half the size and to each axis alone, about an unchanged centre. The
    // clamped box still counts as success, so a caller must not assume the box it asked for.
    if (half.x > EXTENT_MAX || half.y > EXTENT_MAX || half.z > EXTENT_MAX) {
        const Coord3f now = {half.x > EXTENT_MAX ? EXTENT_MAX : half.x, half.y > EXTENT_MAX ? EXTENT_MAX : half.y,
                             half.z > EXTENT_MAX ? EXTENT_MAX : half.z};
        LogPrintfA(LOG_ERROR,
                   "Light Volume too large, extents size clamped. Was x=%f, y=%f, z=%f, Now Is x=%f, y=%f, z=%f",
                   half.x, half.y, half.z, now.x, now.y, now.z);
        m_min = centre - now;
        m_max = centre + now;
    } else {
        m_min = minimum;
        m_max = maximum;
    }
    PushRender();
    return true;
}
