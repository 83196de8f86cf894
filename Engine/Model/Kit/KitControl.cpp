// Controls, sampling, accumulation, track masks and mirroring of the
// skeletal layer.

#include "Engine/Model/Kit/KitControl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"

namespace {

// Plays animations on model instances and blends the results into one local pose. KitPlayControl
// binds a control's animation to the instance's bones and enters the control in two lists, the
// instance's own and a shared, locked one that KitRebindAnimation walks; KitFreeControl takes it
// out of both. KitAccumulateControls samples the weighted controls into a scratch pose, averages
// the ordinary ones through an accumulator (Begin, Accumulate, End), then lays additive and
// override controls over the finished pose in list order. A sample starts from the rest transform,
// takes the curves' values at the control's local time, then the basis and the mirroring.
constexpr uint32_t MIRROR_HEADER = 16;

// Copied bytewise, since the offsets come from packed data and p need not be aligned for a 32-bit
// load.
uint32_t Read32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// The bone whose transform this bone takes when mirrored. The header word at byte 8 is the offset
// of a table of 16-bit indices. Nothing is range checked here, so KitMirrorDataCheck has to pass
// first.
uint16_t MirrorPartner(const KitMirrorData& mirror, uint32_t bone) {
    uint16_t v;
    std::memcpy(&v, mirror.bytes + Read32(mirror.bytes + 8) + 2 * bone, sizeof(v));
    return v;
}

// The header word at byte 12 is the offset of a table with one axis byte a bone; the same
// precondition as for MirrorPartner.
uint8_t MirrorAxis(const KitMirrorData& mirror, uint32_t bone) { return mirror.bytes[Read32(mirror.bytes + 12) + bone]; }

// Reflection across the plane normal to the axis: the position's component
// on the axis flips, the rotation keeps its turn about the axis and reverses
// the others, and the scale/shear is conjugated by the reflection.
void Reflect(KitTransform* t, uint8_t axis) {
    // An axis byte of 3 or more is read as axis 0, which keeps the indexing below in range.
    const int a = axis < 3 ? axis : 0;
    t->position[a] = -t->position[a];
    for (int i = 0; i < 3; ++i)
        if (i != a)
            t->orientation[i] = -t->orientation[i];
    // Conjugating by a reflection changes the sign of the elements with exactly one index on the
    // axis. For axis 0 these are [0][1], [0][2], [1][0] and [2][0]; the diagonal stays.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if ((i == a) != (j == a))
                t->scaleShear[i][j] = -t->scaleShear[i][j];
}

float Dot4(const float a[4], const float b[4]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; }

// Cubic Bezier in Bernstein form: v[0] at u = 0, v[3] at u = 1, with v[1] and v[2] shaping the way
// between.
float Bezier(const float v[4], float u) {
    const float k = 1.0f - u;
    return k * k * k * v[0] + 3 * k * k * u * v[1] + 3 * k * u * u * v[2] + u * u * u * v[3];
}

}  // namespace

// ---- Track masks ------------------------------------------------------------------

KitTrackMask* KitTrackMaskCreate(uint32_t boneCount, float defaultWeight) {
    // Comes from MemNew, so it has to go back through KitTrackMaskFree.
    auto* mask = MemNew<KitTrackMask>(MemCategoryGetModelGranny());
    mask->weights.SetCount(boneCount);
    for (float& w : mask->weights)
        w = defaultWeight;
    return mask;
}

void KitTrackMaskFree(KitTrackMask* mask) { MemDelete(mask); }

// A bone past the mask's end counts as fully weighted, so a mask shorter than the skeleton leaves
// the remaining bones unmasked.
float KitTrackMaskGet(const KitTrackMask& mask, uint32_t bone) {
    return bone < mask.weights.Count() ? mask.weights[bone] : 1.0f;
}

// A bone past the end is ignored; the mask does not grow.
void KitTrackMaskSet(KitTrackMask* mask, uint32_t bone, float weight) {
    if (bone < mask->weights.Count())
        mask->weights[bone] = weight;
}

// ---- Mirror data -----------------------------------------------------------------

bool KitMirrorDataCheck(const KitMirrorData& mirror, uint32_t boneCount) {
    // The size test comes first because the header words are read right after it. Data made for
    // another bone count is refused.
    if (!mirror.bytes || mirror.size < MIRROR_HEADER || Read32(mirror.bytes + 4) != boneCount)
        return false;
    // Held in 64 bits: an offset near the top of the 32-bit range plus the table size would
    // otherwise wrap round and pass the bounds test.
    const uint64_t partners = Read32(mirror.bytes + 8);
    const uint64_t flags = Read32(mirror.bytes + 12);
    if (partners + 2ull * boneCount > mirror.size || flags + boneCount > mirror.size)
        return false;
    // With each partner known to be below boneCount, the callers can index transforms and tracks
    // by it without a test of their own.
    for (uint32_t bone = 0; bone < boneCount; ++bone)
        if (MirrorPartner(mirror, bone) >= boneCount)
            return false;
    return true;
}

