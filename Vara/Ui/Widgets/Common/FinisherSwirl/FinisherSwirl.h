#pragma once
// A small animated glow: two copies of a glow texture spin in opposite
// directions about the widget's centre while a trail texture points along
// the direction the widget last moved on screen. The owner that moves it
// (the head of a flying spark) reads its screen velocity from it.
//
// Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Controls/CtlInstance.h"

namespace Ui {

constexpr uint32_t FINISHER_SWIRL_TRAIL_ART = 198474;
constexpr uint32_t FINISHER_SWIRL_GLOW_ART = 198473;
constexpr float FINISHER_SWIRL_ART_SIZE = 256;
constexpr float FINISHER_SWIRL_TURNS_PER_SECOND = 0.25f;

class IFinisherSwirl {
public:
    virtual Coord2f GetVelocity() const = 0;
    virtual void SetColors(const uint32_t* trail, const uint32_t* glow) = 0;
    virtual void SetScale(float sizeScale, float glowScale) = 0;

protected:
    ~IFinisherSwirl() = default;
};

void FinisherSwirlProc(const FrameMsgHeader* hdr, void* in, void* out);

class FinisherSwirl final : public IFinisherSwirl, public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = FinisherSwirlProc;

    Coord2f GetVelocity() const override { return m_velocity; }
    void SetColors(const uint32_t* trail, const uint32_t* glow) override;
    void SetScale(float sizeScale, float glowScale) override;

    float GetSpin() const { return m_spin; }
    Coord2f GetDirection() const { return m_direction; }
    // One frame of dt seconds.
    void Step(float dt);

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    Coord2f Centre() const;
    void Draw();

    uint32_t m_glowColor = 0xFFE3C521;
    uint32_t m_trailColor = 0xFFDCBC70;
    float m_spin = 0;
    float m_glowScale = 1;
    float m_sizeScale = 0.1f;
    Coord2f m_direction{0, 0};
    Coord2f m_lastCentre;
    Coord2f m_velocity{0, 0};
    bool m_placed = false;
};

inline FinisherSwirl* FinisherSwirlGet(uint32_t frameId) {
    return frameId ? static_cast<FinisherSwirl*>(FrameGetInstance(frameId)) : nullptr;
}

}  // namespace Ui
