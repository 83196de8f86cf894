// The context-menu entry list, its placement helpers and the shared
// drawing, arranging and measuring of menu frames.

#include "Vara/Ui/Widgets/ContextMenu/CmInt.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Services/Common/Common.h"

namespace Ui {

namespace {

// Creates menu lists, fills them, and places, sizes and draws menu frames. A list is created under
// a parent's child code, replacing any frame already there, then filled by messages and placed at
// a point. Each entry reports to its list, which passes a choice on to its owner or, lacking one,
// to the parent, and then destroys itself. The placing, refitting, drawing, arranging and
// measuring functions take just a frame id, so menus with their own procedures share them.
// Coordinates run upward, which is why menus hang from their upper edge.
uint32_t CmCreateList(uint32_t parentId, uint32_t childCode, uint32_t styles) {
    if (const uint32_t old = FrameGetChild(parentId, childCode))
        FrameDestroy(old);
    return FrameCreate(parentId, styles, childCode, ContextMenuEntryListProc, nullptr);
}

}  // namespace

uint32_t ContextMenuCreate(uint32_t parentId, uint32_t childCode) {
    return CmCreateList(parentId, childCode, CONTEXT_MENU_STYLE);
}

uint32_t ContextMenuCreateEmbedded(uint32_t parentId, uint32_t childCode) {
    return CmCreateList(parentId, childCode, CONTEXT_MENU_STYLE_EMBEDDED);
}

void ContextMenuAddEntry(uint32_t menuId, uint32_t entryId, const char16_t* text, uint32_t flags) {
    // Both bullets are named here, so the list goes through SetContent with the same art SetText
    // would have used.
    ContextMenuEntryDesc desc{entryId, {text, flags, &CM_BULLET_HOVERED_REF, &CM_BULLET_NORMAL_REF}};
    FrameSendMsg(menuId, CONTEXT_MENU_MSG_ADD_ENTRY, &desc, nullptr);
}

void ContextMenuPlaceAt(uint32_t menuFrameId, Coord2f point) {
    ASSERTMSG(menuFrameId != 0, "menuFrameId");
    const Coord2f size = FrameGetNativeSize(menuFrameId);
    // A position is a frame's lower-left corner, so the height is taken off. At point (100, 300) a
    // 125 by 45 menu is put at (100, 255) and its top edge lies at 300.
    FrameSetPosSize(menuFrameId, Coord2f{point.x, point.y - size.y}, size);
}

uint32_t ContextMenuPlaceChildAt(uint32_t parentFrameId, uint32_t childCode, Coord2f point) {
    ASSERTMSG(parentFrameId != 0, "parentFrameId");
    const uint32_t child = FrameGetChild(parentFrameId, childCode);
    if (child)
        ContextMenuPlaceAt(child, point);
    return child;
}

uint32_t ContextMenuFitChild(uint32_t parentFrameId, uint32_t childCode) {
    ASSERTMSG(parentFrameId != 0, "parentFrameId");
    const uint32_t child = FrameGetChild(parentFrameId, childCode);
    if (!child)
        return 0;
    const Rect2f rect = FrameGetRect(child);
    // The lower-left corner stays, so a child that gets taller grows upward; ContextMenuRefit
    // instead holds the top edge.
    FrameSetPosSize(child, Coord2f{rect.x0, rect.y0}, FrameGetNativeSize(child));
    return child;
}

uint32_t ContextMenuCreateEntry(uint32_t menuId, uint32_t entryId, IContextMenuEntryNotify* notify,
                                const char16_t* text, bool disabled) {
    // The target travels in the create parameter, so the entry's OnCreate leaves the content to
    // the SetText call below.
    CtlCreateParam param{notify, 0};
    const uint32_t entry = FrameCreate(menuId, CM_ENTRY_STYLE, entryId, ContextMenuEntryProc, &param);
    if (!entry)
        return 0;
    // Disabled before the content, so the text takes its grey at once.
    if (disabled)
        FrameEnable(entry, false);
    if (IContextMenuEntry* e = ContextMenuEntryGet(entry))
        e->SetText(text);
    return entry;
}

void ContextMenuRefit(uint32_t frameId) {
    // Frames that are not ephemeral or not yet placed are left alone: before placing there is no
    // top edge worth keeping.
    if (!FrameTestStyles(frameId, FRAME_STYLE_EPHEMERAL) || !(FrameGetState(frameId) & FRAME_STATE_PLACED))
        return;
    const Coord2f native = FrameGetNativeSize(frameId);
    const Rect2f rect = FrameGetRect(frameId);
    // Differences under half a unit count as equal, so rounding does not move the menu every
    // frame: 125.3 against 125 is left as it is.
    if (std::fabs(native.x - (rect.x1 - rect.x0)) < 0.5f && std::fabs(native.y - (rect.y1 - rect.y0)) < 0.5f)
        return;
    // Keeps x0 and y1. A menu from y 255 to 300 whose native height grows to 70 moves to y 230,
    // and its top stays at 300.
    FrameSetPosSize(frameId, Coord2f{rect.x0, rect.y1 - native.y}, native);
}

void ContextMenuDrawBackground(uint32_t frameId, const void* contentRecord) {
    CtlArtBeginContent(frameId);
    if (!contentRecord)
        return;
    const Rect2f rect = static_cast<const FrameContentRecord*>(contentRecord)->rect;
    // Written as a negated test so that a rectangle with NaN in it is refused along with empty and
    // inverted ones.
    if (!(rect.x1 > rect.x0 && rect.y1 > rect.y0))
        return;
    CtlArtAddFiles(frameId, 0, rect, CM_FILL_COLOR, 0, {}, Coord2f{4, 4});
    FrameContentParams params;
    params.SetLayer(1);
    params.SetModelRect(rect);
    params.materialDims = CM_BORDER_DIMS;
    const UiCommonArt art{CM_BORDER_SHADER, {CM_BORDER_ART}, 1};
    UiCommonAddTiledEdgesAll(frameId, params, art);
}

// Stacks the children from the top down, each at its native height and the full width. With
// content from y 0 to 45 and two entries of height 20, the first lies at 25 and the second at 0.
// Nothing is clamped: in a frame smaller than its measured size the last entries run out below.
void ContextMenuArrangeEntries(uint32_t frameId, const FrameArrangeRecord* record) {
    Rect2f remaining = record->content;
    for (uint32_t child = FrameGetRelated(frameId, FRAME_REL_FIRST_CHILD, 0); child;
         child = FrameGetRelated(frameId, FRAME_REL_NEXT_CHILD, child)) {
        const float height = FrameGetNativeSize(child).y;
        FrameSetPosSize(child, Coord2f{remaining.x0, remaining.y1 - height},
                        Coord2f{remaining.x1 - remaining.x0, height});
        remaining.y1 -= height + CONTEXT_MENU_ENTRY_GAP;
    }
}

// The counterpart of ContextMenuArrangeEntries; both must use the same gap and walk the same
// children. Two entries of height 20 give 20 + 20 + 5 = 45.
void ContextMenuMeasureEntries(uint32_t frameId, FrameMeasureRecord* record) {
    float width = CONTEXT_MENU_MIN_WIDTH, height = 0;
    unsigned count = 0;
    for (uint32_t child = FrameGetRelated(frameId, FRAME_REL_FIRST_CHILD, 0); child;
         child = FrameGetRelated(frameId, FRAME_REL_NEXT_CHILD, child)) {
        const Coord2f size = FrameGetNativeSize(child);
        width = std::max(width, size.x);
        height += size.y;
        ++count;
    }
    // Gaps lie only between entries. The test also keeps count - 1 from wrapping round at zero,
    // where an empty menu measures 125 by 0.
    if (count > 1)
        height += CONTEXT_MENU_ENTRY_GAP * static_cast<float>(count - 1);
    *record->nativeSize = Coord2f{width, height};
}

void ContextMenuEntrySetToolTip(uint32_t entryFrameId, const char16_t* text) {
    CmEntryTooltipText tooltip{text, nullptr};
    FrameSendMsg(entryFrameId, CM_ENTRY_MSG_SET_TOOLTIP_TEXT, &tooltip, nullptr);
}

IContextMenuEntry* ContextMenuEntryGet(uint32_t entryFrameId) {
    // Id 0 is accepted, so the result of a failed FrameCreate can be passed straight in and comes
    // back as null.
    if (!entryFrameId || !FrameHasClass(entryFrameId, ContextMenuEntryProc))
        return nullptr;
    return static_cast<ContextMenuEntry*>(FrameGetInstance(entryFrameId));
}

// ---- the entry list ----

void ContextMenuEntryList::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    if (hdr->msgId != CONTEXT_MENU_MSG_ADD_ENTRY || !in)
        return;
    const auto* desc = static_cast<const ContextMenuEntryDesc*>(in);
    // The cast picks the interface base, the type under which the entry's Notify() reads the
    // target back.
    CtlCreateParam param{static_cast<IContextMenuEntryNotify*>(this), 0};
    const uint32_t entry = FrameCreate(m_frameId, CM_ENTRY_STYLE, desc->entryId, ContextMenuEntryProc, &param);
    IContextMenuEntry* e = ContextMenuEntryGet(entry);
    if (!e)
        return;
    // This must come before the content, because SetContent reads the enabled state to colour the
    // label.
    if (desc->content.flags & CM_ENTRY_FLAG_DISABLED)
        FrameEnable(entry, false);
    // The default bullet is used only when both references are null. With just one given, the icon
    // stays blank in the other state.
    if (!desc->content.hovered && !desc->content.normal)
        e->SetText(desc->content.text);
    else
        e->SetContent(desc->content.text, desc->content.hovered, desc->content.normal);
}

