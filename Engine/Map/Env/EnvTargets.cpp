/*
 * Blends weighted environments into one frame's effect, haze, lighting, water and wind values and
 * hands them to the renderer through the map hooks. Each target adds weighted records to its sums;
 * Finish then tops up the weight still missing from the global environment, resolves the sums into
 * a record and applies or stores it. The order within a frame is therefore BeginFrame, one
 * accumulation per environment, then Finish. EnvFrameTargets::Accumulate fills the sums of all
 * five targets in one pass and leaves only their AccumulateExtras bookkeeping to run. A hook may
 * be null, in which case its call is skipped.
 */
#include "Engine/Map/Env/EnvTargets.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/MathCommon.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/MapHooks.h"

namespace {

// Under water the stored modifier is read as a fraction of 255, so 51 gives 0.2. Above water the
// factor is 1, so the weighted sum of scales stays neutral there.
float NightScale(const EnvEnvironment& env, unsigned i, float water) {
    return water > 0 ? env.NightMod(i) / 255.0f : 1.0f;
}

// env's value of a category added straight into a target's sums with its
// whole weight counted.
template <unsigned N>
void AddResolvedTo(TEnvAccumSums<N>* sums, EnvCategory category, const EnvEnvironment& global,
                   const EnvEnvironment& env, bool useWater, float timeOfDay, float weight) {
    env.AddResolved(category, global, useWater, timeOfDay, weight, sums->sum);
    // Finish asks the sums for their missing weight. A value added without its weight being
    // counted would be topped up a second time from the global environment.
    sums->m_totalWeight += weight;
}

uint32_t TintBytes(const float rgb[3]) {
    // Data from the map may exceed 1: the conversion clamps.
    const float rgba[4] = {rgb[0], rgb[1], rgb[2], 1.0f};
    return EnvColorToBgra8(rgba);
}

}  // namespace

// ---- colour look-up ----

void EnvClutUnpack(float s, const uint32_t* texels, float k, float (*out)[4]) {
    // The entry index is itself a colour, four bits per channel with the first channel highest.
    // Entry 0x3A5 has the identity colour 3, 10, 5 times 17, which is 51, 170, 85 on the 0 to 255
    // scale.
    for (unsigned i = 0; i < ENV_CLUT_ENTRIES; ++i) {
        const uint32_t t = texels[i];
        const float identity[3] = {static_cast<float>(i >> 8) * 255 / 15, static_cast<float>(i >> 4 & 15) * 255 / 15,
                                   static_cast<float>(i & 15) * 255 / 15};
        // The texel keeps its first channel in the lowest byte. Dividing the masked value by 256
        // or 65536 does the work of a shift.
        const float channel[3] = {static_cast<float>(t & 0xFF), static_cast<float>(t & 0xFF00) / 256,
                                  static_cast<float>(t & 0xFF0000) / 65536};
        for (int c = 0; c < 3; ++c)
            out[i][c] = s * identity[c] + k * channel[c];
        out[i][3] = 0;
    }
}

// Averages the look-up images and the identity table by weight into packed texels. With an empty
// list it returns false and leaves both sums and out untouched, so the caller has to handle that
// case itself.
bool EnvClutBlend(float identityWeight, const TArray<EnvClutWeight>& list, float (*sums)[4], uint32_t* out) {
    if (!list.Count())
        return false;
    // The weights are normalised by their total, identity included. An identity weight of 1 and a
    // single image of weight 3 give shares of 0.25 and 0.75.
    float total = identityWeight;
    for (const EnvClutWeight& entry : list)
        total += entry.weight;
    // Keeps the divisions below from dividing by zero when all weights are zero.
    if (total <= 0)
        total = 1;
    // The first image goes through EnvClutUnpack because that assigns the sums instead of adding
    // to them. The buffer needs no clearing beforehand, but this must run before the loop that
    // adds the other images.
    EnvClutUnpack(identityWeight / total, list[0].texels, list[0].weight / total, sums);
    for (unsigned n = 1; n < list.Count(); ++n) {
        const float k = list[n].weight / total;
        for (unsigned i = 0; i < ENV_CLUT_ENTRIES; ++i) {
            const uint32_t t = list[n].texels[i];
            sums[i][0] += static_cast<float>(t & 0xFF) * k;
            sums[i][1] += static_cast<float>(t >> 8 & 0xFF) * k;
            sums[i][2] += static_cast<float>(t >> 16 & 0xFF) * k;
        }
    }
    for (unsigned i = 0; i < ENV_CLUT_ENTRIES; ++i) {
        uint32_t texel = 0;
        for (int c = 0; c < 3; ++c) {
            // Rounds to the nearest step and clamps, so that a channel cannot spill into its
            // neighbour's byte when packed. The top byte of the texel stays zero.
            const float v = std::clamp(std::round(sums[i][c]), 0.0f, 255.0f);
            texel |= static_cast<uint32_t>(v) << (8 * c);
        }
        out[i] = texel;
    }
    return true;
}

// ---- effect ----

EnvEffectTarget::~EnvEffectTarget() {
    // The target owns the loaded images. The entries of m_lookups only point into them, so an
    // image has to outlive the frame lists that refer to it.
    for (LookupImage& image : m_images)
        if (image.texels)
            MemDelete(image.texels);
    if (m_lookupSums)
        MemDelete(m_lookupSums);
}

