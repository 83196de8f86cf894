#pragma once
// An item definition (or a skin) in the item slot look: an empty grey slot
// without one, else its icon (a magenta slot when it has none), the count
// at the top right when above 1, an optional overlay border, and the item
// tooltip on hover. Ctrl-click puts the item's link into the chat input,
// Shift-click hands it to the chat; every left press is told to the owner.
//
// Made with CtlInstanceCreateChild<ItemDefImage>; the owner's listener is an
// IItemDefImageNotify. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"

namespace Ui {

enum ItemDefImageChild : uint32_t {
    ITEM_DEF_IMAGE_CHILD_COUNT = 0,
    ITEM_DEF_IMAGE_CHILD_TOOLTIP = 1,
};
// Overlay kinds: none, the standard border, the second border.
enum ItemImageOverlay : uint32_t {
    ITEM_IMAGE_OVERLAY_NONE = 0,
    ITEM_IMAGE_OVERLAY_BORDER = 1,
    ITEM_IMAGE_OVERLAY_BORDER_2 = 2,
};
constexpr uint32_t ITEM_IMAGE_OVERLAY_FILE = 198163;
constexpr uint32_t ITEM_IMAGE_OVERLAY_FILE_2 = 198162;
constexpr uint32_t ITEM_IMAGE_EMPTY_COLOR = 0x00808080;
constexpr uint32_t ITEM_IMAGE_NO_ICON_COLOR = 0xFFFF00FF;
constexpr uint32_t ITEM_IMAGE_DISABLED_COLOR = 0x80FFFFFF;
// The icon's shader: the interface's state-tinted art, greyed by the shader
// flag.
constexpr uint32_t ITEM_IMAGE_ICON_SHADER = 3;
// Modifier words of a press that link the item (Ctrl) or send its link (Shift).
constexpr uint32_t ITEM_IMAGE_CLICK_LINK = 2;
constexpr uint32_t ITEM_IMAGE_CLICK_SEND = 4;

class IItemDefImageNotify {
public:
    virtual void OnItemDefImageClicked(uint32_t frameId) { (void)frameId; }

protected:
    ~IItemDefImageNotify() = default;
};

class IItemDefImage {
public:
    virtual bool GetEnabled() const = 0;
    virtual const void* GetSkinDef() const = 0;
    virtual uint32_t GetOverlayKind() const = 0;
    virtual const void* GetItemDef() const = 0;
    virtual uint32_t GetCount() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetOverlayKind(uint32_t kind) = 0;
    virtual void SetShaderFlag(bool flag) = 0;
    virtual void SetDef(const void* itemDef, const void* skinDef) = 0;
    virtual void SetCount(uint32_t count) = 0;
    virtual void SetTooltipFlags(uint32_t flags) = 0;
    virtual void SetTooltipParam(uint32_t textId) = 0;

protected:
    ~IItemDefImage() = default;
};

void ItemDefImageProc(const FrameMsgHeader* hdr, void* in, void* out);

class ItemDefImage final : public IItemDefImage, public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = ItemDefImageProc;

    bool GetEnabled() const override { return m_enabled; }
    const void* GetSkinDef() const override { return m_skinDef; }
    uint32_t GetOverlayKind() const override { return m_overlayKind; }
    const void* GetItemDef() const override { return m_itemDef; }
    uint32_t GetCount() const override { return m_count; }
    void SetEnabled(bool enabled) override;
    void SetOverlayKind(uint32_t kind) override;
    void SetShaderFlag(bool flag) override;
    void SetDef(const void* itemDef, const void* skinDef) override;
    void SetCount(uint32_t count) override;
    void SetTooltipFlags(uint32_t flags) override;
    void SetTooltipParam(uint32_t textId) override;
    uint32_t GetTooltipFlags() const { return m_tooltipFlags; }
    uint32_t GetTooltipParam() const { return m_tooltipParam; }
    bool GetShaderFlag() const { return m_shaderFlag; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Draw(const Rect2f& rect);
    void OnMouseDown(const FrameMouseRecord& record);
    void ReopenTooltip();

    bool m_enabled = true;
    bool m_shaderFlag = false;
    const void* m_skinDef = nullptr;
    uint32_t m_overlayKind = ITEM_IMAGE_OVERLAY_NONE;
    uint32_t m_count = 0;
    const void* m_itemDef = nullptr;
    uint32_t m_tooltipFlags = 0;
    uint32_t m_tooltipParam = 0;
};

}  // namespace Ui
