// Dynamic camera behaviours, curves and the spring modifier.

#include "Vara/DynamicCameraUtils/DynamicCameraUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Log.h"

namespace {

// Seconds per integration step of the springs, so one millisecond.
constexpr float SPRING_STEP = 0.001f;
// Dead band below which a difference counts as none. It is compared with angles in radians and
// also with plain parameter differences.
constexpr float ANGLE_SLACK = 0.001f;

// The look rotation toward the target orientation's forward, rolled to its up.
Quaternion TurnToward(const DCCameraData& data, const Quaternion& target) {
    const Coord3f tf = DCRotate(data.WorldForward(), target);
    const Coord3f tu = DCRotate(data.WorldUp(), target);
    const Coord3f cf = DCRotate(data.WorldForward(), data.GetOrientation());
    return DCNormalize(DCDirectionInterpolation(cf, tf, 1.0f, tu));
}

}  // namespace

// Maps x to its fraction t of low..high, then shapes it by the curve type. With low 20, high 40
// and x 30, t is 0.5. On false, output has not been written, so callers must not read it.
bool DCCurve::Evaluate(float x, float low, float high, float* output) const {
    ASSERTMSG(output, "output");
    // Written as a negated comparison so that a NaN bound is refused along with an empty or
    // reversed range, before the division below.
    if (!(high - low >= 0.0001f))
        return false;
    const float t = (x - low) / (high - low);
    if (!(t >= rangeStart && t <= rangeEnd))
        return false;
    // The range test above uses t before the shift, so u itself may leave 0..1: t 0.2 with shift
    // 0.3 gives -0.1.
    const float u = t - shift;
    switch (m_curveType) {
        case 0: *output = base + u * amplitude; return true;
        // A logistic step centred on u 0.5, where half the amplitude is reached. With shape 1 it
        // runs from about 0.0025 of the amplitude at u 0 to 0.9975 at u 1.
        case 1: *output = base + amplitude / (1.0f + std::exp((6.0f - 12.0f * u) * shape)); return true;
        case 2: {
            // The inverse of the logistic has no finite value at u 0 and 1, so the ends and all
            // beyond them use the largest float instead of a log of zero or a division by zero.
            const float big = std::numeric_limits<float>::max();
            const float l = u <= 0 ? -big : u >= 1 ? big : std::log(u / (1.0f - u));
            *output = base + 0.5f + shape * l / 12.0f * amplitude;
            return true;
        }
        case 3: *output = base + std::pow(u, shape) * amplitude; return true;
        // Here amplitude is the number of waves over u 0..1 and shape the full height of the
        // swing: amplitude 2 and shape 0.4 give two waves between base + 0.3 and base + 0.7.
        case 4: *output = base + 0.5f + std::sin(u * amplitude * 6.2831855f) * shape * 0.5f; return true;
        // A bell with its peak at u 0.5; a larger shape widens it. With shape 1 it has fallen to
        // about 0.7 percent of the amplitude at u 0 and 1.
        case 5: *output = base + std::exp(-(u - 0.5f) * (u - 0.5f) / (shape * 0.05f)) * amplitude; return true;
        default:
            LogPrintfA(LOG_ERROR, "camera: No valid case for switch variable 'm_curveType' (%u)", m_curveType);
            return false;
    }
}

// Moves x toward target as a damped spring and returns the new x. Velocity is read and written
// back, so the caller has to keep it between frames for the motion to carry on. The step length is
// fixed to keep the result largely independent of frame length; dt 0.016 runs 16 steps.
float DCSpringStep(float dt, float x, float target, float* velocity, float stiffness, float damping) {
    ASSERTMSG(velocity, "speed");
    // The part of dt below a whole step is dropped, yet at least one step runs, so even a dt of
    // zero advances the spring by a millisecond.
    const float steps = std::floor(dt / SPRING_STEP);
    // A long stall is not integrated for longer than a second.
    const unsigned n = steps < 1 ? 1u : steps > 1000 ? 1000u : static_cast<unsigned>(steps);
    float v = *velocity;
    for (unsigned i = 0; i < n; ++i) {
        // Velocity is updated before position, and the position uses the new velocity; this order
        // keeps a stiff spring steadier than moving by the old one. From x 0 at rest, with target
        // 1 and stiffness 100, the first step gives v 0.1 and x 0.0001.
        v += ((target - x) * stiffness - v * damping) * SPRING_STEP;
        x += v * SPRING_STEP;
    }
    *velocity = v;
    return x;
}

