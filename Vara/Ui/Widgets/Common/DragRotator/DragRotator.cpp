// The drag rotator.

#include "Vara/Ui/Widgets/Common/DragRotator/DragRotator.h"

namespace Ui {

// Turns the pointer's horizontal drag into an angle that coasts on after the release. A press
// stores its x, each held move passes the difference to DragStep, and the release clears the held
// bit. Frame updates reach InertiaStep, which adds the momentum that DragStep fed into the
// tracker.
void DragRotatorProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<DragRotator>::Proc(hdr, in, out); }

void DragRotator::OnCreate(void*) {
    m_angle = 0;
    m_wrap = 1;
    m_tracker.Init();
    FrameSetMouseInput(m_frameId, DRAG_ROTATOR_MOUSE_INPUT);
    FrameSetCursor(m_frameId, DRAG_ROTATOR_CURSOR);
}

void DragRotator::DragStep(float d) {
    m_angle += d * DRAG_ROTATOR_DEGREES_PER_UNIT;
    // One turn is taken off and the sign is kept: 359.5 plus a move of 4 units makes 360.5, stored
    // as 0.5.
    if (m_wrap) {
        if (m_angle >= 360)
            m_angle -= 360;
        else if (m_angle <= -360)
            m_angle += 360;
    }
    m_tracker.AddDelta(Coord2f{d, d});
}

// Decay stands first in the test, so it runs during a press too; only the angle waits for the
// release.
void DragRotator::InertiaStep(float dt) {
    // The coast never wraps: the next drag step brings the angle back.
    if (m_tracker.Decay(dt) && !IsHeld())
        m_angle += m_tracker.velocity.x * DRAG_ROTATOR_DEGREES_PER_UNIT;
}

void DragRotator::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_MOUSE_DOWN:
        m_state |= 1;
        m_lastX = static_cast<const FrameMouseRecord*>(in)->x;
        return;
    case FRAME_MSG_MOUSE_MOVE: {
        // The held press's moves, in the frame's units.
        const auto* mouse = static_cast<const FrameMouseRecord*>(in);
        if (!IsHeld())
            return;
        const float d = mouse->x - m_lastX;
        m_lastX = mouse->x;
        if (d != 0)
            DragStep(d);
        return;
    }
    case FRAME_MSG_MOUSE_UP: m_state &= ~1; return;
    case FRAME_MSG_UPDATE:
        if (in)
            InertiaStep(static_cast<const FrameUpdateRecord*>(in)->elapsed);
        return;
    default: return;
    }
}

}  // namespace Ui
