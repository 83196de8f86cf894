// Props: the common part, model props and instance props.

#include "Engine/Map/Prop/PrProp.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapPrefs.h"
#include "Engine/Map/Prop/PropContext.h"

namespace {

constexpr unsigned PROP_NAME_CHARS = 260;

// A name stored in the chunk (its characters need not be aligned), copied
// out, cut at 260 characters and interned.
const char16_t* PropInternName(const char16_t* name) {
    if (!name)
        return nullptr;
    // One unit longer than the limit, so a name of 300 characters stops at i = 260 and its
    // terminator still fits.
    char16_t text[PROP_NAME_CHARS + 1];
    unsigned i = 0;
    for (; i < PROP_NAME_CHARS; ++i) {
        std::memcpy(&text[i], name + i, sizeof(char16_t));
        if (!text[i])
            break;
    }
    text[i] = 0;
    // An empty name becomes null, so later code has a single case for "no name".
    return text[0] ? MapFileNameIntern(text) : nullptr;
}

// Copied as bytes because the record's floats may be unaligned; this relies on Coord3f being three
// consecutive floats.
Coord3f PropLoad3(const float* p) {
    Coord3f v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// The map's sea, while the map holds it (modules unload one by one).
CWater* PropWater(const MapPropContext* context) {
    CMap* map = context ? context->GetMap() : nullptr;
    return map && map->HasModule(MAP_MODULE_WATER) ? dynamic_cast<CWater*>(map->GetModule(MAP_MODULE_WATER))
                                                   : nullptr;
}

void* PropGraphicsContext(const MapPropContext* context) {
    return context && context->GetMap() ? context->GetMap()->GetGraphicsContext() : nullptr;
}

void PropMatrix(Matrix43* out, const Coord3f& rotation, float scale, const Coord3f& position, const Matrix43& placement) {
    Matrix43 local;
    MathMatrixFromEulerScale(&local, rotation, scale, position);
    MathMatrixMultiply(out, local, placement);
}

// Continues from the hash passed in, so calls can be chained and their order is part of the
// result.
uint32_t HashInto(uint32_t h, const void* data, size_t bytes) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < bytes; ++i)
        h = HashStep(h, p[i]);
    return h;
}

}  // namespace

// Turns the record's flag bits into the prop's own. Bit 0x20 is dropped, and the bits from
// 0x100000 up change places or vanish when not listed. For example 0x500021 keeps 0x1, loses 0x20,
// moves 0x100000 to 0x200000 and 0x400000 to 0x1000000, which gives 0x1200001.
uint32_t PropTranslateFlags(uint32_t data) {
    // Bits 0x1-0x10 and 0x40-0x80000 keep their places.
    uint32_t flags = data & 0xFFFDF;
    if (data & 0x100000)
        flags |= 0x200000;
    if (data & 0x200000)
        flags |= 0x100000;
    if (data & 0x400000)
        flags |= 0x1000000;
    if (data & 0x800000)
        flags |= 0x2000000;
    if (data & 0x1000000)
        flags |= 0x4000000;
    if (data & 0x40000000)
        flags |= 0x40000000;
    return flags;
}

// ---- PrProp ------------------------------------------------------------------------

PrProp::~PrProp() {
    // The model must already have been dropped, normally through Deactivate; the destructor itself
    // ends just the audio and the water registration.
    ASSERTMSG(!m_model, "!m_model");
    UpdateAudio(false);
    // The water keeps this prop as a listener, so it has to be taken off before the object goes.
    // If the map no longer has its water module, PropWater gives null and there is nothing to
    // leave.
    if (m_state & PROP_STATE_ON_WATER)
        if (CWater* water = PropWater(m_context))
            water->RemoveListener(this);
}

// Asks for a replay even when the token is unchanged, so setting the same animation again restarts
// it from the new start time.
void PrProp::SetAnimationEx(uint64_t token, uint32_t startMs) {
    m_animToken = token;
    m_animStart = startMs;
    Replay(true, false);
}

void PrProp::SetAudioScript(const char16_t* name) {
    const bool same = name && m_audioScript.Count() && StrCmp(m_audioScript.begin(), name) == 0;
    if (same)
        return;
    // The old script must be stopped before the name changes, because UpdateAudio leaves a running
    // script alone and would never pick up the new name.
    UpdateAudio(false);
    m_audioScript.Clear();
    // A null or empty name leaves the array empty, which UpdateAudio reads as having no script.
    if (name && *name) {
        for (const char16_t* c = name; *c; ++c)
            m_audioScript.Add(*c);
        m_audioScript.Add(0);
    }
    UpdateAudio(IsVisible() && !(m_state & PROP_STATE_FADED_OUT) && !(m_mode & PROP_MODE_HIDDEN));
}

