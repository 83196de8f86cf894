// The sample state of an animate pass: its block layout, the blend of one
// layer over the layers below and the accumulators.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Model/ModelAnimSampleState.h"

namespace {

constexpr size_t SAMPLE_ALIGN = 16;
// Rounds up to a multiple of 16: 20 becomes 32 and 32 stays 32. The mask works because the
// alignment is a power of two.
size_t SampleAlignUp(size_t bytes) { return (bytes + SAMPLE_ALIGN - 1) & ~(SAMPLE_ALIGN - 1); }
// Poses are placed on 16 bytes, so each takes its size rounded up.
size_t SamplePoseBytes(uint32_t bones) { return SampleAlignUp(KitLocalPoseBytes(bones)); }
// The accumulator object followed by one float of value and one of weight per bone, 8 bytes a
// bone.
size_t SampleVisBytes(uint32_t bones) { return sizeof(CFloatAccumulator) + 8ull * bones; }

// Without a mask, or for an effect tied to no bone (-1), the full weight 1 applies.
float SampleMaskWeight(const KitTrackMask* mask, int32_t bone) {
    return mask && bone >= 0 ? KitTrackMaskGet(*mask, static_cast<uint32_t>(bone)) : 1.0f;
}

// Blends a flat list of effects over the layer below, each with the layer weight scaled by the
// mask of its bone. A list without a bone array is blended unmasked.
template <class T>
void SampleModulateList(T* cur, const T* base, const ModelAnimEffectList& list, float w, const KitTrackMask* mask) {
    for (uint32_t i = 0; i < list.count; ++i)
        cur[i].Modulate(base[i], w * SampleMaskWeight(mask, list.bones ? list.bones[i] : -1));
}

// The same for effects made of members, such as the emitters of a cloud. Passing masked as false
// blends every member with the plain layer weight, whatever the mask says.
template <class T>
void SampleModulateGroups(T** cur, T* const* base, const ModelAnimEffectGroups& groups, float w,
                          const KitTrackMask* mask, bool masked) {
    for (uint32_t g = 0; g < groups.count; ++g)
        for (uint32_t m = 0; m < groups.memberCounts[g]; ++m) {
            const int32_t bone = masked && groups.memberBones ? groups.memberBones[g][m] : -1;
            cur[g][m].Modulate(base[g][m], w * SampleMaskWeight(mask, bone));
        }
}

// Owns the block behind ModelAnimScratch and frees it when its thread ends.
struct SampleScratch {
    void* block = nullptr;
    size_t bytes = 0;
    ~SampleScratch() {
        if (block)
            MemFree(block, __FILE__, __LINE__);
    }
};
// One per thread, so passes on different threads do not write into each other's scratch memory.
thread_local SampleScratch t_sampleScratch;

}  // namespace

// Composes an additive delta onto a pose transform. Positions add up and the delta's rotation
// multiplies from the left. Scale-shear is stored relative to identity, so just its difference
// from identity is added: a diagonal of 1.2 over 1.5 gives 1.7.
void ModelAnimApplyDelta(const KitTransform& delta, KitTransform* out) {
    for (int i = 0; i < 3; ++i)
        out->position[i] += delta.position[i];
    // The output is also an operand here, so KitQuatMultiply has to allow that; the normalize
    // after it keeps rounding errors from building up over several deltas.
    KitQuatMultiply(delta.orientation, out->orientation, out->orientation);
    KitQuatNormalize(out->orientation);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out->scaleShear[i][j] += delta.scaleShear[i][j] - (i == j ? 1.0f : 0.0f);
    out->flags |= delta.flags;
}

