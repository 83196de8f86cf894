// A context-menu entry: bullet icon, text, hover highlight and tooltip.

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/Common/EntryHighlighter/EntryHighlighter.h"
#include "Vara/Ui/Widgets/ContextMenu/CmInt.h"

namespace Ui {

namespace {

// Builds one context-menu row out of child frames and turns mouse messages into calls or
// notifications. SetContent creates the highlight, icon and label; measuring and arranging then
// work from whichever of those children exist. A row created with a notify target calls that
// target on hover and click, while a row without one notifies its parent frame instead. Hover also
// drives the tooltip, which comes either from stored text or from a frame procedure, never from
// both. The icon is a small control of its own that picks between two art files by its hover flag.
constexpr uint32_t CM_ENTRY_MOUSE_INPUT = 0x101;
constexpr uint32_t CM_ENTRY_TEXT_STYLE = 0x830;

// The class is checked before the instance is cast, so a missing icon or a foreign frame under
// that child code gives null. Callers must test for it.
ContextMenuEntryIcon* CmIconOf(uint32_t entryId) {
    const uint32_t icon = FrameGetChild(entryId, CM_ENTRY_CHILD_ICON);
    return icon && FrameHasClass(icon, ContextMenuEntryIconProc) ? static_cast<ContextMenuEntryIcon*>(
                                                                        FrameGetInstance(icon))
                                                                  : nullptr;
}

void CmCopyOrClear(TArray<char16_t>* to, const char16_t* text) { CtlCopyText(to, text); }

}  // namespace

void ContextMenuEntry::OnCreate(void* createParam) {
    // There are two ways in. With this style the parameter carried the notify target, and the row
    // stays empty until SetContent or SetText is called; without it the parameter is a
    // CmEntryContent and the row is filled here.
    if (FrameTestStyles(m_frameId, FRAME_STYLE_INSTANCE_PRESET))
        return;  // the notify target came with the parameter; the creator sets the content
    ASSERTMSG(createParam, "msg.createParam");
    const auto* content = static_cast<const CmEntryContent*>(createParam);
    SetContent(content->text, content->hovered, content->normal);
}

void ContextMenuEntry::OnDestroy() { CtlArtForget(m_frameId); }

// Rebuilds the row from nothing, so it may be called again on a live entry. An open tooltip has
// its own child code and is left alone, but the new icon starts out unhovered.
void ContextMenuEntry::SetContent(const char16_t* text, const CmArtRef* hovered, const CmArtRef* normal) {
    // The label is created anew below and would otherwise not show the frame's enabled state,
    // which SetTextColor turns into white or grey.
    const bool enabled = FrameIsEnabled(m_frameId);
    FrameSetMouseInput(m_frameId, CM_ENTRY_MOUSE_INPUT);
    // The old children go first because the new ones take the same child codes, and every later
    // lookup in this class goes by code.
    for (uint32_t code : {CM_ENTRY_CHILD_HIGHLIGHT, CM_ENTRY_CHILD_ICON, CM_ENTRY_CHILD_TEXT})
        if (const uint32_t old = FrameGetChild(m_frameId, code))
            FrameDestroy(old);
    const uint32_t highlight = FrameCreate(m_frameId, 0, CM_ENTRY_CHILD_HIGHLIGHT, EntryHighlighterProc, nullptr);
    FrameSetDepth(highlight, 0);
    CtlCreateParam iconParam{nullptr, 0};
    const uint32_t icon = FrameCreate(m_frameId, CM_ENTRY_STYLE, CM_ENTRY_CHILD_ICON, ContextMenuEntryIconProc,
                                      &iconParam);
    // SetArt belongs to the icon's controller, not its frame, hence the lookup; it is skipped if
    // the icon could not be created.
    if (ContextMenuEntryIcon* i = CmIconOf(m_frameId))
        i->SetArt(hovered, normal);
    FrameSetDepth(icon, 1);
    // Null and empty text are treated alike: the label is still created, with a null parameter, so
    // that ChangeText has something to fill later.
    const uint32_t label = FrameCreate(m_frameId, CM_ENTRY_TEXT_STYLE, CM_ENTRY_CHILD_TEXT, CtlTextProc,
                                       const_cast<char16_t*>(text && text[0] ? text : nullptr));
    CtlTextSetDrawFlags(label, CM_TEXT_DRAW_FLAGS);
    SetTextColor(enabled);
    FrameSetDepth(label, 1);
    FrameInvalidateMeasure(m_frameId);
}

// The colour is stored even when there is no label yet, so GetTextColor answers for the state last
// set.
void ContextMenuEntry::SetTextColor(bool enabled) {
    m_textColor = enabled ? CM_TEXT_COLOR_ENABLED : CM_TEXT_COLOR_DISABLED;
    if (const uint32_t label = FrameGetChild(m_frameId, CM_ENTRY_CHILD_TEXT))
        CtlTextSetColor(label, m_textColor);
}

// Unlike SetContent this keeps the icon and highlight frames, so a hovered row stays hovered.
// Without a label nothing happens.
void ContextMenuEntry::ChangeText(const char16_t* text) {
    if (const uint32_t label = FrameGetChild(m_frameId, CM_ENTRY_CHILD_TEXT)) {
        CtlTextSetCodedText(label, text);
        FrameInvalidateMeasure(m_frameId);
    }
}

void ContextMenuEntry::OnMeasure(FrameMeasureRecord* record) {
    (void)record;
    const Coord2f icon = FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, CM_ENTRY_CHILD_ICON));
    const Coord2f text = FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, CM_ENTRY_CHILD_TEXT));
    // Three margins: left, between icon and text, and right. A 16-wide icon with an 80-wide text
    // gives 16 + 80 + 15 = 111; with a 30-wide text the sum is 61 and the minimum of 75 applies.
    const float width = std::max(icon.x + text.x + 3 * CM_ENTRY_MARGIN, CM_ENTRY_MIN_WIDTH);
    const float height = std::max({icon.y, text.y, CM_ENTRY_MIN_HEIGHT});
    *record->nativeSize = Coord2f{width, height};
}

