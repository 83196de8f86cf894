// The manager's state, masks and parameters. The frame (scene begin, the
// deferred-lighting stages and the image chain) is PostProcFrame.cpp.

#include "Engine/PostProc/PostProc.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/Scene/GrLightBuffer.h"
#include "Engine/PostProc/PostProcMgrInt.h"
#include "Engine/PostProc/PostProcPass.h"
#include "Engine/PostProc/PostProcSurface.h"

namespace {

// 1/512 is just under half of one 8-bit step (255/512 = 0.498), so a value this close to zero
// rounds to byte 0. The active mask and the end of a release both use it.
constexpr float ACTIVE_EPSILON = 1.0f / 512.0f;
// Indexed by the sampling setting, which PostProcSetRenderScale clamps to 2 before it is stored.
constexpr float RENDER_SCALES[3] = {0.7f, 1.0f, 1.5f};
constexpr float RENDER_LIMITS[2] = {800.0f, 2880.0f};
// Lowest and highest value for each SSAO parameter, in the order of the parameter index.
constexpr float SSAO_RANGES[4][2] = {{0, 5}, {0, 1}, {0.5f, 1.5f}, {0, 1}};

PostProcManager s_manager;

// The active mask is cached, so a change to one of its inputs shows in PostProcGetActive only
// after this has run.
void MarkDirty() { s_manager.dirty = true; }

// Takes red from bits 16-23, green from 8-15 and blue from 0-7; higher bits are ignored. 0xFF8000
// gives 1.0, 128/255 = 0.502 and 0.
void ColourToFloats(uint32_t colour, float out[3]) {
    out[0] = static_cast<float>(colour >> 16 & 0xFF) / 255.0f;
    out[1] = static_cast<float>(colour >> 8 & 0xFF) / 255.0f;
    out[2] = static_cast<float>(colour & 0xFF) / 255.0f;
}

// The colour group's nine values: level 1 (A) rgb, level 2 (B) rgb,
// saturation-like, third, contrast-like.
void ColourValues(uint32_t a, uint32_t b, float saturation, float third, float contrast, float out[9]) {
    ColourToFloats(a, out);
    ColourToFloats(b, out + 3);
    out[6] = saturation;
    out[7] = third;
    out[8] = contrast;
}

// Starts or redirects a fade; PostProcUpdateParams then moves the values. The target must hold
// g.count floats: 4 for bloom, 1 for fade, 9 for colour.
void StartGroup(uint32_t group, const float* target, float smoothTime) {
    PostProcFadeGroup& g = s_manager.groups[group];
    // A group that was not faded starts at rest from its neutral values. One already faded keeps
    // its value and velocity, so a new target in mid-fade causes no jump.
    if (!(s_manager.groupMask & (1u << group))) {
        std::copy(g.neutral, g.neutral + g.count, g.value);
        std::fill(g.velocity, g.velocity + g.count, 0.0f);
        s_manager.groupMask |= 1u << group;
    }
    std::copy(target, target + g.count, g.target);
    g.time = smoothTime;
    // Without this a release under way would overwrite the new target with the neutral values at
    // the next update.
    s_manager.releaseMask &= ~(1u << group);
    MarkDirty();
}

// The group leaves the faded ones: its outputs are the neutral values
// again (the environment weight cannot scale what has no target).
void DropGroup(uint32_t group) {
    PostProcFadeGroup& g = s_manager.groups[group];
    s_manager.groupMask &= ~(1u << group);
    s_manager.releaseMask &= ~(1u << group);
    std::copy(g.neutral, g.neutral + g.count, g.value);
    std::copy(g.neutral, g.neutral + g.count, g.out);
    std::fill(g.velocity, g.velocity + g.count, 0.0f);
    MarkDirty();
}

// A fading group heads back to its neutral values; without a smoothing
// time, or when it was not faded at all, it is there at once.
void ReleaseGroup(uint32_t group, float smoothTime) {
    PostProcFadeGroup& g = s_manager.groups[group];
    if (!(smoothTime > 0.0f) || !(s_manager.groupMask & (1u << group))) {
        DropGroup(group);
        return;
    }
    std::copy(g.neutral, g.neutral + g.count, g.target);
    g.time = smoothTime;
    s_manager.releaseMask |= 1u << group;
    MarkDirty();
}

// A group on its way back is home once every value is within the
// active-mask epsilon of neutral: nothing the passes read would change.
bool GroupHome(const PostProcFadeGroup& g) {
    // One value still outside the epsilon keeps the whole group fading, because a group is dropped
    // as a unit.
    for (uint32_t i = 0; i < g.count; ++i)
        if (std::fabs(g.value[i] - g.neutral[i]) > ACTIVE_EPSILON)
            return false;
    return true;
}

// Touches only the outputs: the groups' values, velocities and masks stay as they are.
void OutputsNeutral() {
    for (PostProcFadeGroup& g : s_manager.groups)
        std::copy(g.neutral, g.neutral + g.count, g.out);
}

// Also sets the value count of each group. The copies in OutputsNeutral and StartGroup run over
// these counts, so this has to come before them.
void ResetNeutrals() {
    PostProcManager& m = s_manager;
    m.groups[POST_GROUP_BLOOM].count = 4;
    m.groups[POST_GROUP_FADE].count = 1;
    m.groups[POST_GROUP_COLOUR].count = 9;
    std::fill(std::begin(m.groups[POST_GROUP_BLOOM].neutral), std::end(m.groups[POST_GROUP_BLOOM].neutral), 0.0f);
    // White levels, saturation 0 and contrast 1 lie inside the bands of PostProcCalcActive, so a
    // neutral colour group does not switch colour adjustment on.
    ColourValues(0xFFFFFF, 0xFFFFFF, 0.0f, 0.0f, 1.0f, m.groups[POST_GROUP_COLOUR].neutral);
}

// The overrides' weight one step on, then the overrides laid over the
// outputs just computed from the faded groups.
void ApplyOverrides(float dt) {
    PostProcManager& m = s_manager;
    if (m.overrideWeight != m.overrideTarget) {
        // The weight moves linearly, and a negative dt counts as no time. With a rate of 0.5 (two
        // seconds) and a dt of 0.1 the step is 0.05; the min and max below stop it exactly on the
        // target.
        const float step = m.overrideRate * (dt > 0.0f ? dt : 0.0f);
        m.overrideWeight = m.overrideWeight < m.overrideTarget ? std::min(m.overrideTarget, m.overrideWeight + step)
                                                               : std::max(m.overrideTarget, m.overrideWeight - step);
    }
    // Fully out and not coming back: the values are forgotten. This also drops a value set before
    // PostProcOverrideBegin if an update runs in between.
    if (m.overrideWeight <= 0.0f && m.overrideTarget <= 0.0f) {
        m.overrideMask = 0;
        return;
    }
    const float w = m.overrideWeight;
    auto blend = [w](PostProcFadeGroup& g, const float* values) {
        // Blends in place, so the outputs must be freshly computed or the weight must be 1. At
        // weight 1 the result is the override value whatever was there before.
        for (uint32_t i = 0; i < g.count; ++i)
            g.out[i] += (values[i] - g.out[i]) * w;
    };
    if (m.overrideMask & 1u) {
        const float bloom[4] = {m.overrideBloom, m.overrideBloom, m.overrideBloom, m.overrideBloom};
        blend(m.groups[POST_GROUP_BLOOM], bloom);
    }
    if (m.overrideMask & 2u)
        blend(m.groups[POST_GROUP_FADE], &m.overrideFade);
    if (m.overrideMask & 4u)
        blend(m.groups[POST_GROUP_COLOUR], m.overrideColour);
    MarkDirty();
}

// The rate is for the whole way from 0 to 1, so turning back at half weight takes only half the
// seconds.
void MoveOverrides(float target, float seconds) {
    PostProcManager& m = s_manager;
    m.overrideTarget = target;
    if (seconds > 0.0f) {
        m.overrideRate = 1.0f / seconds;
        return;
    }
    // At once: the outputs change before the next update.
    m.overrideRate = 0.0f;
    // Setting the weight to the target here leaves ApplyOverrides(0) below nothing to step, only
    // the blend to do.
    m.overrideWeight = target;
    if (target <= 0.0f) {
        m.overrideMask = 0;
        // The outputs were laid over: back to what the groups give.
        for (uint32_t group = 0; group < POST_GROUPS; ++group) {
            // The blend overwrote g.out, but g.value still holds the faded state, so the outputs
            // can be worked out again with the formula of PostProcUpdateParams.
            PostProcFadeGroup& g = m.groups[group];
            for (uint32_t i = 0; i < g.count; ++i)
                g.out[i] = (m.groupMask & (1u << group)) ? g.neutral[i] + (g.value[i] - g.neutral[i]) * m.weight
                                                        : g.neutral[i];
        }
        MarkDirty();
    } else {
        ApplyOverrides(0.0f);
    }
}

}  // namespace

