#pragma once
// A number with one fixed icon at its right end, in two forms: the icon
// meter, driven by the money meter's messages (MoneyMeterMsg: 77 the
// number as the in-data itself, 78 a colour, 79 a font, 80 a tooltip),
// which the vendor list shows one kind of price with; and the number
// badge, driven through its interface, which the supply counter shows the
// player's supply with. Both draw the icon in their lower right corner
// (32 units with style 0x200, else 16) and show the number left of it.
//
// WidgetHoverTextTooltip is the hover handler the widgets with a tooltip
// text share. Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"

namespace Ui {

constexpr uint32_t ICON_METER_FILE = 196290;
constexpr Coord2f ICON_METER_MATERIAL{64, 64};
constexpr uint32_t NUMBER_BADGE_FILE = 197929;
constexpr Coord2f NUMBER_BADGE_MATERIAL{32, 32};
constexpr uint32_t ICON_NUMBER_STYLE_LARGE = 0x200;     // a 32-unit icon, else 16
constexpr uint32_t ICON_NUMBER_STYLE_ALT_TEXT = 0x400;  // the number's second text
constexpr float ICON_NUMBER_GAP = 2;
constexpr uint32_t ICON_NUMBER_TEXT = 49780, ICON_NUMBER_TEXT_ALT = 49784;
enum IconNumberChild : uint32_t {
    ICON_NUMBER_CHILD_TEXT = 0,
    ICON_NUMBER_CHILD_TOOLTIP = 1,
};

// Opens the standard text tooltip as the widget's child 1 when the mouse
// entered and the tooltip text has a character.
void WidgetHoverTextTooltip(uint32_t frameId, bool hovered, const TArray<char16_t>& tooltip);

void IconMeterProc(const FrameMsgHeader* hdr, void* in, void* out);
void NumberBadgeProc(const FrameMsgHeader* hdr, void* in, void* out);

// What the two widgets share: the text child, the icon quad, the
// arrangement, the measure and the tooltip.
class IconNumberBase : public CtlInstanceBase {
public:
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    float IconSide() const;
    bool HasToolTip() const { return m_tooltip.Count() > 1; }

protected:
    IconNumberBase(uint32_t file, Coord2f material) : m_file(file), m_material(material) {}
    void ShowNumber(uint32_t number);
    void SetToolTipText(const char16_t* text);
    uint32_t Text() const { return FrameGetChild(m_frameId, ICON_NUMBER_CHILD_TEXT); }

private:
    uint32_t m_file;
    Coord2f m_material;
    TArray<char16_t> m_tooltip;
};

class IconMeter final : public IconNumberBase {
public:
    static constexpr FrameProc FRAME_PROC = IconMeterProc;
    IconMeter() : IconNumberBase(ICON_METER_FILE, ICON_METER_MATERIAL) {}
    void OnCreate(void* createParam) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
};

class INumberBadge {
public:
    virtual void SetColor(uint32_t color) = 0;
    virtual void SetFont(int32_t font) = 0;
    virtual void SetToolTipText(const char16_t* text) = 0;
    virtual void SetNumber(uint32_t number) = 0;

protected:
    ~INumberBadge() = default;
};

class NumberBadge final : public INumberBadge, public IconNumberBase {
public:
    static constexpr FrameProc FRAME_PROC = NumberBadgeProc;
    NumberBadge() : IconNumberBase(NUMBER_BADGE_FILE, NUMBER_BADGE_MATERIAL) {}
    void SetColor(uint32_t color) override;
    void SetFont(int32_t font) override;
    void SetToolTipText(const char16_t* text) override { IconNumberBase::SetToolTipText(text); }
    void SetNumber(uint32_t number) override { ShowNumber(number); }
};

NumberBadge* NumberBadgeGet(uint32_t frameId);

}  // namespace Ui
