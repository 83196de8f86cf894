// An item definition in the item slot look.

#include "Vara/Ui/Widgets/Common/ItemImage/ItemDefImage.h"

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Services/ChatLink/UiChatLink.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"
#include "Vara/Ui/Widgets/Common/ItemImage/ItemInt.h"
#include "Vara/Ui/Widgets/Common/WidgetArt.h"

namespace Ui {

namespace {

// Paints an item definition, a skin definition or both as a slot with an icon, an optional border
// and a count. The setters for the look store their value and invalidate the frame, and Draw reads
// it all back when content is next asked for. The count is a text child made in OnCreate, so
// SetCount works only after that. The tooltip is another child, opened on hover and rebuilt when
// its settings change while it is open. A press can put the item into chat before the owner is
// told.
constexpr uint32_t ITEM_COUNT_TEXT = 49780;
constexpr float COUNT_TEXT_INSET = 5;

}  // namespace

void ItemDefImage::SetEnabled(bool enabled) {
    // Draw uses this for the icon's tint; OnMouseDown does not consult it, so a disabled image
    // still reports presses.
    m_enabled = enabled;
    FrameInvalidate(m_frameId);
}

void ItemDefImage::SetOverlayKind(uint32_t kind) {
    m_overlayKind = kind;
    FrameInvalidate(m_frameId);
}

void ItemDefImage::SetShaderFlag(bool flag) {
    if (flag == m_shaderFlag)
        return;
    m_shaderFlag = flag;
    FrameInvalidate(m_frameId);
}

void ItemDefImage::SetDef(const void* itemDef, const void* skinDef) {
    // The pointers are kept as given and used again on later draws and clicks, so they have to
    // stay usable for as long as they are set.
    m_itemDef = itemDef;
    m_skinDef = skinDef;
    FrameInvalidate(m_frameId);
}

void ItemDefImage::SetCount(uint32_t count) {
    m_count = count;
    const uint32_t text = FrameGetChild(m_frameId, ITEM_DEF_IMAGE_CHILD_COUNT);
    ASSERTMSG(text, "text");
    CtlTextSetCodedText(text, TextEncodeStrWithParams(ITEM_COUNT_TEXT, {TextParam::Number(1, count)}).words);
    // A count of 0 or 1 shows no number, though the text is still updated.
    FrameShow(text, count > 1);
}

void ItemDefImage::SetTooltipFlags(uint32_t flags) {
    // The content flag is added whatever the caller passes.
    m_tooltipFlags = flags | ITEM_TOOLTIP_FLAG_CONTENT;
    ReopenTooltip();
}

void ItemDefImage::SetTooltipParam(uint32_t textId) {
    m_tooltipParam = textId;
    ReopenTooltip();
}

// Does nothing while no tooltip is open, as the next hover reads the new settings anyway. The old
// frame has to go first because the new one takes the same child code.
void ItemDefImage::ReopenTooltip() {
    const uint32_t tooltip = FrameGetChild(m_frameId, ITEM_DEF_IMAGE_CHILD_TOOLTIP);
    if (!tooltip)
        return;
    FrameDestroy(tooltip);
    ItemIntShowItemDefTooltip(m_frameId, ITEM_DEF_IMAGE_CHILD_TOOLTIP, this, m_tooltipFlags, m_tooltipParam);
}

void ItemDefImage::OnCreate(void* createParam) {
    (void)createParam;
    const uint32_t text = FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES, ITEM_DEF_IMAGE_CHILD_COUNT, CtlTextProc,
                                      nullptr);
    ItemIntStyleCountText(text);
    FrameShow(text, false);
    // The hover and press handling in OnFrameMsg depends on this input being asked for.
    FrameSetMouseInput(m_frameId, FRAME_MOUSE_HOVER | FRAME_MOUSE_BUTTON0);
}

void ItemDefImage::OnDestroy() { CtlArtForget(m_frameId); }

// The size is that of the slot art, whatever the item or count.
void ItemDefImage::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = ITEM_INT_SLOT_ART_DIMS; }

void ItemDefImage::OnArrange(FrameArrangeRecord* record) {
    // The count at the top right, 5 in from the right edge.
    Rect2f area = record->content;
    FrameMarginsInset(FRAME_MARGINS_PLACE_RIGHT, &area, COUNT_TEXT_INSET);
    FrameMarginsParams params{};
    FrameSetMargins(FrameGetChild(m_frameId, ITEM_DEF_IMAGE_CHILD_COUNT),
                    FRAME_MARGINS_PLACE_RIGHT | FRAME_MARGINS_PLACE_TOP, &area, &params);
}

