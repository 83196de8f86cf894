#pragma once
// Animation controls: the playback state of one play request on a model.
//
// Time model. Every control keeps the clock it was last advanced to (c), the
// clock of its last rate change (c_prev), the control time accumulated up to
// then (A) and a rate r: its control time is (c - c_prev) * r + A. The kit
// controls it drives run on control time; a kit control's own rate is the
// request's speed. Clocks and control times are seconds, kept in double.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Model/Kit/KitControl.h"
#include "Engine/Model/Kit/KitSolve.h"
#include "Engine/Model/ModelAnimSubControlData.h"

class CModel;
class CModelFile;
class ModelAnimLayer;
class CAnimSampleStateControl;
class IModelAnimDataSource;
struct ModelAnimationDataV33;
struct ModelAnimLodV25;
struct AnimLod;

// Play flags of ModelAnimPlayDesc::flags.
constexpr uint32_t ANIM_PLAY_NO_FADE = 0x1;
constexpr uint32_t ANIM_PLAY_COMPOUND_END = 0x4;
constexpr uint32_t ANIM_PLAY_NOTIFY_MISSING = 0x8;
constexpr uint32_t ANIM_PLAY_RESOLVE_ALT = 0x10;
constexpr uint32_t ANIM_PLAY_MIRROR = 0x20;
constexpr uint32_t ANIM_PLAY_HOLD = 0x40;
constexpr uint32_t ANIM_PLAY_LOD_HINT = 0x80;
constexpr uint32_t ANIM_PLAY_NO_AIM_PROPS = 0x100;
constexpr uint32_t ANIM_PLAY_MARK_200 = 0x200;
constexpr uint32_t ANIM_PLAY_START_AT_END = 0x400;

// How far before its end a control asked to start at its end starts.
constexpr float ANIM_START_AT_END_LEAD = 0.0334f;
constexpr float ANIM_DURATION_LIMIT = 2097151.0f;  // 0x001FFFFF

struct ModelAnimTrackMaskEntry {
    uint64_t bone;  // token
    float weight;
};

// One play request.
struct ModelAnimPlayDesc {
    uint64_t token;
    uint32_t fadeOthers;
    uint32_t flags;
    float speed;
    float delay;       // seconds after the model's animation clock
    float easeIn;      // also the fade-out time of the controls it fades
    float easeOut;     // at the end of a finite play, from 1e-6
    float duration;    // < 0 loops for ever, 0 plays to the end, > 0 seconds
    float startOffset;
    uint32_t quaternionMode;  // 0 to 3
    uint32_t boneMaskCount;
    const uint64_t* boneMasks;       // names of the model file's track masks
    const float* rootTransform;      // 3 x 4 rows, or null

    void Init(uint64_t animation) {
        token = animation;
        fadeOthers = 1;
        flags = 0;
        speed = 1.0f;
        delay = 0.0f;
        easeIn = 0.0f;
        easeOut = 0.0f;
        duration = -1.0f;
        startOffset = 0.0f;
        quaternionMode = 0;
        boneMaskCount = 0;
        boneMasks = nullptr;
        rootTransform = nullptr;
    }
    void Clear() { Init(0); }
};

// ---- Time arithmetic shared by the control kinds ----------------------------------

// (1 - f) * va + f * vb with f = (t - a) / (b - a) clamped to [0, 1]; an
// empty window gives f = 0 before a and 1 from a on.
float ModelAnimInterpolate(double a, double t, double b, float va, float vb);

struct ModelAnimEaseWindows {
    bool easeIn = false;
    bool easeOut = false;
    double in0 = 0.0, in1 = 0.0;
    double out0 = 0.0, out1 = 0.0;
};
float ModelAnimEaseFactor(const ModelAnimEaseWindows& ease, double clock);
// Opens the ease-in (or ease-out) window of x seconds at clock; from the
// current factor, the window is placed so that the factor goes on from
// where it stands. Returns the window's end.
double ModelAnimEaseInAt(ModelAnimEaseWindows* ease, double clock, double x, bool fromCurrent);
double ModelAnimEaseOutAt(ModelAnimEaseWindows* ease, double clock, double x, bool fromCurrent);

