#pragma once
// An amount beside the icon of what is counted: one of 16 meter types in
// one of 3 sizes. The icon, colour and name (the tooltip) come from the
// built-in type table, from the currency the caller names (type 1) or from
// the favor item of a fixed collection (type 15). A currency or a record
// the content lacks shows the amount alone, without icon or name, and is
// logged once: currency ids come from the server, records from the content.
//
//   Meter* meter = CtlInstanceCreateChild<Meter>(panel, styles, code, nullptr);
//   meter->SetMeter(METER_TYPE_CURRENCY, 1, amount, 0, &currency);
//
// Client context thread only.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"

namespace Ui {

constexpr uint32_t METER_TYPES = 16, METER_SIZES = 3;
constexpr uint32_t METER_TYPE_CURRENCY = 1, METER_TYPE_FAVOR = 15, METER_TYPE_COUNTED_TOOLTIP = 10;
constexpr uint32_t METER_STYLE_NO_ICON = 0x200;     // no icon, and no room for one
constexpr uint32_t METER_STYLE_ICON_LEFT = 0x400;   // icon at the left, the amount right-aligned
constexpr uint32_t METER_STYLE_FULL_WIDTH = 0x800;  // measures the whole limit's width
constexpr uint32_t METER_STYLE_INLINE = 0x1000;     // side by side also at size 2, font 11
constexpr uint32_t METER_STYLE_WIDE_GAP = 0x2000;   // 5 between icon and amount, else 2
constexpr uint32_t METER_TEXT_AMOUNT = 49780;
constexpr uint32_t METER_TEXT_COUNTED_TOOLTIP = 567896;
constexpr uint32_t METER_CHILD_TEXT = 0, METER_CHILD_TOOLTIP = 1;
constexpr uint32_t METER_ICON_SHADER = 2;

// The looks of a type's icon at one size: art, its texture size, and the
// part of it that fills the icon box.
struct MeterIconLook {
    uint32_t file;  // 0: the currency's or the collection's own icon
    Coord2f texture;
    Rect2f rect;    // all zero: the whole texture
};
struct MeterTypeLook {
    uint32_t nameTextId;  // 0: no name of its own
    MeterIconLook sizes[METER_SIZES];
    uint32_t color;
};
const MeterTypeLook& MeterGetTypeLook(uint32_t type);
float MeterIconSide(uint32_t size);
// A missing currency and missing favor records are each logged once per
// run; tests start over with this.
void MeterForgetLogged();

// What a currency record shows: its coded name, icon art and colour.
struct MeterCurrency {
    const char16_t* name;
    uint32_t icon;
    uint32_t color;
};

// The records of the favor meter (type 15), found by these GUIDs.
extern const Guid METER_FAVOR_COLLECTION_GUID, METER_FAVOR_ITEM_GUID;

void MeterProc(const FrameMsgHeader* hdr, void* in, void* out);

class Meter final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = MeterProc;

    virtual void SetMeter(uint32_t meterType, uint32_t meterSize, uint32_t amount, uint32_t max,
                          const MeterCurrency* currency);
    virtual void SetColor(uint32_t color);
    virtual void SetTooltip(const char16_t* codedText);
    virtual void SetAmount(uint32_t amount, uint32_t max);

    // The icon art drawn (0: none) and the tooltip it would open (null: none).
    uint32_t IconFile() const;
    const char16_t* TooltipText() const;
    uint32_t Text() const { return FrameGetChild(m_frameId, METER_CHILD_TEXT); }
    uint32_t GetColor() const { return m_color; }
    // The icon box in the frame as last drawn or arranged.
    Rect2f IconBox(Coord2f frameSize) const;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    bool Stacked() const;
    float IconWidth() const;
    void ResolveFavor();
    void UpdateMouse();

    uint32_t m_size = 0, m_type = 0;
    uint32_t m_color = 0;
    // Its icon and colour; the name lives in m_currencyName.
    MeterCurrency m_currency{};
    bool m_hasCurrency = false;
    const void* m_favorItem = nullptr;
    TArray<char16_t> m_currencyName;
    TArray<char16_t> m_tooltip;
    TArray<char16_t> m_typeTooltip;  // the type's own, or type 10's counted one
};

inline Meter* MeterGet(uint32_t frameId) {
    return frameId && FrameHasClass(frameId, MeterProc) ? static_cast<Meter*>(FrameGetInstance(frameId)) : nullptr;
}

}  // namespace Ui