PostProcManager& IPostProcManager() { return s_manager; }

// Starts from all features or none, then removes those whose device bit is wrong. With all
// conditions met, supported is 0x1FBFF, enabled 0x1F333 and the surface mask 0x1FB0CFE.
PostProcCaps PostProcCalcCaps(uint32_t devCaps, uint32_t videoMemory) {
    PostProcCaps caps = {0, 0, 0};
    uint32_t s = 0;
    // The basic requirement is both capability bits and at least 256 MiB (0x10000000 bytes).
    // Without it no feature is supported and no surface is asked for.
    if ((devCaps & 0x40000) && (devCaps & 0x4000) && videoMemory >= 0x10000000u)
        s = POST_FEATURE_ALL;
    // Drops SSAO, deferred lighting, depth, depth of field and depth blur together.
    if (!(devCaps & 0x10))
        s &= ~0x811cu;
    // This bit works the other way round: its presence removes deferred lighting. The 0x400000 bit
    // does the same to light rays.
    if (devCaps & 0x8)
        s &= ~0x100u;
    if (!(devCaps & 0x100000))
        s &= ~0x1000u;
    if (devCaps & 0x400000)
        s &= ~0x200u;
    if (!(devCaps & 0x2000000))
        s &= ~0x8000u;
    if (!(devCaps & 0x20000000))
        s &= ~0x80u;
    // Taken out on every device, so PostProcSetFlags cannot turn this feature on either.
    s &= ~0x400u;
    caps.supported = s;
    // Depth blur, depth of field, option 0x40, light adaptation and selection start switched off
    // even where supported; PostProcSetFlags can add them later.
    caps.enabled = s & ~0x8ccu;
    if (s) {
        // The surfaces follow the default enabled bits, not the supported ones. This base set is
        // asked for as soon as one feature is supported.
        uint32_t mask = 0x10c1e;
        if ((devCaps & 0x10) && (caps.enabled & 0x10))
            mask |= 0x20000;
        if ((devCaps & 0x100000) && (caps.enabled & 0x1000))
            mask |= 0x1f00000;
        if (caps.enabled & 0x8000)
            mask |= 0x800e0;
        if (caps.enabled & 0x80)
            mask |= 0xd000;
        if (caps.enabled & 0x400)
            mask |= 0x300;
        caps.surfaceMask = mask;
    }
    return caps;
}