// Returns false and leaves the pose as it was when the mirror data does not fit the pose's bone
// count.
bool KitLocalPoseMirror(const KitMirrorData& mirror, KitLocalPose* pose) {
    if (!KitMirrorDataCheck(mirror, pose->boneCount))
        return false;
    // Works from a copy because partners usually point at each other: if bones 1 and 2 swap,
    // writing bone 1 in place would destroy what bone 2 still has to read.
    TArray<KitTransform> source;
    source.Assign(pose->transforms, pose->boneCount);
    for (uint32_t bone = 0; bone < pose->boneCount; ++bone) {
        pose->transforms[bone] = source[MirrorPartner(mirror, bone)];
        Reflect(&pose->transforms[bone], MirrorAxis(mirror, bone));
    }
    return true;
}

// ---- Curves -------------------------------------------------------------------------

namespace {

// Where a time falls on a curve's knots: before the first, at or past the
// last, or between knots lo and lo + 1 at fraction u.
struct KnotSpan {
    enum Where : uint32_t { FIRST, LAST, BETWEEN } where;
    uint32_t lo;
    float u;
};

// A curve without knots is treated as constant even when its kind says keyed, so FindSpan can rely
// on at least one knot.
bool IsKeyed(const KitCurve& curve) { return curve.kind != KIT_CURVE_CONSTANT && curve.knotCount != 0; }

// The span of t on a keyed curve's knots.
[[gnu::always_inline]] inline KnotSpan FindSpan(const float* knots, uint32_t n, float t) {
    // Written as a negated comparison so that NaN, which fails every comparison, lands on the
    // first knot and not in the search.
    if (!(t > knots[0]))  // also a NaN time
        return {KnotSpan::FIRST, 0, 0.0f};
    // With a single knot this catches every time past it, so the search below has at least two
    // knots to work with.
    if (t >= knots[n - 1])
        return {KnotSpan::LAST, n - 1, 0.0f};
    // knots[0] < t < knots[n - 1]: the first knot past t is one of
    // knots[1 .. n - 1], and the span starts at the knot before it. Searched
    // with branches: bones sampled at one time over like knots take the
    // same path, which the branch predictor learns.
    const uint32_t hi = static_cast<uint32_t>(std::upper_bound(knots + 1, knots + n - 1, t) - knots);
    // For knots 0, 1, 2, 4 and t = 3 the search over {1, 2} finds nothing past t and stops at
    // index 3. That makes hi 3, lo 2 and the fraction (3 - 2) / (4 - 2) = 0.5.
    const uint32_t lo = hi - 1;
    const float span = knots[hi] - knots[lo];
    return {KnotSpan::BETWEEN, lo, span > 0.0f ? (t - knots[lo]) / span : 0.0f};
}

// The curve's value in a span found on its knots, for a dimension known at
// compile time (3, 4 or 9) or given.
template <uint32_t DIM>
[[gnu::always_inline]] inline void CurveAt(const KitCurve& curve, const KnotSpan& span, float* out, uint32_t dim = DIM) {
    // Makes dim a compile-time constant for the fixed sizes, so their copies and loops can be
    // unrolled. DIM 0 keeps the dimension passed at run time.
    if constexpr (DIM != 0)
        dim = DIM;
    // Outside the knots the value is held, not extrapolated: lo is 0 before the first knot and n -
    // 1 from the last one on.
    if (span.where != KnotSpan::BETWEEN) {
        std::memcpy(out, curve.values + span.lo * dim, sizeof(float) * dim);
        return;
    }
    const float u = span.u;
    const float* a = curve.values + span.lo * dim;
    const float* b = a + dim;
    // q and -q are the same rotation. When the two knots lie in opposite hemispheres the second is
    // subtracted, so the blend takes the shorter arc and does not pass near zero length. Any curve
    // of dimension 4 is treated as a quaternion here.
    const float sign = dim == 4 && Dot4(a, b) < 0.0f ? -u : u;
    // Weighted as a sum so that finite values never overflow on the way.
    if constexpr (DIM == 4) {
        // Blended and normalised in registers, stored once.
        float q[4];
        for (uint32_t i = 0; i < 4; ++i)
            q[i] = a[i] * (1.0f - u) + b[i] * sign;
        KitQuatNormalize(q);
        std::memcpy(out, q, sizeof(q));
        return;
    }
    for (uint32_t i = 0; i < dim; ++i)
        out[i] = a[i] * (1.0f - u) + b[i] * sign;
    if (dim == 4)
        KitQuatNormalize(out);
}

// The curve at t (clamped to its knots); linear between knots.
template <uint32_t DIM>
void CurveSample(const KitCurve& curve, float t, float* out, uint32_t dim = DIM) {
    // The uncached path, for one curve on its own; TrackSampleOver goes through CurveSampleCached.
    if constexpr (DIM != 0)
        dim = DIM;
    if (!IsKeyed(curve)) {
        std::memcpy(out, curve.values, sizeof(float) * dim);
        return;
    }
    CurveAt<DIM>(curve, FindSpan(curve.knots, curve.knotCount, t), out, dim);
}

// The span last found, with the knots it was found on.
struct SpanCache {
    const float* knots = nullptr;
    uint32_t knotCount = 0;
    KnotSpan span{};
};

// The curve at t; knots searched before are not searched again.
template <uint32_t DIM>
[[gnu::always_inline]] inline void CurveSampleCached(const KitCurve& curve, float t, SpanCache* cache, float* out) {
    if (!IsKeyed(curve)) {
        std::memcpy(out, curve.values, sizeof(float) * DIM);
        return;
    }
    // Knots are compared by address and count, not by content: curves share a search only when
    // they point at the same array.
    if (curve.knots != cache->knots || curve.knotCount != cache->knotCount) {
        cache->knots = curve.knots;
        cache->knotCount = curve.knotCount;
        cache->span = FindSpan(curve.knots, curve.knotCount, t);
    }
    CurveAt<DIM>(curve, cache->span, out);
}

// The track's curves at t over out, which holds the rest transform. Curves
// that share their knots (the usual case for a bone's position and
// orientation) search them once.
[[gnu::always_inline]] inline void TrackSampleOver(const KitTransformTrack& track, float t, KitTransform* out) {
    // A curve that is missing or has an unexpected dimension is passed over. Its part of the
    // transform keeps the rest value and its flag is not added. The dimension test also keeps the
    // fixed-size copies inside what the curve stores for a knot.
    SpanCache cache;
    if (track.position && track.position->dimension == 3) {
        CurveSampleCached<3>(*track.position, t, &cache, out->position);
        out->flags |= KIT_TRANSFORM_POSITION;
    }
    if (track.orientation && track.orientation->dimension == 4) {
        CurveSampleCached<4>(*track.orientation, t, &cache, out->orientation);
        out->flags |= KIT_TRANSFORM_ORIENTATION;
    }
    if (track.scaleShear && track.scaleShear->dimension == 9) {
        CurveSampleCached<9>(*track.scaleShear, t, &cache, &out->scaleShear[0][0]);
        out->flags |= KIT_TRANSFORM_SCALE_SHEAR;
    }
}

}  // namespace

