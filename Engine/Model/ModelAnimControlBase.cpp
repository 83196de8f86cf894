// The root of every animation control (clock and rate) and the base of the
// controls that play through the kit: track mask, root transform, markers
// and bone entries.

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/ModelAnimControl.h"
#include "Engine/Model/ModelAnimLod.h"
#include "Services/Token/Token.h"

// Holds the state that animation controls share: a clock with accumulated time, the play request
// turned into control flags and, for controls that play through the kit, the track mask, root
// transform, markers and bone entries. The mask has two writers, the caller's weights and the
// retargeter pass that zeroes bones the animation lacks, so SetTrackMask and ClearTrackMask both
// run that pass after their own writes. AdditiveSetup must come before AddEffectiveBones, and it
// and SetRootTransform may each run only once on a control.
IModelAnimControl::IModelAnimControl(CModel* owner, uint32_t id, const ModelAnimPlayDesc& request, double clock)
    : m_owner(owner), m_id(id), m_token(request.token), m_request(request), m_clock(clock), m_clockPrev(clock),
      m_accumulated(clock) {
    // The caller's arrays do not outlive the call that passed them.
    m_request.boneMasks = nullptr;
    m_request.boneMaskCount = 0;
    m_request.rootTransform = nullptr;
    if (request.flags & ANIM_PLAY_HOLD)
        m_flags |= ANIM_CONTROL_HOLD;
    if (request.flags & ANIM_PLAY_NO_AIM_PROPS)
        m_flags |= ANIM_CONTROL_TRACK_MASK;
    // The mark flag counts only together with a positive start offset; an offset of zero or less
    // sets neither flag.
    if (request.startOffset > 0.0f)
        m_flags |= (request.flags & ANIM_PLAY_MARK_200) ? ANIM_CONTROL_OFFSET | ANIM_CONTROL_OFFSET_MARK
                                                        : ANIM_CONTROL_OFFSET;
    SetToken(request.token);
}

void IModelAnimControl::SetToken(uint64_t token) {
    m_token = token;
    // The whole buffer is cleared first, so a zero token leaves an empty name and not the previous
    // one.
    std::memset(m_name, 0, sizeof(m_name));
    if (token)
        Token64::ToString(m_name, sizeof(m_name), Token64(token));
}

// Banks the time run at the old rate before the new one takes over, so a change does not rescale
// the past: 2 s of clock at rate 1 and then 3 s at rate 0.5 add 2 and 1.5. The rate is stored
// before RateChanged so that the hook sees the new value.
void IModelAnimControl::SetRate(float rate) {
    m_accumulated += (m_clock - m_clockPrev) * m_rate;
    m_clockPrev = m_clock;
    m_rate = rate;
    RateChanged();
}

KitBlendMode ModelAnimBlendMode(uint32_t quaternionMode, bool additive) {
    ASSERTMSG(quaternionMode < 4, "No valid case for switch variable 'animation.quaternionMode'");
    // Additive wins over the mode, but the mode must be in range even then, as it is checked
    // first.
    if (additive)
        return KIT_BLEND_ADDITIVE;
    // Modes 0 and 2 align quaternions to the first blended one, 1 and 3
    // blend them as stored.
    return (quaternionMode & 1) ? KIT_BLEND_PLAIN : KIT_BLEND_NEIGHBOURHOOD;
}

// ---- Kit-backed base --------------------------------------------------------------

ModelAnimControlBase::ModelAnimControlBase(CModel* owner, uint32_t id, const ModelAnimPlayDesc& request,
                                           const CKitSkeleton& skeleton, double clock)
    : IModelAnimControl(owner, id, request, clock), m_skeleton(skeleton), m_blendMode(KIT_BLEND_NEIGHBOURHOOD) {
    m_flags &= ~ANIM_CONTROL_TRACK_MASK;
    if (request.flags & ANIM_PLAY_NO_AIM_PROPS)
        m_flags |= ANIM_CONTROL_TRACK_MASK;
    // The base constructor has already nulled the pointer in m_request, so the matrix has to be
    // read from the caller's request, here and now.
    if (request.rootTransform)
        SetRootTransform(request.rootTransform);
}