// Bloom, colour adjustment, fade and light rays are decided by their parameters alone, without a
// look at in.enabled. A caller that needs the game's choice too must test both masks, as
// ColourAdjustOn does.
uint32_t PostProcCalcActive(const PostProcActiveInputs& in) {
    uint32_t a = 0;
    if (in.bloomColour[0] > ACTIVE_EPSILON || in.bloomColour[1] > ACTIVE_EPSILON ||
        in.bloomColour[2] > ACTIVE_EPSILON)
        a |= POST_FEATURE_BLOOM;
    // Only saturation and contrast count here: colour levels that differ from white do not make
    // the adjustment active by themselves.
    if (in.saturation < -ACTIVE_EPSILON || in.saturation > ACTIVE_EPSILON || in.contrast < 0.98f ||
        in.contrast > 1.02f)
        a |= POST_FEATURE_COLOR_ADJUST;
    a |= in.enabled & (0x2 | 0x1000 | 0x2000 | 0x4000 | 0x8000 | 0x8 | 0x40 | 0x800);
    if (in.fade > 0)
        a |= POST_FEATURE_FADE;
    // The source may lie outside the screen by the margin. With a margin of 0.2, x and y must be
    // within -0.2 and 1.2.
    const float lo = -in.lightRayMargin, hi = 1.0f + in.lightRayMargin;
    if (in.lightRaySource[0] >= lo && in.lightRaySource[0] <= hi && in.lightRaySource[1] >= lo &&
        in.lightRaySource[1] <= hi)
        a |= POST_FEATURE_LIGHT_RAYS;
    a |= in.enabled & (0x4 | 0x80);
    // Depth stays inactive while the device multisamples, even if it is enabled.
    if ((in.enabled & 0x10) && in.noMultisample)
        a |= POST_FEATURE_DEPTH;
    a |= in.enabled & (0x400 | 0x100);
    // Suppression and the quality limits come after all the bits are gathered, so they also
    // override what the parameters switched on.
    a &= ~in.suppressed;
    // Quality 0 loses bloom, overlay, depth of field, fade, light adaptation and selection.
    // Qualities 0 and 1 both lose light rays and colour adjustment, in the next step.
    if (in.quality == 0)
        a &= ~0x8abu;
    if (in.quality <= 1)
        a &= ~0x10200u;
    return a;
}