void KitCurveSample(const KitCurve& curve, float t, float* out) { CurveSample<0>(curve, t, out, curve.dimension); }

void KitTrackSample(const KitTransform& rest, const KitTransformTrack& track, float t, KitTransform* out) {
    *out = rest;
    TrackSampleOver(track, t, out);
}

// Whether the sampled transform is the same at any time. Missing curves and curves with at most
// one knot count as constant.
bool KitTrackIsConstant(const KitTransformTrack& track) {
    for (const KitCurve* curve : {track.position, track.orientation, track.scaleShear}) {
        if (!curve || curve->kind == KIT_CURVE_CONSTANT || curve->knotCount <= 1)
            continue;
        const uint32_t dim = curve->dimension;
        // Compares each later knot with the first, component by component: with dimension 3, value
        // 7 (the third knot's second component) is held against value 1. The comparison is exact,
        // so a quaternion that turns into its negative counts as a change.
        for (uint32_t i = dim; i < curve->knotCount * dim; ++i)
            if (curve->values[i] != curve->values[i % dim])
                return false;
    }
    return true;
}

namespace {
// Declared ahead for KitLocalPoseModulate; the definition follows with the accumulation code.
void ApplyOverride(const KitTransform& sample, float weight, KitTransform* out);
}  // namespace

