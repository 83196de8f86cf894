/*
 * Keeps one angle that a horizontal drag changes and that the scenes read or set by frame id.
 * Mouse presses and moves feed a momentum tracker, and each move during a drag turns the doll by
 * the distance moved. After the release the frame update goes on turning it by the tracker's
 * velocity until Decay answers false. The free functions check the frame's class before they use
 * the instance, so a wrong id sets nothing.
 */
#include "Vara/Ui/Scenes/ScnCharCreateDoll.h"

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Services/Mouse/Mouse.h"

namespace {

constexpr float DOLL_FULL_TURN = 6.2831853f;
constexpr float DOLL_WIDGET_HEIGHT = 32;

// Dragging turns the doll; let go while it moves and it turns on, slowing
// down, until it stops or is grabbed again.
class CDollRotation final : public CCtlController {
public:
    float m_angle = 0;
    bool m_dragging = false;
    bool m_coasting = false;
    Ui::MouseMomentum m_momentum;

    void OnCreate(void*) override {
        FrameSetMouseInput(m_frameId, 0x11F);
        FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{record->maxWidth, DOLL_WIDGET_HEIGHT};
    }
    // The angle is not wrapped: on a widget 300 units wide a drag of 150 adds half a turn, about
    // 3.14, and further drags add to that. The width test keeps a frame without a size from
    // dividing by zero.
    void Turn(float dx) {
        const float width = FrameGetSize(m_frameId).x;
        if (width > 0)
            m_angle += dx / width * DOLL_FULL_TURN;
    }
    // A coast still running would turn the doll on from the new angle, so it ends here with its
    // speed. A drag in progress goes on from the new angle.
    void SetAngle(float radians) {
        m_angle = radians;
        m_coasting = false;
        m_momentum.velocity = Coord2f{0, 0};
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        switch (msgId) {
        case FRAME_MSG_MOUSE_DOWN:
            // The press itself routes the moves and the release here (the
            // frame layer refuses a capture while a button is held).
            m_dragging = true;
            m_coasting = false;
            m_momentum.Init();
            m_momentum.position = Coord2f{in ? static_cast<const FrameMouseRecord*>(in)->x : 0.0f, 0};
            break;
        case FRAME_MSG_MOUSE_MOVE:
            if (m_dragging && in) {
                const float before = m_momentum.position.x;
                m_momentum.SetPosition(Coord2f{static_cast<const FrameMouseRecord*>(in)->x, 0});
                Turn(m_momentum.position.x - before);
            }
            break;
        case FRAME_MSG_MOUSE_UP:
            // A release without a drag starts no coast.
            if (m_dragging)
                m_coasting = true;
            m_dragging = false;
            break;
        case FRAME_MSG_UPDATE: {
            const float dt = in ? static_cast<const FrameUpdateRecord*>(in)->elapsed : 0.0f;
            // A pointer held still while dragging takes the speed out too.
            if (m_dragging)
                m_momentum.Decay(dt);
            else if (m_coasting && (m_coasting = m_momentum.Decay(dt)))
                Turn(m_momentum.velocity.x);
            break;
        }
        default:
            break;
        }
    }
};

CDollRotation* Widget(uint32_t frameId) {
    return frameId && FrameHasClass(frameId, ScnDollRotationProc) ? static_cast<CDollRotation*>(FrameGetInstance(frameId))
                                                                   : nullptr;
}

}  // namespace

void ScnDollRotationProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CDollRotation>::Proc(hdr, in, out);
}

float ScnDollRotationGetAngle(uint32_t frameId) {
    const CDollRotation* widget = Widget(frameId);
    return widget ? widget->m_angle : 0.0f;
}

void ScnDollRotationSetAngle(uint32_t frameId, float radians) {
    if (CDollRotation* widget = Widget(frameId))
        widget->SetAngle(radians);
}
