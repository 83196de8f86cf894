#pragma once
// A one-line summary of an item definition: its icon (an ItemDefImage) at
// the left and its display name beside it (no name with style
// ITEM_DEF_SUMMARY_STYLE_NO_NAME). A press with Ctrl puts the item's link
// into the chat input, with Shift hands it to the chat; every press on a
// summary that has a definition is told to the owner as
// ITEM_DEF_SUMMARY_NOTIFY_CLICKED. A right press offers the item preview
// menu (CmItemDefOpen) when the controlled character may use the item; a
// transmutation item whose unlock record the content lacks offers none
// (logged once), the owner still told.
//
// Made with CtlInstanceCreateChild<ItemDefSummary>; item definitions are
// content records. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Widgets/Common/ItemImage/ItemDefImage.h"

namespace Ui {

enum ItemDefSummaryChild : uint32_t {
    ITEM_DEF_SUMMARY_CHILD_ICON = 0,
    ITEM_DEF_SUMMARY_CHILD_NAME = 1,
    ITEM_DEF_SUMMARY_CHILD_MENU = 2,
};
constexpr uint32_t ITEM_DEF_SUMMARY_STYLE_NO_NAME = 0x200;
constexpr uint32_t ITEM_DEF_SUMMARY_NOTIFY_CLICKED = 512;
constexpr uint32_t ITEM_DEF_SUMMARY_CONSUMABLE_TRANSMUTATION = 9;
constexpr float ITEM_DEF_SUMMARY_WIDTH = 250, ITEM_DEF_SUMMARY_HEIGHT = 50, ITEM_DEF_SUMMARY_ICON_SIDE = 36;

class IItemDefSummary {
public:
    virtual void SetItemDef(const void* itemDef, uint32_t count) = 0;
    virtual void SetItemDefSingle(const void* itemDef) = 0;
    virtual const void* GetItemDef() const = 0;
    // The icon's rectangle in screen coordinates.
    virtual void GetIconRect(Rect2f* out) const = 0;

protected:
    ~IItemDefSummary() = default;
};

void ItemDefSummaryProc(const FrameMsgHeader* hdr, void* in, void* out);

// The controlled character's test of an item (unlockId: a transmutation
// item's unlock value, else 0), asked once a transmutation item's unlock
// record was found. Null (the default): a transmutation item
// with an unlock value, or any item the preview window can show
// (ItemConstCanPreview), while a character is controlled.
using ItemDefSummaryUseTest = bool (*)(const void* itemDef, uint32_t unlockId);
void ItemDefSummarySetUseTest(ItemDefSummaryUseTest test);
// Whether a right press on the definition offers the menu.
bool ItemDefSummaryOffersMenu(const void* itemDef);

class ItemDefSummary final : public IItemDefSummary, public CtlInstanceBase, private IItemDefImageNotify {
public:
    static constexpr FrameProc FRAME_PROC = ItemDefSummaryProc;

    void SetItemDef(const void* itemDef, uint32_t count) override;
    void SetItemDefSingle(const void* itemDef) override { SetItemDef(itemDef, 1); }
    const void* GetItemDef() const override;
    void GetIconRect(Rect2f* out) const override;

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    ItemDefImage* Icon() const;
    void OnPress(const FrameMouseRecord& record);
};

}  // namespace Ui
