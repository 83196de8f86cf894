// Dynamic cameras and camera states: timed activation and blend-out, state
// selection by conditions and delays, and the camera's per-update step.

#include "Vara/DynamicCamera/DCCamera.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Vara/DynamicCamera/DCCameraManager.h"

namespace {

// Counts the blend down; an update of 0 ms right after an activation would
// give a weight of 0, so the weight starts at the first millisecond's.
float BlendInPercent(uint32_t total, uint32_t remaining) {
    // A zero blend time means full weight at once, and returning here also keeps the division
    // below from dividing by zero.
    if (total == 0)
        return 1.0f;
    // Needs remaining <= total, or the unsigned subtraction wraps. With total 500 and remaining
    // 375 the weight is 125/500 = 0.25; with remaining still 500 it is 1/500, which keeps the
    // callers' "> 0" asserts true.
    const uint32_t done = total - remaining;
    return static_cast<float>(done ? done : 1u) / static_cast<float>(total);
}

// Stops at 0 where a plain unsigned subtraction would wrap: 30 ms left and 50 ms elapsed gives 0.
uint32_t CountDown(uint32_t remaining, uint32_t elapsed) { return remaining > elapsed ? remaining - elapsed : 0; }

}  // namespace

// --- States -----------------------------------------------------------------

void DCCameraState::Init(const TArray<IDCBehavior*>& behaviors, const TArray<IDCCondition*>& conditions,
                         IDCFinalizer* finalizer, uint32_t activationTime, uint32_t deactivationDelay,
                         uint32_t orientationMode) {
    m_behaviors = behaviors;
    m_conditions = conditions;
    m_finalizer = finalizer;
    m_activationTime = activationTime;
    m_deactivationDelay = deactivationDelay;
    m_orientationMode = orientationMode;
    m_delayCountdown = m_activationRemaining = 0;
    m_activationState = CAMERA_STATE_ACTIVATION_STATE_DEACTIVATED;
    m_activationPercent = 0;
}

void DCCameraState::NotifyDeactivate(DCCameraData* data, IDCSubject* subject) {
    for (IDCBehavior* behavior : m_behaviors)
        behavior->OnDeactivate(data, subject);
}

void DCCameraState::Activate(DCCameraData* data, IDCSubject* subject) {
    ASSERTMSG(m_activationState != CAMERA_STATE_ACTIVATION_STATE_ACTIVATED,
              "m_activationState != CAMERA_STATE_ACTIVATION_STATE_ACTIVATED");
    // Behaviours hear OnActivate only from the fully deactivated state. A state turned back during
    // its blend-out has not sent OnDeactivate yet, so a second OnActivate would break the pairing.
    if (m_activationState == CAMERA_STATE_ACTIVATION_STATE_DEACTIVATED)
        for (IDCBehavior* behavior : m_behaviors)
            behavior->OnActivate(data, subject);
    // A state turned back while blending out resumes from where it was.
    m_activationRemaining = MathRoundToUnsigned((1.0f - m_activationPercent) * static_cast<float>(m_activationTime));
    // Example of the resume: at weight 0.25 with a time of 400 ms, 300 ms remain, so a following
    // 20 ms update gives 120/400 = 0.3.
    m_activationState = CAMERA_STATE_ACTIVATION_STATE_ACTIVATED;
    m_delayCountdown = 0;
}

void DCCameraState::Deactivate(bool forced, IDCSubject* subject, DCCameraData* data) {
    // A state that is already blending out is left alone, so its remaining time does not start
    // over.
    if (m_activationState != CAMERA_STATE_ACTIVATION_STATE_ACTIVATED)
        return;
    // With a delay, an unforced call only starts the countdown. The state stays activated and
    // keeps updating until Update calls back with forced set.
    if (!forced && m_deactivationDelay) {
        m_delayCountdown = m_deactivationDelay;
        return;
    }
    m_activationState = m_activationTime > 0 ? CAMERA_STATE_ACTIVATION_STATE_DEACTIVATING
                                             : CAMERA_STATE_ACTIVATION_STATE_DEACTIVATED;
    // The blend-out starts from the weight reached so far: at 0.5 of 400 ms, 200 ms remain, and
    // Update's remaining / time continues from 0.5 without a jump.
    m_activationRemaining = MathRoundToUnsigned(static_cast<float>(m_activationTime) * m_activationPercent);
    // Without a blend-out the camera skips this state from now on, so Update cannot send the
    // notification and it has to happen here.
    if (m_activationTime == 0)
        NotifyDeactivate(data, subject);
}