void PostProcSmooth(float* current, float target, float* velocity, float smoothTime, float dt) {
    // Without a smoothing time the spring has no rate (2 / 0): the value
    // is where it is going.
    if (!(smoothTime > 0.0f)) {
        *current = target;
        *velocity = 0.0f;
        return;
    }
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x) and stays between 0 and 1 for any positive x, so a long frame remains
    // stable. From 0 at rest towards 1, with smoothTime 1 and dt 0.5: x = 1, e = 0.375, the value
    // becomes 0.25 and the velocity 0.75.
    const float e = 1.0f / (1.0f + x + 0.5f * x * x + 0.16666667f * x * x * x);
    const float change = *current - target;
    // Uses the old velocity, which the next line replaces; the new value depends on this saved
    // term.
    const float temp = (*velocity + omega * change) * dt;
    *velocity = (*velocity - omega * temp) * e;
    *current = target + (change + temp) * e;
}

// ---- Life cycle and features --------------------------------------------------------

void PostProcReadCaps() {
    // Metrics that stay 0 fail the basic requirement in PostProcCalcCaps, which leaves every
    // feature unsupported.
    int32_t devCaps = 0, vidmem = 0;
    const bool capsRead = GrDeviceGetMetric(GR_METRIC_DEV_CAPS, &devCaps, false);
    ASSERTMSG(capsRead, "GrDeviceGetMetric(GR_METRIC_DEV_CAPS, &devCaps)");
    const bool memoryRead = GrDeviceGetMetric(GR_METRIC_VIDEO_MEMORY, &vidmem, false);
    ASSERTMSG(memoryRead, "GrDeviceGetMetric(GR_METRIC_VIDEO_MEMORY, &vidmem)");
    // The metric arrives as a signed number: 2 GiB (0x80000000) would be negative and miss the
    // memory threshold without the cast.
    const PostProcCaps caps = PostProcCalcCaps(static_cast<uint32_t>(devCaps), static_cast<uint32_t>(vidmem));
    s_manager.supported = caps.supported;
    s_manager.enabled = caps.enabled;
    s_manager.surfaceMask = caps.surfaceMask;
    s_manager.capsRead = true;
    MarkDirty();
}

bool PostProcCapsRead() { return s_manager.capsRead; }

void PostProcSetLightingFactory(PostProcLightingFactory factory) { s_manager.lightingFactory = factory; }
IGrLightAccum* PostProcGetLighting() { return s_manager.lighting; }

void PostProcInit(bool compute) {
    // Capabilities read earlier are kept, so feature flags changed between that read and this call
    // survive.
    if (!s_manager.capsRead)
        PostProcReadCaps();
    if (s_manager.supported) {
        PostProcCreateSurfaces(s_manager.surfaceMask, compute);
        PostProcSetScaling(RENDER_SCALES[s_manager.sampling], 0.0f, RENDER_LIMITS);
    }
    // The lighting object is made even when no feature is supported and no surface exists.
    s_manager.lighting = s_manager.lightingFactory ? s_manager.lightingFactory() : GrLightBufferCreate();
    ResetNeutrals();
    OutputsNeutral();
    s_manager.initialized = true;
    MarkDirty();
}

