#pragma once
// A live item in the item slot look: an ItemDefImage child (code 0) kept in
// step with the item through the item's listener interface (definition,
// skin and stack count), and the item's own tooltip on hover (child 1).
// When the item goes away the image shows the empty slot until it gets
// another.
//
// Made with CtlInstanceCreateChild<ItemImage>. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Widgets/Common/ItemImage/ItemDefImage.h"
#include "Vara/World/Item/ItCliItem.h"

namespace Ui {

enum ItemImageChild : uint32_t {
    ITEM_IMAGE_CHILD_DEF_IMAGE = 0,
    ITEM_IMAGE_CHILD_TOOLTIP = 1,
};

class IItemImage {
public:
    virtual ItemClient::CItem* GetItem() const = 0;
    virtual void SetItem(ItemClient::CItem* item) = 0;
    virtual void SetShaderFlag(bool flag) = 0;
    virtual void SetCompactTooltip(bool compact) = 0;

protected:
    ~IItemImage() = default;
};

void ItemImageProc(const FrameMsgHeader* hdr, void* in, void* out);

class ItemImage final : public IItemImage,
                        public CtlInstanceBase,
                        private ItemClient::IItemNotify,
                        private IItemDefImageNotify {
public:
    static constexpr FrameProc FRAME_PROC = ItemImageProc;

    ItemClient::CItem* GetItem() const override { return m_item; }
    void SetItem(ItemClient::CItem* item) override;
    void SetShaderFlag(bool flag) override;
    void SetCompactTooltip(bool compact) override { m_compactTooltip = compact; }
    ItemDefImage* GetDefImage() const;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Refresh();
    void OnItemQuantityChanged(ItemClient::CItem* item, uint32_t oldQuantity) override;
    void OnItemSkinChanged(ItemClient::CItem* item) override;
    void OnItemDestroyed(ItemClient::CItem* item) override;

    ItemClient::CItem* m_item = nullptr;
    bool m_compactTooltip = false;
};

}  // namespace Ui
