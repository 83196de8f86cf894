#pragma once
// A one-line summary of an item definition: its icon (an ItemDefImage) at
// the left and its display name beside it (no name with style
// ITEM_DEF_SUMMARY_STYLE_NO_NAME). A press with Ctrl puts the item's link
// into the chat input, with Shift hands it to the chat; every press on a
// summary that has a definition is told to the owner as
// ITEM_DEF_SUMMARY_NOTIFY_CLICKED.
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