void PostProcShutdown() {
    // The flush comes before the releases, while the surfaces still exist, and is skipped when
    // there is no device.
    if (GrDeviceIsAvailable())
        GrDeviceFlush();
    PostProcReleaseSurfaces();
    IPostProcShadowShutdown();
    if (s_manager.lighting)
        s_manager.lighting->Release();
    if (s_manager.overlay)
        s_manager.overlay->Release();
    s_manager.lighting = nullptr;
    s_manager.overlay = nullptr;
    // The settings (quality, anti-aliasing, scale, parameters) stay for the
    // next start; what the device gave goes.
    s_manager.supported = s_manager.enabled = 0;
    s_manager.surfaceMask = 0;
    // Makes the next PostProcInit read the capabilities again, which refills the masks cleared
    // above.
    s_manager.capsRead = false;
    s_manager.initialized = false;
    s_manager.ssaoPrepared = s_manager.adaptationPrepared = false;
    s_manager.sceneSurface = POST_SURFACES;
    s_manager.lastAdaptation = -1;
    MarkDirty();
}

bool PostProcIsInitialized() { return s_manager.initialized; }

void PostProcSetFlags(uint32_t bits) {
    // Unsupported bits are silently dropped, which keeps the enabled mask a subset of the
    // supported one.
    s_manager.enabled |= bits & s_manager.supported;
    MarkDirty();
}

void PostProcClearFlags(uint32_t bits) {
    s_manager.enabled &= ~bits;
    MarkDirty();
}

// Kept apart from the enabled mask, so lifting a suppression brings back whatever the game had
// enabled.
void PostProcSuppress(uint32_t bits, bool on) {
    if (on)
        s_manager.suppressed |= bits;
    else
        s_manager.suppressed &= ~bits;
    MarkDirty();
}

uint32_t PostProcGetSuppressed() { return s_manager.suppressed; }
bool PostProcIsEnabled(uint32_t bits) { return (s_manager.enabled & bits) != 0; }
uint32_t PostProcGetSupported() { return s_manager.supported; }
uint32_t PostProcGetEnabled() { return s_manager.enabled; }

// PostProcUpdateParams marks the mask dirty on each call, so the cached result serves repeated
// queries between updates.
uint32_t PostProcGetActive() {
    PostProcManager& m = s_manager;
    if (!m.dirty)
        return m.active;
    PostProcActiveInputs in = {};
    in.enabled = m.enabled;
    in.suppressed = m.suppressed;
    in.quality = m.quality;
    const float* bloom = m.groups[POST_GROUP_BLOOM].out;
    std::copy(bloom, bloom + 3, in.bloomColour);
    in.saturation = m.groups[POST_GROUP_COLOUR].out[6];
    in.contrast = m.groups[POST_GROUP_COLOUR].out[8];
    in.fade = m.groups[POST_GROUP_FADE].out[0];
    in.lightRaySource[0] = m.lightRaySource[0];
    in.lightRaySource[1] = m.lightRaySource[1];
    in.lightRayMargin = m.lightRayMargin;
    // Without a device there is no metric to ask, and multisampling counts as off.
    in.noMultisample = !GrDeviceIsAvailable() || GrDeviceGetMetricValue(GR_METRIC_MULTISAMPLE, false) == 0;
    m.active = PostProcCalcActive(in);
    m.dirty = false;
    return m.active;
}

void PostProcSetQuality(uint32_t quality, bool apply) {
    s_manager.quality = std::min(quality, 2u);
    // Without apply only the number is stored: the light-ray flag and the cached active mask stay
    // as they were.
    if (!apply)
        return;
    MarkDirty();
    if (s_manager.quality == 2)
        PostProcSetFlags(POST_FEATURE_LIGHT_RAYS);
    else
        PostProcClearFlags(POST_FEATURE_LIGHT_RAYS);
}

uint32_t PostProcGetQuality() { return s_manager.quality; }

void PostProcSetAntiAliasing(uint32_t mode) {
    s_manager.antiAliasing = mode;
    if (mode != POST_AA_SMAA_LOW && mode != POST_AA_SMAA_HIGH)
        PostProcReleaseSmaaTextures();
}

uint32_t PostProcGetAntiAliasing() { return s_manager.antiAliasing; }

void PostProcSetRenderScale(uint32_t sampling) {
    s_manager.sampling = std::min(sampling, 2u);
    // Before the surfaces exist the choice is only remembered; PostProcInit applies it after
    // creating them.
    if (PostProcSurfacesCreated())
        PostProcSetScaling(RENDER_SCALES[s_manager.sampling], 0.0f, RENDER_LIMITS);
}

uint32_t PostProcGetSampling() { return s_manager.sampling; }

// ---- Parameters ---------------------------------------------------------------------------