void DCCameraState::ForceDeactivate(DCCameraData* data, IDCSubject* subject) {
    // A deactivated state has already told its behaviours; returning here avoids a second
    // OnDeactivate.
    if (m_activationState == CAMERA_STATE_ACTIVATION_STATE_DEACTIVATED)
        return;
    m_delayCountdown = m_activationRemaining = 0;
    // A state cut off starts its next activation from the beginning.
    m_activationPercent = 0;
    m_activationState = CAMERA_STATE_ACTIVATION_STATE_DEACTIVATED;
    NotifyDeactivate(data, subject);
}

bool DCCameraState::ConditionsMet(uint32_t elapsedMs, IDCSubject* subject, DCCameraData* data) {
    // Stops at the first condition that fails, so the conditions after it are not evaluated and do
    // not see this elapsed time. An empty list counts as met, which makes such a state win over
    // all states behind it.
    for (IDCCondition* condition : m_conditions)
        if (!condition->Evaluate(elapsedMs, subject, data))
            return false;
    return true;
}

void DCCameraState::Update(uint32_t elapsedMs, IDCSubject* subject, DCCameraData* data) {
    ASSERTMSG(m_activationState == CAMERA_STATE_ACTIVATION_STATE_ACTIVATED ||
                  m_activationState == CAMERA_STATE_ACTIVATION_STATE_DEACTIVATING,
              "(m_activationState == CAMERA_STATE_ACTIVATION_STATE_ACTIVATED) || (m_activationState == "
              "CAMERA_STATE_ACTIVATION_STATE_DEACTIVATING)");
    m_activationRemaining = CountDown(m_activationRemaining, elapsedMs);
    if (m_activationState == CAMERA_STATE_ACTIVATION_STATE_DEACTIVATING) {
        m_activationPercent = m_activationTime ? static_cast<float>(m_activationRemaining) / m_activationTime : 0;
        // The end of the blend-out: behaviours get OnDeactivate in place of this update's Update.
        if (m_activationPercent <= 0) {
            m_activationState = CAMERA_STATE_ACTIVATION_STATE_DEACTIVATED;
            NotifyDeactivate(data, subject);
            return;
        }
    } else {
        m_activationPercent = BlendInPercent(m_activationTime, m_activationRemaining);
        if (m_deactivationDelay && m_delayCountdown) {
            if (elapsedMs > m_delayCountdown) {
                m_delayCountdown = 0;
                // Forced, because an unforced call would just start the delay again.
                Deactivate(true, subject, data);
                // With an activation time of 0 the state is now off and its behaviours have been
                // notified, so they must not be updated. Otherwise the blend-out has begun and
                // they still run in this update.
                if (IsDeactivated())
                    return;
            } else {
                m_delayCountdown -= elapsedMs;
            }
        }
    }
    ASSERTMSG(m_activationPercent > 0.0f, "m_activationPercent > 0.0f");
    // The state's behaviours run under its own orientation mode. The previous mode is put back so
    // that other states, and the modifiers after them, see the one the camera chose.
    const uint32_t previousMode = data->GetOrientationMode();
    data->SetOrientationMode(m_orientationMode);
    for (IDCBehavior* behavior : m_behaviors)
        behavior->Update(elapsedMs, subject, data);
    data->SetOrientationMode(previousMode);
}

// --- Cameras ----------------------------------------------------------------

