// The world map's opening and closing.

#include "Vara/Ui/Widgets/WorldMap/WmTransition.h"

#include <algorithm>

#include "Core/Basics/Assert.h"

namespace Ui::WorldMap {

namespace {

// Drives one progress value between 0 and 1 and derives the map's opacity, magnification and world
// blend from it. StartOpening and StartClosing choose the direction through SetState, Advance
// moves the progress by the elapsed seconds over the duration, and Step recomputes the derived
// values and reports a changed alpha. Init has to come first, because Advance divides by the
// duration it sets.
float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

}  // namespace

void WmTransitionHelper::Init(IWmTransitionView* view, float duration, IWmTransitionNotify* notify) {
    m_view = view;
    // A duration of zero or less becomes a millisecond, which keeps the divisions in Advance
    // defined.
    m_duration = duration > 0.0f ? duration : 0.001f;
    m_notify = notify;
}

void WmTransitionHelper::Clear() {
    *this = WmTransitionHelper();
}

void WmTransitionHelper::SetState(uint32_t state) {
    const bool wasActive = IsActive();
    const uint32_t old = m_state;
    m_state = state;
    switch (state) {
    case WM_TRANSITION_OPENING:
    case WM_TRANSITION_OPEN: break;
    case WM_TRANSITION_CLOSING:
        ASSERTMSG(m_view, "m_renderer != NULL");
        m_closingFor = 0.0f;
        if (m_view)
            m_view->ReturnToPlayer();
        break;
    case WM_TRANSITION_CLOSED:
        if (m_notify)
            m_notify->OnTransitionClosed();
        return;
    default: ASSERTMSG(false, "No valid case for switch variable 'm_transitionState'"); return;
    }
    // Turning from opening to closing midway keeps IsActive true, so no change is reported and the
    // progress runs back from where it stood.
    if (wasActive != IsActive() && m_notify && old != m_state)
        m_notify->OnTransitionActiveChanged(IsActive());
}

void WmTransitionHelper::StartOpening() {
    if (m_state != WM_TRANSITION_OPENING && m_state != WM_TRANSITION_OPEN)
        SetState(WM_TRANSITION_OPENING);
}

void WmTransitionHelper::StartClosing() {
    if (m_state == WM_TRANSITION_OPENING || m_state == WM_TRANSITION_OPEN)
        SetState(WM_TRANSITION_CLOSING);
}

void WmTransitionHelper::Step(float delta) {
    // Until the view settles the progress stands still; with a duration of 0.6 the wait ends after
    // 1.6 seconds at the latest.
    if (m_state == WM_TRANSITION_CLOSING && m_view && m_view->GetDistanceToTarget() > SETTLE_DISTANCE &&
        m_closingFor < m_duration + SETTLE_GRACE)
        return;
    m_progress = Clamp01(m_progress + delta);
    m_worldBlend = Clamp01(m_progress / 0.8f);
    const float alpha = Clamp01((m_progress - 0.1f) / 0.9f);
    // At progress 0.5 the clamped part is 0.4 / 0.8 = 0.5, so the scale is 20 - 9.5 = 10.5.
    m_scale = 20.0f - 19.0f * Clamp01((m_progress - 0.1f) / 0.8f);
    m_late = Clamp01((m_progress - 0.9f) / 0.1f);
    if (alpha != m_alpha) {
        m_alpha = alpha;
        if (m_notify)
            m_notify->OnTransitionAlpha(alpha);
    }
}

void WmTransitionHelper::Advance(float seconds) {
    switch (m_state) {
    case WM_TRANSITION_OPENING:
        Step(seconds / m_duration);
        if (m_progress >= 1.0f) {
            m_progress = 1.0f;
            SetState(WM_TRANSITION_OPEN);
        }
        break;
    case WM_TRANSITION_CLOSING:
        m_closingFor += seconds;
        Step(-seconds / m_duration);
        if (m_progress <= 0.0f) {
            m_progress = 0.0f;
            // The state is already closed when the callback runs, so a StartOpening made from
            // inside it takes effect.
            m_state = WM_TRANSITION_CLOSED;
            if (m_notify)
                m_notify->OnTransitionClosed();
        }
        break;
    case WM_TRANSITION_OPEN:
    case WM_TRANSITION_CLOSED: break;
    default: ASSERTMSG(false, "No valid case for switch variable 'm_transitionState'"); break;
    }
}

}  // namespace Ui::WorldMap
