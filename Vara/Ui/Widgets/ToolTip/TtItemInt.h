#pragma once
// What the item tooltip's files share: its controller, its looks and texts.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/Ui/Widgets/ToolTip/TtItem.h"
#include "Vara/World/Item/ItCliItem.h"
#include "Vara/World/Item/ItemConst.h"

namespace Ui {
class IIsItemCharacter;
}

constexpr uint32_t TT_TEXT_STYLE = 48;
constexpr uint32_t TT_TEXT_DRAW_FLAGS = 16;
constexpr uint32_t TT_METER_STYLE = 560;
constexpr int32_t TT_FONT_NOTE = 4, TT_FONT_NAME = 21, TT_FONT_TEXT = 22;
constexpr uint32_t TT_COLOR_GREY = 0xFF808080, TT_COLOR_RED = 0xFFAA0000, TT_COLOR_ORANGE = 0xFFAA6000;
constexpr uint32_t TT_TEXT_LITERAL = 49787;
constexpr uint32_t TT_TEXT_LINE_BREAK = 49801;
constexpr uint32_t TT_TEXT_SEPARATOR = 49785;
constexpr uint32_t TT_TEXT_COLOR_SPAN = 47773;
constexpr uint32_t TT_DEF_FLAG_NOTE = 0x40000;
constexpr uint32_t TT_CONSUMABLE_NO_BINDING = 6;
// The equip rules' refusal of a slot that is only taken.
constexpr uint32_t TT_EQUIP_REFUSED_TAKEN = 16;
constexpr uint32_t TT_DAYS_PER_YEAR = 365, TT_HOURS_PER_DAY = 24;
constexpr unsigned TT_DURATION_CHARS = 32;
constexpr unsigned TT_OWNER_CHARS = 256;
constexpr float TT_GAP_BASE_NAME = 8, TT_GAP_FACT = 12, TT_GAP_COUNTER = 16, TT_GAP_SECTION = 8;
// The icon's frame texture and the icon's shader (the item images').
constexpr uint32_t TT_ICON_FRAME_FILE = 0x303FA;
constexpr uint32_t TT_ICON_SHADER = 3;
// The upgrade bonus colour (rarity index 2's) and the inactive one (index 0's).
inline const char16_t* TtBonusColor() { return u"#4F9DFE"; }

// A tooltip's size changes after its first placement (its texts decode a
// frame or more later): the frame that placed it (a tooltip host, a
// dialog) places it again at its new size. last: the size it had.
void TtItemTellSizeChanged(uint32_t frameId, Coord2f* last);

// An item definition record's own name (its name text, else its internal
// name in the literal text).
TextCoded TtItemDefPlainName(const void* itemDef);
// Any record's name by its name record, as TtItemDefPlainName without the
// item's own name text.
TextCoded TtRecordPlainName(const void* record);
// A tooltip content whose only child 0 is the real tooltip (a chat link's):
// measured by it, and it fills the content.
class CTtOneChildContent : public CtlInstanceBase {
public:
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
};
// A tooltip's text child of the code: made on first use (style 48, draw
// flags 16, no mouse input), its font set every time.
uint32_t TtTextChild(uint32_t parent, uint32_t code, int32_t font);
// A tooltip's icon: the frame art file (128 x 128, its inner rectangle over
// the box) on layer 1 and the icon file, when named, on layer 0 at the box.
void TtDrawFramedIcon(uint32_t frameId, const Rect2f& box, uint32_t frameFile, const Rect2f& frameInner,
                      const char16_t* icon);

class CItemToolTipFrame final : public CCtlController, private ItemClient::IItemNotify {
public:
    ~CItemToolTipFrame() override;
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;

    // The body's operations.
    void AddTextLine(TextCoded codedText, int32_t font);
    void AddUpgradeSlotLine(const void* upgradeDef, uint32_t slotKind);
    uint32_t GetBodyLineCount() const { return m_childTextFramesCount; }
    float GetWidestLine() const { return m_widestLine; }

private:
    void Rebuild();
    void DestroyBody();
    void BuildEquipmentBody(const Ui::IIsItemCharacter& character);
    void BuildGenericBody(const Ui::IIsItemCharacter& character);
    void AddAttributeLines(uint32_t level, bool canEquip);
    void AddBonusTextLines(const void* upgradeDef, bool withSlotLine, uint32_t slotKind);
    void AddUpgradeSlots(bool withSlotLine);
    void AddSeparator();
    void RefreshName();
    void RefreshState();
    void RefreshTimeLeft();
    void Unsubscribe();
    bool HasIcon() const;
    void DrawIcon(const Rect2f& content);
    TextCoded EquippedNote() const;
    TextCoded BindingLine() const;
    uint32_t MakeText(uint32_t code, TextCoded text, int32_t font, uint32_t color);
    static void CopyText(TArray<char16_t>* to, const TArray<char16_t>& from);

    void Changed(ItemClient::CItem* item);
    void OnItemBindingChanged(ItemClient::CItem* item, uint32_t, uint32_t) override { Changed(item); }
    void OnItemFlagsChanged(ItemClient::CItem* item) override { Changed(item); }
    void OnItemSkinChanged(ItemClient::CItem* item) override { Changed(item); }
    void OnItemStatsChanged(ItemClient::CItem* item, const void*, const void*) override { Changed(item); }
    void OnItemUpgradeChanged(ItemClient::CItem* item, const void*, const void*, bool) override { Changed(item); }
    void OnItemInfusionChanged(ItemClient::CItem* item, const void*, const void*, uint32_t) override { Changed(item); }
    void OnItemUsesChanged(ItemClient::CItem* item, uint32_t) override { Changed(item); }
    void OnItemQuantityChanged(ItemClient::CItem* item, uint32_t oldQuantity) override;
    void OnItemDestroyed(ItemClient::CItem* item) override;

    uint32_t m_childTextFramesCount = 0;
    TArray<const void*> m_compareList;
    uint32_t m_count = 1;
    ItemClient::CItem* m_item = nullptr;
    const void* m_itemDef = nullptr;
    const void* m_skinDef = nullptr;
    ItemConstDef m_def;
    ItemConstDef m_skin;
    bool m_hasDef = false;
    bool m_hasSkin = false;
    float m_widestLine = 0;
    const void* m_statDef = nullptr;
    const void* m_upgradePrimary = nullptr;
    const void* m_upgradeSecondary = nullptr;
    uint32_t m_flags = 0;
    TArray<char16_t> m_nameText;
    TArray<char16_t> m_descriptionText;
    TArray<char16_t> m_noteText;
    uint32_t m_footerTextId = 0;
    TArray<const void*> m_upgradeSlots;
    bool m_subscribed = false;
    bool m_expired = false;
    Coord2f m_placedSize{0, 0};
};