// Brings the audio in line with the wanted state and may be called repeatedly. Playing needs the
// request, a model and a script name; if one is missing, a running script is stopped and released.
// A script already running is not restarted.
void PrProp::UpdateAudio(bool on) {
    const MapHooks& hooks = MapHooksGet();
    if (!on || !m_model || !m_audioScript.Count()) {
        if (m_audio) {
            if (hooks.audioScriptStop)
                hooks.audioScriptStop(m_audio);
            if (hooks.audioScriptRelease)
                hooks.audioScriptRelease(m_audio);
            m_audio = nullptr;
        }
        return;
    }
    if (m_audio || !hooks.audioScriptCreate)
        return;
    m_audio = hooks.audioScriptCreate(m_audioScript.begin(), nullptr, 0);
    if (m_audio && hooks.audioScriptStart)
        hooks.audioScriptStart(m_audio);
}

void PrProp::SetVisible(bool visible) {
    const uint32_t state = visible ? m_state & ~PROP_STATE_INVISIBLE : m_state | PROP_STATE_INVISIBLE;
    if (state == m_state)
        return;
    m_state = state;
    ApplySettings(0);
}

// The dirty mark makes the next AnimateModel work out the visibility afresh and pass it to the
// model and the audio, whichever way the prop was switched.
void PrProp::SetShown(bool shown) {
    if (shown) {
        m_flags &= ~PROP_FLAG_HIDDEN;
    } else {
        m_flags |= PROP_FLAG_HIDDEN;
        ApplySettings(0);
    }
    m_state |= PROP_STATE_DIRTY;
}

void PrProp::AddFlags(uint32_t bits) {
    const uint32_t old = m_flags;
    m_flags |= bits;
    // The exclusive or leaves just the bits that were newly set: old 0x5 with 0x6 added gives 0x7,
    // and the difference is 0x2. Adding a flag that is already set therefore never remakes the
    // model.
    if (((old ^ m_flags) & PROP_FLAGS_REMAKE) && IsActive()) {
        // The immediate form releases the model instead of pooling it, and Activate then builds
        // one from the new flags.
        Deactivate(true);
        Activate(PropGraphicsContext(m_context), m_context ? m_context->GetLastFocus() : m_position, 0, false);
    }
    ApplySettings(0);
    m_state |= PROP_STATE_DIRTY;
}

PrPropModel* PrProp::Unpack(uint64_t guid, MapPropContext*) {
    LogPrintfA(LOG_ERROR, "Only instance Props can be unpacked (%llu)", static_cast<unsigned long long>(guid));
    return nullptr;
}

// Copies all it needs out of the record: names are interned and constants copied one by one, so
// the prop keeps no pointer into the chunk. Values are read with memcpy because the nested arrays
// may be unaligned.
void PrProp::InitFromRecord(const PackMapPropObjV21& record, const Matrix43& placement) {
    m_file = PropInternName(record.filename);
    m_permutation = record.permutation;
    m_position = PropLoad3(record.position);
    m_rotation = PropLoad3(record.rotation);
    std::memcpy(m_tint, record.color, sizeof(m_tint));
    m_scale = record.scale;
    m_flags = PropTranslateFlags(record.flags);
    m_viewFactor = record.byte;
    m_lod1 = record.lod1;
    m_lod2 = record.lod2;
    m_bucketId = record.bucketId;
    m_sortLayer = record.sortLayer;
    m_animToken = 0;
    m_animStart = 0;
    std::memcpy(&m_bounds, record.bounds, sizeof(m_bounds));
    m_constants.SetCount(record.constantCount);
    for (uint32_t i = 0; i < record.constantCount; ++i) {
        PackMapPropConstantV18 constant;
        std::memcpy(&constant, reinterpret_cast<const uint8_t*>(record.constants) + i * sizeof(constant),
                    sizeof(constant));
        MapPropConstant& out = m_constants[i];
        out.token = constant.token;
        std::memcpy(out.value, constant.constant, sizeof(out.value));
        out.submodel = constant.submodel;
    }
    // Runs over the prop's slots rather than the record's count: slots the record does not fill
    // become null, and textures beyond the last slot are ignored.
    for (unsigned i = 0; i < PROP_BLIT_SLOTS; ++i) {
        const char16_t* name = nullptr;
        if (i < record.blitTextureCount)
            std::memcpy(&name, reinterpret_cast<const uint8_t*>(record.blitTextures) + i * sizeof(name), sizeof(name));
        m_blit[i] = PropInternName(name);
    }
    // With a real placement the position, rotation and scale are rewritten in the placed space, so
    // later code needs no placement of its own. An identity placement skips this and keeps the
    // record's exact values.
    if (!MathMatrixIsIdentity(placement)) {
        Matrix43 m;
        PropMatrix(&m, m_rotation, m_scale, m_position, placement);
        MathMatrixDecomposeEuler(m, &m_position, &m_rotation, &m_scale);
    }
}