// Moves the pose towards the composite bone by bone. The mask slides the weight from weightNone
// (mask 0) to weightAll (mask 1): 0.2 and 1.0 with a mask value of 0.5 give 0.6. Without a mask
// weightAll applies throughout. Bones that one of the poses lacks are left alone.
void KitLocalPoseModulate(KitLocalPose* pose, const KitLocalPose& composite, float weightNone, float weightAll,
                          const KitTrackMask* mask) {
    const uint32_t count = pose->boneCount < composite.boneCount ? pose->boneCount : composite.boneCount;
    for (uint32_t bone = 0; bone < count; ++bone) {
        const float maskWeight = mask ? KitTrackMaskGet(*mask, bone) : 1.0f;
        const float weight = weightNone + (weightAll - weightNone) * maskWeight;
        if (weight > 0.0f)
            ApplyOverride(composite.transforms[bone], weight, &pose->transforms[bone]);
    }
}

// ---- Model instance -------------------------------------------------------------

CKitModelInstance::~CKitModelInstance() {
    // KitFreeControl takes the control out of m_controls, which is what ends the loop.
    while (m_controls.Count())
        KitFreeControl(m_controls.Top());
}

void CKitModelInstance::FreeCompletedControls() {
    // Runs backwards because KitFreeControl removes the entry from this same array; going
    // forwards, the entry that moved into the gap would be skipped.
    for (unsigned i = m_controls.Count(); i-- > 0;) {
        CKitControl* control = m_controls[i];
        if (control->FreeOnCompletion() && control->IsComplete())
            KitFreeControl(control);
    }
}

// The instance goes back through KitFreeModelInstance, which also frees the controls still playing
// on it.
CKitModelInstance* KitInstantiateModel(const CKitSkeleton& skeleton) {
    return MemNew<CKitModelInstance>(MemCategoryGetModelGranny(), skeleton);
}

void KitFreeModelInstance(CKitModelInstance* instance) { MemDelete(instance); }

// Prefers the group named like the skeleton. With no match, or no skeleton name, the first group
// is taken, so an animation with a single group plays whatever it is called.
const KitTrackGroup* KitFindTrackGroup(const KitAnimation& animation, const CKitModelInstance& instance) {
    if (!animation.trackGroupCount)
        return nullptr;
    const ModelGrannySkeletonV1* data = instance.Skeleton().Data();
    const char* name = data ? data->Name : nullptr;
    for (uint32_t i = 0; i < animation.trackGroupCount && name; ++i) {
        const KitTrackGroup* group = KitTrackGroupAt(animation, i);
        if (group && group->name && std::strcmp(group->name, name) == 0)
            return group;
    }
    return KitTrackGroupAt(animation, 0);
}

// ---- Controls -------------------------------------------------------------------

float KitEaseValue(const KitEaseCurve& curve, double clock) {
    // A NaN clock also gives the starting value.
    if (!(clock > curve.startClock))
        return curve.values[0];
    if (clock >= curve.endClock)
        return curve.values[3];
    // The divisor is positive here: an end at or before the start has already returned values[3],
    // which makes such a curve a plain step. The difference is taken in double so that a large
    // clock keeps its fraction.
    const double u = (clock - curve.startClock) / (curve.endClock - curve.startClock);
    return Bezier(curve.values, static_cast<float>(u));
}

// Needs a description with an animation and an instance, as Bind reads both; KitPlayControl turns
// others away. An unknown blend mode falls back to neighbourhood blending.
CKitControl::CKitControl(const KitControlDesc& desc)
    : m_animation(desc.animation),
      m_instance(desc.instance),
      m_trackMask(desc.trackMask),
      m_mirror(desc.mirror),
      m_hasBasis(desc.basis != nullptr),
      m_blendMode(desc.blendMode < KIT_BLEND_MODES ? desc.blendMode : KIT_BLEND_NEIGHBOURHOOD),
      m_lodError(desc.lodError),
      m_startClock(desc.startClock),
      m_clock(desc.startClock) {
    if (desc.basis)
        m_basis = *desc.basis;
    else
        KitTransformIdentity(&m_basis);
    Bind();
}

// Resolves bone names to track indices once, so that Sample does no string comparisons. Has to run
// again whenever m_animation changes, since the indices belong to the old track group.
void CKitControl::Bind() {
    m_trackGroup = KitFindTrackGroup(*m_animation, *m_instance);
    const CKitSkeleton& skeleton = m_instance->Skeleton();
    m_boneTracks.SetCount(skeleton.BoneCount());
    for (uint32_t bone = 0; bone < skeleton.BoneCount(); ++bone) {
        // -1 marks a bone without a track, which Sample leaves at rest. Without a track group this
        // holds for every bone.
        m_boneTracks[bone] = -1;
        if (!m_trackGroup)
            continue;
        const char* name = skeleton.BoneName(bone);
        for (uint32_t track = 0; track < m_trackGroup->transformTrackCount && name; ++track) {
            const char* trackName = m_trackGroup->transformTracks[track].boneName;
            if (trackName && std::strcmp(trackName, name) == 0) {
                m_boneTracks[bone] = static_cast<int32_t>(track);
                break;
            }
        }
    }
}