// Clears only what one frame gathers. The loaded images and the last applied list stay, since
// AddLookupImage reuses the first and ApplyLookups compares against the second.
void EnvEffectTarget::BeginFrame() {
    m_accum = {};
    m_lookups.Clear();
    m_identityWeight = 0;
}

void EnvEffectTarget::AddLookupImage(const char16_t* name, float weight) {
    // Names are interned: one image per address, read once and kept.
    LookupImage* image = nullptr;
    for (LookupImage& known : m_images)
        if (known.name == name)
            image = &known;
    if (!image) {
        LookupImage loaded = {name, nullptr};
        const auto load = MapHooksGet().envLookupImageLoad;
        EnvClutImage* texels = MemNew<EnvClutImage>(MemCategoryGetMapAssets());
        if (load && load(name, texels->texels))
            loaded.texels = texels;
        else
            MemDelete(texels);
        // A failed load is stored too, with null texels, so a missing image is not requested again
        // each time its name turns up.
        m_images.Add(loaded);
        // The pointer is taken after the add, from the array's own element, since the local record
        // ends with this block.
        image = &m_images.Top();
    }
    // An image that cannot be read weighs as a record without one.
    if (!image->texels) {
        m_identityWeight += weight;
        return;
    }
    // Environments that share an image are merged into one entry: weights 0.25 and 0.5 become a
    // single 0.75. This spares EnvClutBlend a pass over the table.
    for (EnvClutWeight& entry : m_lookups)
        if (entry.texels == image->texels->texels) {
            entry.weight += weight;
            return;
        }
    m_lookups.Add({image->texels->texels, weight});
}

// Under water the record's water image takes the whole weight. Otherwise the weight is split
// between day and night: weight 0.5 with dayWeight 0.75 gives 0.375 to day and 0.125 to night. At
// either end the side without a share is skipped, so its image is not touched.
void EnvEffectTarget::AddRecordLookups(const EnvEnvironment& source, float weight, bool underWater, float dayWeight) {
    if (underWater) {
        AddLookupTexture(source.Effect(MAP_ENV_GROUP_WATER), weight);
        return;
    }
    if (dayWeight > 0)
        AddLookupTexture(source.Effect(MAP_ENV_GROUP_DAY), weight * dayWeight);
    if (dayWeight < 1)
        AddLookupTexture(source.Effect(MAP_ENV_GROUP_NIGHT), weight * (1 - dayWeight));
}

void EnvEffectTarget::AddEffectLookups(const EnvEnvironment& global, const EnvEnvironment& env,
                                       const EnvEnvironment* const pair[2], float weight, bool underWater,
                                       float dayWeight) {
    const EnvEnvironment* p0 = pair ? pair[0] : nullptr;
    const EnvEnvironment* p1 = pair ? pair[1] : nullptr;
    // The bind weight counts only when a bound record is passed in. With one bound record, a bind
    // weight of 0.25 and a weight of 0.8, the environment's own images get 0.6 and the bound
    // record's get 0.2.
    const float b = p0 ? env.GetBindWeight() : 0.0f;
    // An environment without effect data of its own takes the global's images but keeps its own
    // weight and bind weight.
    const EnvEnvironment& source = env.Flags() & ENV_DATA_EFFECT ? env : global;
    AddRecordLookups(source, (1 - b) * weight, underWater, dayWeight);
    if (b == 0)
        return;
    float c = p1 ? 1 - p0->GetBindWeight() : b;
    const EnvEnvironment* targets[2] = {p0, p1};
    for (const EnvEnvironment* target : targets) {
        if (!target)
            break;
        c *= weight;
        AddRecordLookups(*target, c, underWater, dayWeight);
        c = target->GetBindWeight();
    }
}

// Rebuilds and uploads the table only when this frame's list differs from the last applied one.
// The comparison is exact and follows the order of entries, so the same images gathered in another
// order count as a change.
void EnvEffectTarget::ApplyLookups() {
    bool same = m_lookups.Count() == m_lastLookups.Count() && m_identityWeight == m_lastIdentityWeight;
    for (unsigned i = 0; same && i < m_lookups.Count(); ++i)
        same = m_lookups[i].texels == m_lastLookups[i].texels && m_lookups[i].weight == m_lastLookups[i].weight;
    if (same)
        return;
    m_lastLookups = m_lookups;
    m_lastIdentityWeight = m_identityWeight;
    const auto hand = MapHooksGet().envPostLookupTable;
    // With no images left there is nothing to blend. Null is handed over once to withdraw an
    // earlier table, and m_lookupUploaded keeps that from repeating.
    if (!m_lookups.Count()) {
        if (m_lookupUploaded && hand)
            hand(nullptr);
        m_lookupUploaded = false;
        return;
    }
    // The work buffers are allocated at the first blend, so a map without look-up images does not
    // pay for them. They are then reused until the destructor frees them.
    if (!m_lookupSums)
        m_lookupSums = MemNew<EnvClutSums>(MemCategoryGetMapAssets());
    EnvClutBlend(m_identityWeight, m_lookups, m_lookupSums->sums, m_lookupSums->table);
    ++m_lookupBlends;
    if (hand)
        hand(m_lookupSums->table);
    m_lookupUploaded = true;
}

// Gives the target a usable record before any frame has been accumulated. While disabled, the
// record is stored but not sent.
void EnvEffectTarget::Prime(const EnvEffect& globalDay, bool reflection) {
    m_effect = globalDay;
    if (m_enabled)
        ApplyValues(reflection);
}

