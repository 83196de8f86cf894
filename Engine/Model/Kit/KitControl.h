#pragma once
// Playback in the skeletal layer: model instances, the controls that play an
// animation on one, sampling, weighted accumulation into a local pose, track
// masks and mirroring.
//
// A control's clock runs in seconds. Its local time is (clock - start) * rate;
// each loop spans the animation's duration; with a loop count (0 plays for
// ever) it completes at the end of its last loop and holds the last frame.
// Loop arithmetic runs in double, and a zero, negative or non-finite duration
// counts as 0: such a control samples time 0 and completes at its start.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Model/Kit/KitPose.h"

struct KitAnimation;
struct KitCurve;
struct KitTrackGroup;
class CKitControl;

// ---- Track masks ------------------------------------------------------------------

struct KitTrackMask {
    TArray<float> weights;
};
KitTrackMask* KitTrackMaskCreate(uint32_t boneCount, float defaultWeight);
void KitTrackMaskFree(KitTrackMask* mask);
float KitTrackMaskGet(const KitTrackMask& mask, uint32_t bone);  // 1 past its bones
void KitTrackMaskSet(KitTrackMask* mask, uint32_t bone, float weight);

// ---- Mirror data -----------------------------------------------------------------

// Stored bytes: u32 0, u32 bone count, u32 offset of one u16 partner bone per
// bone, u32 offset of one flag byte per bone (the mirror axis: 0 x, 1 y,
// 2 z), offsets from the block's start.
struct KitMirrorData {
    const uint8_t* bytes;
    uint32_t size;
};
// Whether the block holds mirror data for boneCount bones whose arrays
// and partner indexes lie inside it.
bool KitMirrorDataCheck(const KitMirrorData& mirror, uint32_t boneCount);
// Each bone takes its partner's transform reflected across the plane normal
// to its axis. False (pose unchanged) when the mirror data fails its check.
bool KitLocalPoseMirror(const KitMirrorData& mirror, KitLocalPose* pose);

// ---- Curves -------------------------------------------------------------------------

// Dimension values of the curve at time t (clamped to its knots); linear
// between knots, orientations (dimension 4) normalised after a sign-aligned
// blend.
void KitCurveSample(const KitCurve& curve, float t, float* out);
// A transform track's value at t; parts without a curve keep the rest values.
void KitTrackSample(const KitTransform& rest, const struct KitTransformTrack& track, float t, KitTransform* out);

// Whether every curve of the track holds one value for all time.
bool KitTrackIsConstant(const struct KitTransformTrack& track);

// Moves each bone of pose towards the same bone of composite by
// weightNone + (weightAll - weightNone) * its mask weight (every bone at
// weightAll without a mask).
void KitLocalPoseModulate(KitLocalPose* pose, const KitLocalPose& composite, float weightNone, float weightAll,
                          const KitTrackMask* mask);

// ---- Model instance and controls -------------------------------------------------

class CKitModelInstance {
public:
    explicit CKitModelInstance(const CKitSkeleton& skeleton) : m_skeleton(skeleton) {}
    ~CKitModelInstance();
    const CKitSkeleton& Skeleton() const { return m_skeleton; }
    unsigned ControlCount() const { return m_controls.Count(); }
    CKitControl* Control(unsigned index) const { return m_controls[index]; }
    // Frees every control that asked for it and has completed at its clock.
    void FreeCompletedControls();

private:
    friend CKitControl* KitPlayControl(const struct KitControlDesc& desc);
    friend void KitFreeControl(CKitControl* control);
    CKitSkeleton m_skeleton;
    TArray<CKitControl*> m_controls;
};
CKitModelInstance* KitInstantiateModel(const CKitSkeleton& skeleton);
void KitFreeModelInstance(CKitModelInstance* instance);
// The animation's track group for the instance: the one named like the
// skeleton, else the first; null when the animation has none.
const KitTrackGroup* KitFindTrackGroup(const KitAnimation& animation, const CKitModelInstance& instance);

enum KitBlendMode : uint32_t {
    KIT_BLEND_NEIGHBOURHOOD = 0,  // weighted sum, quaternions aligned to the first
    KIT_BLEND_PLAIN = 1,          // weighted sum as stored
    KIT_BLEND_ADDITIVE = 2,       // the difference from rest, scaled by the weight, on top
    KIT_BLEND_OVERRIDE = 3,       // blends the accumulated result towards this one
    KIT_BLEND_MODES = 4,
};

// Cubic Bezier of four values over [startClock, endClock].
struct KitEaseCurve {
    double startClock;
    double endClock;
    float values[4];
};
constexpr uint32_t KIT_EASE_IN = 1;
constexpr uint32_t KIT_EASE_OUT = 2;
float KitEaseValue(const KitEaseCurve& curve, double clock);

struct KitControlDesc {
    const KitAnimation* animation;
    double startClock;
    CKitModelInstance* instance;
    float lodError = 0.0f;                   // bones below this error are not sampled
    const KitTrackMask* trackMask = nullptr;  // kept by the caller while the control lives
    const KitTransform* basis = nullptr;      // applied to root bones' samples
    const KitMirrorData* mirror = nullptr;    // kept by the caller while the control lives
    KitBlendMode blendMode = KIT_BLEND_NEIGHBOURHOOD;
};