// The argument is a set of bits, so one call can store the same curve for both directions. Storing
// a curve does not switch easing on; EffectiveWeight goes by m_easeFlags.
void CKitControl::SetEase(uint32_t which, const KitEaseCurve& curve) {
    if (which & KIT_EASE_IN)
        m_ease[0] = curve;
    if (which & KIT_EASE_OUT)
        m_ease[1] = curve;
}

// A duration that is not finite and positive becomes 0, the one value the timing methods test for
// before they divide.
double CKitControl::Duration() const {
    const double duration = m_animation->duration;
    return std::isfinite(duration) && duration > 0.0 ? duration : 0.0;
}

// A loop count of 0 means endless. Otherwise the played length is divided by the speed: start 10,
// duration 2, 3 loops and rate 1.5 give 10 + 6 / 1.5 = 14. A stopped control completes at once if
// it has no duration, else not at all.
double CKitControl::CompletionClock() const {
    if (m_loopCount == 0)
        return std::numeric_limits<double>::infinity();
    const double rate = std::fabs(static_cast<double>(m_rate));
    if (!(rate > 0.0) || !std::isfinite(rate))
        return Duration() > 0.0 ? std::numeric_limits<double>::infinity() : m_startClock;
    return m_startClock + Duration() * m_loopCount / rate;
}

int64_t CKitControl::LoopIndex() const {
    const double duration = Duration();
    if (duration <= 0.0)
        return 0;
    // Floor, not truncation, so that times before the start fall in negative loops: with duration
    // 2, an offset of 5 is in loop 2 and an offset of -1 in loop -1.
    const double loops = std::floor((m_clock - m_startClock) * m_rate / duration);
    // Clamped so that a huge clock cannot overflow the conversion.
    if (!(loops > -9.0e15))
        return static_cast<int64_t>(-9.0e15);
    return loops < 9.0e15 ? static_cast<int64_t>(loops) : static_cast<int64_t>(9.0e15);
}

// The clock folded into one pass of the animation, from 0 to its duration. An offset of 5 at rate
// 1 with duration 2 gives 5 - 2 * 2 = 1.
double CKitControl::LocalTime() const {
    const double duration = Duration();
    if (duration <= 0.0)
        return 0.0;
    const double local = (m_clock - m_startClock) * m_rate;
    if (!std::isfinite(local))
        return 0.0;
    const int64_t loop = LoopIndex();
    if (m_loopCount) {
        // Once the last loop is over the end pose is held. With duration 2 and 3 loops an offset
        // of 4 wraps to 0, but an offset of 6 stays at 2 and does not jump back to the first
        // frame.
        if (loop >= static_cast<int64_t>(m_loopCount))
            return duration;
        if (loop < 0)
            return 0.0;
    }
    const double t = local - static_cast<double>(loop) * duration;
    // Rounding in the subtraction, or a clamped loop index, can put t slightly or far outside the
    // pass.
    return t < 0.0 ? 0.0 : (t > duration ? duration : t);
}

// Both eases multiply the weight, so they may overlap. An inactive control weighs 0, and
// KitAccumulateControls then skips sampling it.
float CKitControl::EffectiveWeight() const {
    if (!m_active)
        return 0.0f;
    float weight = m_weight;
    if (m_easeFlags & KIT_EASE_IN)
        weight *= KitEaseValue(m_ease[0], m_clock);
    if (m_easeFlags & KIT_EASE_OUT)
        weight *= KitEaseValue(m_ease[1], m_clock);
    return weight;
}

float CKitControl::BoneWeight(uint32_t bone) const {
    const float weight = EffectiveWeight();
    return m_trackMask ? weight * KitTrackMaskGet(*m_trackMask, bone) : weight;
}

