#pragma once
// One number with a fixed icon at its right end, as the icon meter draws it
// (IconMeter.h: its text, box, measure and tooltip), for the amounts panels
// show beside their icons: gems, an item definition's count (its own icon,
// and the item's tooltip on hover) and the currency of meter type 0. Driven
// by the money meters' messages: 77 the amount, 78 a colour, 79 a font and,
// where a tooltip is taken, 80 its text. Style ICON_NUMBER_STYLE_LARGE
// draws the 32-unit box (and the large icon), ICON_NUMBER_STYLE_ALT_TEXT
// shows the amount as a cost where the meter takes it.
//
// Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Vara/Ui/Widgets/Common/Meter/IconMeter.h"

namespace Ui {

struct IconValueMeterArt {
    uint32_t largeFile, smallFile;
    Coord2f largeDims, smallDims;
    Rect2f largeRect, smallRect;  // the part of the art mapped onto the box
    uint32_t color;               // 0: the text's default
    bool costStyle;               // ICON_NUMBER_STYLE_ALT_TEXT shows the cost text
    bool tooltip;                 // takes message 80
};
constexpr IconValueMeterArt GEM_METER_ART{501735, 196286, {32, 32}, {32, 32}, {4, 4, 28, 28}, {4, 4, 28, 28},
                                          0xFF5FA2FF, false, true};
constexpr IconValueMeterArt CURRENCY_ICON_METER_ART{130120, 196298, {32, 32}, {16, 16}, {0, 0, 32, 32},
                                                    {0, 0, 16, 16}, 0xFF46DC4A, true, true};
constexpr uint32_t ITEM_COUNT_METER_CHILD_TOOLTIP = 1;

void GemMeterProc(const FrameMsgHeader* hdr, void* in, void* out);
void CurrencyIconMeterProc(const FrameMsgHeader* hdr, void* in, void* out);
// Create param: the item definition record (may be null).
void ItemCountMeterProc(const FrameMsgHeader* hdr, void* in, void* out);

class IconValueMeter : public IconNumberBase {
public:
    uint32_t GetAmount() const { return m_amount; }
    void SetAmount(uint32_t amount);
    // The icon this style draws: file id, or the item's file name.
    uint32_t GetIconFile() const;
    const char16_t* GetIconName() const { return m_iconName; }

    void OnCreate(void* createParam) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

protected:
    explicit IconValueMeter(const IconValueMeterArt& art) : IconNumberBase(art.largeFile, art.largeDims), m_art(art) {}
    const IconValueMeterArt m_art;
    const char16_t* m_iconName = nullptr;  // drawn instead of the art's files when set
    const void* m_itemDef = nullptr;
    uint32_t m_amount = 0;
};

class GemMeter final : public IconValueMeter {
public:
    static constexpr FrameProc FRAME_PROC = GemMeterProc;
    GemMeter() : IconValueMeter(GEM_METER_ART) {}
};

class CurrencyIconMeter final : public IconValueMeter {
public:
    static constexpr FrameProc FRAME_PROC = CurrencyIconMeterProc;
    CurrencyIconMeter() : IconValueMeter(CURRENCY_ICON_METER_ART) {}
};

class ItemCountMeter final : public IconValueMeter {
public:
    static constexpr FrameProc FRAME_PROC = ItemCountMeterProc;
    ItemCountMeter();
    const void* GetItemDef() const { return m_itemDef; }
    void OnCreate(void* createParam) override;
};

inline IconValueMeter* IconValueMeterGet(uint32_t frameId) {
    const bool ours = frameId && (FrameHasClass(frameId, GemMeterProc) || FrameHasClass(frameId, CurrencyIconMeterProc) ||
                                  FrameHasClass(frameId, ItemCountMeterProc));
    return ours ? static_cast<IconValueMeter*>(static_cast<IconNumberBase*>(FrameGetInstance(frameId))) : nullptr;
}

}  // namespace Ui