// Water comes before weight here, the reverse of the other targets' Accumulate. Both are floats,
// so swapped arguments would compile without complaint.
void EnvEffectTarget::Accumulate(const EnvEnvironment& global, const EnvEnvironment& env, float water, float weight,
                                 float timeOfDay, const EnvEnvironment* const pair[2]) {
    env.AddResolved(ENV_CATEGORY_EFFECT, global, water > 0, timeOfDay, weight, m_accum.sums.sum);
    // The night scale is summed with the same weights as the record, in the slot at
    // ENV_PACK_EFFECT, so that Finish gets a blended scale next to the blended values.
    m_accum.sums.sum[ENV_PACK_EFFECT] += NightScale(env, 1, water) * weight;
    AccumulateExtras(global, env, water, weight, timeOfDay, pair);
}

// The part of accumulation that the packed sums do not cover: counting the weight and collecting
// the images. It is separate so that the combined pass can run it after filling the sums itself.
void EnvEffectTarget::AccumulateExtras(const EnvEnvironment& global, const EnvEnvironment& env, float water,
                                       float weight, float timeOfDay, const EnvEnvironment* const pair[2]) {
    m_accum.sums.m_totalWeight += weight;
    AddEffectLookups(global, env, pair, weight, water > 0, timeOfDay);
}

void EnvEffectTarget::Finish(const EnvEnvironment& global, const Coord3f& viewDirection, float dt, float raysStrength,
                             bool underWater, bool reflection, float timeOfDay) {
    // The global environment stands in for the uncovered weight in the values, the night scale and
    // the images alike. Leaving out one of the three would blend it with different shares from the
    // others.
    if (const float missing = m_accum.sums.Missing()) {
        AddResolvedTo(&m_accum.sums, ENV_CATEGORY_EFFECT, global, global, underWater, timeOfDay, missing);
        m_accum.sums.sum[ENV_PACK_EFFECT] += (underWater ? global.NightMod(1) / 255.0f : 1.0f) * missing;
        const EnvEnvironment* pair[2] = {global.Bound(), nullptr};
        AddEffectLookups(global, global, pair, missing, underWater, timeOfDay);
    }
    m_accum.Resolve(&m_effect, &m_scale);
    m_clock += dt;
    // The clock restarts after 3600 so that it does not grow without bound and lose float
    // precision.
    if (m_clock > 3600)
        m_clock = 0;
    if (underWater && timeOfDay < 1) {
        // Fades the night scale in as day fades out. With m_scale 0.4 and timeOfDay 0.25 the
        // factor is (0.4 - 1) * 0.75 + 1 = 0.55; at full day it would be 1.
        const float g = (m_scale - 1) * (1 - timeOfDay) + 1;
        m_effect.glowAmplify *= g;
        m_effect.glow = {m_effect.glow.r * g, m_effect.glow.g * g, m_effect.glow.b * g, m_effect.glow.a * g};
    }
    Apply(viewDirection, underWater, reflection, raysStrength, dt);
}

// Colours are passed by the address of their first component, so r, g and b have to stay adjacent
// floats in the record.
void EnvEffectTarget::ApplyValues(bool reflection) const {
    const MapHooks& hooks = MapHooksGet();
    const EnvEffect& e = m_effect;
    if (hooks.envPostGlow)
        hooks.envPostGlow(&e.glow.r, &e.glowLevel.r, e.glowAmplify, reflection, 1.0f);
    if (hooks.envPostTint)
        hooks.envPostTint(TintBytes(&e.tint.r), TintBytes(e.tintTarget), e.tintAmount, e.tintFocus, e.saturation);
    if (hooks.envPostFocus)
        hooks.envPostFocus(e.focalDepth, e.focalRange);
    if (hooks.envPostAmbientOcclusion)
        hooks.envPostAmbientOcclusion(e.ssaoAmount, e.ssaoBrighten, e.ssaoContrast, e.ssaoSunScale);
}

void EnvEffectTarget::Apply(const Coord3f& d, bool underWater, bool reflection, float raysStrength, float dt) {
    const MapHooks& hooks = MapHooksGet();
    // A disabled target still advances the post effects' time, but sends no values, images or
    // rays.
    if (!m_enabled) {
        if (hooks.envPostAdvance)
            hooks.envPostAdvance(dt);
        if (hooks.postSetEnableFlags)
            hooks.postSetEnableFlags(0, 4);
        return;
    }
    ApplyValues(reflection);
    if (hooks.postSetEnableFlags)
        hooks.postSetEnableFlags(4, 0);
    ApplyLookups();
    if (hooks.envPostRays) {
        const float third = 3.14159265f / 3;
        // The view direction becomes two angles measured in units of a third of pi. Looking along
        // +y gives -3 for the first, and a d.z of 0.5 gives 1 for the second. The clamp is needed
        // because asin of a value slightly outside -1 to 1 yields NaN.
        if (underWater)
            hooks.envPostRays(std::atan2(d.y, d.x) / third * -2, std::asin(std::clamp(d.z, -1.0f, 1.0f)) / third * 2,
                              raysStrength * 0.25f, m_clock);
        else
            hooks.envPostRays(0, 0, 0, m_clock);
    }
    if (hooks.envPostAdvance)
        hooks.envPostAdvance(dt);
}