// Fills the given range of the pose and leaves the other bones untouched. The range is cut to what
// both the pose and the skeleton hold.
void CKitControl::Sample(uint32_t firstBone, uint32_t count, KitLocalPose* pose) const {
    const CKitSkeleton& skeleton = m_instance->Skeleton();
    // Mirror data that does not fit the skeleton is ignored and the control plays unmirrored.
    const bool mirrored = m_mirror && KitMirrorDataCheck(*m_mirror, skeleton.BoneCount());
    const uint32_t sampled = skeleton.BoneCountForError(m_lodError);
    const float t = static_cast<float>(LocalTime());
    const int32_t* boneTracks = m_boneTracks.Data();
    const ModelBoneData* bones = skeleton.Data() ? skeleton.Data()->Bones : nullptr;
    const uint32_t end = std::min({firstBone + count, pose->boneCount, skeleton.BoneCount()});
    for (uint32_t bone = firstBone; bone < end; ++bone) {
        // When mirrored, the rest transform, the track and the root test all belong to the
        // partner; the bone itself supplies the destination, the reflection axis and later the
        // weight.
        const uint32_t source = mirrored ? MirrorPartner(*m_mirror, bone) : bone;
        KitTransform* out = &pose->transforms[bone];
        std::memcpy(out, &bones[source].LocalTransform, sizeof(*out));
        const int32_t track = boneTracks[source];
        // Bones past the control's own error limit keep their rest transform. The test is on
        // source, as a mirrored bone may have its partner beyond the limit.
        if (track >= 0 && source < sampled)
            TrackSampleOver(m_trackGroup->transformTracks[track], t, out);
        // Applied to bones without a parent, from where it carries down the hierarchy, and before
        // the reflection, so that a mirrored control mirrors its basis too.
        if (m_hasBasis && skeleton.BoneParent(source) < 0)
            KitTransformPreCompose(out, m_basis);
        if (mirrored)
            Reflect(out, MirrorAxis(*m_mirror, bone));
    }
}

namespace {

// Every live control: an animation loaded later in more detail takes the
// place of the one its controls were bound to. Controls come and go on the
// animation passes' threads too.
CCriticalSection s_liveControlsLock;
// Read and changed under s_liveControlsLock. The order means nothing: each control keeps its slot
// in m_liveIndex, so it can be removed without a search.
TArray<CKitControl*> s_liveControls;

}  // namespace

// Null when the animation or the instance is missing. The control belongs to the instance until
// KitFreeControl, at the latest when the instance is destroyed.
CKitControl* KitPlayControl(const KitControlDesc& desc) {
    if (!desc.animation || !desc.instance)
        return nullptr;
    auto* control = MemNew<CKitControl>(MemCategoryGetModelGranny(), desc);
    desc.instance->m_controls.Add(control);
    // Taken after construction, so KitRebindAnimation meets the control with its tracks already
    // bound.
    CCriticalSectionScope lock(s_liveControlsLock);
    control->m_liveIndex = s_liveControls.Count();
    s_liveControls.Add(control);
    return control;
}

void KitFreeControl(CKitControl* control) {
    if (!control)
        return;
    TArray<CKitControl*>& controls = control->m_instance->m_controls;
    for (unsigned i = 0; i < controls.Count(); ++i)
        if (controls[i] == control) {
            controls.RemoveAt(i);
            break;
        }
    {
        CCriticalSectionScope lock(s_liveControlsLock);
        // The last entry fills the gap: freeing A from A, B, C leaves C, B, with C's index set to
        // 0. For the last control itself these are assignments to itself. It has to leave the list
        // before it is deleted, or a rebind could reach freed memory.
        CKitControl* last = s_liveControls[s_liveControls.Count() - 1];
        s_liveControls[control->m_liveIndex] = last;
        last->m_liveIndex = control->m_liveIndex;
        s_liveControls.SetCount(s_liveControls.Count() - 1);
    }
    MemDelete(control);
}

// Moves the live controls of one animation to another and returns how many moved. Clock, rate and
// weight are kept, so playback goes on from the same clock, folded by the new duration. Controls
// passed over still point at the old animation, which must then stay alive.
uint32_t KitRebindAnimation(const KitAnimation* from, const KitAnimation* to) {
    if (!from || !to || from == to)
        return 0;
    uint32_t rebound = 0;
    CCriticalSectionScope lock(s_liveControlsLock);
    for (CKitControl* control : s_liveControls) {
        if (control->m_animation != from)
            continue;
        // Not where the new animation's track groups leave the instance out.
        if (to->trackGroupCount && !KitFindTrackGroup(*to, *control->m_instance))
            continue;
        control->m_animation = to;
        control->Bind();
        ++rebound;
    }
    return rebound;
}

// ---- Accumulation ---------------------------------------------------------------

namespace {

// A value worked out in double back in float, held to the float range: a
// blend of finite values stays finite.
float ClampToFloat(double v) {
    // NaN fails both comparisons and passes through unchanged.
    constexpr double LIMIT = std::numeric_limits<float>::max();
    return static_cast<float>(v > LIMIT ? LIMIT : v < -LIMIT ? -LIMIT : v);
}

}  // namespace