// Loops a play length p asks of an animation of loop duration d (p = 0 is
// one loop); 0 for a play without end. Computed in double and clamped.
uint32_t ModelAnimLoopCount(double loopDuration, double playLength);
// Total seconds of play at speed s; +infinity without an end.
double ModelAnimTotalDuration(double loopDuration, double playLength, double speed);
double ModelAnimRemainingTime(double loopDuration, double playLength, double speed, double localTime);

// ---- The control interface ---------------------------------------------------------

// Control flag bits.
constexpr uint32_t ANIM_CONTROL_MARKED = 0x1;
constexpr uint32_t ANIM_CONTROL_TRACK_MASK = 0x2;
constexpr uint32_t ANIM_CONTROL_RESOLVE_ALT = 0x4;
constexpr uint32_t ANIM_CONTROL_FINISHING = 0x8;
constexpr uint32_t ANIM_CONTROL_HOLD = 0x10;
constexpr uint32_t ANIM_CONTROL_LOD_HINT = 0x20;
constexpr uint32_t ANIM_CONTROL_OFFSET = 0x40;
constexpr uint32_t ANIM_CONTROL_OFFSET_MARK = 0x80;
constexpr uint32_t ANIM_CONTROL_COMPLETED = 0x100;  // completed in the last advance, sampled once more
constexpr uint32_t ANIM_CONTROL_PENDING_REFRESH = 0x200;
constexpr uint32_t ANIM_CONTROL_REMOVE = 0x400;  // marked for removal by its layer

struct ModelAnimNamedValue {
    float time;
    uint32_t flag;
};

class IModelAnimControl {
public:
    IModelAnimControl(CModel* owner, uint32_t id, const ModelAnimPlayDesc& request, double clock);
    virtual ~IModelAnimControl() = default;
    virtual bool IsValid() const { return true; }
    CModel* Owner() const { return m_owner; }
    uint32_t Id() const { return m_id; }
    uint64_t Token() const { return m_token; }
    const char* Name() const { return m_name; }
    void SetToken(uint64_t token);
    virtual uint32_t GetRequestFlags() const { return m_request.flags; }
    const ModelAnimPlayDesc& Request() const { return m_request; }

    virtual void SetWeight(float weight) = 0;
    virtual float GetWeight() const = 0;
    virtual float GetEffectiveWeight() const = 0;
    // A += (c - c_prev) * r; c_prev = c; r = rate; then the rate-changed hook.
    virtual void SetRate(float rate);
    virtual float GetRate() const { return m_rate; }
    virtual void SetActive(bool active) = 0;
    virtual bool GetActive() const = 0;
    void SetUserValue(uintptr_t value) { m_userValue = value; }
    uintptr_t GetUserValue() const { return m_userValue; }

    double GetControlTime() const { return (m_clock - m_clockPrev) * m_rate + m_accumulated; }
    double GetClock() const { return m_clock; }
    virtual void AdvanceTo(double clock) = 0;
    void AddTime(double seconds) {
        if (!m_paused)
            AdvanceTo(m_clock + seconds);
    }
    void SetPaused(bool paused) { m_paused = paused; }
    // Takes over another control's clock, last rate change, accumulated
    // control time and rate.
    void CopyClock(const IModelAnimControl& from) {
        m_clock = from.m_clock;
        m_clockPrev = from.m_clockPrev;
        m_accumulated = from.m_accumulated;
        m_rate = from.m_rate;
    }
    bool Paused() const { return m_paused; }