void EnvEffectTarget::SetEnabled(bool on, bool reflection) {
    m_enabled = on;
    const MapHooks& hooks = MapHooksGet();
    if (on) {
        ApplyValues(reflection);
    } else {
        // Switching off sends replacement values once, here: no glow, a white tint of amount 0 and
        // saturation 1. Apply does not send values while disabled, so without this the last
        // blended ones would stay in force.
        const float zero[4] = {};
        const float one[3] = {1, 1, 1};
        if (hooks.envPostGlow)
            hooks.envPostGlow(zero, zero, 0, reflection, 1.0f);
        if (hooks.envPostTint)
            hooks.envPostTint(TintBytes(one), TintBytes(one), 0, 0, 1.0f);
        if (hooks.envPostRays)
            hooks.envPostRays(0, 0, 0, m_clock);
        if (hooks.envPostFocus)
            hooks.envPostFocus(6000, 4000);
        if (hooks.envPostAmbientOcclusion)
            hooks.envPostAmbientOcclusion(3, 0.2f, 1.0f, 0.5f);
    }
    if (hooks.envPostAdvance)
        hooks.envPostAdvance(0.1f);
}

// ---- haze ----

void EnvHazeTarget::Prime(const EnvHaze& globalDay) {
    m_haze = globalDay;
    if (m_enabled)
        Apply();
}

void EnvHazeTarget::Accumulate(const EnvEnvironment& global, const EnvEnvironment& env, float weight, float water,
                               float timeOfDay) {
    env.AddResolved(ENV_CATEGORY_HAZE, global, water > 0, timeOfDay, weight, m_accum.sums.sum);
    // The haze needs six extra floats beside the packed record. They are added with the same
    // weight behind the index ENV_PACK_HAZE, and Finish reads the scale, second value and ranges
    // back through Resolve.
    EnvEnvironment::FrameExtras extras;
    env.MakeFrameExtras(global, water > 0, timeOfDay, &extras);
    m_accum.sums.AddScaled(extras.haze, 6, weight, ENV_PACK_HAZE);
    AccumulateExtras(weight);
}

void EnvHazeTarget::Finish(const EnvEnvironment& global, bool underWater, float timeOfDay) {
    // Passing the global as both arguments adds its record, extras and weight in one go. The water
    // argument is only tested for being above zero, so 1 and 0 serve as flags.
    if (const float missing = m_accum.sums.Missing())
        Accumulate(global, global, missing, underWater ? 1.0f : 0.0f, timeOfDay);
    float ranges[4];
    m_accum.Resolve(&m_haze, &m_scale, &m_second, ranges);
    m_dayRange[0] = ranges[0], m_dayRange[1] = ranges[1];
    m_nightRange[0] = ranges[2], m_nightRange[1] = ranges[3];
    if (underWater && timeOfDay < 1) {
        const float g = (m_scale - 1) * (1 - timeOfDay) + 1;
        // Only r, g and b are dimmed; the alpha of each colour stays as resolved.
        for (EnvColor* c : {&m_haze.nearColor, &m_haze.farColor, &m_haze.heightColor})
            c->r *= g, c->g *= g, c->b *= g;
    }
    if (m_enabled)
        Apply();
}

void EnvHazeTarget::Apply() const {
    if (const auto set = MapHooksGet().envHazeSet)
        set(&m_haze.nearColor.r, &m_haze.farColor.r, m_haze.distRange, &m_haze.heightColor.r, m_haze.heightRange,
            m_haze.depthCue);
}

void EnvHazeTarget::SetEnabled(bool on) {
    m_enabled = on;
    if (on)
        Apply();
    else if (const auto clear = MapHooksGet().envHazeClear)
        clear();
}

// Blends the night range towards the day range, with x as the day share. A day value of 1000 and a
// night value of 600 at x = 0.25 give 450 + 250 = 700.
void EnvHazeTarget::Ranges(float x, float out[2]) const {
    for (int i = 0; i < 2; ++i)
        out[i] = m_nightRange[i] * (1 - x) + m_dayRange[i] * x;
}

// ---- lighting ----

float EnvGlowExcess(const EnvEffect& e) {
    // The three colour weights add up to 1 and alpha counts for nothing. A glow of 1 over a level
    // of 0.5 in each colour channel, with glowAmplify 1, gives 0.5 * 2 = 1.
    return ((e.glow.g - e.glowLevel.g) * 0.34f + (e.glow.r - e.glowLevel.r) * 0.33f +
            (e.glow.b - e.glowLevel.b) * 0.33f + (e.glow.a - e.glowLevel.a) * 0.0f) *
           (e.glowAmplify + 1);
}

// The panel holds a pointer to this target and to its curve values, so it has to be closed before
// they go away.
EnvLightingTarget::~EnvLightingTarget() {
    if (m_panel)
        if (const auto close = MapHooksGet().panelClose)
            close(m_panel);
}

void EnvLightingTarget::Prime(float timeOfDay, const EnvLighting& globalDay, const EnvCharLighting& charDay,
                              const EnvCharLighting& charNight) {
    m_lighting = globalDay;
    m_charDay = charDay;
    m_charNight = charNight;
    // Above 0.5 counts as day throughout the character lighting. This is a hard switch, unlike the
    // gradual blend of the main records.
    m_char = m_currentChar = timeOfDay > 0.5f ? charDay : charNight;
    m_timeOfDay = timeOfDay;
}