// Hashes what decides how the model looks: textures, constants, tint, file, keyed flags and
// permutation. Position, rotation, scale and animation are left out, so props that differ just in
// those get the same key. Since addresses of interned names go in, a key means nothing in another
// run.
uint32_t PrProp::ComputeModelKey() const {
    uint32_t h = HASH_SEED;
    for (const char16_t* name : m_blit) {
        // Interned names: equal names are equal references.
        const uint32_t reference = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name));
        h = HashInto(h, &reference, sizeof(reference));
    }
    for (const MapPropConstant& constant : m_constants) {
        h = HashInto(h, constant.value, sizeof(constant.value));
        h = HashInto(h, &constant.token, sizeof(constant.token));
        h = HashInto(h, &constant.submodel, sizeof(constant.submodel));
    }
    h = HashInto(h, m_tint, sizeof(m_tint));
    if (m_file)
        h = HashInto(h, m_file, (StrLen(m_file) + 1) * sizeof(char16_t));
    else
        h = HashInto(h, u"", sizeof(char16_t));
    const uint32_t flags = m_flags & PROP_FLAGS_KEYED;
    h = HashInto(h, &flags, sizeof(flags));
    return HashInto(h, &m_permutation, sizeof(m_permutation));
}

void PrProp::GetTransform(Matrix43* m) const { MathMatrixFromEulerScale(m, m_rotation, m_scale, m_position); }

// Gives up the model, which the caller has checked is not null. It goes to the context's pool
// unless the drop is immediate, there is no context or pooling is off; otherwise it is released.
// Either way the prop must not use it afterwards.
void PrProp::DropModel(bool immediate, bool resetFade) {
    const MapHooks& hooks = MapHooksGet();
    // Has to come while the prop still has its model, before ownership passes to the pool or ends.
    UpdateAudio(false);
    // The model leaves at full alpha, so a fade that was under way does not stay on it in the
    // pool.
    if (resetFade && hooks.propModelSetFade)
        hooks.propModelSetFade(m_model, 1.0f);
    if (!immediate && m_context && !(m_context->GetContextFlags() & MapPropContext::FLAG_NO_POOLING))
        m_context->PoolModel(this, m_model);
    else if (hooks.propModelRelease)
        hooks.propModelRelease(m_model);
    m_model = nullptr;
}

// Moves the alpha by timeStep toward 1 or 0 and returns true when a fade was under way. At 0.9,
// fading in with a step of 0.25, the alpha is capped at 1 and the fade ends. The caller makes sure
// there is a model.
bool PrProp::StepFade(float timeStep) {
    if (!(m_state & (PROP_STATE_FADING_IN | PROP_STATE_FADING_OUT)))
        return false;
    const bool in = (m_state & PROP_STATE_FADING_IN) != 0;
    const float target = in ? 1.0f : 0.0f;
    // Deactivate leaves the alpha at -1, which counts as fully faded out here.
    float alpha = m_alpha < 0 ? 0.0f : m_alpha;
    const float step = timeStep > 0 ? timeStep : 0.0f;
    alpha = in ? std::fmin(target, alpha + step) : std::fmax(target, alpha - step);
    alpha = std::fmin(1.0f, std::fmax(0.0f, alpha));
    m_alpha = alpha;
    if (alpha > 0)
        m_state &= ~PROP_STATE_FADED_OUT;
    if (alpha >= 1.0f)
        m_state &= ~PROP_STATE_FADING_IN;
    // A fade-in whose step is zero also lands here from alpha 0; it keeps its fading-in bit, so it
    // goes on with the next real step.
    if (alpha <= 0.0f) {
        m_state = (m_state & ~PROP_STATE_FADING_OUT) | PROP_STATE_FADED_OUT;
    }
    // AnimateModel handles the dirty mark before it calls this, so a change of visibility caused
    // by the fade reaches the model on the following call.
    m_state |= PROP_STATE_DIRTY;
    if (MapHooksGet().propModelSetFade)
        MapHooksGet().propModelSetFade(m_model, alpha);
    return true;
}

// Starts a fade when a squared distance crosses its limit. d2 is the flat distance, d3 includes
// height and f2 is the prop's own far distance, all squared. The prop's own limit with d3 counts
// if use3d is set and f2 lies below the fixed limit; otherwise d2 is held against the fixed one.
// The alpha tests keep a finished fade from being started again.
void PrProp::FadeByDistance(float d2, float d3, bool use3d, float f2) {
    const bool closer = use3d && f2 < PROP_FADE_IN_DIST2;
    if (m_alpha != 1.0f && (closer ? d3 <= f2 : d2 <= PROP_FADE_IN_DIST2))
        FadeIn();
    const bool farther = use3d && f2 < PROP_FADE_OUT_DIST2;
    if (m_alpha != 0.0f && (farther ? d3 >= f2 : d2 >= PROP_FADE_OUT_DIST2))
        FadeOut();
}

// Adds the prop's load bits to a base that differs by kind: 0x100000 for model props and 0 for
// instance props. A model prop with the load option and an animation other than the default gets
// 0x104200.
uint32_t PrProp::LoadFlags(uint32_t base, bool loadOption) const {
    uint32_t flags = base;
    if (m_flags & PROP_FLAG_LOAD_80)
        flags |= 0x80;
    if (m_flags & PROP_FLAG_LOAD_40)
        flags |= 0x40;
    if (loadOption)
        flags |= 0x4000;
    if (m_animToken && m_animToken != PROP_ANIM_DEFAULT)
        flags |= 0x200;
    return flags;
}

