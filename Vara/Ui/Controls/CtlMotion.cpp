// Shared motion of the game controls.

#include "Vara/Ui/Controls/CtlMotion.h"

#include <cmath>

#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"

// Moves a highlight wipe and the hover, press and disabled amounts of a button, and turns such
// amounts into quad parameters. SetState picks the direction of a wipe, and Advance carries it on
// until progress reaches 1 and the state comes to rest. The button amounts live in tweens that
// need the frame id, so Init has to run before the other feedback calls.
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
    // A duration of zero or less finishes the wipe in one step; with 0.5 s, a dt of 0.1 adds 0.2.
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
    disabled.Init(frame, 1, 0, 0);
    hover = Ui::MouseHoverGlow{};
    hover.frameId = frame;
    press = Ui::MouseHighlightTween{};
    press.frameId = frame;
    SetDisabled(false);
}

void CtlButtonFeedback::Stop() {
    disabled.Stop();
    hover.Stop();
    press.Stop();
}

void CtlButtonFeedback::SetDisabled(bool on) { disabled.Set(on); }

void CtlButtonFeedback::SetPressed(bool on) {
    pressed = on;
    press.Set(on);
}

void CtlButtonFeedback::UpdateHover() { hover.Update(); }

void CtlButtonFeedback::OnDrag(const FrameMouseRecord& record) {
    if (!(record.buttonState & 1))
        return;
    // A disabled frame counts as not pressed even under the pointer. The tween is set only when
    // this differs from pressed, not on each move.
    const uint32_t now = FrameIsEffectivelyEnabled(frameId) && record.over;
    if (now != pressed)
        SetPressed(now != 0);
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
    // The mask keeps the turn count in 0..3 before it is negated, so 5 turns become -1.
    Ui::UiMathUvRotate90(&m, -static_cast<int32_t>(turns & 3));
    return m;
}