    virtual void SetLocalTime(double time) = 0;
    virtual double GetLocalTime(bool clamped) const = 0;
    virtual double GetUnwrappedLocalTime() const = 0;
    virtual double GetLoopDuration() const = 0;
    virtual int64_t GetLoopIndex() const = 0;
    virtual uint32_t GetActiveSegment() const { return 0; }

    virtual double EaseIn(double seconds, bool fromCurrent) = 0;
    virtual double EaseOut(double seconds, bool fromCurrent) = 0;
    virtual float GetEaseFactor() const = 0;

    virtual bool IsCompletionSet() const = 0;
    virtual bool IsComplete() const = 0;
    virtual double GetCompletionTime() const = 0;
    virtual void SetCompletionTime(double clock) = 0;
    virtual double GetTotalDuration() const = 0;
    virtual double GetRemainingTime() const = 0;

    virtual void EaseOutAtEnd(double seconds, bool fromCurrent) = 0;
    virtual void CompleteWithEaseOut(double seconds) = 0;
    virtual void CompleteWithEaseOutAtTime(double clock, double seconds) = 0;

    virtual void SetTrackMask(uint32_t count, const ModelAnimTrackMaskEntry* entries) = 0;
    virtual void ClearTrackMask() = 0;
    virtual void SetNamedValue(uint64_t token, float value, uint32_t flag) = 0;
    virtual void RemoveNamedValue(uint64_t token) = 0;
    virtual bool GetNamedValue(uint64_t token, int64_t loopIndex, float* value, uint32_t* flag) const = 0;
    virtual void AddBone(uint64_t token) = 0;
    virtual void RemoveBone(uint64_t token) = 0;

    virtual float GetMoveSpeed() const = 0;
    virtual void SetRootTransform(const float matrix[12]) = 0;
    virtual bool IsPending() const { return false; }
    virtual bool PlaysLodAnimation() const { return false; }
    virtual const ModelAnimationDataV33* GetAnimationData() const = 0;
    virtual const char* TypeName() const = 0;
    virtual bool HasBoneEntries() const = 0;
    virtual bool IsAdditiveReady() const { return false; }
    // Work queued for the control's next advance; the control classes here
    // queue none.
    virtual bool HasPendingWork() const { return false; }
    virtual bool Wraps(const IModelAnimControl*) const { return false; }
    // Adds the animated effect properties at the control's time to the pass.
    virtual void SampleEffects(CAnimSampleStateControl*) {}
    void Mark() { m_flags |= ANIM_CONTROL_MARKED; }
    virtual void RateChanged() {}
    virtual void Refresh() {}
    // The kit controls it drives (none for a control that waits).
    virtual uint32_t KitControlCount() const { return 0; }
    virtual CKitControl* KitControl(uint32_t) const { return nullptr; }

    // Deferred kinds: creates the real control once its data is there.
    virtual bool Resolve(ModelAnimLayer*) { return true; }
    virtual bool IsResolved() const { return true; }
    virtual IModelAnimControl* Real() { return this; }

    uint32_t m_flags = 0;
    uint32_t m_sequence = 0;  // the layer's creation counter at creation

protected:
    CModel* m_owner;
    uint32_t m_id;
    uint64_t m_token;
    char m_name[16] = {};
    uintptr_t m_userValue = 0;
    ModelAnimPlayDesc m_request;
    double m_clock;
    double m_clockPrev;
    double m_accumulated;
    float m_rate = 1.0f;
    bool m_paused = false;
};

// The kit quaternion blend mode of a request's quaternionMode (0 to 3);
// additive animations blend additively whatever the mode.
KitBlendMode ModelAnimBlendMode(uint32_t quaternionMode, bool additive);

// ---- Controls over the kit ---------------------------------------------------------

class ModelAnimControlBase : public IModelAnimControl {
public:
    ModelAnimControlBase(CModel* owner, uint32_t id, const ModelAnimPlayDesc& request, const CKitSkeleton& skeleton,
                         double clock);
    ~ModelAnimControlBase() override;