class CKitControl {
public:
    float Weight() const { return m_weight; }
    void SetWeight(float weight) { m_weight = weight; }
    double Clock() const { return m_clock; }
    void SetClock(double clock) { m_clock = clock; }
    // The clock at which local time 0 falls.
    double StartClock() const { return m_startClock; }
    void SetStartClock(double clock) { m_startClock = clock; }
    float Rate() const { return m_rate; }
    void SetRate(float rate) { m_rate = rate; }
    uint32_t LoopCount() const { return m_loopCount; }
    void SetLoopCount(uint32_t count) { m_loopCount = count; }
    bool Active() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    void* UserData() const { return m_userData; }
    void SetUserData(void* data) { m_userData = data; }
    void SetEase(uint32_t which, const KitEaseCurve& curve);
    void SetEaseFlags(uint32_t flags) { m_easeFlags = flags; }
    uint32_t EaseFlags() const { return m_easeFlags; }
    void SetFreeOnCompletion(bool on) { m_freeOnCompletion = on; }
    bool FreeOnCompletion() const { return m_freeOnCompletion; }
    KitBlendMode BlendMode() const { return m_blendMode; }
    const KitAnimation* Animation() const { return m_animation; }
    CKitModelInstance* Instance() const { return m_instance; }

    double Duration() const;  // 0 for a zero or non-finite duration
    // The clock at which the last loop ends; +infinity when it loops for ever.
    double CompletionClock() const;
    bool IsComplete() const { return m_clock >= CompletionClock(); }
    int64_t LoopIndex() const;
    // Seconds into the animation at the control's clock.
    double LocalTime() const;
    // Weight times the ease curves at the clock; 0 while inactive.
    float EffectiveWeight() const;
    // The bone's weight in this control: the effective weight times its mask.
    float BoneWeight(uint32_t bone) const;
    // Samples bones [firstBone, firstBone + count) into pose; bones without a
    // track, and bones under the control's error, take their rest values.
    void Sample(uint32_t firstBone, uint32_t count, KitLocalPose* pose) const;

private:
    friend struct MemAccess;
    friend CKitControl* KitPlayControl(const KitControlDesc& desc);
    friend void KitFreeControl(CKitControl* control);
    friend uint32_t KitRebindAnimation(const KitAnimation* from, const KitAnimation* to);
    explicit CKitControl(const KitControlDesc& desc);
    ~CKitControl() = default;
    // Finds the animation's track group for the instance and each bone's track.
    void Bind();

    const KitAnimation* m_animation;
    CKitModelInstance* m_instance;
    const KitTrackGroup* m_trackGroup = nullptr;
    TArray<int32_t> m_boneTracks;  // per bone its transform track, -1 for none
    const KitTrackMask* m_trackMask;
    const KitMirrorData* m_mirror;
    KitTransform m_basis;
    bool m_hasBasis;
    KitBlendMode m_blendMode;
    float m_lodError;
    double m_startClock;
    double m_clock;
    float m_rate = 1.0f;
    float m_weight = 1.0f;
    uint32_t m_loopCount = 1;
    bool m_active = true;
    bool m_freeOnCompletion = false;
    uint32_t m_easeFlags = 0;
    KitEaseCurve m_ease[2] = {};
    void* m_userData = nullptr;
    uint32_t m_liveIndex = 0;  // in the list of live controls
};

// Binds a new control to the instance (its clock at the start clock, rate 1,
// weight 1, one loop); null without an animation or instance.
CKitControl* KitPlayControl(const KitControlDesc& desc);
void KitFreeControl(CKitControl* control);
// Binds every live control that plays from to the animation to instead (the
// same animation in more detail, loaded later), at the same clocks; controls
// whose instance the new animation's track groups leave out stay as they are.
// Returns how many were bound.
uint32_t KitRebindAnimation(const KitAnimation* from, const KitAnimation* to);

// ---- Accumulation ---------------------------------------------------------------

// Weighted sums per bone for one pose; Begin, any number of Accumulate, End.
class CKitAccumulator {
public:
    void Begin(uint32_t boneCount);
    void Accumulate(uint32_t bone, const KitTransform& transform, float weight, KitBlendMode mode);
    // Bones whose weight stays under the pose's fill threshold are topped up
    // with the rest transform to the threshold; bones with no weight at all
    // take their rest transform.
    void End(const CKitSkeleton& skeleton, KitLocalPose* pose);

private:
    // In double: weighted sums of values near the float range's ends would
    // overflow in float.
    struct Sum {
        double weight;
        double position[3];
        double orientation[4];
        double scaleShear[3][3];
        uint32_t flags;
    };
    TArray<Sum> m_sums;
};

// Samples every active control of the instance with a positive weight into
// pose: the blended controls first, then the additive and override controls
// on top in control order. Bones at or past the count for allowedError keep
// their rest transform.
void KitAccumulateControls(CKitModelInstance* instance, float allowedError, KitLocalPose* pose);