// --- The spring modifier --------------------------------------------------------

bool DCSpringModifier::AppliesToState(int index) const {
    // An empty state list matches no state.
    for (int state : m_states)
        if (state == index)
            return true;
    return false;
}

// Pulls the current orientation, distance and parameters toward their base or blended values, each
// only if its bit is in the flags. The velocities live in the camera data and its parameters, not
// in the modifier.
void DCSpringModifier::Apply(uint32_t elapsedMs, DCCameraData* data) {
    const float dt = static_cast<float>(elapsedMs) / 1000.0f;
    const Coord3f& f = data->WorldForward();
    if (m_flags & DC_MASK_ORIENTATION) {
        const Quaternion c = data->GetOrientation();
        const Coord3f cf = DCRotate(f, c);
        const Coord3f bf = DCRotate(f, data->GetBaseOrientation());
        // Within the slack neither the orientation nor its velocities are written.
        if (DCAcos(MathDot(cf, bf)) > ANGLE_SLACK) {
            float yawVelocity = data->YawVelocity(), pitchVelocity = data->PitchVelocity();
            // The spring starts at 0 and aims at the remaining signed angle, so what it returns is
            // the turn to make this frame, not a heading.
            const float yaw = DCSpringStep(dt, 0, DCSignedAngle(cf, bf, data->GetUp()), &yawVelocity, m_stiffness,
                                           m_damping);
            const Quaternion c1 = DCNormalize(MathQuaternionMultiply(MathQuaternionFromAxisAngle(data->GetUp(), yaw), c));
            // The pitch axis and the remaining pitch angle are both taken after the yaw turn; with
            // the old right axis the pitch would tilt the view sideways.
            const Coord3f axis = DCRotate(data->WorldRight(), c1);
            const float pitch = DCSpringStep(dt, 0, DCSignedAngle(DCRotate(f, c1), bf, axis), &pitchVelocity,
                                             m_stiffness, m_damping);
            const Quaternion c2 = DCNormalize(MathQuaternionMultiply(MathQuaternionFromAxisAngle(axis, pitch), c1));
            data->SetOrientation(c2, yawVelocity, pitchVelocity);
        }
    }
    if (m_flags & DC_MASK_DISTANCE) {
        const Coord3f moved = data->GetBasePivot() - data->GetPivot();
        // The gap between the current and the base pivot is added to the wanted distance: base
        // distance 400 with pivots 50 apart aims at 450.
        const float target = data->GetBaseDistance() + std::sqrt(MathDot(moved, moved));
        float velocity = data->DistanceVelocity();
        const float distance = DCSpringStep(dt, data->GetDistance(), target, &velocity, m_stiffness, m_damping);
        data->SetDistance(distance, velocity);
    }
    TArray<DCCameraParameter>& parameters = data->GetParameters();
    for (unsigned i = 0; i < parameters.Count(); ++i) {
        if (!(m_flags & DCMaskParameter(i)))
            continue;
        DCCameraParameter& parameter = parameters[i];
        // The effective value is where the parameter stands now, the blended value where the
        // spring takes it.
        const float e = parameter.GetEffectiveValue(), b = parameter.GetBlendedValue();
        if (std::fabs(b - e) > ANGLE_SLACK) {
            float velocity = parameter.Velocity();
            const float value = DCSpringStep(dt, e, b, &velocity, m_stiffness, m_damping);
            parameter.SetValue(value, velocity);
        }
    }
}

// --- Behaviours -------------------------------------------------------------

void DCFollowPivotBehavior::Update(uint32_t, IDCSubject* subject, DCCameraData* data) {
    data->SetBasePivot(subject->GetPivot());
}

// Each activation starts over from the configured state, whatever an earlier run had latched.
void DCFacingBehavior::OnActivate(DCCameraData*, IDCSubject*) { m_engaged = m_startEngaged; }