    // Takes a reference on each streamed detail file of the control's
    // animations (null slots are skipped); released with the control.
    void HoldAnimLods(AnimLod* const lods[3]);

    void SetRootTransform(const float matrix[12]) override;
    const KitTransform* RootTransform() const { return m_rootTransform; }
    void SetTrackMask(uint32_t count, const ModelAnimTrackMaskEntry* entries) override;
    void ClearTrackMask() override;
    void SetNamedValue(uint64_t token, float value, uint32_t flag) override;
    void RemoveNamedValue(uint64_t token) override;
    bool GetNamedValue(uint64_t token, int64_t loopIndex, float* value, uint32_t* flag) const override;
    void AddBone(uint64_t token) override;
    void RemoveBone(uint64_t token) override;
    bool HasBoneEntries() const override { return m_bones.Count() > 0; }
    // Calls fire(token, b) for each marker in [c0, c1) the local time passed
    // from a to b (wrapping when a > b).
    template <class F>
    void ReportMarkersCrossed(double c0, double c1, double a, double b, F&& fire) const;
    const KitTrackMask* TrackMask() const { return m_trackMask; }
    KitBlendMode BlendMode() const { return m_blendMode; }
    // Readies an additive play whose animation was made for animSkeleton:
    // maps the control's bones onto it and masks out the bones it lacks.
    // Called once per control.
    void AdditiveSetup(const CKitSkeleton& animSkeleton);
    const CKitRetargeter* Retargeter() const { return m_retargeter; }
    // Sets bit i (growing the words as needed) for each bone i the additive
    // animation drives.
    void AddEffectiveBones(TArray<uint32_t>* bits) const;
    // Bone redirects: the layer samples this control alone and copies each
    // source bone's transform onto its target bone.
    struct BoneRedirect {
        uint32_t target;
        uint32_t source;
    };
    void AddBoneRedirect(uint32_t target, uint32_t source) { m_redirects.Add({target, source}); }
    const TArray<BoneRedirect>& BoneRedirects() const { return m_redirects; }

protected:
    // How far a named value moves on each loop: the animation's duration;
    // a compound's loop part's own.
    virtual double GetNamedValueLoopDuration() const { return GetLoopDuration(); }
    // Zero weight for each bone the retargeter found no counterpart for.
    void ApplyRetargeterMask();
    struct Marker {
        uint64_t token;
        ModelAnimNamedValue value;
    };
    struct BoneEntry {
        uint64_t token;
        int32_t bone;
    };
    const CKitSkeleton& m_skeleton;
    KitTrackMask* m_trackMask = nullptr;
    KitTransform* m_rootTransform = nullptr;
    CKitRetargeter* m_retargeter = nullptr;
    AnimLod* m_lods[3] = {};  // the streamed detail files held
    // Whether the request asked for a mask (an additive set-up makes one of
    // its own that the caller cannot change).
    bool m_maskRequested = false;
    KitBlendMode m_blendMode;
    TArray<Marker> m_markers;
    TArray<BoneEntry> m_bones;
    TArray<BoneRedirect> m_redirects;
};

template <class F>
void ModelAnimControlBase::ReportMarkersCrossed(double c0, double c1, double a, double b, F&& fire) const {
    for (const Marker& marker : m_markers) {
        const double m = marker.value.flag ? (c1 - c0) - marker.value.time : marker.value.time;
        if (m < c0 || m >= c1)
            continue;
        if (a <= b ? (a <= m && m < b) : (m < b || m > a))
            fire(marker.token, b);
    }
}