// The counterpart of ModelAnimApplyDelta: at weight 1, applying the delta to the rest transform
// gives the sampled one back, apart from rounding. At weight 0 it is the identity, which changes
// nothing when applied.
void ModelAnimMakeDelta(const KitTransform& rest, const KitTransform& sampled, float weight, KitTransform* delta) {
    for (int i = 0; i < 3; ++i)
        delta->position[i] = (sampled.position[i] - rest.position[i]) * weight;
    // The conjugate, which is the inverse as long as the rest orientation has unit length.
    const float inverseRest[4] = {-rest.orientation[0], -rest.orientation[1], -rest.orientation[2],
                                  rest.orientation[3]};
    float q[4];
    KitQuatMultiply(sampled.orientation, inverseRest, q);
    // q and -q are the same rotation; the one with a non-negative w lies nearer to identity, so
    // the blend below takes the short way round.
    if (q[3] < 0.0f)
        for (float& c : q)
            c = -c;
    const float identity[4] = {0, 0, 0, 1};
    // Linear blend from identity, normalized afterwards. With w at or above 0, a weight between 0
    // and 1 cannot bring the length to zero.
    for (int i = 0; i < 4; ++i)
        delta->orientation[i] = identity[i] + (q[i] - identity[i]) * weight;
    KitQuatNormalize(delta->orientation);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            delta->scaleShear[i][j] =
                (i == j ? 1.0f : 0.0f) + (sampled.scaleShear[i][j] - rest.scaleShear[i][j]) * weight;
    // Flatten composes just the bones whose flags are set, so a delta without flags would be
    // ignored.
    delta->flags = KIT_TRANSFORM_POSITION | KIT_TRANSFORM_ORIENTATION | KIT_TRANSFORM_SCALE_SHEAR;
}

// Blends one weighted channel of the current layer over the one below. Both hold weighted sums, so
// each is divided by its weight first: base 10 of weight 2 is 5, current 9 of weight 1 is 9, and w
// 0.5 gives 7. The result gets weight 1, so reading it back needs no further scaling. Without a
// current value the base carries through.
void ModelAnimBlendChannel(float* curValue, float* curWeight, float baseValue, float baseWeight, float w) {
    // Nothing below to blend with: the current sum and weight stay as they are and w has no effect
    // on them.
    if (!(baseWeight > 0.0f))
        return;
    const float b = baseValue / baseWeight;
    const float result = *curWeight > 0.0f ? b + (*curValue / *curWeight - b) * w : b;
    *curValue = result;
    *curWeight = 1.0f;
}

// Adds a weighted sample, so that Get yields the mean: 2 at weight 1 and 6 at weight 3 sum to 20
// over 4, which is 5.
template <uint32_t N>
void TAnimAccumulator<N>::Accumulate(uint32_t index, float value, float weight) {
    ASSERTMSG(index < N, "index < Count");
    values[index] += value * weight;
    weights[index] += weight;
}

// False when the channel got no positive weight; value is then left unchanged, so callers can
// preset a default.
template <uint32_t N>
bool TAnimAccumulator<N>::Get(uint32_t index, float* value) const {
    ASSERTMSG(index < N, "index < Count");
    if (!(weights[index] > 0.0f))
        return false;
    *value = values[index] / weights[index];
    return true;
}

// Treats each channel on its own, so a layer that sampled some of them inherits the others from
// below.
template <uint32_t N>
void TAnimAccumulator<N>::Modulate(const TAnimAccumulator& base, float weight) {
    for (uint32_t i = 0; i < N; ++i)
        ModelAnimBlendChannel(&values[i], &weights[i], base.values[i], base.weights[i], weight);
}

// The member templates are defined in this file, so each channel count in use needs its
// instantiation here; a new count without one fails at link time.
template struct TAnimAccumulator<19>;
template struct TAnimAccumulator<6>;
template struct TAnimAccumulator<10>;
template struct TAnimAccumulator<27>;
template struct TAnimAccumulator<8>;
template struct TAnimAccumulator<3>;
template struct TAnimAccumulator<5>;

// ---- Per-bone channels ------------------------------------------------------------

void CFloatAccumulator::Init(uint32_t count, float* values, float* weights) {
    m_count = count;
    m_values = values;
    m_weights = weights;
    Clear();
}

