#pragma once
// A money amount in copper shown as gold, silver and copper numbers, each
// followed by its coin icon (MoneyMeterIcon), in fixed slots or packed to
// the right; style bits choose which zero units stay and whether the whole
// amount is shown in its smallest unit. Driven by extended messages.
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"

namespace Ui {

enum MoneyMeterMsg : uint32_t {
    MONEY_METER_MSG_SET_AMOUNT = 77,           // in: the copper amount as the value
    MONEY_METER_MSG_SET_COLOR = 78,            // in: const uint32_t*; 0 restores the unit colours
    MONEY_METER_MSG_SET_FONT = 79,             // in: the font as the value
    MONEY_METER_MSG_SET_TOOLTIP = 80,          // in: coded text
    MONEY_METER_MSG_SET_OVERRIDE_HEIGHT = 82,  // in: const float*, above 0
};
enum MoneyMeterStyle : uint32_t {
    MONEY_METER_STYLE_PACKED = 0x200,       // units packed to the right, not in fixed slots
    MONEY_METER_STYLE_HIDE_ZERO_GOLD_SILVER = 0x400,
    MONEY_METER_STYLE_HIDE_ZEROS = 0x800,
    MONEY_METER_STYLE_LARGE = 0x1000,
    MONEY_METER_STYLE_MEDIUM = 0x2000,
    MONEY_METER_STYLE_SINGLE_UNIT = 0x4000,
    MONEY_METER_STYLE_WIDE_GAP = 0x8000,
    MONEY_METER_STYLE_ONLY_NONZERO = 0x10000,
};
// Children: text and icon of each unit.
enum MoneyMeterChild : uint32_t {
    MONEY_METER_CHILD_GOLD_TEXT = 0,
    MONEY_METER_CHILD_GOLD_ICON = 1,
    MONEY_METER_CHILD_SILVER_TEXT = 2,
    MONEY_METER_CHILD_SILVER_ICON = 3,
    MONEY_METER_CHILD_COPPER_TEXT = 4,
    MONEY_METER_CHILD_COPPER_ICON = 5,
};
constexpr uint32_t MONEY_GOLD_COLOR = 0xFFE1BF4A, MONEY_SILVER_COLOR = 0xFFA2A2A2, MONEY_COPPER_COLOR = 0xFFBB6520;

// What a meter of the style shows of an amount; units in the order gold,
// silver, copper.
struct MoneyMeterUnits {
    uint32_t count[3];
    bool shown[3];
};
MoneyMeterUnits MoneyMeterSplit(uint32_t amount, uint32_t style);

void MoneyMeterProc(const FrameMsgHeader* hdr, void* in, void* out);

class MoneyMeter final : public CtlInstanceBase {
public:
    void SetAmount(uint32_t amount);
    uint32_t GetAmount() const { return m_amount; }
    // The colour of a unit's number (0 gold, 1 silver, 2 copper).
    uint32_t GetUnitColor(uint32_t unit) const { return m_colors[unit]; }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    Coord2f IconSize(uint32_t unit, Coord2f limits) const;

    TArray<char16_t> m_tooltip;
    float m_overrideHeight = 0;
    uint32_t m_amount = 0;
    uint32_t m_colors[3] = {MONEY_GOLD_COLOR, MONEY_SILVER_COLOR, MONEY_COPPER_COLOR};
};

// ---- the coin icon ----

enum MoneyCoin : uint32_t {
    MONEY_COIN_COPPER = 0,
    MONEY_COIN_GOLD = 1,
    MONEY_COIN_SILVER = 2,
};
enum MoneyMeterIconMsg : uint32_t {
    MONEY_METER_ICON_MSG_SET_TYPE = 78,  // in: const uint32_t*, the coin
};
constexpr uint32_t MONEY_COIN_FILES[3] = {198182, 198183, 198184};

void MoneyMeterIconProc(const FrameMsgHeader* hdr, void* in, void* out);

class MoneyMeterIcon final : public CtlInstanceBase {
public:
    void SetType(uint32_t coin);
    uint32_t GetFile() const { return m_file; }
    Coord2f GetSize() const { return m_size; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    uint32_t m_file = MONEY_COIN_FILES[MONEY_COIN_COPPER];
    Coord2f m_size{16, 16};
    Coord2f m_texture{32, 32};
};

}  // namespace Ui
