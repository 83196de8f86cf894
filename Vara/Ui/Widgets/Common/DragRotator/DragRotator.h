#pragma once
// An invisible input widget that turns the pointer's horizontal movement
// over its frame into an angle (a quarter of a degree a unit), with inertia
// after the button is let go: scenes that show a model read GetAngle to
// turn it. It draws nothing and sends no notifications.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Services/Mouse/Mouse.h"

namespace Ui {

constexpr float DRAG_ROTATOR_DEGREES_PER_UNIT = 0.25f;
constexpr uint32_t DRAG_ROTATOR_MOUSE_INPUT = 0x125;
constexpr uint32_t DRAG_ROTATOR_CURSOR = 2;

class IDragRotator {
public:
    virtual void ResetAngle() = 0;
    virtual void SetWrap(uint32_t wrap) = 0;
    virtual float GetAngle() const = 0;

protected:
    ~IDragRotator() = default;
};

void DragRotatorProc(const FrameMsgHeader* hdr, void* in, void* out);

class DragRotator final : public IDragRotator, public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = DragRotatorProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void ResetAngle() override { m_angle = 0; }
    void SetWrap(uint32_t wrap) override { m_wrap = wrap; }
    float GetAngle() const override { return m_angle; }

    // A horizontal movement of d units while dragging.
    void DragStep(float d);
    // The coast of one frame of dt seconds.
    void InertiaStep(float dt);
    bool IsHeld() const { return (m_state & 1) != 0; }
    const MouseMomentum& GetTracker() const { return m_tracker; }

    void OnCreate(void* createParam) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    float m_angle = 0;
    uint32_t m_wrap = 1;
    MouseMomentum m_tracker;
    uint8_t m_state = 0;
    float m_lastX = 0;
};

inline DragRotator* DragRotatorGet(uint32_t frameId) {
    return frameId ? static_cast<DragRotator*>(FrameGetInstance(frameId)) : nullptr;
}

}  // namespace Ui