// False covers both a miss and a test that could not be made, for lack of a model, an output
// pointer or the hook.
bool PrProp::HitTest(const Coord3f& start, const Coord3f& end, float* distance) const {
    const MapHooks& hooks = MapHooksGet();
    if (!m_model || !distance || !hooks.propModelRayTest)
        return false;
    const float a[3] = {start.x, start.y, start.z}, b[3] = {end.x, end.y, end.z};
    return hooks.propModelRayTest(m_model, a, b, distance);
}

void PrProp::DebugColourByLod() {
    const MapHooks& hooks = MapHooksGet();
    if (!m_model || !hooks.propModelSetDebugTint)
        return;
    const unsigned level = hooks.propModelLodLevel ? hooks.propModelLodLevel(m_model) : 0;
    float colour[4] = {0, 0, 0, 1};
    // Levels 0, 1 and 2 light the first, second and third component; higher levels share the
    // third, which also keeps the index inside the array.
    colour[level < 3 ? level : 2] = 1.0f;
    hooks.propModelSetDebugTint(m_model, colour);
}

BpRect PrProp::ComputeBounds(const BpRect& mapRect) {
    const MapHooks& hooks = MapHooksGet();
    float centre[3] = {0, 0, 0}, radius = 0;
    // The negated comparison rejects NaN as well as negative radii; the prop then falls back to
    // the smallest size below.
    if (!hooks.propModelFileSphere || !hooks.propModelFileSphere(m_file, centre, &radius) || !(radius >= 0))
        radius = 0;
    float r = std::fmax(m_scale * radius, 50.0f);
    if (!(r >= 50.0f))
        r = 50.0f;
    // Widens the box by how far the prop can be seen: a view factor of 0 adds 3072 and one of 255
    // adds 30720. This flag takes precedence over the no-fade case, where an unlimited prop gets
    // an infinite radius and so, after the clipping, the whole map.
    if (m_flags & PROP_FLAG_VIEW_BOUNDS)
        r += static_cast<float>(m_viewFactor) / 255.0f * 27648.0f + 3072.0f;
    else if (m_flags & PROP_FLAG_NO_FADE)
        r = (m_flags & PROP_FLAG_UNLIMITED) ? INFINITY : r + 9216.0f;
    Matrix43 placement;
    GetTransform(&placement);
    Coord3f c = MathTransformPoint(placement, {centre[0], centre[1], centre[2]});
    // Holds the centre to at most 50 outside the map. Since r is at least 50, the clipped box
    // cannot turn inside out: on a map from 0 to 1000, a centre at 5000 becomes 1050 and the box
    // runs from 1000 to 1000, not from 4950 to 1000.
    c.x = std::fmin(std::fmax(c.x, mapRect.x0 - 50.0f), mapRect.x1 + 50.0f);
    c.y = std::fmin(std::fmax(c.y, mapRect.y0 - 50.0f), mapRect.y1 + 50.0f);
    m_bounds = {std::fmax(c.x - r, mapRect.x0), std::fmax(c.y - r, mapRect.y0), std::fmin(c.x + r, mapRect.x1),
                std::fmin(c.y + r, mapRect.y1)};
    return m_bounds;
}

// Tilts the prop to the surface normal n and puts it at the surface point. A normal straight up,
// (0, 0, 1), gives no tilt and leaves the prop's own rotation and scale.
void PrProp::WaterTransform(const Coord3f& surface, const Coord3f& n, const Coord3f& rotation, float scale,
                            Matrix43* out) {
    const Coord3f tilt = {-std::atan2(n.y, std::sqrt(n.x * n.x + n.z * n.z)),
                          std::atan2(n.x, std::sqrt(n.y * n.y + n.z * n.z)), 0.0f};
    Matrix43 own, turn;
    // Built at the origin so that the tilt turns the prop in place; the translation is written in
    // after the multiplication.
    MathMatrixFromEulerScale(&own, rotation, scale, {0, 0, 0});
    MathMatrixFromEuler(&turn, tilt);
    MathMatrixMultiply(out, own, turn);
    out->m[0][3] = surface.x;
    out->m[1][3] = surface.y;
    out->m[2][3] = surface.z;
}

void PrProp::FollowWater(CWater* water) {
    const MapHooks& hooks = MapHooksGet();
    if (!m_model || !hooks.propModelApply)
        return;
    Coord3f at, normal;
    water->GetSurface({m_position.x, m_position.y, m_position.z}, &at, &normal);
    Matrix43 m;
    // Takes the height from the water but keeps the prop's own x and y. m_position is not changed,
    // so the stored placement stays the base for every later call.
    WaterTransform({m_position.x, m_position.y, at.z}, normal, m_rotation, m_scale, &m);
    MapPropModelSettings settings = ModelSettings(1, &m.m[0][0]);
    settings.hidden = (m_state & PROP_STATE_INVISIBLE) != 0;
    settings.light = (m_flags & PROP_FLAG_LIGHT) && !(m_flags & PROP_FLAG_NO_LIGHT);
    hooks.propModelApply(m_model, settings);
}