void PostProcSetBloom(const float colour[4], const float threshold[4], float blurWidth, bool combineWithBloom,
                      bool intensityDownsample) {
    std::copy(colour, colour + 4, s_manager.groups[POST_GROUP_BLOOM].neutral);
    std::copy(threshold, threshold + 4, s_manager.brightPass);
    s_manager.blurWidth = blurWidth;
    s_manager.combineWithBloom = combineWithBloom;
    s_manager.intensityDownsample = intensityDownsample;
    // While the group is faded its output is left alone; the next update blends from the new
    // neutral colour.
    if (!(s_manager.groupMask & (1u << POST_GROUP_BLOOM)))
        std::copy(colour, colour + 4, s_manager.groups[POST_GROUP_BLOOM].out);
    MarkDirty();
}

void PostProcSetBloomTarget(float value, float smoothTime) {
    const float target[4] = {value, value, value, value};
    StartGroup(POST_GROUP_BLOOM, target, smoothTime);
}

void PostProcSetFade(const float vector[2], float neutral, float second) {
    s_manager.fadeVector[0] = vector[0];
    s_manager.fadeVector[1] = vector[1];
    s_manager.groups[POST_GROUP_FADE].neutral[0] = neutral;
    if (!(s_manager.groupMask & (1u << POST_GROUP_FADE)))
        s_manager.groups[POST_GROUP_FADE].out[0] = neutral;
    s_manager.fadeSecond = second;
    MarkDirty();
}

void PostProcSetFadeTarget(float value, float smoothTime) { StartGroup(POST_GROUP_FADE, &value, smoothTime); }

void PostProcSetColorTarget(uint32_t colourA, uint32_t colourB, float saturation, float third, float contrast,
                            float smoothTime) {
    float target[9];
    ColourValues(colourA, colourB, saturation, third, contrast, target);
    StartGroup(POST_GROUP_COLOUR, target, smoothTime);
}

void PostProcSetColorNeutral(uint32_t colourA, uint32_t colourB, float saturation, float third, float contrast) {
    PostProcFadeGroup& g = s_manager.groups[POST_GROUP_COLOUR];
    ColourValues(colourA, colourB, saturation, third, contrast, g.neutral);
    // An unfaded group shows the new neutral values at once, without waiting for an update.
    if (!(s_manager.groupMask & (1u << POST_GROUP_COLOUR)))
        std::copy(g.neutral, g.neutral + g.count, g.out);
    MarkDirty();
}

void PostProcSetColorTargetNeutral(float smoothTime) { ReleaseGroup(POST_GROUP_COLOUR, smoothTime); }

void PostProcTintSet(uint32_t colourA, uint32_t colourB, float saturation, float third, float contrast) {
    ColourValues(colourA, colourB, saturation, third, contrast, s_manager.tint);
}

void PostProcTintStart(float seconds) {
    StartGroup(POST_GROUP_COLOUR, s_manager.tint, seconds);
    // Without a fade time the tint is there at once, not after the next
    // update's spring step.
    if (!(seconds > 0.0f)) {
        PostProcFadeGroup& g = s_manager.groups[POST_GROUP_COLOUR];
        // The velocity needs no reset: the group's smoothing time is not positive, so the next
        // PostProcSmooth clears it.
        std::copy(g.target, g.target + g.count, g.value);
        for (uint32_t i = 0; i < g.count; ++i)
            g.out[i] = g.neutral[i] + (g.value[i] - g.neutral[i]) * s_manager.weight;
    }
}

void PostProcTintStop(float seconds) { ReleaseGroup(POST_GROUP_COLOUR, seconds); }

bool PostProcColorIsFaded() { return (s_manager.groupMask & (1u << POST_GROUP_COLOUR)) != 0; }

// Takes effect at the next ApplyOverrides. Give the value while the overrides are on, or call
// PostProcOverrideBegin before the next update, which otherwise forgets it.
void PostProcSetOverrideA(float value) {
    s_manager.overrideBloom = value;
    s_manager.overrideMask |= 1u;
}

void PostProcSetOverrideB(float value) {
    s_manager.overrideFade = value;
    s_manager.overrideMask |= 2u;
}

void PostProcSetOverrideTint(const float colour1[3], const float colour2[3], float saturation, float third,
                             float contrast) {
    float* v = s_manager.overrideColour;
    std::copy(colour1, colour1 + 3, v);
    std::copy(colour2, colour2 + 3, v + 3);
    v[6] = saturation;
    v[7] = third;
    v[8] = contrast;
    s_manager.overrideMask |= 4u;
}