void EnvLightingTarget::BeginFrame(float timeOfDay) {
    m_accum = {};
    m_charAccum = {};
    // The two zone lists swap roles, so the previous frame's list survives for ZonesChanged. A
    // second call within a frame would overwrite it.
    m_current ^= 1;
    m_zones[m_current].Clear();
    m_zoneTime[m_current] = timeOfDay;
    m_timeOfDay = timeOfDay;
}

const EnvLightingTarget::Override* EnvLightingTarget::FindOverride(uint64_t guid) const {
    for (const Override& o : m_overrides)
        if (o.guid == guid)
            return &o;
    return nullptr;
}

EnvLightingTarget::Override& EnvLightingTarget::OverrideFor(uint64_t guid) {
    for (Override& o : m_overrides)
        if (o.guid == guid)
            return o;
    // A new override starts with both its day and night halves equal to the current character
    // lighting, so the half that is not being edited already has a defined value.
    m_overrides.Add({guid, m_currentChar, m_currentChar});
    return m_overrides.Top();
}

// Zones are compared in order, and a different time of day also counts as a change, because it can
// switch between the day and night halves.
bool EnvLightingTarget::ZonesChanged() const {
    const TArray<uint64_t>& now = m_zones[m_current];
    const TArray<uint64_t>& before = m_zones[m_current ^ 1];
    if (m_zoneTime[0] != m_zoneTime[1] || now.Count() != before.Count())
        return true;
    for (unsigned i = 0; i < now.Count(); ++i)
        if (now[i] != before[i])
            return true;
    return false;
}

void EnvLightingTarget::OpenPanel() {
    if (m_panel)
        return;
    const MapHooks& hooks = MapHooksGet();
    if (!hooks.panelOpen)
        return;
    m_panel = hooks.panelOpen("Character lighting", "charLighting");
    if (!m_panel)
        return;
    if (hooks.panelGroup)
        hooks.panelGroup(m_panel, "Curves");
    static const char* const names[3] = {"A", "B", "C"};
    // The callback captures nothing and gets the target through its user pointer. The sliders are
    // also given the addresses of the curve values, so the target must not move while the panel is
    // open.
    if (hooks.panelSlider)
        for (unsigned i = 0; i < 3; ++i)
            hooks.panelSlider(m_panel, names[i], 0.0f, 1.0f, &m_curve[i],
                              [](void* user) { static_cast<EnvLightingTarget*>(user)->SliderChanged(); }, this);
    RefreshPanel(true);
}

void EnvLightingTarget::SliderChanged() {
    // Sends the curve at once, so a drag shows without waiting for the next Apply.
    if (const auto set = MapHooksGet().setShaderConstant) {
        const float curve[4] = {m_curve[0], m_curve[1], m_curve[2], 0};
        set(ENV_LIGHT_CURVE_TOKEN, curve);
    }
    const TArray<uint64_t>& zones = m_zones[m_current];
    const bool day = m_timeOfDay > 0.5f;
    uint64_t guid = 0;
    if (zones.Count() == 1)
        guid = zones[0];
    else
        m_currentChar = day ? m_charDay : m_charNight;
    Override& o = OverrideFor(guid);
    (day ? o.day : o.night) = m_currentChar;
    RefreshPanel(false);
}

// Builds the texts in a local buffer first and touches the panel only if one of them changed,
// since Apply calls this each time it runs while enabled. OpenPanel forces the first fill.
void EnvLightingTarget::RefreshPanel(bool force) {
    if (!m_panel)
        return;
    const TArray<uint64_t>& zones = m_zones[m_current];
    char texts[4][ENV_PANEL_STATUS_CHARS];
    if (!zones.Count())
        StrPrintf(texts[0], ENV_PANEL_STATUS_CHARS, "Disabled (no active zone, can't enable)");
    else if (zones.Count() > 1)
        StrPrintf(texts[0], ENV_PANEL_STATUS_CHARS, "Disabled (multiple zones active, can't enable)");
    else if (FindOverride(zones[0]))
        StrPrintf(texts[0], ENV_PANEL_STATUS_CHARS, "Enabled");
    else
        StrPrintf(texts[0], ENV_PANEL_STATUS_CHARS, "Disabled (drag sliders to enable zone override)");
    const MapHooks& hooks = MapHooksGet();
    float reported[2] = {};
    if (hooks.envLightReport)
        hooks.envLightReport(reported);
    const float values[3] = {m_glowSource ? EnvGlowExcess(m_glowSource->Effect()) : 0.0f, reported[0], reported[1]};
    for (unsigned i = 0; i < 3; ++i)
        StrPrintf(texts[1 + i], ENV_PANEL_VALUE_CHARS, "%f", values[i]);
    bool same = !force;
    for (unsigned i = 0; same && i < 4; ++i)
        same = std::strcmp(texts[i], m_texts[i]) == 0;
    if (same)
        return;
    std::memcpy(m_texts, texts, sizeof(texts));
    // The panel is given the member copies, not the local buffer, which ends with this call.
    if (hooks.panelText)
        for (unsigned i = 0; i < 4; ++i)
            hooks.panelText(m_panel, i, m_texts[i]);
    if (hooks.panelRedraw)
        hooks.panelRedraw(m_panel);
}