void PrProp::UpdateWaterRegistration() {
    const bool want = (m_flags & PROP_FLAG_WATER) != 0;
    if (want == ((m_state & PROP_STATE_ON_WATER) != 0))
        return;
    CWater* water = PropWater(m_context);
    // Without water the state bit stays as it was, so the next call tries again.
    if (!water)
        return;
    if (want) {
        water->AddListener(this);
        m_state |= PROP_STATE_ON_WATER;
    } else {
        water->RemoveListener(this);
        m_state &= ~PROP_STATE_ON_WATER;
    }
}

// Fills the part of the description shared by model and instance props. File, permutation,
// textures and constants stay zero here; the context's LoadModel is given the prop together with
// the description.
MapPropModelDesc PrProp::ModelDesc(void* graphicsContext, uint32_t loadFlags, unsigned idCount,
                                   const uint64_t* ids) const {
    MapPropModelDesc desc = {};
    desc.loadFlags = loadFlags;
    // Option 4 marks an animation, 2 is set unless the prop has the 0x80 load flag, and 1 needs a
    // reflection preference above 1. An animated prop meeting all three gets 7.
    uint32_t options = m_animToken ? 4u : 0u;
    if (!(m_flags & PROP_FLAG_LOAD_80))
        options |= 2;
    if (MapPrefGet(MAP_PREF_REFLECTION) > 1 && !(m_flags & PROP_FLAG_NO_OPTION_1))
        options |= 1;
    desc.renderFlags = options;
    desc.drawClass = (m_flags & PROP_FLAG_SECOND_CATEGORIES) ? 4 : 8;
    desc.graphicsContext = graphicsContext;
    desc.idCount = idCount;
    desc.ids = ids;
    // The flag alone is not enough: two zero distances count as not given.
    desc.lodDistancesSet = (m_flags & PROP_FLAG_OWN_LODS) && (m_lod1 != 0 || m_lod2 != 0);
    desc.lodDistances[0] = m_lod1;
    desc.lodDistances[1] = m_lod2;
    desc.clearSubmodelFlags = (m_flags & PROP_FLAG_CLEAR_SUBMODEL) != 0;
    return desc;
}

// The result points at the prop's constants and the caller's transforms, so use it before either
// changes or goes out of scope. Hidden, light and the bucket fields stay off unless the caller
// sets them.
MapPropModelSettings PrProp::ModelSettings(unsigned transformCount, const float* transforms) const {
    MapPropModelSettings settings = {};
    std::memcpy(settings.tint, m_tint, sizeof(m_tint));
    settings.perSubmodel = (m_flags & PROP_FLAG_PER_SUBMODEL) != 0;
    settings.constantCount = m_constants.Count();
    settings.constants = m_constants.begin();
    settings.transformCount = transformCount;
    settings.transforms = transforms;
    return settings;
}

// Passes pending changes to the model, then advances the fade. A dirty prop is handled at once and
// does its pending distance check for free. A clean one pays one unit of the shared budget for
// that check and, when none is left, stays pending for a later call.
void PrProp::AnimateModel(float timeStep, const Coord3f& focus, int* budget, bool audioFirst) {
    if (!m_model)
        return;
    const MapHooks& hooks = MapHooksGet();
    if (m_state & PROP_STATE_DIRTY) {
        // Worked out before the distance check, so the audio gets the same answer whether it is
        // updated before or after it.
        const bool visible = IsVisible() && !(m_state & PROP_STATE_FADED_OUT) && !(m_mode & PROP_MODE_HIDDEN);
        if (hooks.propModelSetVisible)
            hooks.propModelSetVisible(m_model, visible);
        if (hooks.propModelSetDisplay)
            hooks.propModelSetDisplay(m_model, (m_mode & PROP_MODE_ALTERNATIVE) ? 8 : 0);
        if (audioFirst)
            UpdateAudio(visible);
        if (m_state & PROP_STATE_CHECK_PENDING)
            UpdateFade(focus);
        m_state &= ~PROP_STATE_DIRTY;
        if (!audioFirst)
            UpdateAudio(visible);
    } else if ((m_state & PROP_STATE_CHECK_PENDING) && *budget > 0) {
        UpdateFade(focus);
        --*budget;
    }
    // Instance props keep their water registration only with the water flag.
    const uint32_t keep = audioFirst ? PROP_FLAG_WATER : PROP_FLAG_WATER | PROP_FLAG_ANIMATE_ALWAYS;
    // StepFade stands first because the condition stops at the first true part; placed later, it
    // would be skipped for props whose flags already match.
    if (StepFade(timeStep) || (m_flags & keep) || (m_state & PROP_STATE_ON_WATER))
        UpdateWaterRegistration();
}