// Builds the wanted orientation from the subject's facing plus the yaw and pitch offsets, and sets
// it as the base once engaged. Crossing a threshold latches m_engaged; from then on every update
// follows the facing, even when the difference is small again.
void DCFacingBehavior::Update(uint32_t, IDCSubject* subject, DCCameraData* data) {
    const Quaternion a = subject->GetFacingRotation();
    const Coord3f& r = data->WorldRight();
    const Coord3f& f = data->WorldForward();
    const Coord3f& worldUp = data->WorldUp();
    Quaternion p = a;
    if (m_kind != PITCH)
        p = DCNormalize(MathQuaternionMultiply(MathQuaternionFromAxisAngle(data->GetUp(), m_yaw), p));
    // Pitch turns about the right axis of the already yawed orientation, so the yaw offset has to
    // come first.
    if (m_kind != YAW)
        p = DCNormalize(MathQuaternionMultiply(MathQuaternionFromAxisAngle(DCRotate(r, p), m_pitch), p));
    const Coord3f tf = DCRotate(f, p), tu = DCRotate(worldUp, p);
    const Coord3f cf = DCRotate(f, data->GetOrientation());
    if (m_kind != PITCH && std::fabs(DCSignedAngle(cf, tf, tu)) - m_yawThreshold > ANGLE_SLACK)
        m_engaged = true;
    // Pitch is compared as the angle from world up, which leaves heading differences out. Angles
    // of 1.7 and 1.5 differ by 0.2 and engage at a threshold of 0.1.
    if (m_kind != YAW &&
        std::fabs(DCAcos(MathDot(cf, worldUp)) - DCAcos(MathDot(tf, worldUp))) - m_pitchThreshold > ANGLE_SLACK)
        m_engaged = true;
    if (m_engaged)
        data->SetBaseOrientation(TurnToward(*data, p));
}

// The pitch limits are angles measured from straight down, limitA being the smaller one.
DCFreeLookBehavior::DCFreeLookBehavior(bool face, float arc, float limitA, float limitB, float speed)
    : m_face(face), m_arc(arc), m_limitA(limitA), m_limitB(limitB), m_speed(speed) {
    ASSERTMSG(limitA <= limitB, "maxPitch <= minPitch");
    // The slots are fixed: activation, deactivation and update pick their listener by these
    // indices.
    m_listeners[0].kind = Listener::FACE;
    m_listeners[1].kind = Listener::BEGIN;
    m_listeners[2].kind = Listener::END;
    for (Listener& listener : m_listeners)
        listener.owner = this;
}

DCFreeLookBehavior::~DCFreeLookBehavior() {
    // Listeners still waiting for a Publish must not outlive the behaviour.
    for (Listener& listener : m_listeners)
        if (listener.registered && m_subject)
            m_subject->RemoveListener(&listener);
}

// Queues a listener at most once until it has been notified. The subject is remembered because the
// destructor gets none passed in.
void DCFreeLookBehavior::Register(Listener* listener, IDCSubject* subject) {
    if (listener->registered)
        return;
    m_subject = subject;
    listener->registered = true;
    subject->AddListener(listener);
}

void DCFreeLookBehavior::Listener::Notify(const DCCameraData& result, IDCSubject* subject) {
    // Only the flag is cleared here. The subject must drop the listener from its own list, or the
    // next Register would add it a second time.
    registered = false;
    switch (kind) {
        case BEGIN: subject->NotifyFreeLookBegin(); break;
        case END: subject->NotifyFreeLookEnd(); break;
        // Faces along the published orientation, which can still trail the base orientation that
        // the input has set.
        case FACE: subject->FaceDirection(DCRotate(result.WorldForward(), result.GetOrientation())); break;
    }
}

// Begin and end are not reported at once but when the listener is notified with a result.
void DCFreeLookBehavior::OnActivate(DCCameraData*, IDCSubject* subject) { Register(&m_listeners[1], subject); }
void DCFreeLookBehavior::OnDeactivate(DCCameraData*, IDCSubject* subject) { Register(&m_listeners[2], subject); }