void CFloatAccumulator::Clear() {
    // Build places the weights right behind the values, which lets one memset of 8 bytes per bone
    // clear both; separately placed arrays are cleared one by one.
    if (m_weights == m_values + m_count) {
        std::memset(m_values, 0, 8ull * m_count);
    } else {
        std::memset(m_values, 0, 4ull * m_count);
        std::memset(m_weights, 0, 4ull * m_count);
    }
}

void CFloatAccumulator::Accumulate(uint32_t index, float value, float weight) {
    ASSERTMSG(index < m_count, "index < m_count");
    m_values[index] += value * weight;
    m_weights[index] += weight;
}

bool CFloatAccumulator::Get(uint32_t index, float* value) const {
    ASSERTMSG(value, "value");
    ASSERTMSG(index < m_count, "index < m_count");
    if (!(m_weights[index] > 0.0f))
        return false;
    *value = m_values[index] / m_weights[index];
    return true;
}

// The channel index doubles as the bone index into the mask, so this fits accumulators with one
// channel per bone.
void CFloatAccumulator::Modulate(const CFloatAccumulator& base, float weight, const KitTrackMask* mask) {
    ASSERTMSG(base.m_count == m_count, "CFloatAccumulator can only Modulate when counts are equivalent");
    for (uint32_t i = 0; i < m_count; ++i)
        ModelAnimBlendChannel(&m_values[i], &m_weights[i], base.m_values[i], base.m_weights[i],
                              weight * SampleMaskWeight(mask, static_cast<int32_t>(i)));
}

// ---- Sample state -----------------------------------------------------------------

uint32_t ModelAnimEffectGroups::Members() const {
    uint32_t members = 0;
    for (uint32_t i = 0; i < count; ++i)
        members += memberCounts[i];
    return members;
}

// The state's arrays are released by Destroy and not here, so it must be called before a built
// state goes away.
CAnimSampleStateControl::~CAnimSampleStateControl() {
    ASSERTMSG(!m_built, "!m_built && \"CAnimSampleStateControl needs to be destroyed\"");
}

// Stores the layout and returns the bytes Build needs. The caller provides a block of that size,
// calls Build, then samples, flattens and advances layer by layer, and ends with Destroy. The
// terms must match what Build takes, or the limit check in Take fires.
size_t CAnimSampleStateControl::Setup(const ModelAnimSampleSetup& s) {
    ASSERTMSG(s.layerCount > 0 && s.boneCount > 0, "layerCount > 0 && boneCount > 0");
    m_boneCount = s.boneCount;
    // Two buffers are enough for any number of layers, since each blend needs just the current
    // layer and the result of those below.
    m_layerCount = s.layerCount < 2 ? s.layerCount : 2;
    m_boneConstraints = s.boneConstraints;
    m_clouds = s.clouds;
    m_lightnings = s.lightnings;
    m_streaks = s.streaks;
    m_lights = s.lights;
    m_winds = s.winds;
    m_sampleBoneCount = s.sampleBoneCount;
    m_lodError = s.lodError;
    m_effectTargets = s.effectTargets;
    const size_t l = m_layerCount;
    const size_t r = sizeof(void*);
    // One pose more than there are buffers, for the additive pose. The pointer-sized terms are the
    // tables that lead to each group's member array.
    return SamplePoseBytes(m_boneCount) * (l + 1) + l * SampleVisBytes(m_boneCount) +
           l * sizeof(CBoneConstraintAccumulator) * m_boneConstraints.count +
           l * sizeof(CLightAccumulator) * m_lights.count + l * sizeof(CWindAccumulator) * m_winds.count +
           l * r * m_clouds.count + l * sizeof(CCloudAccumulator) * m_clouds.Members() + l * r * m_lightnings.count +
           l * sizeof(CLightningAccumulator) * m_lightnings.Members() + l * r * m_streaks.count +
           l * sizeof(CStreakAccumulator) * m_streaks.Members();
}