void PrProp::UpdateLod(const Coord3f& focus) {
    // Cleared even when there is no model, so the check counts as done and is not repeated until
    // it is requested again.
    m_state &= ~PROP_STATE_CHECK_PENDING;
    if (m_model && MapHooksGet().propModelUpdateLod) {
        const float at[3] = {focus.x, focus.y, focus.z};
        MapHooksGet().propModelUpdateLod(m_model, at, 1.0f);
    }
}

// ---- PrPropModel -------------------------------------------------------------------

PrPropModel::~PrPropModel() = default;

// Makes a standalone prop from one copy of an instance prop: the placement comes from the copy's
// matrix and the look from the instance. It starts without an animation or a bucket.
void PrPropModel::InitAsCopy(const PrProp& instance, const Matrix43& transform) {
    MathMatrixDecomposeEuler(transform, &m_position, &m_rotation, &m_scale);
    m_file = instance.GetModelFile();
    std::memcpy(m_tint, instance.GetTint(), sizeof(m_tint));
    m_viewFactor = instance.GetViewFactor();
    m_lod1 = instance.GetLod1();
    m_lod2 = instance.GetLod2();
    for (unsigned i = 0; i < PROP_BLIT_SLOTS; ++i)
        m_blit[i] = instance.GetBlitTexture(i);
    m_bucketId = MAP_PROP_NO_BUCKET;
    m_animToken = 0;
    m_permutation = instance.GetPermutation();
    // Added to the flags this prop already has rather than replacing them.
    m_flags |= instance.GetFlags();
    // A box of 50 to each side that grows with scales above 1: scale 2 gives 100, while scale 0.5
    // still gives 50.
    const float r = 50.0f * (m_scale > 1.0f ? m_scale : 1.0f);
    m_bounds = {m_position.x - r, m_position.y - r, m_position.x + r, m_position.y + r};
}

void PrPropModel::Activate(void* graphicsContext, const Coord3f& focus, unsigned mode, bool loadOption) {
    ASSERTMSG(!m_model, "!m_model");
    // Must be set before EnsureModel, which creates a model for active props alone.
    m_state |= PROP_STATE_ACTIVE;
    SetMode(mode);
    EnsureModel(graphicsContext, focus, loadOption, true);
}

void* PrPropModel::CreateModel(void* graphicsContext, bool loadOption) {
    MapPropModelDesc desc = ModelDesc(graphicsContext, LoadFlags(0x100000, loadOption), 1, &m_guid);
    return m_context ? m_context->LoadModel(this, desc) : nullptr;
}

// Creates the model if the prop is active and has none, then sets up fade, animation and settings.
// With force the setup also runs when no model was created; without it, an existing model is left
// untouched.
void PrPropModel::EnsureModel(void* graphicsContext, const Coord3f& focus, bool loadOption, bool force) {
    const MapHooks& hooks = MapHooksGet();
    // These props have a model just while the preference is 1. The active bit is left set, so a
    // later Reload can create the model again once the preference allows it.
    if (MapPrefGet(MAP_PREF_PROPS) != 1 && (m_flags & PROP_FLAG_PREF9_ONLY)) {
        if (m_model) {
            UpdateAudio(false);
            if (hooks.propModelRelease)
                hooks.propModelRelease(m_model);
            m_model = nullptr;
        }
        return;
    }
    if (!m_model && IsActive()) {
        m_model = CreateModel(graphicsContext, loadOption);
    } else if (!force) {
        return;
    }
    // UpdateFade returns early for these props, so their alpha has to be set to full here.
    if (m_flags & PROP_FLAG_NO_FADE) {
        m_alpha = 1.0f;
        if (m_model && hooks.propModelSetFade)
            hooks.propModelSetFade(m_model, 1.0f);
    }
    PlayAnimation();
    ApplySettings(0);
    UpdateFade(focus);
}

void PrPropModel::PlayAnimation() {
    const MapHooks& hooks = MapHooksGet();
    if (!m_model || (m_state & PROP_STATE_ANIM_SUPPRESSED) || !hooks.propModelPlay)
        return;
    MapPropAnimRequest request = {PROP_ANIM_DEFAULT, 0, 0.0f, -1.0f, 0.0f};
    if (!m_animToken) {
        // No token of its own: flag 0x10 requests the default animation.
        request.requestFlags = 0x10;
    } else {
        request.token = m_animToken;
        // Joins the animation where it would be by now: started at 10000 ms and played at 12500
        // ms, it gets an offset of 2.5 seconds. A start time of zero means none was given and
        // leaves the offset at 0.
        if (m_animStart)
            request.offset = static_cast<float>(TimeGetMs() - m_animStart) / 1000.0f;
    }
    if (m_flags & PROP_FLAG_ANIM_NO_START) {
        request.before = -1.0f;
        request.start = 0.0f;
    }
    hooks.propModelPlay(m_model, request);
}

void PrPropModel::Replay(bool play, bool permutationChanged) {
    // A new permutation is made with the next model; the animation restarts.
    if ((permutationChanged && m_model) || play)
        PlayAnimation();
}

