// Shared motion of the game controls.

#include "Vara/Ui/Controls/CtlMotion.h"

#include <cmath>

#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"

void CtlSpringStep(float smoothTime, float dt, float target, float* value, float* velocity) {
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float e = 1.0f / (1.0f + x + x * x * 0.5f + x * x * x / 6.0f);
    const float change = *value - target;
    const float t = (*velocity + omega * change) * dt;
    *velocity = (*velocity - omega * t) * e;
    *value = target + (change + t) * e;
}

bool CtlSpring::Advance(float dt, float epsilon) {
    if (std::fabs(current - target) <= epsilon) {
        Snap();
        return false;
    }
    CtlSpringStep(smoothTime, dt, target, &current, &velocity);
    return true;
}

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
    Matrix43 m = FrameTextureRectTransform(Rect2f{0, 0, 1, 1});
    for (uint32_t i = 0; i < (turns & 3); ++i) {
        // New u = old v, new v = 1 - old u, applied after what m already does.
        Matrix43 r = m;
        for (int c = 0; c < 4; ++c) {
            r.m[0][c] = m.m[1][c];
            r.m[1][c] = -m.m[0][c];
        }
        r.m[1][3] += 1.0f;
        m = r;
    }
    return m;
}
