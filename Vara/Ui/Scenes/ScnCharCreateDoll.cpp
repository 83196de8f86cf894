#include "Vara/Ui/Scenes/ScnCharCreateDoll.h"

#include "Engine/Controls/CtlInstance.h"

namespace {

constexpr float DOLL_FULL_TURN = 6.2831853f;
constexpr float DOLL_WIDGET_HEIGHT = 32;

class CDollRotation final : public CCtlController {
public:
    float m_angle = 0;
    bool m_dragging = false;
    float m_dragX = 0;

    void OnCreate(void*) override { FrameSetMouseInput(m_frameId, 0x11F); }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{record->maxWidth, DOLL_WIDGET_HEIGHT};
    }
    void OnFrameMsg(uint32_t msgId, void*, void*) override {
        switch (msgId) {
        case FRAME_MSG_MOUSE_DOWN:
            m_dragging = FrameCaptureMouse(m_frameId);
            m_dragX = FrameGetPointerPos().x;
            break;
        case FRAME_MSG_MOUSE_MOVE:
            if (m_dragging) {
                const float x = FrameGetPointerPos().x;
                const float width = FrameGetSize(m_frameId).x;
                if (width > 0)
                    m_angle += (x - m_dragX) / width * DOLL_FULL_TURN;
                m_dragX = x;
            }
            break;
        case FRAME_MSG_MOUSE_UP:
            if (m_dragging)
                FrameReleaseMouse();
            m_dragging = false;
            break;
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
        widget->m_angle = radians;
}