// Cuts the next piece off the block and zeroes it. Zero bytes serve as an empty accumulator, as
// weight 0 means no value. The cursor is not aligned here, so the pieces must keep the alignment
// by their sizes and order.
void* CAnimSampleStateControl::Take(uint8_t** cursor, size_t* remaining, size_t bytes) {
    ASSERTMSG(*remaining >= bytes, "*remaining >= stepBytes && \"Cannot advance memory beyond limit\"");
    void* at = *cursor;
    std::memset(at, 0, bytes);
    *cursor += bytes;
    *remaining -= bytes;
    return at;
}

namespace {
// Takes one pointer table per buffer first, then the member arrays group by group, so that
// tables[b][g][m] reaches a member of either buffer.
template <class T>
void SampleTakeGroups(CAnimSampleStateControl* state, uint8_t** cursor, size_t* remaining,
                      const ModelAnimEffectGroups& groups, uint32_t layers, T** tables[2],
                      void* (CAnimSampleStateControl::*take)(uint8_t**, size_t*, size_t)) {
    for (uint32_t b = 0; b < layers; ++b)
        tables[b] = static_cast<T**>((state->*take)(cursor, remaining, sizeof(T*) * groups.count));
    for (uint32_t g = 0; g < groups.count; ++g)
        for (uint32_t b = 0; b < layers; ++b)
            tables[b][g] = static_cast<T*>((state->*take)(cursor, remaining, sizeof(T) * groups.memberCounts[g]));
}
}  // namespace

// Divides the block in a fixed order. The poses come first because they need the 16-byte alignment
// the block starts with, and their rounded sizes pass it on from one to the next. The block stays
// with the caller and must outlive the state's use.
void CAnimSampleStateControl::Build(size_t bytes, void* memory) {
    ASSERTMSG(m_layerCount > 0 && m_boneCount > 0, "m_layerCount > 0 && m_boneCount > 0");
    ASSERTMSG((reinterpret_cast<uintptr_t>(memory) & 15) == 0, "memory aligned on 16 bytes");
    uint8_t* cursor = static_cast<uint8_t*>(memory);
    size_t remaining = bytes;
    const size_t poseBytes = SamplePoseBytes(m_boneCount);
    ASSERTMSG(poseBytes * (m_layerCount + 1) <= bytes, "localPoseSize <= bytes");
    for (uint32_t b = 0; b < m_layerCount; ++b)
        m_resultPose[b] = KitLocalPoseBuild(m_boneCount, Take(&cursor, &remaining, poseBytes));
    m_additivePose = KitLocalPoseBuild(m_boneCount, Take(&cursor, &remaining, poseBytes));
    m_additivePose->fillThreshold = 0.0f;
    const size_t visBytes = SampleVisBytes(m_boneCount);
    ASSERTMSG(m_layerCount * visBytes <= remaining, "m_layerCount * visSize <= bytes");
    for (uint32_t b = 0; b < m_layerCount; ++b) {
        auto* vis = static_cast<CFloatAccumulator*>(Take(&cursor, &remaining, visBytes));
        // The floats start directly behind the object, values then weights, which is the layout
        // CFloatAccumulator::Clear can wipe in one go.
        auto* values = reinterpret_cast<float*>(vis + 1);
        m_visibility[b] = new (vis) CFloatAccumulator();
        m_visibility[b]->Init(m_boneCount, values, values + m_boneCount);
    }
    for (uint32_t b = 0; b < m_layerCount; ++b)
        m_boneConstraintAcc[b] = static_cast<CBoneConstraintAccumulator*>(
            Take(&cursor, &remaining, sizeof(CBoneConstraintAccumulator) * m_boneConstraints.count));
    for (uint32_t b = 0; b < m_layerCount; ++b)
        m_lightAcc[b] =
            static_cast<CLightAccumulator*>(Take(&cursor, &remaining, sizeof(CLightAccumulator) * m_lights.count));
    SampleTakeGroups<CCloudAccumulator>(this, &cursor, &remaining, m_clouds, m_layerCount, m_cloudAcc,
                                        &CAnimSampleStateControl::Take);
    SampleTakeGroups<CLightningAccumulator>(this, &cursor, &remaining, m_lightnings, m_layerCount, m_lightningAcc,
                                            &CAnimSampleStateControl::Take);
    SampleTakeGroups<CStreakAccumulator>(this, &cursor, &remaining, m_streaks, m_layerCount, m_streakAcc,
                                         &CAnimSampleStateControl::Take);
    for (uint32_t b = 0; b < m_layerCount; ++b)
        m_windAcc[b] =
            static_cast<CWindAccumulator*>(Take(&cursor, &remaining, sizeof(CWindAccumulator) * m_winds.count));
    m_built = true;
}