void EnvLightingTarget::Accumulate(const EnvEnvironment& global, const EnvEnvironment& env, float weight, float water,
                                   float timeOfDay, uint64_t guid) {
    env.AddResolved(ENV_CATEGORY_LIGHTING, global, water > 0, timeOfDay, weight, m_accum.sums.sum);
    m_accum.sums.sum[ENV_PACK_LIGHTING] += NightScale(env, 0, water) * weight;
    AccumulateExtras(env, weight, timeOfDay, guid);
}

void EnvLightingTarget::AccumulateExtras(const EnvEnvironment& env, float weight, float timeOfDay, uint64_t guid) {
    m_accum.sums.m_totalWeight += weight;
    // The zone is listed even if it has no character lighting, since the panel and the override
    // look-up depend on which zones are active.
    m_zones[m_current].Add(guid);
    m_zoneTime[m_current] = timeOfDay;
    const bool day = timeOfDay > 0.5f;
    const EnvCharLighting* record = env.Flags() & ENV_DATA_LIGHTING_CHAR ? &env.CharLighting(day ? 0 : 1) : nullptr;
    // An override replaces the environment's own character record, and also supplies one where the
    // environment has none. Without either, no character weight is added and Finish fills the gap.
    if (const Override* o = FindOverride(guid))
        record = day ? &o->day : &o->night;
    if (record)
        m_charAccum.Add(*record, weight);
}

void EnvLightingTarget::Finish(const EnvEnvironment& global, bool underWater, float timeOfDay) {
    // The accumulator keeps the enabled words of the record it resolves into:
    // the global's lights say which of the eight are present.
    if (const float missing = m_accum.sums.Missing()) {
        AddResolvedTo(&m_accum.sums, ENV_CATEGORY_LIGHTING, global, global, underWater, timeOfDay, missing);
        m_accum.sums.sum[ENV_PACK_LIGHTING] += (underWater ? global.NightMod(0) / 255.0f : 1.0f) * missing;
    }
    m_lighting = global.BaseLighting(global, underWater, timeOfDay);
    m_accum.Resolve(&m_lighting, &m_scale);
    // Character lighting has its own weight total, as some zones add none. Its gap is filled from
    // the day or night default, not from the global environment.
    const EnvCharLighting& fill = timeOfDay > 0.5f ? m_charDay : m_charNight;
    m_charAccum.Add(fill, m_charAccum.sums.Missing());
    m_charAccum.Resolve(&m_char);
    float g = 1.0f;
    if (underWater && timeOfDay < 1)
        g = (m_scale - 1) * (1 - timeOfDay) + 1;
    for (float& intensity : m_lighting.intensities)
        intensity *= g * m_brightness;
    Apply();
}

void EnvLightingTarget::SetEnabled(bool on) {
    // The flag has to be set first, because Apply returns at once while it is false.
    m_enabled = on;
    if (on)
        Apply();
    else if (const auto clear = MapHooksGet().envLightClear)
        clear();
}

void EnvLightingTarget::Apply() {
    if (!m_enabled)
        return;
    const MapHooks& hooks = MapHooksGet();
    if (ZonesChanged()) {
        const TArray<uint64_t>& zones = m_zones[m_current];
        // An override becomes the current character lighting only when exactly one zone is active;
        // with none or several the day or night default is used.
        const Override* o = zones.Count() == 1 ? FindOverride(zones[0]) : nullptr;
        if (o)
            m_currentChar = m_zoneTime[m_current] > 0.5f ? o->day : o->night;
        else
            m_currentChar = m_timeOfDay > 0.5f ? m_charDay : m_charNight;
    }
    // The two stock curve sets follow the sun's height; values set by hand stay.
    const bool low = m_curve[0] == 0.5f && m_curve[1] == 0.65f && m_curve[2] == 1.0f;
    // The exact float comparison works because the same literals are written back below. A slider
    // moved off either set stops the automatic switch, which turns at a sun elevation of 50
    // degrees.
    const bool high = m_curve[0] == 0.62f && m_curve[1] == 0.76f && m_curve[2] == 1.0f;
    if (low || high) {
        const bool sunLow = m_lighting.elevations[0] < 50;
        m_curve[0] = sunLow ? 0.5f : 0.62f;
        m_curve[1] = sunLow ? 0.65f : 0.76f;
        m_curve[2] = 1.0f;
    }
    if (hooks.setShaderConstant) {
        const float curve[4] = {m_curve[0], m_curve[1], m_curve[2], 0};
        hooks.setShaderConstant(ENV_LIGHT_CURVE_TOKEN, curve);
    }
    // The lights below are added one by one, so the previous set has to be cleared first or it
    // would pile up.
    if (hooks.envLightClear)
        hooks.envLightClear();
    const bool charOn = m_char.on != 0;
    for (unsigned i = 0; i < ENV_LIGHTS; ++i) {
        if (!m_lighting.present[i])
            continue;
        // Degrees to radians, then to a unit vector with z up: azimuth 90 and elevation 0 give (0,
        // 1, 0).
        const float az = m_lighting.azimuths[i] * 0.01745329f;
        const float el = m_lighting.elevations[i] * 0.01745329f;
        const Coord3f d = {std::cos(el) * std::cos(az), std::cos(el) * std::sin(az), std::sin(el)};
        const EnvColor& plain = m_lighting.colors[i];
        float colour[4] = {plain.r, plain.g, plain.b, plain.a};
        if (charOn) {
            // The luminance of the colour, which the loop uses as the grey point. Saturation 0
            // gives pure grey and 1 leaves the colour alone; pure red at 0.5 becomes about 0.606,
            // 0.106, 0.106.
            const float w = 0.2125f * plain.r + 0.7154f * plain.g + 0.0721f * plain.b;
            for (int c = 0; c < 3; ++c)
                colour[c] = (colour[c] - w) * m_char.saturation + w;
        }
        // Light 0 is treated as the sun and has its own scale; the others share the ambient one.
        const float factor = !charOn ? 1.0f : i == 0 ? m_char.sunScale : m_char.ambScale;
        const float intensity = m_lighting.intensities[i];
        const float back[3] = {-d.x, -d.y, -d.z};
        if (hooks.envLightAddDirectional)
            hooks.envLightAddDirectional(back, colour, intensity * factor);
        // With character lighting on, each light but the sun also gets a counterpart from the
        // opposite direction, scaled by ambFill instead of ambScale.
        if (charOn && i > 0 && hooks.envLightAddDirectional) {
            const float forward[3] = {d.x, d.y, d.z};
            hooks.envLightAddDirectional(forward, colour, intensity * m_char.ambFill);
        }
        if (i == 0) {
            // The stored sun colour uses the plain colour and intensity, without the character
            // saturation or scale. If light 0 is not present, colour and direction keep their
            // previous values.
            m_sunColor = {plain.r * intensity, plain.g * intensity, plain.b * intensity};
            m_sunDirection = d;
        }
    }
    if (hooks.envLightSetShadowInfluence)
        hooks.envLightSetShadowInfluence(m_lighting.shadowInfluence);
    if (charOn && hooks.envLightSetSunFill) {
        const float sun[3] = {m_sunDirection.x, m_sunDirection.y, m_sunDirection.z};
        hooks.envLightSetSunFill(sun, m_char.sunFill);
    }
    const EnvColor& b = m_lighting.backlightColor;
    const float bi = m_lighting.backlightIntensity;
    m_backLight[0] = b.r * bi, m_backLight[1] = b.g * bi, m_backLight[2] = b.b * bi, m_backLight[3] = b.a * bi;
    RefreshPanel(false);
}

