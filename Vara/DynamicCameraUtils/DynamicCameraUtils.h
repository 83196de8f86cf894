#pragma once
// What moves a dynamic camera: the behaviours that write its base pose and
// parameters from the followed agent and the input, the curves two of them
// apply to parameters, and the spring that eases the current values toward
// the base values in fixed 1 ms steps.
//
// Behaviours are built with their fields already in radians; the factory
// (DynamicCameraManagerAdapter) converts content degrees and refuses
// records that break the invariants checked here by assertions.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/DynamicCamera/DCCameraData.h"

// A curve over a normalised input window.
struct DCCurve {
    uint32_t applicationType;  // 0 contribution, 1 offset, 2 multiplier
    uint32_t m_curveType;      // 0 linear ... 5 bell
    float rangeStart, rangeEnd;
    float amplitude, shape, shift, base, weight;

    // False when the span is empty or x lies outside the window.
    bool Evaluate(float x, float low, float high, float* output) const;
};

// One spring over dt seconds: whole 1 ms steps, at least one.
float DCSpringStep(float dt, float x, float target, float* velocity, float stiffness, float damping);

// Parameter masks: bit 1 the distance, bit 2 the orientation (springs),
// bit i + 3 parameter i.
constexpr uint32_t DC_MASK_DISTANCE = 1u << 1;
constexpr uint32_t DC_MASK_ORIENTATION = 1u << 2;
constexpr uint32_t DCMaskParameter(unsigned i) { return i + 3 < 32 ? 1u << (i + 3) : 0; }

class DCSpringModifier final : public IDCStateModifier {
public:
    DCSpringModifier(float stiffness, float damping, uint32_t flags, const TArray<int>& states)
        : m_stiffness(stiffness), m_damping(damping), m_flags(flags), m_states(states) {}
    bool AppliesToState(int index) const override;
    bool AppliesToAllStates() const override { return m_states.Count() == 0; }
    void Skip() override {}
    void Apply(uint32_t elapsedMs, DCCameraData* data) override;

private:
    float m_stiffness, m_damping;
    uint32_t m_flags;
    TArray<int> m_states;
};

// Kind 0: the base pivot follows the subject's pivot.
class DCFollowPivotBehavior final : public IDCBehavior {
public:
    void Update(uint32_t elapsedMs, IDCSubject* subject, DCCameraData* data) override;
};

// Kinds 1 to 3: turn toward the subject's facing, pitched and yawed, once
// the difference passes a threshold (then stay engaged while active).
class DCFacingBehavior final : public IDCBehavior {
public:
    enum Kind { PITCH = 1, YAW = 2, YAW_PITCH = 3 };
    DCFacingBehavior(Kind kind, float yaw, float pitch, float yawThreshold, float pitchThreshold, bool startEngaged)
        : m_kind(kind), m_yaw(yaw), m_pitch(pitch), m_yawThreshold(yawThreshold), m_pitchThreshold(pitchThreshold),
          m_startEngaged(startEngaged) {}
    void OnActivate(DCCameraData* data, IDCSubject* subject) override;
    void Update(uint32_t elapsedMs, IDCSubject* subject, DCCameraData* data) override;
    bool IsEngaged() const { return m_engaged; }

private:
    Kind m_kind;
    float m_yaw, m_pitch, m_yawThreshold, m_pitchThreshold;
    bool m_startEngaged, m_engaged = false;
};

// Kind 4: the input turns the camera within an arc around the subject's
// facing and between two pitch limits (limitA <= limitB); it tells the
// subject when free look begins and ends, and may turn the agent to face
// where the camera looks.
class DCFreeLookBehavior final : public IDCBehavior {
public:
    DCFreeLookBehavior(bool face, float arc, float limitA, float limitB, float speed);
    ~DCFreeLookBehavior() override;
    void OnActivate(DCCameraData* data, IDCSubject* subject) override;
    void OnDeactivate(DCCameraData* data, IDCSubject* subject) override;
    void Update(uint32_t elapsedMs, IDCSubject* subject, DCCameraData* data) override;

private:
    struct Listener final : IDCListener {
        enum Kind { FACE, BEGIN, END } kind;
        DCFreeLookBehavior* owner = nullptr;
        bool registered = false;
        void Notify(const DCCameraData& result, IDCSubject* subject) override;
    };
    void Register(Listener* listener, IDCSubject* subject);

    bool m_face;
    float m_arc, m_limitA, m_limitB, m_speed;
    Listener m_listeners[3];
    IDCSubject* m_subject = nullptr;
};

// Kind 5: zoom steps move the distance by a share of its range.
class DCZoomBehavior final : public IDCBehavior {
public:
    explicit DCZoomBehavior(float step) : m_step(step) {}
    void Update(uint32_t elapsedMs, IDCSubject* subject, DCCameraData* data) override;

private:
    float m_step;
};

// Kind 6: a parameter's default range and value while active. -1, -2 and
// -3 stand for the parameter's current value, min and max.
class DCParameterRangeBehavior final : public IDCBehavior {
public:
    DCParameterRangeBehavior(unsigned parameter, float min, float max, float value)
        : m_cameraParam(parameter), m_min(min), m_max(max), m_value(value) {}
    void OnActivate(DCCameraData* data, IDCSubject* subject) override;
    void OnDeactivate(DCCameraData* data, IDCSubject* subject) override;
    void Update(uint32_t elapsedMs, IDCSubject* subject, DCCameraData* data) override;

private:
    float Resolve(const DCCameraParameter& parameter, float x) const;
    unsigned m_cameraParam;
    float m_min, m_max, m_value;
};

// Kinds 7 and 8: curves of camera values or of a stat applied to the
// parameters of the target mask.
class DCCurveBehavior final : public IDCBehavior {
public:
    // sourceMask for camera values; stat (with fromStat) for a stat.
    DCCurveBehavior(bool fromStat, uint32_t sourceMaskOrStat, uint32_t targetMask, const TArray<DCCurve>& curves)
        : m_fromStat(fromStat), m_source(sourceMaskOrStat), m_targetMask(targetMask), m_curves(curves) {}
    void Update(uint32_t elapsedMs, IDCSubject* subject, DCCameraData* data) override;

private:
    void ApplyCurves(DCCameraData* data, float x, float low, float high) const;
    bool m_fromStat;
    uint32_t m_source, m_targetMask;
    TArray<DCCurve> m_curves;
};
