#pragma once
// A karma amount: its number with the karma icon at its right, the box
// 32 x 32 with style 0x200 and 16 x 16 otherwise; style 0x400 shows the
// amount as a cost. Driven by the money meters' messages (amount, colour,
// font, tooltip). Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"

namespace Ui {

constexpr uint32_t KARMA_METER_ICON_FILE = 196288;
constexpr uint32_t KARMA_METER_COLOR = 0xFFEB4DD2;
constexpr uint32_t KARMA_METER_STYLE_LARGE = 0x200, KARMA_METER_STYLE_COST = 0x400;

void KarmaMeterProc(const FrameMsgHeader* hdr, void* in, void* out);

class KarmaMeter final : public CtlInstanceBase {
public:
    uint32_t GetAmount() const { return m_amount; }
    void SetAmount(uint32_t amount);

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    float Box() const;

    TArray<char16_t> m_tooltip;
    uint32_t m_amount = 0;
};

}  // namespace Ui