// Must come before the first Accumulate of a pose: it sizes the sums and clears what the last one
// left.
void CKitAccumulator::Begin(uint32_t boneCount) {
    m_sums.SetCount(boneCount);
    if (boneCount)
        std::memset(m_sums.Data(), 0, sizeof(Sum) * boneCount);
}

void CKitAccumulator::Accumulate(uint32_t bone, const KitTransform& t, float weight, KitBlendMode mode) {
    // The negated test drops NaN weights along with zero and negative ones.
    if (bone >= m_sums.Count() || !(weight > 0.0f))
        return;
    Sum& sum = m_sums[bone];
    float sign = 1.0f;
    // The first transform in fixes the hemisphere; later quaternions join it.
    if (mode == KIT_BLEND_NEIGHBOURHOOD && sum.weight > 0.0) {
        double dot = 0.0;
        for (int i = 0; i < 4; ++i)
            dot += sum.orientation[i] * t.orientation[i];
        if (dot < 0.0)
            sign = -1.0f;
    }
    sum.weight += weight;
    sum.flags |= t.flags;
    // The sums stay weighted until End divides by the total: positions 2 at weight 1 and 6 at
    // weight 3 add up to 20, and 20 / 4 = 5.
    const double w = weight;
    for (int i = 0; i < 3; ++i)
        sum.position[i] += w * t.position[i];
    for (int i = 0; i < 4; ++i)
        sum.orientation[i] += sign * w * t.orientation[i];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            sum.scaleShear[i][j] += w * t.scaleShear[i][j];
}

void CKitAccumulator::End(const CKitSkeleton& skeleton, KitLocalPose* pose) {
    for (uint32_t bone = 0; bone < m_sums.Count() && bone < pose->boneCount; ++bone) {
        Sum& sum = m_sums[bone];
        const KitTransform rest = bone < skeleton.BoneCount() ? skeleton.BoneLocal(bone) : KitTransform{};
        // Stored before the rest transform is mixed in, so the pose reports what the controls gave
        // and not the filled-up total.
        pose->weights[bone] = static_cast<float>(sum.weight);
        // Tops a weakly covered bone up with its rest transform: at a threshold of 1 and a weight
        // of 0.25, rest enters with 0.75. The call adds to the same entry that sum refers to, so
        // the lines below see the new total.
        if (sum.weight < pose->fillThreshold)
            Accumulate(bone, rest, static_cast<float>(pose->fillThreshold - sum.weight), KIT_BLEND_NEIGHBOURHOOD);
        // Reached with no weight when neither a control nor the fill contributed; rest is used and
        // the division by zero avoided.
        if (!(sum.weight > 0.0)) {
            pose->transforms[bone] = rest;
            continue;
        }
        KitTransform* out = &pose->transforms[bone];
        const double inverse = 1.0 / sum.weight;
        out->flags = sum.flags;
        for (int i = 0; i < 3; ++i)
            out->position[i] = ClampToFloat(sum.position[i] * inverse);
        // Normalised in double: the sum of large quaternions can pass the float range.
        double length = 0.0;
        for (double c : sum.orientation)
            length += c * c;
        length = std::sqrt(length);
        // Opposite quaternions can cancel to zero length, hence the test before dividing.
        for (int i = 0; i < 4; ++i)
            out->orientation[i] = length > 0.0 ? static_cast<float>(sum.orientation[i] / length) : 0.0f;
        KitQuatNormalize(out->orientation);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                out->scaleShear[i][j] = ClampToFloat(sum.scaleShear[i][j] * inverse);
    }
}