// The highlight fills the whole row; icon and label are centred on its middle line. For content
// from x 0 to 125 the icon starts at 5 and ends at 21, and the label starts at 26.
void ContextMenuEntry::OnArrange(FrameArrangeRecord* record) {
    const Rect2f r = record->content;
    const float mid = (r.y0 + r.y1) / 2;
    if (const uint32_t highlight = FrameGetChild(m_frameId, CM_ENTRY_CHILD_HIGHLIGHT))
        FrameSetPosSize(highlight, Coord2f{r.x0, r.y0}, Coord2f{r.x1 - r.x0, r.y1 - r.y0});
    float left = r.x0 + CM_ENTRY_MARGIN;
    if (const uint32_t icon = FrameGetChild(m_frameId, CM_ENTRY_CHILD_ICON)) {
        const Coord2f size = FrameGetNativeSize(icon);
        FrameSetPosSize(icon, Coord2f{left, mid - size.y / 2}, size);
        left += size.x;
    }
    left += CM_ENTRY_MARGIN;
    if (const uint32_t label = FrameGetChild(m_frameId, CM_ENTRY_CHILD_TEXT)) {
        const Coord2f size = FrameGetNativeSize(label);
        // The label is cut to the room left of the row's edge: from 26 to 125 a 120-wide text gets
        // 99. The outer max keeps the width from turning negative in a very narrow row.
        const float width = std::max(0.0f, std::min(size.x, r.x1 - left));
        FrameSetPosSize(label, Coord2f{left, mid - size.y / 2}, Coord2f{width, size.y});
    }
}

// Hover shows in two places, the highlight behind the row and the icon's art, and both must change
// together.
void ContextMenuEntry::SetHighlight(bool on) {
    if (const uint32_t highlight = FrameGetChild(m_frameId, CM_ENTRY_CHILD_HIGHLIGHT))
        FrameSendMsg(highlight, ENTRY_HIGHLIGHTER_MSG_SET_ENTRY, CtlMsgValue(on ? 1 : 0), nullptr);
    if (ContextMenuEntryIcon* icon = CmIconOf(m_frameId))
        icon->SetHovered(on);
}

void ContextMenuEntry::RefreshToolTip() {
    // Without the mouse over the row a new tooltip is merely stored. The hover message calls this
    // again later and opens it then.
    if (!FrameHasMouseFocus(m_frameId))
        return;
    uint32_t tooltip = 0;
    if (m_toolTipText.Count()) {
        TArray<char16_t> encoded;
        // The entry's text is not shown raw but set as the parameter of a surrounding text; both
        // tooltip kinds below use the result.
        TextSetBufferStrWithParams(&encoded, CM_TOOLTIP_TEXT,
                                   {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded(m_toolTipText.Data()))});
        if (m_toolTipSecond.Count())
            tooltip = CtlTooltipCreateCustom(m_frameId, CM_ENTRY_CHILD_TOOLTIP, m_toolTipSecond.Data(),
                                             encoded.Data(), 0);
        else
            tooltip = CtlTooltipCreateText(m_frameId, CM_ENTRY_CHILD_TOOLTIP, CtlTooltipText{encoded.Data(), 0});
    } else if (m_toolTipProc) {
        tooltip = CtlTooltipCreate(m_frameId, CM_ENTRY_CHILD_TOOLTIP, CtlTooltipContent{0, m_toolTipProc, nullptr});
    } else {
        // With neither text nor procedure, a tooltip still open is closed, and the return skips
        // the notification because there is no new frame to report.
        FrameCloseIfValid(FrameGetChild(m_frameId, CM_ENTRY_CHILD_TOOLTIP));
        return;
    }
    if (tooltip)
        FrameNotify(m_frameId, CM_ENTRY_NOTIFY_TOOLTIP, tooltip, nullptr);
}