void PostProcOverrideBegin(float seconds) { MoveOverrides(1.0f, seconds); }
void PostProcOverrideEnd(float seconds) { MoveOverrides(0.0f, seconds); }
float PostProcGetOverrideWeight() { return s_manager.overrideWeight; }

void PostProcSetLightBufferParam(const float value[4]) { std::copy(value, value + 4, s_manager.lightBufferParam); }
void PostProcGetLightBufferParam(float value[4]) {
    std::copy(s_manager.lightBufferParam, s_manager.lightBufferParam + 4, value);
}

void PostProcSetOverlay(GrTexture* texture) {
    // The new reference is taken before the old one is released: setting the same texture again
    // could otherwise destroy it in between.
    if (texture)
        texture->AddRef();
    if (s_manager.overlay)
        s_manager.overlay->Release();
    s_manager.overlay = texture;
}

void PostProcSetDepthScale(float scale) { s_manager.depthScale = scale; }
void PostProcSetDepthBlur(float first, float second) {
    s_manager.depthBlur[0] = first;
    s_manager.depthBlur[1] = second;
}
void PostProcSetDepthOfField(uint32_t blurCount, float first, float second) {
    s_manager.dofBlurCount = blurCount;
    s_manager.dof[0] = first;
    s_manager.dof[1] = second;
}
void PostProcSetLightAdaptation(const float values[8]) { std::copy(values, values + 8, s_manager.adaptation); }
void PostProcSetLightAdaptationWeights(float a, float b) {
    s_manager.adaptationWeights[0] = a;
    s_manager.adaptationWeights[1] = b;
}
void PostProcSetLightRaySource(float x, float y) {
    s_manager.lightRaySource[0] = x;
    s_manager.lightRaySource[1] = y;
    MarkDirty();
}

void PostProcSetSelectionColors(uint32_t pair, const float a[4], const float b[4]) {
    ASSERT(pair < 2);
    // Each pair takes two consecutive rows: pair 0 uses rows 0 and 1, pair 1 uses rows 2 and 3.
    std::copy(a, a + 4, s_manager.selection[pair * 2]);
    std::copy(b, b + 4, s_manager.selection[pair * 2 + 1]);
}

void PostProcGetSelectionColors(uint32_t pair, float a[4], float b[4]) {
    ASSERT(pair < 2);
    std::copy(s_manager.selection[pair * 2], s_manager.selection[pair * 2] + 4, a);
    std::copy(s_manager.selection[pair * 2 + 1], s_manager.selection[pair * 2 + 1] + 4, b);
}

void PostProcSetSsaoParam(uint32_t index, float value) {
    ASSERT(index < 4);
    // For example, index 2 with the value 0.2 is stored as 0.5, the lower end of its range.
    s_manager.ssao[index] = std::clamp(value, SSAO_RANGES[index][0], SSAO_RANGES[index][1]);
}

float PostProcGetSsaoParam(uint32_t index) { return index < 4 ? s_manager.ssao[index] : 0.0f; }

// Raises the weight that scales all faded groups. Even with no fade time, the group outputs follow
// only at the next PostProcUpdateParams.
void PostProcFadeIn(float time) {
    s_manager.weightTarget = 1.0f;
    s_manager.weightTime = time;
    if (!(time > 0.0f)) {
        s_manager.weight = 1.0f;
        s_manager.weightVelocity = 0.0f;
    }
    MarkDirty();
}

void PostProcFadeOut(float time) {
    s_manager.weightTarget = 0.0f;
    s_manager.weightTime = time;
    if (!(time > 0.0f)) {
        s_manager.weight = 0.0f;
        s_manager.weightVelocity = 0.0f;
    }
    MarkDirty();
}

float PostProcGetEnvironmentWeight() { return s_manager.weight; }