// Finishes the current layer by blending it over the result of the layers below, after which the
// current buffer holds the combined state. It runs once per layer; AdvanceLayer must come before
// the next one.
void CAnimSampleStateControl::Flatten(float layerWeight, const KitTrackMask* trackMask, bool hasAdditive) {
    ASSERTMSG(!m_flattened, "!m_flattened && \"Cannot flatten already flattened state\"");
    m_flattened = true;
    const uint32_t cur = Cur();
    const uint32_t base = Base();
    // Bones without flags got no delta in this layer and are skipped.
    auto composeAdditive = [&](KitLocalPose* pose) {
        for (uint32_t bone = 0; bone < m_boneCount; ++bone)
            if (m_additivePose->transforms[bone].flags)
                ModelAnimApplyDelta(m_additivePose->transforms[bone], &pose->transforms[bone]);
    };
    // The first layer has nothing below it, so its weight and mask are not used. Its pose is
    // copied to the other buffer, because AdvanceLayer clears the accumulators but not the poses.
    if (m_layerIndex == 0) {
        if (hasAdditive)
            composeAdditive(m_resultPose[cur]);
        if (m_layerCount > 1)
            KitLocalPoseCopy(m_resultPose[base], *m_resultPose[cur]);
        return;
    }
    ASSERTMSG(m_resultPose[base], "m_resultPose[baseLayer]");
    // Unlike the accumulators below, the pose is blended into the base buffer; the copy further
    // down then brings both buffers to the same result.
    KitLocalPoseModulate(m_resultPose[base], *m_resultPose[cur], 0.0f, layerWeight, trackMask);
    // Deltas go on after the blend, so the layer weight and mask do not scale them again here.
    if (hasAdditive)
        composeAdditive(m_resultPose[base]);
    KitLocalPoseCopy(m_resultPose[cur], *m_resultPose[base]);

    // From here on the blend goes into the current buffer, which becomes the base once the layer
    // advances.
    m_visibility[cur]->Modulate(*m_visibility[base], layerWeight, trackMask);
    SampleModulateList(m_boneConstraintAcc[cur], m_boneConstraintAcc[base], m_boneConstraints, layerWeight,
                       trackMask);
    SampleModulateGroups(m_cloudAcc[cur], m_cloudAcc[base], m_clouds, layerWeight, trackMask, true);
    // Lightning bolts are blended without the mask, the layer weight alone counts; clouds and
    // streaks use the mask of each member's bone.
    SampleModulateGroups(m_lightningAcc[cur], m_lightningAcc[base], m_lightnings, layerWeight, trackMask, false);
    SampleModulateList(m_lightAcc[cur], m_lightAcc[base], m_lights, layerWeight, trackMask);
    SampleModulateList(m_windAcc[cur], m_windAcc[base], m_winds, layerWeight, trackMask);
    SampleModulateGroups(m_streakAcc[cur], m_streakAcc[base], m_streaks, layerWeight, trackMask, true);
    // Entries are paired by index, which holds because SampleFindOrAdd adds each key to both
    // buffers. These have no bone, so the mask plays no part.
    for (uint32_t i = 0; i < m_uvs[cur].Count(); ++i) {
        ASSERTMSG(i < m_uvs[base].Count(), "idx < m_count");
        m_uvs[cur][i].accumulator.Modulate(m_uvs[base][i].accumulator, layerWeight);
    }
    for (uint32_t i = 0; i < m_materials[cur].Count(); ++i) {
        ASSERTMSG(i < m_materials[base].Count(), "idx < m_count");
        ModelAnimMaterialEntry& c = m_materials[cur][i];
        const ModelAnimMaterialEntry& b = m_materials[base][i];
        // The four values share one weight, and the blend sets it to 1. Each value must start from
        // the weight before the blend; otherwise a sum of 6 at weight 2 would be read as 6 instead
        // of 3 from the second value on.
        const float curWeight = c.weight;
        for (int k = 0; k < 4; ++k) {
            float w = curWeight;
            ModelAnimBlendChannel(&c.values[k], &w, b.values[k], b.weight, layerWeight);
            c.weight = w;
        }
    }
    for (uint32_t i = 0; i < m_morphs[cur].Count(); ++i) {
        ASSERTMSG(i < m_morphs[base].Count(), "idx < m_count");
        ModelAnimBlendChannel(&m_morphs[cur][i].value, &m_morphs[cur][i].weight, m_morphs[base][i].value,
                              m_morphs[base][i].weight, layerWeight);
    }
}