// One animation through one kit control.
class CModelAnimStandardControl final : public ModelAnimControlBase {
public:
    // Null when the animation has no track group for the instance.
    // trackMask, when given, becomes the control's (it takes ownership).
    static CModelAnimStandardControl* Create(CModel* owner, uint32_t id, const ModelAnimPlayDesc& request,
                                             const ModelAnimationDataV33* data, const KitAnimation* animation,
                                             CKitModelInstance* instance, const KitMirrorData* mirror, double clock,
                                             KitTrackMask* trackMask = nullptr, IModelAnimDataSource* source = nullptr,
                                             IModelAnimEffectTargets* targets = nullptr);
    ~CModelAnimStandardControl() override;

    void SetWeight(float weight) override { m_control->SetWeight(weight); }
    float GetWeight() const override { return m_control->Weight(); }
    float GetEffectiveWeight() const override;
    void SetActive(bool active) override { m_control->SetActive(active); }
    bool GetActive() const override { return m_control->Active(); }
    void AdvanceTo(double clock) override;
    void SetLocalTime(double time) override;
    double GetLocalTime(bool clamped) const override;
    double GetUnwrappedLocalTime() const override;
    double GetLoopDuration() const override { return m_control->Duration(); }
    int64_t GetLoopIndex() const override;
    double EaseIn(double seconds, bool fromCurrent) override;
    double EaseOut(double seconds, bool fromCurrent) override;
    float GetEaseFactor() const override;
    bool IsCompletionSet() const override { return m_completion < kNever; }
    bool IsComplete() const override { return m_kitClock >= m_completion; }
    double GetCompletionTime() const override { return m_completion; }
    void SetCompletionTime(double kitClock) override;
    double GetTotalDuration() const override;
    double GetRemainingTime() const override;
    void EaseOutAtEnd(double seconds, bool fromCurrent) override;
    void CompleteWithEaseOut(double seconds) override;
    void CompleteWithEaseOutAtTime(double clock, double seconds) override;
    float GetMoveSpeed() const override;
    const ModelAnimationDataV33* GetAnimationData() const override { return m_data; }
    const char* TypeName() const override { return "Standard"; }
    bool PlaysLodAnimation() const override;
    void RateChanged() override;
    uint32_t KitControlCount() const override { return 1; }
    CKitControl* KitControl(uint32_t) const override { return m_control; }
    void SampleEffects(CAnimSampleStateControl* state) override;
    const ModelAnimSubControlData& Effects() const { return m_effects; }
    // The kit clock at which the play started (after its delay).
    double StartKitClock() const { return m_startKitClock; }
    // Starts the play again at kitClock (from its start offset, for its play
    // length) and eases it out over its last easeOutKit seconds of kit time.
    void PlayFrom(double kitClock, double easeOutKit);
    double KitClock() const { return m_kitClock; }
    double PlayLength() const { return m_playLength; }
    double StartOffset() const { return m_startOffset; }

    static constexpr double kNever = 1e300;

private:
    friend struct MemAccess;
    CModelAnimStandardControl(CModel* owner, uint32_t id, const ModelAnimPlayDesc& request,
                              const CKitSkeleton& skeleton, double clock);
    static double StandardNever();
    void CompleteAt(double kitClock);
    double EaseOutKit(double startKitClock, double kitSeconds, bool fromCurrent);

    const ModelAnimationDataV33* m_data = nullptr;
    CKitControl* m_control = nullptr;
    double m_kitClock = 0.0;  // control time as last given to the kit control
    double m_startKitClock = 0.0;
    double m_startOffset = 0.0;
    double m_playLength = -1.0;
    double m_completion = kNever;
    float m_easeInTime = 0.0f;
    float m_easeOutTime = 0.0f;
    KitEaseCurve m_ease[2] = {};  // copies of the kit control's curves
    ModelAnimSubControlData m_effects;
};