// Turns the base orientation by the input delta, yaw first and then pitch, keeping the heading
// within the arc around the facing and the pitch within its limits. Elapsed time plays no part in
// the scaling.
void DCFreeLookBehavior::Update(uint32_t, IDCSubject* subject, DCCameraData* data) {
    data->SetBasePitchLimits(m_limitB, m_limitA);
    const Coord2f delta = subject->GetInputDelta();
    const Quaternion b = data->GetBaseOrientation();
    ASSERTMSG(data->GetParameters().Count() > CAMERA_PARAMETER_PITCH_SCALE,
              "cameraData->GetParameters().Count() > (unsigned)m_cameraParam");
    const float s = data->GetParameters()[CAMERA_PARAMETER_PITCH_SCALE].GetEffectiveValue() * m_speed;
    const Coord3f& up = data->GetUp();
    const Coord3f bf = DCRotate(data->WorldForward(), b);
    const Coord3f ff = DCRotate(data->WorldForward(), subject->GetFacingRotation());
    const float a = DCSignedAngle(bf, ff, up);
    // The yaw range is centred on the angle to the facing, so the new heading stays within half
    // the arc of it. With a 0.8 and arc 1 the range is 0.3..1.3: even without input the view is
    // pulled round by 0.3. An arc of zero or less leaves a half turn either way.
    const float lo = m_arc > 0 ? a - m_arc * 0.5f : -MATH_PI;
    const float hi = m_arc > 0 ? a + m_arc * 0.5f : MATH_PI;
    const float yaw = std::clamp(s * delta.x, lo, hi);
    const Quaternion b1 = DCNormalize(MathQuaternionMultiply(MathQuaternionFromAxisAngle(up, yaw), b));
    float pitch = s * delta.y;
    // The angle from straight down, about 1.57 for a level view. With w 1.5, a pitch of 0.4 and
    // m_limitB 1.7, the pitch is cut to 0.2.
    const float w = DCAcos(MathDot(bf, up * -1.0f));
    if (w + pitch - m_limitB > ANGLE_SLACK)
        pitch = m_limitB - w;
    else if (m_limitA - (w + pitch) > ANGLE_SLACK)
        pitch = m_limitA - w;
    const Coord3f axis = DCRotate(data->WorldRight(), b1);
    const Quaternion b2 = DCNormalize(MathQuaternionMultiply(MathQuaternionFromAxisAngle(axis, pitch), b1));
    // Unless one of the turns exceeds the slack, the base orientation stays untouched.
    if (std::fabs(yaw) > ANGLE_SLACK || std::fabs(pitch) > ANGLE_SLACK)
        data->SetBaseOrientation(b2);
    // Asked for on every update, but Register ignores it while the last request is pending.
    if (m_face)
        Register(&m_listeners[0], subject);
}

void DCZoomBehavior::Update(uint32_t, IDCSubject* subject, DCCameraData* data) {
    TArray<DCCameraParameter>& parameters = data->GetParameters();
    ASSERTMSG(parameters.Count() > CAMERA_PARAMETER_DISTANCE,
              "cameraData->GetParameters().Count() > (unsigned)m_cameraParam");
    DCCameraParameter& distance = parameters[CAMERA_PARAMETER_DISTANCE];
    const float v = distance.GetBlendedValue();
    const float m = distance.DefaultMin(), big = distance.DefaultMax();
    const float z = static_cast<float>(subject->GetZoomSteps());
    // A step is a fraction of the default range, and positive steps move closer. From 400 in a
    // range of 100..600, one step with m_step 0.1 gives 350.
    distance.AddContribution(v - z * m_step * (big - m), m, big, 1.0f);
    // Read again rather than reusing v, since the contribution has just been added.
    data->SetBaseDistance(distance.GetBlendedValue());
}

// The exact values -1, -2 and -3 stand for the parameter's own value, current minimum and current
// maximum, so they cannot be given as literal settings.
float DCParameterRangeBehavior::Resolve(const DCCameraParameter& parameter, float x) const {
    if (x == -1.0f)
        return parameter.GetValue();
    if (x == -2.0f)
        return parameter.CurrentMin();
    if (x == -3.0f)
        return parameter.CurrentMax();
    return x;
}