// ---- water ----

void EnvWaterTarget::BeginFrame() {
    // The resolve writes every field of the record: it keeps its material's
    // arrays from frame to frame.
    m_accum = {};
    m_reflectionAccum = {};
}

void EnvWaterTarget::Accumulate(const EnvEnvironment& global, const EnvEnvironment& env, float weight, float water,
                                float timeOfDay) {
    // The winners are the stored records' own: the accumulator keeps the
    // heaviest one's material by address.
    env.AddResolved(ENV_CATEGORY_WATER, global, water > 0, timeOfDay, weight, m_accum.sums.sum);
    AccumulateExtras(env, env.DominantWater(global, water > 0, timeOfDay), weight);
}

void EnvWaterTarget::AccumulateExtras(const EnvEnvironment& env, const EnvWater& dominant, float weight) {
    // Three tallies run side by side here: the packed sums' weight, the heaviest material and the
    // reflection. The combined pass relies on this call for all of them.
    m_accum.sums.m_totalWeight += weight;
    m_accum.AddWinners(dominant, weight);
    m_reflectionAccum.Add(env.WaterReflection(), weight);
}

void EnvWaterTarget::Finish(const EnvEnvironment& global, bool underWater, float timeOfDay) {
    if (const float missing = m_accum.sums.Missing()) {
        AddResolvedTo(&m_accum.sums, ENV_CATEGORY_WATER, global, global, underWater, timeOfDay, missing);
        // The global's water competes for the material with only the missing weight, so it wins
        // only where the accumulated environments leave enough uncovered.
        m_accum.AddWinners(global.DominantWater(global, underWater, timeOfDay), missing);
    }
    m_accum.Resolve(&m_water);
    m_reflectionAccum.ResolveWithFill(global.WaterReflection(), m_reflection);

    // The material last sent is remembered separately for above and below the surface, so crossing
    // it does not force a resend by itself.
    const unsigned index = underWater ? 1 : 0;
    const EnvMaterial& m = m_water.material;
    const EnvMaterial& last = m_applied[index];
    // Compares file, textures and constants by value and sends the material only on a difference.
    // The counts are checked first so that the loops cannot index past the end of the remembered
    // arrays.
    bool same = m_appliedSet[index] && m.file == last.file && m.textures.Count() == last.textures.Count() &&
                m.constants.Count() == last.constants.Count();
    for (unsigned i = 0; same && i < m.textures.Count(); ++i)
        same = m.textures[i] == last.textures[i];
    for (unsigned i = 0; same && i < m.constants.Count(); ++i)
        same = m.constants[i].token == last.constants[i].token &&
               std::equal(m.constants[i].value, m.constants[i].value + 4, last.constants[i].value);
    if (same)
        return;
    if (const auto set = MapHooksGet().envWaterSetMaterial) {
        TArray<uint32_t> tokens;
        TArray<float> values;
        // Splits the constants into parallel token and value arrays for the hook. Empty arrays are
        // passed as null, because they have no first element to take the address of.
        EnvMaterialConstants(m, &tokens, &values);
        set(m.file, m.textures.Count(), m.textures.Count() ? &m.textures[0] : nullptr, m.constants.Count(),
            tokens.Count() ? &tokens[0] : nullptr, values.Count() ? &values[0] : nullptr, index == 0);
    }
    m_applied[index] = m;
    m_appliedSet[index] = true;
}

// ---- wind ----