// A start, a loop and an end animation played as one control: the start
// (when there is one), then the loop, then the end, either timed by the play
// length or, for an endless loop, prepared and started by EaseOutAtEnd.
class CModelAnimCompoundControl final : public ModelAnimControlBase {
public:
    // animations: start, loop, end (the loop and one of the others must be
    // there); trackMask, when given, is copied for each part.
    static CModelAnimCompoundControl* Create(CModel* owner, uint32_t id, const ModelAnimPlayDesc& request,
                                             const ModelAnimationDataV33* const data[3],
                                             const KitAnimation* const animations[3], CKitModelInstance* instance,
                                             const KitMirrorData* mirror, double clock, const KitTrackMask* trackMask,
                                             IModelAnimDataSource* source = nullptr,
                                             IModelAnimEffectTargets* targets = nullptr);
    ~CModelAnimCompoundControl() override;

    void SetWeight(float weight) override;
    float GetWeight() const override;
    float GetEffectiveWeight() const override;
    void SetRate(float rate) override;
    void SetActive(bool active) override;
    bool GetActive() const override;
    void AdvanceTo(double clock) override;
    void SetLocalTime(double time) override;
    double GetLocalTime(bool clamped) const override;
    double GetUnwrappedLocalTime() const override;
    double GetLoopDuration() const override;
    int64_t GetLoopIndex() const override { return m_parts[LOOP] ? m_parts[LOOP]->GetLoopIndex() : 0; }
    double GetNamedValueLoopDuration() const override {
        return m_parts[LOOP] ? m_parts[LOOP]->GetLoopDuration() : 0.0;
    }
    uint32_t GetActiveSegment() const override;
    double EaseIn(double seconds, bool fromCurrent) override;
    double EaseOut(double seconds, bool fromCurrent) override;
    float GetEaseFactor() const override;
    bool IsCompletionSet() const override;
    bool IsComplete() const override;
    double GetCompletionTime() const override;
    void SetCompletionTime(double kitClock) override;
    double GetTotalDuration() const override;
    double GetRemainingTime() const override;
    void EaseOutAtEnd(double seconds, bool fromCurrent) override;
    void CompleteWithEaseOut(double seconds) override;
    void CompleteWithEaseOutAtTime(double clock, double seconds) override;
    float GetMoveSpeed() const override;
    const ModelAnimationDataV33* GetAnimationData() const override;
    const char* TypeName() const override { return "Compound"; }
    uint32_t KitControlCount() const override;
    CKitControl* KitControl(uint32_t index) const override;
    CModelAnimStandardControl* Part(uint32_t index) const { return m_parts[index]; }
    void SampleEffects(CAnimSampleStateControl* state) override;

    static constexpr uint32_t START = 0, LOOP = 1, END = 2, PREPARED_END = 3, PARTS = 4;

private:
    friend struct MemAccess;
    CModelAnimCompoundControl(CModel* owner, uint32_t id, const ModelAnimPlayDesc& request,
                              const CKitSkeleton& skeleton, double clock)
        : ModelAnimControlBase(owner, id, request, skeleton, clock) {}

    CModelAnimStandardControl* m_parts[PARTS] = {};
};

// Stands in for a control whose animation is still loading: answers from
// recorded state and replays every request on the real control once it
// exists.
class CModelAnimSmartDeferredControl final : public IModelAnimControl {
public:
    // loopDuration: the animation's, when known (0 while it loads).
    CModelAnimSmartDeferredControl(CModel* owner, uint32_t id, const ModelAnimPlayDesc& request, CModelFile* bank,
                                   double loopDuration, double clock);
    ~CModelAnimSmartDeferredControl() override;