// Empties a buffer for reuse. Morph, UV and material entries keep their keys and lose just their
// values, so the two buffers stay matched by index. The pose is left alone.
void CAnimSampleStateControl::ClearBuffer(uint32_t b) {
    m_visibility[b]->Clear();
    std::memset(m_boneConstraintAcc[b], 0, sizeof(CBoneConstraintAccumulator) * m_boneConstraints.count);
    std::memset(m_lightAcc[b], 0, sizeof(CLightAccumulator) * m_lights.count);
    std::memset(m_windAcc[b], 0, sizeof(CWindAccumulator) * m_winds.count);
    for (uint32_t g = 0; g < m_clouds.count; ++g)
        std::memset(m_cloudAcc[b][g], 0, sizeof(CCloudAccumulator) * m_clouds.memberCounts[g]);
    for (uint32_t g = 0; g < m_lightnings.count; ++g)
        std::memset(m_lightningAcc[b][g], 0, sizeof(CLightningAccumulator) * m_lightnings.memberCounts[g]);
    for (uint32_t g = 0; g < m_streaks.count; ++g)
        std::memset(m_streakAcc[b][g], 0, sizeof(CStreakAccumulator) * m_streaks.memberCounts[g]);
    for (ModelAnimMorphEntry& e : m_morphs[b])
        e.value = e.weight = 0.0f;
    for (ModelAnimUvEntry& e : m_uvs[b])
        e.accumulator = {};
    for (ModelAnimMaterialEntry& e : m_materials[b]) {
        std::memset(e.values, 0, sizeof(e.values));
        e.weight = 0.0f;
    }
}

// Moves on to the next layer. The buffer cleared is the one the next layer samples into; the
// flattened one stays as its base.
void CAnimSampleStateControl::AdvanceLayer() {
    ASSERTMSG(m_flattened, "m_flattened && \"Cannot advance layer until state is flattened\"");
    m_flattened = false;
    const uint32_t next = (m_layerIndex + 1) & 1;
    // With a single buffer there is no second one to clear.
    if (next < m_layerCount)
        ClearBuffer(next);
    // Clearing the flags is enough to empty the additive pose, since Flatten looks at them before
    // it reads a transform.
    for (uint32_t bone = 0; bone < m_boneCount; ++bone)
        m_additivePose->transforms[bone].flags = 0;
    ++m_layerIndex;
}

// Releases the arrays the state owns and forgets the rest, whose memory the caller frees. A second
// call, or one without Build, does nothing. Setup does not reset the layer index, so the zero set
// here is what starts the next use at the first layer.
void CAnimSampleStateControl::Destroy() {
    if (!m_built)
        return;
    for (int b = 0; b < 2; ++b) {
        m_morphs[b].Free();
        m_uvs[b].Free();
        m_materials[b].Free();
        m_resultPose[b] = nullptr;
        m_visibility[b] = nullptr;
    }
    m_boneCount = m_layerIndex = m_sampleCount = m_sampleBoneCount = m_layerCount = 0;
    m_flattened = false;
    m_additivePose = nullptr;
    m_built = false;
}