ModelAnimControlBase::~ModelAnimControlBase() {
    for (AnimLod* lod : m_lods)
        AnimLodRelease(lod);
    KitTrackMaskFree(m_trackMask);
    MemDelete(m_rootTransform);
    KitReleaseRetargeter(m_retargeter);
}

// Takes one reference for each slot it fills. A slot already filled keeps its level, so a repeated
// call adds no second reference; the destructor releases what was taken here.
void ModelAnimControlBase::HoldAnimLods(AnimLod* const lods[3]) {
    for (int i = 0; i < 3; ++i) {
        if (!lods[i] || m_lods[i])
            continue;
        AnimLodAddRef(lods[i]);
        m_lods[i] = lods[i];
    }
}

void ModelAnimControlBase::AdditiveSetup(const CKitSkeleton& animSkeleton) {
    ASSERTMSG(!m_retargeter, "!m_retargeter && \"AdditiveSetup called more than once\"");
    m_retargeter = KitAcquireRetargeter(animSkeleton, m_skeleton);
    // The missing bones are silenced through the mask, so one is needed even if the caller asked
    // for none. Making it does not set m_maskRequested, so this alone does not open the control to
    // SetTrackMask.
    if (!m_trackMask)
        m_trackMask = KitTrackMaskCreate(m_skeleton.BoneCount(), 1.0f);
    ApplyRetargeterMask();
}

// A negative source index means that the animation has no such bone. The pass only writes zeros,
// and does nothing until both the retargeter and the mask exist; AdditiveSetup runs it once they
// do.
void ModelAnimControlBase::ApplyRetargeterMask() {
    if (!m_retargeter || !m_trackMask)
        return;
    for (uint32_t bone = 0; bone < m_skeleton.BoneCount(); ++bone)
        if (m_retargeter->SourceOf(bone) < 0)
            KitTrackMaskSet(m_trackMask, bone, 0.0f);
}

// Sets a bit for each bone the animation drives and keeps the bits already there, so several
// controls can add to one array.
void ModelAnimControlBase::AddEffectiveBones(TArray<uint32_t>* bits) const {
    ASSERTMSG(m_retargeter, "m_retargeter && \"AddEffectiveBones called on non-additive ready control\"");
    for (uint32_t bone = 0; bone < m_skeleton.BoneCount(); ++bone) {
        if (m_retargeter->SourceOf(bone) < 0)
            continue;
        // Bone 37 needs 37 / 32 + 1 = 2 words and lands in word 1, bit 5. New words start at zero.
        const uint32_t words = bone / 32 + 1;
        while (bits->Count() < words)
            bits->Add(0u);
        (*bits)[bone / 32] |= 1u << (bone % 32);
    }
}

void ModelAnimControlBase::SetRootTransform(const float m[12]) {
    ASSERTMSG(!m_rootTransform, "!m_rootTransform");
    m_rootTransform = MemNew<KitTransform>(MemCategoryGetModelGranny());
    KitTransformIdentity(m_rootTransform);
    // Rows of a 3 x 4 matrix: the columns' lengths are the scales, the
    // normalised rotation becomes the orientation.
    float scale[3];
    float r[3][3];
    // Column 0 is m[0], m[4], m[8], and the translation is m[3], m[7], m[11]. A column of 0, 3, 4
    // gives scale 5 and the unit column 0, 0.6, 0.8.
    for (int col = 0; col < 3; ++col) {
        scale[col] = std::sqrt(m[col] * m[col] + m[4 + col] * m[4 + col] + m[8 + col] * m[8 + col]);
        // A column of zero length has no direction, so the identity column stands in and the
        // division by zero is avoided; its scale stays 0.
        for (int row = 0; row < 3; ++row)
            r[row][col] = scale[col] > 0.0f ? m[row * 4 + col] / scale[col] : (row == col ? 1.0f : 0.0f);
    }
    float q[4];
    KitQuatFromRotation(r, q);
    KitTransform* t = m_rootTransform;
    t->flags = KIT_TRANSFORM_POSITION | KIT_TRANSFORM_ORIENTATION | KIT_TRANSFORM_SCALE_SHEAR;
    for (int i = 0; i < 3; ++i) {
        t->position[i] = m[i * 4 + 3];
        // Only the diagonal is written; the shear terms keep what the identity call gave them.
        t->scaleShear[i][i] = scale[i];
    }
    std::memcpy(t->orientation, q, sizeof(q));
}