// Computes the outputs in layers: the environment weight, then each group's spring scaled by that
// weight, then the overrides.
void PostProcUpdateParams(float dt) {
    PostProcManager& m = s_manager;
    PostProcSmooth(&m.weight, m.weightTarget, &m.weightVelocity, m.weightTime, dt);
    // With the weight gone and not returning, the branch below discards all group fades. A target
    // set then is lost unless PostProcFadeIn is called before the next update.
    if (m.weight > ACTIVE_EPSILON || m.weightTarget > 0.0f) {
        PostProcSmooth(&m.weight, m.weightTarget, &m.weightVelocity, m.weightTime, dt);
        for (uint32_t group = 0; group < POST_GROUPS; ++group) {
            PostProcFadeGroup& g = m.groups[group];
            if (!(m.groupMask & (1u << group))) {
                std::copy(g.neutral, g.neutral + g.count, g.out);
                continue;
            }
            const bool releasing = (m.releaseMask & (1u << group)) != 0;
            if (releasing)  // the neutral values may have moved since
                std::copy(g.neutral, g.neutral + g.count, g.target);
            for (uint32_t i = 0; i < g.count; ++i) {
                PostProcSmooth(&g.value[i], g.target[i], &g.velocity[i], g.time, dt);
                // The weight scales the distance from neutral: neutral 1, value 0.5 and weight 0.5
                // give 0.75.
                g.out[i] = g.neutral[i] + (g.value[i] - g.neutral[i]) * m.weight;
            }
            // Checked after the whole group has moved, since dropping it resets the values and
            // outputs the loop works on.
            if (releasing && GroupHome(g))
                DropGroup(group);
        }
    } else {
        OutputsNeutral();
        m.groupMask = 0;
        m.releaseMask = 0;
    }
    // Has to come last: the code above rewrites the outputs from the groups and would wipe out the
    // overrides.
    ApplyOverrides(dt);
    MarkDirty();
}

void PostProcResetParams() {
    PostProcManager& m = s_manager;
    m.weight = m.weightTarget = m.weightVelocity = 0.0f;
    m.combineWithBloom = true;
    m.intensityDownsample = true;
    m.groupMask = 0;
    m.releaseMask = 0;
    // Outside the screen, so light rays stay inactive as long as the margin is below 1.
    m.lightRaySource[0] = m.lightRaySource[1] = -1.0f;
    ResetNeutrals();
    m.overrideMask = 0;
    m.overrideWeight = m.overrideTarget = m.overrideRate = 0.0f;
    std::fill(std::begin(m.brightPass), std::end(m.brightPass), 0.0f);
    OutputsNeutral();
    // Gives up the reference held on the current overlay.
    PostProcSetOverlay(nullptr);
    MarkDirty();
}

void PostProcGetBloomColour(float out[4]) {
    std::copy(s_manager.groups[POST_GROUP_BLOOM].out, s_manager.groups[POST_GROUP_BLOOM].out + 4, out);
}
float PostProcGetFadeValue() { return s_manager.groups[POST_GROUP_FADE].out[0]; }
float PostProcGetContrast() { return s_manager.groups[POST_GROUP_COLOUR].out[8]; }
float PostProcGetSaturation() { return s_manager.groups[POST_GROUP_COLOUR].out[6]; }

namespace {

// Both masks are needed, because the active mask can carry this bit from the parameters alone.
bool ColourAdjustOn() {
    return (s_manager.enabled & POST_FEATURE_COLOR_ADJUST) && (PostProcGetActive() & POST_FEATURE_COLOR_ADJUST);
}

// Clamping comes before the conversion, so 1.2 gives 255 instead of wrapping; 0.5 gives 127.5 and
// rounds to 128.
uint8_t LevelByte(float value) { return static_cast<uint8_t>(std::lround(std::clamp(value * 255.0f, 0.0f, 255.0f))); }

}  // namespace

bool PostProcGetColorContrast(float* contrast) {
    // On false the caller's variable is left untouched, so the result must be checked before it is
    // read.
    if (!ColourAdjustOn())
        return false;
    *contrast = s_manager.groups[POST_GROUP_COLOUR].out[8];
    return true;
}

bool PostProcGetColorLevels(uint8_t first[4], uint8_t second[4]) {
    if (!ColourAdjustOn())
        return false;
    // Values 0-2 are the first level's colour, 3-5 the second's, and 6 is the saturation-like
    // value that goes into the second alpha.
    const float* v = s_manager.groups[POST_GROUP_COLOUR].out;
    for (int i = 0; i < 3; ++i) {
        first[i] = LevelByte(v[i]);
        second[i] = LevelByte(v[3 + i]);
    }
    first[3] = 255;
    second[3] = LevelByte(v[6]);
    return true;
}