    bool IsValid() const override { return m_real ? m_real->IsValid() : false; }
    void SetWeight(float weight) override;
    float GetWeight() const override { return m_real ? m_real->GetWeight() : m_weight; }
    float GetEffectiveWeight() const override;
    void SetRate(float rate) override;
    void SetActive(bool active) override;
    bool GetActive() const override { return m_real ? m_real->GetActive() : m_active != 0; }
    void AdvanceTo(double clock) override;
    void SetLocalTime(double time) override;
    double GetLocalTime(bool clamped) const override;
    double GetUnwrappedLocalTime() const override;
    double GetLoopDuration() const override { return m_real ? m_real->GetLoopDuration() : m_loopDuration; }
    int64_t GetLoopIndex() const override;
    uint32_t GetActiveSegment() const override { return m_real ? m_real->GetActiveSegment() : 4; }
    double EaseIn(double seconds, bool fromCurrent) override;
    double EaseOut(double seconds, bool fromCurrent) override;
    float GetEaseFactor() const override;
    bool IsCompletionSet() const override;
    bool IsComplete() const override;
    double GetCompletionTime() const override;
    void SetCompletionTime(double clock) override;
    double GetTotalDuration() const override;
    double GetRemainingTime() const override;
    void EaseOutAtEnd(double seconds, bool fromCurrent) override;
    void CompleteWithEaseOut(double seconds) override;
    void CompleteWithEaseOutAtTime(double clock, double seconds) override;
    void SetTrackMask(uint32_t count, const ModelAnimTrackMaskEntry* entries) override;
    void ClearTrackMask() override;
    void SetNamedValue(uint64_t token, float value, uint32_t flag) override;
    void RemoveNamedValue(uint64_t token) override;
    bool GetNamedValue(uint64_t token, int64_t loopIndex, float* value, uint32_t* flag) const override;
    void AddBone(uint64_t token) override;
    void RemoveBone(uint64_t token) override;
    float GetMoveSpeed() const override { return m_real ? m_real->GetMoveSpeed() : 0.0f; }
    void SetRootTransform(const float matrix[12]) override;
    bool IsPending() const override { return !m_real; }
    const ModelAnimationDataV33* GetAnimationData() const override {
        return m_real ? m_real->GetAnimationData() : nullptr;
    }
    const char* TypeName() const override { return "Smart Deferred"; }
    bool HasBoneEntries() const override { return m_real ? m_real->HasBoneEntries() : m_bones.Count() > 0; }
    void SampleEffects(CAnimSampleStateControl* state) override {
        if (m_real)
            m_real->SampleEffects(state);
    }
    bool Wraps(const IModelAnimControl* control) const override {
        return control == this || (m_real && (m_real == control || m_real->Wraps(control)));
    }
    uint32_t KitControlCount() const override { return m_real ? m_real->KitControlCount() : 0; }
    CKitControl* KitControl(uint32_t index) const override { return m_real ? m_real->KitControl(index) : nullptr; }
    bool Resolve(ModelAnimLayer* layer) override;
    bool IsResolved() const override { return m_real && !m_real->IsPending(); }
    IModelAnimControl* Real() override { return m_real ? m_real : this; }
    CModelFile* Bank() const { return m_bank; }

    // State word bits.
    static constexpr uint32_t ACTIVE_PENDING = 1, COMPLETION_SET = 2, EASE_IN = 4, EASE_FROM_CURRENT = 8,
                              EASE_OUT = 0x10, TRANSFORM_PENDING = 0x20, WEIGHT_PENDING = 0x40;
    // Hands over the recorded state to a real control made elsewhere (tests
    // and the layer's resolve); the deferred control then only forwards.
    void Replay(IModelAnimControl* real);

private:
    struct Named {
        uint64_t token;
        float value;
        uint32_t flag;
    };
    double PlayLength() const { return m_request.duration; }
    double Completion() const;

    CModelFile* m_bank;  // referenced
    IModelAnimControl* m_real = nullptr;
    double m_loopDuration;
    float m_weight = 1.0f;
    float m_speed;
    double m_localTime = 0.0;
    double m_completion;
    uint32_t m_active = 0;
    ModelAnimEaseWindows m_ease;
    float m_transform[12] = {};
    TArray<ModelAnimTrackMaskEntry> m_trackMask;
    TArray<Named> m_named;
    TArray<uint64_t> m_bones;
    uint32_t m_state = 0;
};
