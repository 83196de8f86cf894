// A live item in the item slot look.

#include "Vara/Ui/Widgets/Common/ItemImage/ItemImage.h"

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlMsg.h"
#include "Vara/Ui/Widgets/Common/ItemImage/ItemInt.h"

namespace Ui {

// Shows a live item by driving an ItemDefImage child from m_item. SetItem swaps the listener
// registration and calls Refresh, which pushes the definition, skin and count into the child.
// Later changes arrive as item callbacks and update just the part that changed. OnCreate must run
// first, because the setters and callbacks reach the child through GetDefImage. The registration
// ends in SetItem, OnItemDestroyed or OnDestroy.
ItemDefImage* ItemImage::GetDefImage() const {
    const uint32_t child = FrameGetChild(m_frameId, ITEM_IMAGE_CHILD_DEF_IMAGE);
    ASSERTMSG(child, "imageFrame");
    return child ? static_cast<ItemDefImage*>(FrameGetInstance(child)) : nullptr;
}

void ItemImage::SetItem(ItemClient::CItem* item) {
    // Setting the same item again must not register this listener a second time.
    if (item == m_item)
        return;
    // The old item is left before m_item is overwritten, since the pointer is the sole way back to
    // it.
    if (m_item)
        m_item->UnregisterNotify(this);
    m_item = item;
    if (m_item)
        m_item->RegisterNotify(this);
    Refresh();
}

void ItemImage::SetShaderFlag(bool flag) { GetDefImage()->SetShaderFlag(flag); }

void ItemImage::Refresh() {
    ItemDefImage* image = GetDefImage();
    // The item model keeps no disabled state and no overlay: a live item is
    // shown enabled and without a border.
    image->SetEnabled(true);
    image->SetOverlayKind(ITEM_IMAGE_OVERLAY_NONE);
    // An item whose definition is not there yet looks the same as no item: empty slot, count 0.
    if (m_item && m_item->HasDef()) {
        image->SetDef(m_item->GetDefRecord(), m_item->GetSkinDef());
        image->SetCount(m_item->GetStackQuantity());
    } else {
        image->SetDef(nullptr, nullptr);
        image->SetCount(0);
    }
}

void ItemImage::OnItemQuantityChanged(ItemClient::CItem* item, uint32_t oldQuantity) {
    (void)oldQuantity;
    ASSERTMSG(item == m_item, "item == m_item");
    GetDefImage()->SetCount(item->GetStackQuantity());
}

void ItemImage::OnItemSkinChanged(ItemClient::CItem* item) {
    ASSERTMSG(item == m_item, "item == m_item");
    GetDefImage()->SetDef(item->GetDefRecord(), item->GetSkinDef());
}

void ItemImage::OnItemDestroyed(ItemClient::CItem* item) {
    ASSERTMSG(item == m_item, "item == m_item");
    m_item->UnregisterNotify(this);
    // Cleared before Refresh, which would otherwise read the item that is going away.
    m_item = nullptr;
    Refresh();
}

void ItemImage::OnCreate(void* createParam) {
    (void)createParam;
    ItemDefImage* image = CtlInstanceCreateChild<ItemDefImage>(
        m_frameId, FRAME_STYLE_FILL_PARENT | FRAME_STYLE_PARENT_MEASURES, ITEM_IMAGE_CHILD_DEF_IMAGE,
        static_cast<IItemDefImageNotify*>(this));
    ASSERTMSG(image, "imageFrame");
    // The child takes no mouse input and this frame takes hover, so the tooltip comes from
    // OnFrameMsg here, with the live item rather than its bare definition.
    FrameSetMouseInput(image->m_frameId, 0);
    FrameSetMouseInput(m_frameId, FRAME_MOUSE_HOVER);
    Refresh();
}

void ItemImage::OnDestroy() {
    // Without this the item would keep a listener pointer to a destroyed widget.
    if (m_item)
        m_item->UnregisterNotify(this);
    m_item = nullptr;
}

void ItemImage::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = FrameMeasure(FrameGetChild(m_frameId, ITEM_IMAGE_CHILD_DEF_IMAGE),
                                       Coord2f{record->maxWidth, record->maxHeight});
}

void ItemImage::OnArrange(FrameArrangeRecord* record) { (void)record; }

void ItemImage::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    // Opens on entering, not on leaving, and not while a tooltip child already exists.
    if (msgId == FRAME_MSG_MOUSE_OVER && CtlMsgUnsigned(in) && !FrameGetChild(m_frameId, ITEM_IMAGE_CHILD_TOOLTIP))
        ItemIntShowItemTooltip(m_frameId, ITEM_IMAGE_CHILD_TOOLTIP, this,
                               m_compactTooltip ? ITEM_TOOLTIP_FLAG_CONTENT | ITEM_TOOLTIP_FLAG_COMPACT
                                                : ITEM_TOOLTIP_FLAG_CONTENT);
}

void ItemImageProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<ItemImage>::Proc(hdr, in, out); }

}  // namespace Ui