// An owner is called on entering and on leaving alike, while the parent hears of entering only.
void ContextMenuEntryList::OnEntryHover(uint32_t entryId, bool hovered) {
    if (IContextMenuNotify* owner = Owner())
        owner->OnEntryHover(entryId);
    else if (hovered)
        FrameNotify(m_frameId, CONTEXT_MENU_NOTIFY_HOVER, entryId, nullptr);
}

void ContextMenuEntryList::OnEntryClick(uint32_t entryId) {
    // Whoever receives the choice may destroy the menu, so the id is kept outside the object for
    // the check afterwards.
    const uint32_t frameId = m_frameId;
    if (IContextMenuNotify* owner = Owner())
        owner->OnEntryChosen(entryId);
    else
        FrameNotify(frameId, CONTEXT_MENU_NOTIFY_CHOSEN, entryId, nullptr);
    // The choice may have taken the menu with it already.
    if (FrameIsValid(frameId) && !FrameIsDestroying(frameId))
        FrameDestroy(frameId);
}

void ContextMenuEntryList::OnDestroy() {
    CtlArtForget(m_frameId);
    // Sent with or without an owner and however the list ends, so after a choice a parent that
    // leaves the list alone hears 3 and then 5.
    FrameNotify(m_frameId, CONTEXT_MENU_NOTIFY_CLOSED, 0, nullptr);
}

void ContextMenuEntryList::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_CONTENT)
        ContextMenuDrawBackground(m_frameId, in);
    else if (msgId == FRAME_MSG_UPDATE)
        ContextMenuRefit(m_frameId);
}

void ContextMenuEntryListProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ContextMenuEntryList>::Proc(hdr, in, out);
}

}  // namespace Ui