// The Get functions assert a valid index. They and the Find functions return entries of the
// current buffer, so a pointer kept across AdvanceLayer no longer belongs to the layer being
// sampled.
CBoneConstraintAccumulator* CAnimSampleStateControl::GetBoneConstraint(uint32_t index) {
    ASSERTMSG(index < m_boneConstraints.count, "index < m_boneConstraintCount");
    return &m_boneConstraintAcc[Cur()][index];
}

// Looks an entry up by its bone, or returns null when none is tied to it. If several share the
// bone, the first one is returned.
CBoneConstraintAccumulator* CAnimSampleStateControl::FindBoneConstraint(int32_t bone) {
    for (uint32_t i = 0; i < m_boneConstraints.count; ++i)
        if (m_boneConstraints.bones[i] == bone)
            return &m_boneConstraintAcc[Cur()][i];
    return nullptr;
}

CLightAccumulator* CAnimSampleStateControl::GetLight(uint32_t index) {
    ASSERTMSG(index < m_lights.count, "index < m_lightCount");
    return &m_lightAcc[Cur()][index];
}

CLightAccumulator* CAnimSampleStateControl::FindLight(int32_t bone) {
    for (uint32_t i = 0; i < m_lights.count; ++i)
        if (m_lights.bones[i] == bone)
            return &m_lightAcc[Cur()][i];
    return nullptr;
}

CWindAccumulator* CAnimSampleStateControl::GetWind(uint32_t index) {
    ASSERTMSG(index < m_winds.count, "index < m_windCount");
    return &m_windAcc[Cur()][index];
}

CWindAccumulator* CAnimSampleStateControl::FindWind(int32_t bone) {
    for (uint32_t i = 0; i < m_winds.count; ++i)
        if (m_winds.bones[i] == bone)
            return &m_windAcc[Cur()][i];
    return nullptr;
}

CCloudAccumulator* CAnimSampleStateControl::GetEmitter(uint32_t cloud, uint32_t emitter) {
    ASSERTMSG(cloud < m_clouds.count, "cloudIndex < m_cloudCount && \"Invalid cloud index\"");
    ASSERTMSG(emitter < m_clouds.memberCounts[cloud], "emitterIndex < cloudInfo.emitters.Count() && \"Invalid emitter index\"");
    return &m_cloudAcc[Cur()][cloud][emitter];
}

CLightningAccumulator* CAnimSampleStateControl::GetBolt(uint32_t lightning, uint32_t bolt) {
    ASSERTMSG(lightning < m_lightnings.count, "lightningIndex < m_lightningCount && \"Invalid lightning index\"");
    ASSERTMSG(bolt < m_lightnings.memberCounts[lightning], "boltIndex < lightningInfo.bolts.Count() && \"Invalid bolt index\"");
    return &m_lightningAcc[Cur()][lightning][bolt];
}

CStreakAccumulator* CAnimSampleStateControl::GetAnchor(uint32_t streak, uint32_t anchor) {
    ASSERTMSG(streak < m_streaks.count, "streakIndex < m_streakCount && \"Invalid streak index\"");
    ASSERTMSG(anchor < m_streaks.memberCounts[streak], "anchorIndex < streakInfo.anchors.Count() && \"Invalid anchor index\"");
    return &m_streakAcc[Cur()][streak][anchor];
}

namespace {
// Rejects negative indices before the cast, which would turn -1 into a very large number.
bool SampleInside(int32_t index, uint32_t count) { return index >= 0 && static_cast<uint32_t>(index) < count; }
}  // namespace

// The At variants answer an index outside the list with null instead of asserting, so callers can
// pass -1 for a target that does not exist.
CBoneConstraintAccumulator* CAnimSampleStateControl::FindBoneConstraintAt(int32_t index) {
    return SampleInside(index, m_boneConstraints.count) ? &m_boneConstraintAcc[Cur()][index] : nullptr;
}