void ContextMenuEntry::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    switch (hdr->msgId) {
    case CM_ENTRY_MSG_HIGHLIGHT_OFF:
        SetHighlight(false);
        return;
    case CM_ENTRY_MSG_HIGHLIGHT_ON:
        SetHighlight(true);
        return;
    case CM_ENTRY_MSG_SET_TOOLTIP_TEXT: {
        // Text and procedure exclude each other, so the procedure is dropped before any text is
        // stored; OnFrameMsg asserts this.
        m_toolTipProc = nullptr;
        if (!in)
            return;
        const auto* tooltip = static_cast<const CmEntryTooltipText*>(in);
        if (CtlSameText(m_toolTipText, tooltip->text))
            return;
        CmCopyOrClear(&m_toolTipText, tooltip->text);
        CmCopyOrClear(&m_toolTipSecond, tooltip->second);
        RefreshToolTip();
        return;
    }
    case CM_ENTRY_MSG_SET_TOOLTIP_PROC: {
        // The other half of the same rule: both texts are emptied before a procedure is stored.
        m_toolTipText.Clear();
        m_toolTipSecond.Clear();
        // The message data is the procedure itself, not a pointer to a place holding one.
        const auto proc = reinterpret_cast<FrameProc>(in);
        if (proc != m_toolTipProc) {
            m_toolTipProc = proc;
            RefreshToolTip();
        }
        return;
    }
    default:
        ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'");
    }
}

void ContextMenuEntry::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    ASSERTMSG(m_toolTipText.Count() == 0u || m_toolTipProc == nullptr,
              "m_codedToolTipText.Count() == 0u || m_toolTipFrameProc == NULL");
    switch (msgId) {
    case FRAME_MSG_ENABLE:
        SetTextColor(CtlMsgUnsigned(in) != 0);
        return;
    case FRAME_MSG_MOUSE_OVER: {
        // A menu going away takes the hover with it: nobody is told then.
        if (FrameIsDestroying(m_frameId) || FrameIsDestroying(FrameGetParent(m_frameId)))
            return;
        const bool hovered = CtlMsgUnsigned(in) != 0;
        // The id is copied because the call or notification below may destroy this entry, after
        // which no member may be read.
        const uint32_t frameId = m_frameId;
        // With a notify target the row lights itself before reporting. Without one it only
        // reports, and the receiver decides, by sending the highlight messages 77 and 78.
        if (IContextMenuEntryNotify* notify = Notify()) {
            SetHighlight(hovered);
            notify->OnEntryHover(FrameGetChildCode(frameId), hovered);
        } else {
            FrameNotify(frameId, hovered ? CM_ENTRY_NOTIFY_HOVER : CM_ENTRY_NOTIFY_UNHOVER, 0, nullptr);
        }
        // Checked again after the callback: the tooltip is refreshed only if the entry survived
        // it.
        if (FrameIsValid(frameId) && !FrameIsDestroying(frameId))
            RefreshToolTip();
        return;
    }
    case FRAME_MSG_MOUSE_UP: {
        const auto* mouse = static_cast<const FrameMouseRecord*>(in);
        // A release that is not over the entry does not count as a click.
        if (!mouse || !mouse->over)
            return;
        // The child code doubles as the entry id. Nothing follows this call, since handling a
        // click may take the entry away.
        if (IContextMenuEntryNotify* notify = Notify())
            notify->OnEntryClick(FrameGetChildCode(m_frameId));
        else
            FrameNotify(m_frameId, CM_ENTRY_NOTIFY_CLICK, 0, nullptr);
        return;
    }
    default:
        return;
    }
}

void ContextMenuEntryProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ContextMenuEntry>::Proc(hdr, in, out);
}

// ---- the icon ----

void ContextMenuEntryIcon::SetArt(const CmArtRef* hovered, const CmArtRef* normal) {
    // A null reference becomes 0, which the content handler below takes as nothing to draw.
    m_hoveredArt = hovered ? hovered->fileId : 0;
    m_normalArt = normal ? normal->fileId : 0;
    FrameInvalidate(m_frameId);
}

void ContextMenuEntryIcon::SetHovered(bool hovered) {
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    FrameInvalidate(m_frameId);
}

void ContextMenuEntryIcon::OnDestroy() { CtlArtForget(m_frameId); }

void ContextMenuEntryIcon::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)in, (void)out;
    if (msgId != FRAME_MSG_CONTENT)
        return;
    CtlArtBeginContent(m_frameId);
    // There is no fallback between the two states: a hovered icon without hovered art draws
    // nothing, even if it has normal art.
    if (const uint32_t art = GetShownArt())
        CtlArtAddFiles(m_frameId, 0, Rect2f{0, 0, CM_ICON_SIZE, CM_ICON_SIZE}, 0xFFFFFFFF, 2, {art},
                       Coord2f{CM_ICON_SIZE, CM_ICON_SIZE});
}

void ContextMenuEntryIconProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ContextMenuEntryIcon>::Proc(hdr, in, out);
}

}  // namespace Ui