void ModelAnimControlBase::SetTrackMask(uint32_t count, const ModelAnimTrackMaskEntry* entries) {
    // The kit control keeps the mask it was made with: only a control that
    // was asked for a mask has one to change.
    if (!m_trackMask || !m_maskRequested)
        return;
    if (count == 0) {
        ClearTrackMask();
        return;
    }
    // Bones are matched by the token of their name. Those not listed keep their present weight,
    // and of two entries for one bone the later wins.
    for (uint32_t i = 0; i < count; ++i) {
        for (uint32_t bone = 0; bone < m_skeleton.BoneCount(); ++bone) {
            const char* name = m_skeleton.BoneName(bone);
            if (name && Token64(name).Bits() == entries[i].bone)
                KitTrackMaskSet(m_trackMask, bone, entries[i].weight);
        }
    }
    // An entry may have given weight to a bone the animation lacks, so the zeros go back in last.
    ApplyRetargeterMask();
    m_flags |= ANIM_CONTROL_TRACK_MASK;
}

void ModelAnimControlBase::ClearTrackMask() {
    if (!m_trackMask)
        return;
    for (uint32_t bone = 0; bone < m_skeleton.BoneCount(); ++bone)
        KitTrackMaskSet(m_trackMask, bone, 1.0f);
    // Bones the additive animation does not have stay out.
    ApplyRetargeterMask();
}

// Keeps one marker per token by overwriting, which lets lookup and removal stop at the first
// match.
void ModelAnimControlBase::SetNamedValue(uint64_t token, float value, uint32_t flag) {
    for (Marker& marker : m_markers)
        if (marker.token == token) {
            marker.value = {value, flag};
            return;
        }
    m_markers.Add(Marker{token, {value, flag}});
}

void ModelAnimControlBase::RemoveNamedValue(uint64_t token) {
    for (uint32_t i = 0; i < m_markers.Count(); ++i)
        if (m_markers[i].token == token) {
            // The last marker fills the gap, so removal does not keep the order.
            m_markers[i] = m_markers[m_markers.Count() - 1];
            m_markers.SetCount(m_markers.Count() - 1);
            return;
        }
}

bool ModelAnimControlBase::GetNamedValue(uint64_t token, int64_t loopIndex, float* value, uint32_t* flag) const {
    for (const Marker& marker : m_markers) {
        if (marker.token != token)
            continue;
        // A value without the flag moves on with each loop: time 0.5, loop duration 2 and loop
        // index 3 give 6.5. A negative index counts as 0, and a flagged value is returned as
        // stored.
        const double loops = static_cast<double>(loopIndex > 0 ? loopIndex : 0);
        *value = marker.value.flag ? marker.value.time
                                   : static_cast<float>(marker.value.time + loops * GetNamedValueLoopDuration());
        *flag = marker.value.flag;
        return true;
    }
    return false;
}

// Resolves the index once, when the bone is added. A token the skeleton does not know is still
// entered, with index -1, and a duplicate is ignored.
void ModelAnimControlBase::AddBone(uint64_t token) {
    for (const BoneEntry& entry : m_bones)
        if (entry.token == token)
            return;
    int32_t index = -1;
    for (uint32_t bone = 0; bone < m_skeleton.BoneCount() && index < 0; ++bone) {
        const char* name = m_skeleton.BoneName(bone);
        if (name && Token64(name).Bits() == token)
            index = static_cast<int32_t>(bone);
    }
    m_bones.Add(BoneEntry{token, index});
}

void ModelAnimControlBase::RemoveBone(uint64_t token) {
    for (uint32_t i = 0; i < m_bones.Count(); ++i)
        if (m_bones[i].token == token) {
            m_bones[i] = m_bones[m_bones.Count() - 1];
            m_bones.SetCount(m_bones.Count() - 1);
            return;
        }
}
