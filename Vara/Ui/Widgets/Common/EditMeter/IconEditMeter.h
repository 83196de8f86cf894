#pragma once
// Typed amounts. The icon edit meter is one numeric edit field with a small
// icon at its right, clamped to a maximum: the field takes as many digits
// as the maximum has, a larger number is set back to the maximum, and with
// EDIT_METER_STYLE_ADVANCE a full field moves the focus on (notification
// EDIT_METER_NOTIFY_ADVANCE, value 0). The money edit meter is three of
// them (gold, silver, copper) editing one copper amount, the focus moving
// between its fields and out of them at either end.
//
// Both tell their owner EDIT_METER_NOTIFY_VALUE (data: const uint32_t*, the
// value) on every change and pass on the edit box's Enter (8).
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"

namespace Ui {

enum EditMeterMsg : uint32_t {
    EDIT_METER_MSG_FOCUS = 98,
    EDIT_METER_MSG_GET_VALUE = 99,    // out: uint32_t*
    EDIT_METER_MSG_SET_VALUE = 100,   // in: the value itself
    EDIT_METER_MSG_SET_MAX = 101,     // in: the maximum itself (icon edit meter)
    EDIT_METER_MSG_SET_TOOLTIP = 102, // in: coded text
};
enum EditMeterNotify : uint32_t {
    EDIT_METER_NOTIFY_VALUE = 3,
    EDIT_METER_NOTIFY_ENTER = 8,
    EDIT_METER_NOTIFY_ADVANCE = 10,  // value: 0 forwards, else backwards
};
enum EditMeterChild : uint32_t {
    EDIT_METER_CHILD_EDIT = 0,
    EDIT_METER_CHILD_ICON = 1,
    EDIT_METER_CHILD_TOOLTIP = 2,
};
constexpr uint32_t EDIT_METER_STYLE_ADVANCE = 0x800000;
constexpr uint32_t EDIT_METER_EDIT_STYLE = 0x80030;  // numeric
constexpr float EDIT_METER_ICON_SIDE = 16, EDIT_METER_CHAR_WIDTH = 9;

struct IconEditMeterParam {
    uint32_t iconFile;  // 0: no icon
    uint32_t value;
    uint32_t max;
};

// The number of decimal digits of v (1 for 0).
uint32_t EditMeterDigits(uint32_t v);
// The leading decimal digits of the text, saturated at max.
uint32_t EditMeterReadNumber(const char16_t* text, uint32_t max);

void IconEditMeterProc(const FrameMsgHeader* hdr, void* in, void* out);

class IconEditMeter final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = IconEditMeterProc;

    uint32_t GetValue() const { return m_value; }
    uint32_t GetMax() const { return m_max; }
    void SetValue(uint32_t value);
    void SetMax(uint32_t max);
    uint32_t Edit() const { return FrameGetChild(m_frameId, EDIT_METER_CHILD_EDIT); }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Read();
    void SizeBuffer();

    TArray<char16_t> m_tooltip;
    uint32_t m_value = 0;
    uint32_t m_max = 0;
    TArray<char16_t> m_buffer{128};
    bool m_reading = false;
};

inline IconEditMeter* IconEditMeterGet(uint32_t frameId) {
    return frameId && FrameHasClass(frameId, IconEditMeterProc) ? static_cast<IconEditMeter*>(FrameGetInstance(frameId))
                                                                : nullptr;
}

// ---- money ----

enum MoneyEditMeterChild : uint32_t {
    MONEY_EDIT_CHILD_GOLD = 0,
    MONEY_EDIT_CHILD_SILVER = 1,
    MONEY_EDIT_CHILD_COPPER = 2,
    MONEY_EDIT_CHILD_TOOLTIP = 3,
};
constexpr uint32_t MONEY_EDIT_FIELD_STYLE = 0x800030;
constexpr uint32_t MONEY_EDIT_NO_LIMIT = 0xFFFFFFFF;
constexpr uint32_t MONEY_EDIT_GOLD_LIMIT = 2000000000;

struct MoneyEditMeterParam {
    uint32_t max;    // 0: none
    uint32_t value;  // 0: none
};

void MoneyEditMeterProc(const FrameMsgHeader* hdr, void* in, void* out);

class MoneyEditMeter final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = MoneyEditMeterProc;

    uint32_t GetValue() const { return m_value; }
    uint32_t GetMax() const { return m_max; }
    void SetValue(uint32_t copper);
    uint32_t Field(uint32_t unit) const { return FrameGetChild(m_frameId, unit); }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Join();

    TArray<char16_t> m_tooltip;
    uint32_t m_value = 0;
    uint32_t m_max = MONEY_EDIT_NO_LIMIT;
    bool m_setting = false;
};

// Opens the standard text tooltip as the child under the code when the
// mouse entered and the text has a character; closes it when it left.
void EditMeterHoverTooltip(uint32_t frameId, uint32_t childCode, bool hovered, const TArray<char16_t>& tooltip);

}  // namespace Ui