CLightAccumulator* CAnimSampleStateControl::FindLightAt(int32_t index) {
    return SampleInside(index, m_lights.count) ? &m_lightAcc[Cur()][index] : nullptr;
}

CWindAccumulator* CAnimSampleStateControl::FindWindAt(int32_t index) {
    return SampleInside(index, m_winds.count) ? &m_windAcc[Cur()][index] : nullptr;
}

// The group index is tested first because it selects the member count used in the second test.
CCloudAccumulator* CAnimSampleStateControl::FindEmitterAt(int32_t cloud, int32_t emitter) {
    return SampleInside(cloud, m_clouds.count) && SampleInside(emitter, m_clouds.memberCounts[cloud])
               ? &m_cloudAcc[Cur()][cloud][emitter]
               : nullptr;
}

CLightningAccumulator* CAnimSampleStateControl::FindBoltAt(int32_t lightning, int32_t bolt) {
    return SampleInside(lightning, m_lightnings.count) && SampleInside(bolt, m_lightnings.memberCounts[lightning])
               ? &m_lightningAcc[Cur()][lightning][bolt]
               : nullptr;
}

CStreakAccumulator* CAnimSampleStateControl::FindAnchorAt(int32_t streak, int32_t anchor) {
    return SampleInside(streak, m_streaks.count) && SampleInside(anchor, m_streaks.memberCounts[streak])
               ? &m_streakAcc[Cur()][streak][anchor]
               : nullptr;
}

namespace {
// Both buffers hold the same keys in the same order.
template <class T>
T* SampleFindOrAdd(TArray<T> (&arrays)[2], uint32_t cur, ModelAnimKey key) {
    // The key is already there, so further samples add to the same entry.
    for (T& entry : arrays[cur])
        if (entry.key == key)
            return &entry;
    // A zeroed entry has weight 0. In the other buffer that means no value from below, so the
    // blend in Flatten keeps this layer's value unchanged.
    T fresh{};
    fresh.key = key;
    arrays[cur ^ 1].Add(fresh);
    arrays[cur].Add(fresh);
    // Points into a growing array: adding another key can move the entries, so the pointer should
    // not be kept past the next add.
    return &arrays[cur][arrays[cur].Count() - 1];
}
}  // namespace

ModelAnimMorphEntry* CAnimSampleStateControl::FindOrAddMorphWeight(ModelAnimKey key) {
    return SampleFindOrAdd(m_morphs, Cur(), key);
}

// Does not add the key, so a morph no layer has touched yields null.
ModelAnimMorphEntry* CAnimSampleStateControl::FindMorphWeight(ModelAnimKey key) {
    for (ModelAnimMorphEntry& entry : m_morphs[Cur()])
        if (entry.key == key)
            return &entry;
    return nullptr;
}

ModelAnimMaterialEntry* CAnimSampleStateControl::FindOrAddMaterialConstant(ModelAnimKey key) {
    return SampleFindOrAdd(m_materials, Cur(), key);
}

ModelAnimUvEntry* CAnimSampleStateControl::FindOrAddUvAnim(ModelAnimKey key) {
    return SampleFindOrAdd(m_uvs, Cur(), key);
}

// Returns this thread's scratch block, at least the given size and aligned to 16 bytes. The next
// call on the thread hands out the same memory, so one user at a time can hold it. It grows and
// does not shrink, contents are not kept when it grows, and the caller must not free it.
void* ModelAnimScratch(size_t bytes) {
    SampleScratch& scratch = t_sampleScratch;
    if (scratch.bytes < bytes) {
        if (scratch.block)
            MemFree(scratch.block, __FILE__, __LINE__);
        scratch.block = MemAlloc(1, bytes, SAMPLE_ALIGN, false, __FILE__, __LINE__, MemCategoryGetModelGranny());
        // Records the size of the block, so later requests up to it are served without allocating.
        scratch.bytes = bytes;
    }
    return scratch.block;
}