void PrPropModel::Deactivate(bool immediate) {
    // A prop that got no model (the preference or the model system refused
    // one) still leaves the active set.
    m_state &= ~PROP_STATE_ACTIVE;
    if (!m_model)
        return;
    DropModel(immediate, true);
    m_state &= ~PROP_STATE_ACTIVE;
    // Neither 0 nor 1, so after the next activation FadeByDistance can start a fade in either
    // direction.
    m_alpha = -1.0f;
}

void PrPropModel::ApplySettings(uint32_t mask) {
    const MapHooks& hooks = MapHooksGet();
    if (m_model && hooks.propModelApply) {
        Matrix43 transform;
        GetTransform(&transform);
        MapPropModelSettings settings = ModelSettings(1, &transform.m[0][0]);
        settings.hidden = (m_state & PROP_STATE_INVISIBLE) != 0;
        settings.light = (m_flags & PROP_FLAG_LIGHT) && !(m_flags & PROP_FLAG_NO_LIGHT);
        hooks.propModelApply(m_model, settings);
    }
    // Bit 0x4 of the mask also asks for a new distance check, made from the context's last focus;
    // invisible props skip it.
    if ((mask & 0x4) && !(m_state & PROP_STATE_INVISIBLE) && m_context)
        UpdateFade(m_context->GetLastFocus());
}

void PrPropModel::Animate(float timeStep, const Coord3f& focus, int* budget) {
    AnimateModel(timeStep, focus, budget, false);
}

void PrPropModel::UpdateFade(const Coord3f& focus) {
    const MapHooks& hooks = MapHooksGet();
    // Comes before the no-fade return, so props that never fade still get their level of detail
    // updated.
    UpdateLod(focus);
    const float scale = MapPrefModelDistanceScale();
    if (m_flags & PROP_FLAG_NO_FADE)
        return;
    const float dx = m_position.x - focus.x, dy = m_position.y - focus.y, dz = m_position.z - focus.z;
    const float d2 = dx * dx + dy * dy;
    const float own = (m_model && hooks.propModelFarDistance) ? hooks.propModelFarDistance(m_model) : -1.0f;
    // The model's own far distance is used unless the prop brings its own distances or the model
    // gives none, shown by -1; then m_lod2 applies. A model distance of 2000 at a scale of 1.5
    // gives 3000, squared in the call below.
    const float f = (!(m_flags & PROP_FLAG_OWN_LODS) && own >= 0) ? own * scale : m_lod2 * scale;
    FadeByDistance(d2, d2 + dz * dz, (m_flags & PROP_FLAG_FADE_3D) != 0, f * f);
}

void PrPropModel::Reload() {
    // Without a map the prop's own position serves as the focus, which makes its distance zero.
    Coord3f position = m_position, target, up;
    if (m_context && m_context->GetMap())
        m_context->GetMap()->GetView(&position, &target, &up);
    EnsureModel(PropGraphicsContext(m_context), position, false, false);
}

// ---- PrPropInstance ----------------------------------------------------------------

PrPropInstance::~PrPropInstance() = default;

// Reads the copies of an instance prop. The prop's own fields must be filled first, because its
// own transform is added as one more copy. A record whose id and transform counts differ is
// refused before anything is changed.
bool PrPropInstance::InitInstance(const PackMapPropObjInstanceV21& record, const Matrix43& placement) {
    const uint32_t n = record.transformCount;
    if (record.origGuidCount != n)
        return false;
    m_centre = {0, 0, 0};
    m_transforms.SetCount(n + 1);
    m_origGuids.SetCount(n + 1);
    // Ids and transforms share one index, with the prop itself last: three copies give four
    // entries and the prop at index 3.
    m_origGuids[n] = m_guid;
    for (uint32_t i = 0; i < n; ++i) {
        uint64_t guid;
        std::memcpy(&guid, reinterpret_cast<const uint8_t*>(record.origGuidArray) + i * sizeof(guid), sizeof(guid));
        m_origGuids[i] = guid;
        PackMapPropTransformV21 t;
        std::memcpy(&t, reinterpret_cast<const uint8_t*>(record.transforms) + i * sizeof(t), sizeof(t));
        PropMatrix(&m_transforms[i], PropLoad3(t.rotation), t.scale, PropLoad3(t.position), placement);
    }
    Matrix43 identity;
    identity.SetIdentity();
    // Identity, because InitFromRecord has already worked the placement into these fields.
    PropMatrix(&m_transforms[n], m_rotation, m_scale, m_position, identity);
    for (const Matrix43& m : m_transforms) {
        m_centre.x += m.m[0][3];
        m_centre.y += m.m[1][3];
        m_centre.z += m.m[2][3];
    }
    // The prop itself counts too, so the divisor is at least one even for a record without copies.
    const float count = static_cast<float>(n + 1);
    m_centre = {m_centre.x / count, m_centre.y / count, m_centre.z / count};
    return true;
}

// Spreads bucket numbers over three components with different periods, so neighbouring buckets
// differ. Bucket 123 gives 0.3, 0.23 and 0.492.
void PrPropInstance::BucketColour(uint16_t bucket, float out[4]) {
    out[0] = static_cast<float>(bucket % 10) / 10.0f;
    out[1] = static_cast<float>(bucket % 100) / 100.0f;
    out[2] = static_cast<float>(bucket % 250) / 250.0f;
    out[3] = 1.0f;
}