void EnvWindTarget::Accumulate(const EnvEnvironment& global, const EnvEnvironment& env, float weight, float water,
                               float timeOfDay) {
    AddResolvedTo(&m_accum.sums, ENV_CATEGORY_WIND, global, env, water > 0, timeOfDay, weight);
}

// Resolves an environment once for all categories. The AccumulateExtras calls then count the
// weight, so calling a target's own Accumulate for the same environment as well would count it
// twice.
void EnvFrameTargets::Accumulate(const EnvEnvironment& global, const EnvEnvironment& env, float weight, float water,
                                 float timeOfDay, const EnvEnvironment* const pair[2], uint64_t guid,
                                 float* eyeSums, float* skySums) {
    // The row order has to match what AddResolvedAll expects. The last two rows belong to the
    // caller, who must also keep count of their weight, since nothing here does.
    float* const sums[ENV_FRAME_ROWS] = {effect.Sums(),     haze.Sums(), lighting.Sums(), this->water.Sums(),
                                         wind.Sums(),       eyeSums,     skySums};
    const EnvEnvironment::FrameExtras& extras = env.AddResolvedAll(global, water > 0, timeOfDay, weight, sums);
    effect.AccumulateExtras(global, env, water, weight, timeOfDay, pair);
    haze.AccumulateExtras(weight);
    lighting.AccumulateExtras(env, weight, timeOfDay, guid);
    this->water.AccumulateExtras(env, *extras.water, weight);
    wind.AccumulateExtras(weight);
}

namespace {

// Maps an integer to a repeatable value from 0 to 1. Unsigned arithmetic makes the overflow well
// defined, and 24 bits fit a float exactly. Input 0 stays 0 through all steps.
float EnvNoiseHash(int32_t n) {
    uint32_t x = static_cast<uint32_t>(n) * 0x9E3779B1u;
    x ^= x >> 15;
    x *= 0x85EBCA77u;
    x ^= x >> 13;
    return (x & 0xFFFFFF) / 16777215.0f;
}

}  // namespace

// Turns the blended wind record into one vector: a slowly wandering gust bends the base direction,
// and value noise then lengthens the result.
void EnvWindTarget::Finish(const EnvEnvironment& global, float dt, float seconds, bool underWater, float timeOfDay) {
    if (const float missing = m_accum.sums.Missing())
        AddResolvedTo(&m_accum.sums, ENV_CATEGORY_WIND, global, global, underWater, timeOfDay, missing);
    m_accum.Resolve(&m_wind);
    const float t = seconds;
    const Coord3f gust = EnvUnitOrZero({std::sin(3 * t), std::sin(1.5f * t + 1.6f), std::cos(t)});
    // Moves the smoothed gust towards the new one by the share dt: at 0.016 seconds, 1.6 percent
    // per frame. The length is brought back to 1 afterwards.
    m_smoothed = EnvUnitOrZero(m_smoothed * (1 - dt) + gust * dt);
    const float az = m_wind.azimuth * 0.0174532f, el = m_wind.elevation * 0.0174532f;
    const Coord3f base = {std::cos(el) * std::cos(az), std::cos(el) * std::sin(az), std::sin(el)};
    const float baseSq = MathDot(base, base);
    // The part of the gust along the base direction. Subtracting it leaves only the sideways part,
    // so the gust turns the wind without pushing along it.
    const Coord3f p = baseSq < 1e-12f ? Coord3f{0, 0, 0} : base * (MathDot(m_smoothed, base) / baseSq);
    // gustFreq acts as a blend factor here: 0 keeps the base direction and 1 leaves only the
    // sideways gust. The lower bound on gustSpeed keeps the factor positive.
    Coord3f v = EnvUnitOrZero(base + (m_smoothed - p - base) * m_wind.gustFreq) * std::max(m_wind.gustSpeed, 0.0001f);
    m_noiseRate = m_wind.speed * 0.1f;
    // The phase is accumulated rather than computed from the time, so a change of speed or gust
    // alters its pace without a jump. Speed 10, gust 5 and dt 0.1 advance it by 0.1.
    m_noisePhase += m_wind.gust * dt * 0.2f * m_noiseRate;
    const float cell = std::floor(m_noisePhase);
    const float f = m_noisePhase - cell;
    // Smoothstep between two neighbouring hash values, so the noise has no kinks at whole phases.
    // A fraction of 0.25 gives 0.0625 * 2.5 = 0.15625.
    const float s = f * f * (3 - 2 * f);
    // The remainder keeps the cell number within the range of the integer conversion however far
    // the phase has run.
    const int32_t i = static_cast<int32_t>(std::fmod(cell, 1048576.0f));
    const float noise = EnvNoiseHash(i) * (1 - s) + EnvNoiseHash(i + 1) * s;
    const float m = m_wind.noise * (noise + 0.01f);
    const float sq = MathDot(v, v);
    // Noise adds to the length and keeps the direction: length 2 with m = 0.5 is scaled by 1.25 to
    // 2.5. Vectors of length 0.001 or less are left alone, which avoids dividing by a tiny length
    // and includes the 0.0001 minimum speed.
    if (sq > 1e-6f) {
        const float len = std::sqrt(sq);
        v = v * ((len + m) / len);
    }
    m_vector = v;
    if (const auto set = MapHooksGet().envWindSet) {
        const float out[3] = {v.x, v.y, v.z};
        set(out);
    }
}