void DCCamera::Init(const char16_t* name, IDCFinalizer* defaultFinalizer, const TArray<IDCStateModifier*>& modifiers,
                    IDCSubject* subject, uint32_t defaultOrientationMode) {
    m_name = name ? name : u"";
    m_defaultFinalizer = defaultFinalizer;
    m_modifiers = modifiers;
    m_subject = subject;
    m_defaultOrientationMode = defaultOrientationMode;
    m_activationState = CAMERA_ACTIVATION_STATE_DEACTIVATED;
    // -1 stands for no active state; other values index m_states.
    m_activeState = -1;
    m_activationTime = m_activationRemaining = 0;
    m_activationPercent = 0;
    m_initialized = true;
}

// The active state's finalizer takes precedence; without an active state, or when that state has
// none, the camera's default applies, which may be null.
IDCFinalizer* DCCamera::CurrentFinalizer() const {
    if (m_activeState >= 0 && m_states[static_cast<unsigned>(m_activeState)].GetFinalizer())
        return m_states[static_cast<unsigned>(m_activeState)].GetFinalizer();
    return m_defaultFinalizer;
}

void DCCamera::Activate(uint32_t time, const DCCameraData& managerData) {
    if (m_activationState == CAMERA_ACTIVATION_STATE_DEACTIVATED)
        m_activationPercent = 0;
    m_activationTime = m_activationRemaining = time;
    m_activationState = CAMERA_ACTIVATION_STATE_ACTIVATED;
    // Seeds the camera with the manager's current pose and parameters, so its behaviours start
    // from the present view. This comes before OnActivate, since Init would overwrite any pose
    // they write there.
    m_data.Init(managerData.GetPivot(), managerData.GetOrientation(), managerData.GetPitchLimits(),
                managerData.GetDistance(), managerData.WorldUp(), managerData.WorldForward(),
                managerData.WorldRight(), managerData.GetParameters(), m_defaultOrientationMode);
    for (IDCBehavior* behavior : m_behaviors)
        behavior->OnActivate(&m_data, m_subject);
}

void DCCamera::EndActivation() {
    for (IDCBehavior* behavior : m_behaviors)
        behavior->OnDeactivate(&m_data, m_subject);
    // States that are already off ignore this call, so only behaviours of running states are
    // notified.
    for (DCCameraState& state : m_states)
        state.ForceDeactivate(&m_data, m_subject);
    m_activeState = -1;
}

void DCCamera::Deactivate(uint32_t time) {
    const bool was = m_activationState == CAMERA_ACTIVATION_STATE_DEACTIVATED;
    m_activationState = time > 0 ? CAMERA_ACTIVATION_STATE_DEACTIVATING : CAMERA_ACTIVATION_STATE_DEACTIVATED;
    m_activationTime = m_activationRemaining = time;
    // With a time of 0 no blend-out Update follows, so the activation ends here. The earlier state
    // is checked so that a camera already off does not notify its behaviours twice.
    if (!was && m_activationState == CAMERA_ACTIVATION_STATE_DEACTIVATED)
        EndActivation();
}

void DCCamera::SelectState(uint32_t elapsedMs) {
    int candidate = -1;
    // Index order is priority: the first state whose conditions hold wins, and later ones are not
    // evaluated in this update.
    for (unsigned i = 0; i < m_states.Count(); ++i)
        if (m_states[i].ConditionsMet(elapsedMs, m_subject, &m_data)) {
            candidate = static_cast<int>(i);
            break;
        }
    if (m_activeState >= 0 && m_activeState != candidate) {
        DCCameraState& active = m_states[static_cast<unsigned>(m_activeState)];
        // While the delay runs, the old state stays active and the candidate has to wait, even one
        // with a lower index.
        if (active.HasPendingDeactivation())
            return;
        if (!active.IsDeactivating()) {
            active.Deactivate(false, m_subject, &m_data);
            // The call above either started a delay, which keeps the state active, or began its
            // end.
            if (active.HasPendingDeactivation())
                return;
        }
        // The released state may still be blending out; Update keeps running it although it is no
        // longer the active one.
        m_activeState = -1;
    }
    if (candidate >= 0) {
        DCCameraState& next = m_states[static_cast<unsigned>(candidate)];
        // An activated candidate just stays on; activating it again would trip the assert in
        // Activate. One that is blending out is turned back.
        if (next.IsDeactivated() || next.IsDeactivating())
            next.Activate(&m_data, m_subject);
        m_activeState = candidate;
    }
}

