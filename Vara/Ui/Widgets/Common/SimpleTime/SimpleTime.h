#pragma once
// A one-line text that shows a duration: a count-down to an end time, a
// count-up from a start time, or a fixed duration, in one of five display
// types, optionally inside a format text. While it runs it shows the time
// again every frame; the timer follows the frames' elapsed time, so a jump
// of the wall clock (a changed system clock) leaves it where it was. A
// count-down tells its owner once when it reaches zero.
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Controls/CtlInstance.h"

namespace Ui {

enum SimpleTimeDisplay : uint32_t {
    SIMPLE_TIME_CLOCK = 0,        // 1:02:03, hours only when there are any
    SIMPLE_TIME_CLOCK_SHORT = 1,  // the same without a leading zero
    SIMPLE_TIME_UNIT = 2,         // the largest unit that fits: "3 minutes"
    SIMPLE_TIME_UNITS = 3,        // every unit: "1 hour 2 minutes 3 seconds"
    SIMPLE_TIME_UNITS_LIMITED = 4,  // as many units as the unit limit
};
enum SimpleTimeTimer : uint32_t {
    SIMPLE_TIME_COUNT_DOWN = 0,
    SIMPLE_TIME_COUNT_UP = 1,
    SIMPLE_TIME_FIXED = 2,
    SIMPLE_TIME_NONE = 3,
};
constexpr uint32_t SIMPLE_TIME_FONT = 3;
constexpr uint32_t SIMPLE_TIME_TEXT_STYLES = 48;
// Frames and the wall clock may differ by this much before the timer
// follows the frames.
constexpr int64_t SIMPLE_TIME_DRIFT_MS = 100;

class ISimpleTimeNotify {
public:
    virtual void OnTimerExpired() {}

protected:
    ~ISimpleTimeNotify() = default;
};

class ISimpleTime {
public:
    virtual void SetFixed(uint64_t milliseconds) = 0;
    virtual void StartCountDown(uint64_t milliseconds) = 0;
    virtual void StartCountUp(uint64_t elapsedMilliseconds) = 0;
    virtual void SetUnitLimit(uint32_t count) = 0;
    virtual void SetColor(const uint32_t* color) = 0;
    virtual void SetUnitStyle(uint32_t style) = 0;
    virtual void SetDisplayType(uint32_t type) = 0;
    virtual void SetDrawFlags(uint32_t flags) = 0;
    virtual void SetFormatText(uint32_t textId) = 0;
    virtual void SetFont(int32_t font) = 0;
    virtual void SetTooltip(const char16_t* codedText) = 0;

protected:
    ~ISimpleTime() = default;
};

void SimpleTimeProc(const FrameMsgHeader* hdr, void* in, void* out);

class SimpleTime final : public ISimpleTime, public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = SimpleTimeProc;

    void SetFixed(uint64_t milliseconds) override;
    void StartCountDown(uint64_t milliseconds) override;
    void StartCountUp(uint64_t elapsedMilliseconds) override;
    void SetUnitLimit(uint32_t count) override;
    void SetColor(const uint32_t* color) override;
    void SetUnitStyle(uint32_t style) override;
    void SetDisplayType(uint32_t type) override;
    void SetDrawFlags(uint32_t flags) override;
    void SetFormatText(uint32_t textId) override;
    void SetFont(int32_t font) override;
    void SetTooltip(const char16_t* codedText) override;

    // The duration shown now, in whole seconds.
    uint32_t GetSeconds() const;
    uint32_t GetTimerType() const { return m_timerType; }
    uint32_t GetText() const { return FrameGetChild(m_frameId, 0); }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Refresh();
    void Run();
    void Update(float seconds);
    bool Finished(FileTime now) const;
    FileTime Ticks(FileTime now) const;

    uint32_t m_displayType = SIMPLE_TIME_CLOCK;
    uint32_t m_unitStyle = 0;
    FileTime m_end = 0;
    uint32_t m_formatText = 0;
    FileTime m_reference = 0;
    uint32_t m_timerType = SIMPLE_TIME_NONE;
    TArray<char16_t> m_tooltip;
    uint32_t m_unitLimit = 3;
    FileTime m_lastUpdate = 0;
    bool m_subscribed = false;
};

inline SimpleTime* SimpleTimeGet(uint32_t frameId) {
    return frameId ? static_cast<SimpleTime*>(FrameGetInstance(frameId)) : nullptr;
}

}  // namespace Ui
