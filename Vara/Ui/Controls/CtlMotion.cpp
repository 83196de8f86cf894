// Shared motion of the game controls.

#include "Vara/Ui/Controls/CtlMotion.h"

#include <cmath>

#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"

void CtlWipe::SetState(uint32_t state) {
    if (state == WIPE_IN) {
        if (m_state == WIPE_IN || m_state == SHOWN)
            return;
        m_state = WIPE_IN;
        m_in = 0;
        m_out = 0;
    } else if (state == WIPE_OUT) {
        if (m_state == WIPE_OUT || m_state == HIDDEN)
            return;
        m_state = WIPE_OUT;
        m_out = 0;
    }
}

void CtlWipe::Advance(float dt) {
    const float step = m_duration > 0 ? dt / m_duration : 1.0f;
    if (m_state == WIPE_IN) {
        m_in = std::fmin(1.0f, m_in + step);
        if (m_in >= 1.0f)
            m_state = SHOWN;
    } else if (m_state == WIPE_OUT) {
        m_out = std::fmin(1.0f, m_out + step);
        if (m_out >= 1.0f)
            m_state = HIDDEN;
    }
}

void CtlButtonFeedback::Init(uint32_t frame) {
    frameId = frame;
    pressed = 0;
    disabled = 1;
    hover = 0;
    press = 0;
    SetDisabled(false);
}

void CtlButtonFeedback::Stop() {
    FrameTweenStop(&disabled);
    FrameTweenStop(&hover);
    FrameTweenStop(&press);
}

void CtlButtonFeedback::SetDisabled(bool on) {
    FrameTweenStop(&disabled);
    FrameTweenStart(frameId, &disabled, CTL_FEEDBACK_DISABLED_SECONDS, on ? 1.0f : 0.0f, FRAME_TWEEN_SMOOTHERSTEP,
                    FRAME_TWEEN_FLAG_INVALIDATE, nullptr, nullptr);
}

void CtlButtonFeedback::SetPressed(bool on) {
    pressed = on;
    FrameTweenStop(&press);
    FrameTweenStart(frameId, &press, CTL_FEEDBACK_PRESS_SECONDS, on ? 1.0f : 0.0f, FRAME_TWEEN_SMOOTHERSTEP,
                    FRAME_TWEEN_FLAG_INVALIDATE, nullptr, nullptr);
}

void CtlButtonFeedback::UpdateHover() {
    const bool over = FrameHasMouseFocus(frameId);
    FrameTweenStop(&hover);
    FrameTweenStart(frameId, &hover, over ? CTL_FEEDBACK_HOVER_IN_SECONDS : CTL_FEEDBACK_HOVER_OUT_SECONDS,
                    over ? 1.0f : 0.0f, FRAME_TWEEN_SMOOTHERSTEP, FRAME_TWEEN_FLAG_INVALIDATE, nullptr, nullptr);
}

void CtlButtonFeedback::OnDrag(const FrameMouseRecord& record) {
    if (!(record.buttonState & 1))
        return;
    const uint32_t now = FrameIsEffectivelyEnabled(frameId) && record.over;
    if (now != pressed)
        SetPressed(now != 0);
}

void CtlDragTracker::Begin(Coord2f point) {
    running = true;
    dragged = false;
    start = point;
}

bool CtlDragTracker::Move(Coord2f point) {
    if (!running || dragged)
        return false;
    const float dx = point.x - start.x, dy = point.y - start.y;
    if (dx * dx + dy * dy <= threshold2)
        return false;
    dragged = true;
    return true;
}

void CtlButtonArtAdd(uint32_t frameId, const Rect2f& rect, float hover, float press, float disabled, uint32_t tint,
                     uint32_t shade, uint32_t accentAlpha) {
    (void)shade, (void)accentAlpha;
    FrameContentParams params;
    params.SetLayer(0);
    params.SetModelRect(rect);
    params.SetColor(tint);
    params.SetInnerRect(CtlButtonShading(hover, press, disabled));
    CtlArtAddQuad(frameId, &params, 0, nullptr, 0);
}

Matrix43 CtlUvRotate90(uint32_t turns) {
    // (u, v) -> (v, 1 - u) is a quarter turn back.
    Matrix43 m;
    Ui::UiMathUvRotate90(&m, -static_cast<int32_t>(turns & 3));
    return m;
}