void PrPropInstance::Activate(void* graphicsContext, const Coord3f& focus, unsigned mode, bool loadOption) {
    ASSERTMSG(!m_model, "!m_model");
    // Passes one id per copy, in the same order as the transforms that ApplySettings sends.
    MapPropModelDesc desc = ModelDesc(graphicsContext, LoadFlags(0, loadOption), m_origGuids.Count(), m_origGuids.begin());
    m_model = m_context ? m_context->LoadModel(this, desc) : nullptr;
    ApplySettings(0);
    UpdateFade(focus);
    m_state |= PROP_STATE_ACTIVE;
    SetMode(mode);
}

void PrPropInstance::Deactivate(bool immediate) {
    m_state &= ~PROP_STATE_ACTIVE;
    if (!m_model)
        return;
    DropModel(immediate, false);
    m_state &= ~PROP_STATE_ACTIVE;
    m_alpha = -1.0f;
}

void PrPropInstance::ApplySettings(uint32_t mask) {
    const MapHooks& hooks = MapHooksGet();
    if (m_model && hooks.propModelApply) {
        // Hands over all matrices as one run of floats starting at the first one, or null when
        // there are none.
        MapPropModelSettings settings =
            ModelSettings(m_transforms.Count(), m_transforms.Count() ? &m_transforms[0].m[0][0] : nullptr);
        settings.bucketTint = (m_mode & PROP_MODE_BUCKETS) != 0;
        if (settings.bucketTint)
            BucketColour(m_bucketId, settings.bucketColour);
        hooks.propModelApply(m_model, settings);
    }
    if ((mask & 0x4) && !(m_state & PROP_STATE_INVISIBLE) && m_context)
        UpdateFade(m_context->GetLastFocus());
}

void PrPropInstance::Animate(float timeStep, const Coord3f& focus, int* budget) {
    // The audio follows the visibility before the distance check.
    AnimateModel(timeStep, focus, budget, true);
}

void PrPropInstance::UpdateFade(const Coord3f& focus) {
    UpdateLod(focus);
    // One distance, measured from the average position of the copies, decides the fade for all of
    // them together.
    const float dx = m_centre.x - focus.x, dy = m_centre.y - focus.y, dz = m_centre.z - focus.z;
    const float d2 = dx * dx + dy * dy;
    const float f = m_lod2 * MapPrefModelDistanceScale();
    // Height counts only if the prop also brings its own distances, as m_lod2 is the sole far
    // distance used here.
    const bool use3d = (m_flags & PROP_FLAG_FADE_3D) && (m_flags & PROP_FLAG_OWN_LODS);
    FadeByDistance(d2, d2 + dz * dz, use3d, f * f);
}

void PrPropInstance::FollowWater(CWater* water) {
    const MapHooks& hooks = MapHooksGet();
    for (Matrix43& m : m_transforms) {
        Coord3f at, normal;
        water->GetSurface({m.m[0][3], m.m[1][3], m.m[2][3]}, &at, &normal);
        // Written back into the stored matrix. x and y are carried over, so the next call samples
        // the water at the same spot.
        WaterTransform({m.m[0][3], m.m[1][3], at.z}, normal, m_rotation, m_scale, &m);
    }
    if (!m_model || !hooks.propModelApply)
        return;
    hooks.propModelApply(m_model, ModelSettings(m_transforms.Count(), m_transforms.Count() ? &m_transforms[0].m[0][0] : nullptr));
}

// Takes one copy out of the instance prop and returns it as a separate model prop with the copy's
// id. The new prop is not activated here. An unknown id, or the instance's own, is logged and
// gives null.
PrPropModel* PrPropInstance::Unpack(uint64_t guid, MapPropContext* context) {
    unsigned index = 0;
    while (index < m_origGuids.Count() && m_origGuids[index] != guid)
        ++index;
    // The prop's own id is no copy to hand out.
    if (index == m_origGuids.Count() || guid == m_guid) {
        LogPrintfA(LOG_ERROR, "prp2: instance prop %llu holds no copy %llu", static_cast<unsigned long long>(m_guid),
                   static_cast<unsigned long long>(guid));
        return nullptr;
    }
    auto* prop = MemNew<PrPropModel>(MemCategoryGetProps(), context, guid);
    prop->InitAsCopy(*this, m_transforms[index]);
    // Fills the gap with the last entry, in both arrays alike so that ids and transforms still
    // match. Removing A from A, B, C, own leaves own, B, C, so the prop's own entry need not be
    // last afterwards.
    const unsigned last = m_transforms.Count() - 1;
    m_transforms[index] = m_transforms[last];
    m_origGuids[index] = m_origGuids[last];
    m_transforms.SetCount(last);
    m_origGuids.SetCount(last);
    // Sends the shortened list, so the instance's model gets one transform fewer.
    ApplySettings(0);
    return prop;
}