void DCCamera::Update(uint32_t elapsedMs, DCCameraManager* manager) {
    ASSERTMSG(m_activationState == CAMERA_ACTIVATION_STATE_ACTIVATED ||
                  m_activationState == CAMERA_ACTIVATION_STATE_DEACTIVATING,
              "(m_activationState == CAMERA_ACTIVATION_STATE_ACTIVATED) || (m_activationState == "
              "CAMERA_ACTIVATION_STATE_DEACTIVATING)");
    m_activationRemaining = CountDown(m_activationRemaining, elapsedMs);
    if (m_activationState == CAMERA_ACTIVATION_STATE_DEACTIVATING) {
        // After Deactivate(400) and 100 ms the weight is 300/400 = 0.75. At 0 the camera ends and
        // pushes nothing more.
        m_activationPercent = m_activationTime ? static_cast<float>(m_activationRemaining) / m_activationTime : 0;
        if (m_activationPercent <= 0) {
            m_activationState = CAMERA_ACTIVATION_STATE_DEACTIVATED;
            EndActivation();
            return;
        }
        // Blending out: the camera holds still.
        manager->Data().PushTransform(m_data, m_activationPercent);
        return;
    }
    m_activationPercent = BlendInPercent(m_activationTime, m_activationRemaining);
    ASSERTMSG(m_activationPercent > 0.0f, "m_activationPercent > 0.0f");
    // Runs before the reset and the refresh below, so conditions see the camera data as the last
    // update left it.
    SelectState(elapsedMs);
    m_data.SetOrientationMode(m_activeState >= 0 ? m_states[static_cast<unsigned>(m_activeState)].GetOrientationMode()
                                                 : m_defaultOrientationMode);
    // Must precede the behaviours: it clears the parameters' contributions and would wipe out what
    // they add.
    m_data.Reset();
    m_subject->Refresh(elapsedMs);
    for (IDCBehavior* behavior : m_behaviors)
        behavior->Update(elapsedMs, m_subject, &m_data);
    // Covers all states, not just the active one, since several can be blending out together. They
    // run after the camera's behaviours, so a base value they set replaces the camera's.
    for (unsigned i = 0; i < m_states.Count(); ++i) {
        DCCameraState& state = m_states[i];
        if (state.IsDeactivated())
            continue;
        state.Update(elapsedMs, m_subject, &m_data);
        // A state without blend time can switch off inside its own Update when its delay runs out.
        // Clearing the index keeps modifiers and CurrentFinalizer from using it.
        if (static_cast<int>(i) == m_activeState && state.IsDeactivated())
            m_activeState = -1;
    }
    // Modifiers come after all behaviours so they work on finished base values. Each gets either
    // Apply or Skip in an update.
    for (IDCStateModifier* modifier : m_modifiers) {
        if (modifier->AppliesToAllStates() || modifier->AppliesToState(m_activeState))
            modifier->Apply(elapsedMs, &m_data);
        else
            modifier->Skip();
    }
    // PushTransform reads current values, so they have to be taken from the base values first.
    m_data.Finalize();
    manager->Data().PushTransform(m_data, m_activationPercent);
}

void DCCamera::Publish(const DCCameraData& managerData, bool destroying) {
    // A camera being destroyed may already be deactivated, so the state check is lifted for it.
    ASSERTMSG(destroying || m_activationState == CAMERA_ACTIVATION_STATE_ACTIVATED ||
                  m_activationState == CAMERA_ACTIVATION_STATE_DEACTIVATING,
              "destroying || (m_activationState == CAMERA_ACTIVATION_STATE_ACTIVATED) || (m_activationState == "
              "CAMERA_ACTIVATION_STATE_DEACTIVATING)");
    m_subject->Publish(managerData);
}