namespace {

// Adds the sample's difference from rest, scaled by weight, to the pose's bone.
void ApplyAdditive(const KitTransform& rest, const KitTransform& sample, float weight, KitTransform* out) {
    // With rest at 2, a sample at 5 and weight 0.5, a position of 10 becomes 10 + 0.5 * 3 = 11.5.
    const double w = weight;
    for (int i = 0; i < 3; ++i)
        out->position[i] = ClampToFloat(out->position[i] + w * (double{sample.position[i]} - rest.position[i]));
    // For a unit quaternion the conjugate is the inverse, so the product below is the rotation
    // that leads from rest to the sample.
    const float inverseRest[4] = {-rest.orientation[0], -rest.orientation[1], -rest.orientation[2],
                                  rest.orientation[3]};
    float delta[4];
    KitQuatMultiply(sample.orientation, inverseRest, delta);
    // Brings the difference into the identity's hemisphere, so that scaling it from the identity
    // goes the short way round.
    if (delta[3] < 0.0f)
        for (float& c : delta)
            c = -c;
    const float identity[4] = {0, 0, 0, 1};
    float scaled[4];
    for (int i = 0; i < 4; ++i)
        scaled[i] = identity[i] + (delta[i] - identity[i]) * weight;
    KitQuatNormalize(scaled);
    // The scaled difference goes on the left, matching the order in which it was taken out of the
    // sample.
    KitQuatMultiply(scaled, out->orientation, out->orientation);
    KitQuatNormalize(out->orientation);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out->scaleShear[i][j] =
                ClampToFloat(out->scaleShear[i][j] + w * (double{sample.scaleShear[i][j]} - rest.scaleShear[i][j]));
    out->flags |= sample.flags;
}

void ApplyOverride(const KitTransform& sample, float weight, KitTransform* out) {
    // Capped at 1, where the sample fully replaces the pose; a larger weight would overshoot it.
    const float w = weight > 1.0f ? 1.0f : weight;
    // In double: the step between values of opposite signs can pass the float range.
    for (int i = 0; i < 3; ++i)
        out->position[i] = ClampToFloat(out->position[i] + (double{sample.position[i]} - out->position[i]) * w);
    // Flips the sample into the pose's hemisphere so that the blend follows the shorter arc.
    const float sign = Dot4(out->orientation, sample.orientation) < 0.0f ? -1.0f : 1.0f;
    for (int i = 0; i < 4; ++i)
        out->orientation[i] += (sign * sample.orientation[i] - out->orientation[i]) * w;
    KitQuatNormalize(out->orientation);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out->scaleShear[i][j] =
                ClampToFloat(out->scaleShear[i][j] + (double{sample.scaleShear[i][j]} - out->scaleShear[i][j]) * w);
    out->flags |= sample.flags;
}

}  // namespace

// Builds the pose in two passes over the controls. Bones past the error limit receive no samples
// and come out of End at rest.
void KitAccumulateControls(CKitModelInstance* instance, float allowedError, KitLocalPose* pose) {
    const CKitSkeleton& skeleton = instance->Skeleton();
    const uint32_t boneCount = skeleton.BoneCount() < pose->boneCount ? skeleton.BoneCount() : pose->boneCount;
    const uint32_t sampled = skeleton.BoneCountForError(allowedError);
    // One scratch pose serves all controls in turn: Sample rewrites the range before it is read,
    // and nothing is read beyond that range.
    KitLocalPose* scratch = KitLocalPoseCreate(boneCount);
    CKitAccumulator accumulator;
    accumulator.Begin(boneCount);
    for (unsigned c = 0; c < instance->ControlCount(); ++c) {
        const CKitControl* control = instance->Control(c);
        const KitBlendMode mode = control->BlendMode();
        // Additive and override controls wait for the second pass, because they change a finished
        // pose and would distort the average.
        if (mode == KIT_BLEND_ADDITIVE || mode == KIT_BLEND_OVERRIDE || !(control->EffectiveWeight() > 0.0f))
            continue;
        control->Sample(0, sampled < boneCount ? sampled : boneCount, scratch);
        for (uint32_t bone = 0; bone < boneCount && bone < sampled; ++bone)
            accumulator.Accumulate(bone, scratch->transforms[bone], control->BoneWeight(bone), mode);
    }
    // Has to stand between the passes: it overwrites the pose's bones, so anything layered earlier
    // would be lost.
    accumulator.End(skeleton, pose);
    // List order matters here: an override also covers what additive controls before it added,
    // while those after it add on top.
    for (unsigned c = 0; c < instance->ControlCount(); ++c) {
        const CKitControl* control = instance->Control(c);
        const KitBlendMode mode = control->BlendMode();
        if ((mode != KIT_BLEND_ADDITIVE && mode != KIT_BLEND_OVERRIDE) || !(control->EffectiveWeight() > 0.0f))
            continue;
        control->Sample(0, sampled < boneCount ? sampled : boneCount, scratch);
        for (uint32_t bone = 0; bone < boneCount && bone < sampled; ++bone) {
            const float weight = control->BoneWeight(bone);
            // The mask can bring a single bone to zero although the control as a whole has weight.
            if (!(weight > 0.0f))
                continue;
            if (mode == KIT_BLEND_ADDITIVE)
                ApplyAdditive(skeleton.BoneLocal(bone), scratch->transforms[bone], weight, &pose->transforms[bone]);
            else
                ApplyOverride(scratch->transforms[bone], weight, &pose->transforms[bone]);
        }
    }
    KitLocalPoseFree(scratch);
}
