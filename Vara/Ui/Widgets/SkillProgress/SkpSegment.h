#pragma once
// One fillable piece of a cast bar: it fills from left to right over its
// time range, shows a stop look when interrupted and a flash when
// completed. It advances its own timers every frame, scaled by the
// character's skill speed, so its bar only sends it state changes.
//
// Made with FrameCreate(SkpSegmentProc). Client context thread only.

#include <cmath>
#include <cstdint>

#include "Engine/Controls/CtlInstance.h"

namespace Ui {

enum SkpSegmentMsg : uint32_t {
    SKP_SEGMENT_MSG_STOP = 77,
    SKP_SEGMENT_MSG_START = 78,
    SKP_SEGMENT_MSG_COMPLETE = 79,
    SKP_SEGMENT_MSG_SET_RANGE = 80,   // in: const float[3] {start, end, total} seconds
    SKP_SEGMENT_MSG_SET_SCHEME = 81,  // in: the scheme number itself (0 to 5)
    SKP_SEGMENT_MSG_SET_SPEED = 82,   // in: const float*
};

enum SkpSegmentState : uint32_t {
    SKP_SEGMENT_STOPPED = 0,
    SKP_SEGMENT_COMPLETE = 1,
    SKP_SEGMENT_IDLE = 2,
    SKP_SEGMENT_FILLING = 3,
};

namespace SkpSegmentArt {
constexpr uint32_t BASE = 0x30731;
constexpr uint32_t FILL_CHANNEL = 0x30733;
constexpr uint32_t FILL = 0x30734;  // also the complete flash
constexpr uint32_t GLOW = 0x30732;
}  // namespace SkpSegmentArt

void SkpSegmentProc(const FrameMsgHeader* hdr, void* in, void* out);

class CSkillProgressSegment final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = SkpSegmentProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    SkpSegmentState GetState() const { return m_state; }
    // The filled part while filling or stopped: 0 to 1 (a range of no
    // length reads as full once it starts).
    float GetFillFraction() const;
    float GetCompleteTime() const { return m_completeTime; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Draw(const Rect2f& rect);
    void Fill(uint32_t layer, const Rect2f& rect, uint32_t file, float fraction, float alpha);

    float m_stoppedTime = INFINITY, m_completeTime = INFINITY, m_fillingTime = INFINITY;
    float m_opacity = 1;
    SkpSegmentState m_state = SKP_SEGMENT_IDLE;
    float m_rangeStart = 0, m_rangeEnd = 1, m_rangeTotal = 1;
    float m_speed = 1;
    uint32_t m_scheme = 5;
};

}  // namespace Ui