void ItemDefImage::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    // Either definition is enough to draw an icon; with neither, the slot gets just the empty
    // colour.
    if (!m_itemDef && !m_skinDef) {
        WidgetArtAddSolid(m_frameId, 0, rect, ITEM_IMAGE_EMPTY_COLOR);
        return;
    }
    if (m_overlayKind != ITEM_IMAGE_OVERLAY_NONE) {
        // The border reaches past the frame as the slot art's margin does.
        Rect2f model;
        UiMathRectMapSize(&model, rect, ITEM_INT_SLOT_ART_DIMS, ITEM_INT_SLOT_CONTENT_RECT);
        // Added before the icon is looked up, so an item without an icon still gets its border.
        // Any kind other than none and BORDER_2 uses the first file.
        CtlArtAddFiles(m_frameId, 2, model, 0xFFFFFFFF, 2,
                       {m_overlayKind == ITEM_IMAGE_OVERLAY_BORDER_2 ? ITEM_IMAGE_OVERLAY_FILE_2
                                                                      : ITEM_IMAGE_OVERLAY_FILE},
                       ITEM_INT_SLOT_ART_DIMS);
    }
    const char16_t* icon = ItemIntDefIcon(m_itemDef, m_skinDef);
    if (!icon || !icon[0]) {
        // No icon: the slot in magenta, so missing art shows.
        Rect2f unit;
        UiMathRectMapSize(&unit, rect, Coord2f{1, 1}, Rect2f{0, 0, 1, 1});
        WidgetArtAddSolid(m_frameId, 1, unit, ITEM_IMAGE_NO_ICON_COLOR);
        return;
    }
    FrameContentParams params;
    params.SetLayer(1);
    params.SetModelRect(rect);
    params.materialDims = ITEM_INT_SLOT_ART_DIMS;
    // Being disabled changes the colour, while the shader flag works separately through the inner
    // rect, so both can apply at once.
    params.SetColor(m_enabled ? 0xFFFFFFFF : ITEM_IMAGE_DISABLED_COLOR);
    // Full brightness, greyed by the shader flag.
    params.SetInnerRect(Rect2f{1, 0, m_shaderFlag ? 1.0f : 0.0f, 0});
    WidgetArtAddQuad(m_frameId, &params, ITEM_IMAGE_ICON_SHADER, &icon, 1);
}

void ItemDefImage::OnMouseDown(const FrameMouseRecord& record) {
    if (record.button != 0)
        return;
    // An unset count of 0 goes into chat as one item.
    const uint32_t count = m_count ? m_count : 1;
    if (record.extra == ITEM_IMAGE_CLICK_LINK)
        UiChatLinkInsertItem(count, m_itemDef, m_skinDef, nullptr, nullptr);
    else if (record.extra == ITEM_IMAGE_CLICK_SEND)
        UiChatLinkSendItem(count, m_itemDef, m_skinDef, nullptr, nullptr);
    // The owner hears of every button 0 press, including those that linked or sent the item.
    if (auto* notify = static_cast<IItemDefImageNotify*>(m_notifyTarget))
        notify->OnItemDefImageClicked(m_frameId);
}

void ItemDefImage::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT:
        Draw(static_cast<const FrameContentRecord*>(in)->rect);
        break;
    case FRAME_MSG_MOUSE_DOWN:
        OnMouseDown(*static_cast<const FrameMouseRecord*>(in));
        break;
    case FRAME_MSG_MOUSE_OVER:
        // Checking for the child keeps a repeated hover message from creating a second tooltip
        // under the same code. A value of 0 is ignored here and closes nothing.
        if (CtlMsgUnsigned(in) && !FrameGetChild(m_frameId, ITEM_DEF_IMAGE_CHILD_TOOLTIP))
            ItemIntShowItemDefTooltip(m_frameId, ITEM_DEF_IMAGE_CHILD_TOOLTIP, this, m_tooltipFlags, m_tooltipParam);
        break;
    default:
        break;
    }
}

void ItemDefImageProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ItemDefImage>::Proc(hdr, in, out);
}

}  // namespace Ui