// The range is set once per activation, whereas Update resolves and sets the default value anew
// each time.
void DCParameterRangeBehavior::OnActivate(DCCameraData* data, IDCSubject*) {
    ASSERTMSG(data->GetParameters().Count() > m_cameraParam,
              "cameraData->GetParameters().Count() > (unsigned)m_cameraParam");
    DCCameraParameter& parameter = data->GetParameters()[m_cameraParam];
    parameter.SetDefaultMin(Resolve(parameter, m_min));
    parameter.SetDefaultMax(Resolve(parameter, m_max));
}

void DCParameterRangeBehavior::Update(uint32_t, IDCSubject*, DCCameraData* data) {
    ASSERTMSG(data->GetParameters().Count() > m_cameraParam,
              "cameraData->GetParameters().Count() > (unsigned)m_cameraParam");
    DCCameraParameter& parameter = data->GetParameters()[m_cameraParam];
    parameter.SetDefaultValue(Resolve(parameter, m_value));
}

void DCParameterRangeBehavior::OnDeactivate(DCCameraData* data, IDCSubject*) {
    ASSERTMSG(data->GetParameters().Count() > m_cameraParam,
              "cameraData->GetParameters().Count() > (unsigned)m_cameraParam");
    DCCameraParameter& parameter = data->GetParameters()[m_cameraParam];
    // Goes back to the parameter's initial settings, not to those found at activation.
    parameter.SetDefaultMin(parameter.InitialMin());
    parameter.SetDefaultMax(parameter.InitialMax());
    parameter.SetDefaultValue(parameter.InitialValue());
}

// Evaluates each curve once at x and applies the result to every parameter in the target mask. A
// curve that yields nothing for this x is skipped.
void DCCurveBehavior::ApplyCurves(DCCameraData* data, float x, float low, float high) const {
    TArray<DCCameraParameter>& parameters = data->GetParameters();
    for (const DCCurve& curve : m_curves) {
        float o;
        if (!curve.Evaluate(x, low, high, &o))
            continue;
        for (unsigned j = 0; j < parameters.Count(); ++j) {
            if (!(m_targetMask & DCMaskParameter(j)))
                continue;
            DCCameraParameter& parameter = parameters[j];
            switch (curve.applicationType) {
                case 0:
                    // The curve's result is a fraction of the current range: with 100..600, a
                    // result of 0.5 contributes 350 at the curve's weight.
                    parameter.AddContribution((parameter.CurrentMax() - parameter.CurrentMin()) * o +
                                                  parameter.CurrentMin(),
                                              parameter.DefaultMin(), parameter.DefaultMax(), curve.weight);
                    break;
                case 1: parameter.AddOffset(o); break;
                case 2: parameter.ScaleMultiplier(o); break;
                default:
                    // An unknown type changes nothing; the remaining parameters and curves still
                    // run.
                    LogPrintfA(LOG_ERROR, "camera: No valid case for switch variable 'curve.GetApplicationType()' (%u)",
                               curve.applicationType);
                    break;
            }
        }
    }
}

// m_source is a stat id when m_fromStat is set, otherwise a mask of camera values. Each source bit
// set runs all the curves once more, with that value and its current range as input.
void DCCurveBehavior::Update(uint32_t, IDCSubject* subject, DCCameraData* data) {
    if (m_fromStat) {
        float current, min, max;
        // Without a character there is no stat to follow.
        if (subject->GetStat(m_source, &current, &min, &max))
            ApplyCurves(data, current, min, max);
        return;
    }
    TArray<DCCameraParameter>& parameters = data->GetParameters();
    // Distance is read from the camera data itself, but its range comes from the distance
    // parameter, which therefore has to exist.
    if ((m_source & DC_MASK_DISTANCE) && parameters.Count() > CAMERA_PARAMETER_DISTANCE)
        ApplyCurves(data, data->GetDistance(), parameters[CAMERA_PARAMETER_DISTANCE].CurrentMin(),
                    parameters[CAMERA_PARAMETER_DISTANCE].CurrentMax());
    for (unsigned i = 0; i < parameters.Count(); ++i)
        if (m_source & DCMaskParameter(i))
            ApplyCurves(data, parameters[i].GetEffectiveValue(), parameters[i].CurrentMin(),
                        parameters[i].CurrentMax());
}
