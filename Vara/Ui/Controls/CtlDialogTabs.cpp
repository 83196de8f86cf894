// Dialog tabs and the sidebar.

#include "Vara/Ui/Controls/CtlDialogTabs.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlGameHooks.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"

namespace {

// Messages to the group frame. The numbers overlap with TabMsg (79 is GROUP_SELECT here but
// TAB_DIM for a tab), so a message sent to the wrong kind of frame is taken for another one.
enum GroupMsg : uint32_t {
    GROUP_GET = 77,
    GROUP_GET_RECT = 78,
    GROUP_SELECT = 79,
    GROUP_ADD = 80,
    GROUP_STATE = 81,
    GROUP_BADGE = 82,
    GROUP_POSITION = 83,
    GROUP_SET_OVERLAY = 84,
    GROUP_GET_OVERLAY = 85,
    GROUP_REMOVE = 86,
    GROUP_TEXT = 87,
    GROUP_COUNT = 88,
};
// Messages the group sends to a single tab, after turning a tab id into a frame.
enum TabMsg : uint32_t {
    TAB_SELECT = 78,
    TAB_DIM = 79,
    TAB_BADGE = 80,
    TAB_TEXT = 81,
    TAB_GET_OVERLAY = 82,
    TAB_SET_OVERLAY = 83,
};
// Independent bits, combined in a tab's m_flags.
enum TabFlag : uint32_t { TAB_SELECTED = 1, TAB_DIMMED = 2, TAB_BADGED = 4 };
// NOTIFY_SELECTED is used on two levels: a tab sends it to the group without data when clicked,
// and the group sends it to the dialog with a pointer to the selected id.
constexpr uint32_t NOTIFY_SELECTED = 3, NOTIFY_TEXT = 4, NOTIFY_RESELECTED = 5;
// Child codes below a tab, one slot each for the overlay and the tooltip.
constexpr uint32_t TAB_CHILD_OVERLAY = 1, TAB_CHILD_TOOLTIP = 2;

// ---- a tab ----

class CtlDialogTabCtl final : public CCtlController {
public:
    // The record is read during this call and no pointer to it is kept. The icon file is required,
    // the tooltip text is not.
    void OnCreate(void* createParam) override {
        const auto* r = static_cast<const CtlDialogTabRecord*>(createParam);
        ASSERTMSG(r && r->iconFile, "createParams.iconFile");
        CtlCopyText(&m_icon, r->iconFile);
        CtlCopyText(&m_text, r->tooltip);
        m_anchor = r->anchorPointId;
        CtlUiAnchorPointSetFlags(m_anchor, 1);
    }
    void OnDestroy() override {
        // Undoes the flag set in OnCreate, so the anchor point isn't left marked after the tab is
        // gone.
        CtlUiAnchorPointSetFlags(m_anchor, 0);
        m_icon.Free();
        m_text.Free();
        CtlArtForget(m_frameId);
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        switch (msgId) {
        case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
        case FRAME_MSG_MOUSE_DOWN:
            if (static_cast<const FrameMouseRecord*>(in)->button != 0)
                break;
            // A click does not change the tab itself: it asks the group, which answers with
            // TAB_SELECT. A dimmed tab plays the refusal and asks nothing, but CtlDialogSelectTab
            // can still select it, because the group doesn't look at the dimmed flag.
            if (m_flags & TAB_DIMMED)
                CtlUiPlayAudioEvent(CTL_DIALOG_TAB_REFUSE_EVENT[0], CTL_DIALOG_TAB_REFUSE_EVENT[1], 0);
            else
                FrameNotify(m_frameId, NOTIFY_SELECTED, 0, nullptr);
            break;
        case FRAME_MSG_MOUSE_OVER:
            // The value is nonzero when the mouse arrives. The redraw below is needed on leaving
            // too, because Draw lights the tab by mouse focus.
            if (CtlMsgUnsigned(in) && m_text.Count())
                CtlTooltipCreate(m_frameId, TAB_CHILD_TOOLTIP, CtlTooltipContent{0, CtlDialogTextProc, m_text.begin()});
            FrameInvalidate(m_frameId);
            break;
        case FRAME_MSG_MOVED: CtlUiAnchorPointSetFromFrame(m_anchor, m_frameId); break;
        default: break;
        }
    }

    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override {
        // Read as a number up front for the flag messages. For TAB_TEXT and TAB_SET_OVERLAY the
        // same argument is a pointer, and those cases ignore this value.
        const uint32_t flag = CtlMsgUnsigned(in);
        switch (hdr->msgId) {
        case TAB_SELECT:
            SetFlag(TAB_SELECTED, flag != 0);
            // Selecting a tab also announces its text, which travels through the group to become
            // the dialog's subtitle. An empty text is sent as null, which CtlDialogTabsNotify
            // turns into an empty subtitle.
            if (flag)
                FrameNotify(m_frameId, NOTIFY_TEXT, 0, m_text.Count() ? m_text.begin() : nullptr);
            break;
        case TAB_DIM: SetFlag(TAB_DIMMED, flag != 0); break;
        case TAB_BADGE: SetFlag(TAB_BADGED, flag != 0); break;
        case TAB_TEXT: CtlCopyText(&m_text, static_cast<const char16_t*>(in)); break;
        case TAB_GET_OVERLAY:
            ASSERTMSG(out, "frameIdOut");
            *static_cast<uint32_t*>(out) = FrameGetChild(m_frameId, TAB_CHILD_OVERLAY);
            break;
        case TAB_SET_OVERLAY: {
            const auto* o = static_cast<const CtlDialogTabOverlay*>(in);
            // The old overlay goes first because the new one takes the same child code. A null
            // record or null proc stops here, which is how an overlay is cleared.
            FrameDestroyIfValid(FrameGetChild(m_frameId, TAB_CHILD_OVERLAY));
            if (o && o->proc) {
                FrameCreate(m_frameId, 0x10, TAB_CHILD_OVERLAY, o->proc, nullptr);
                m_overlayOffset = Coord2f{o->offsetX, o->offsetY};
            }
            FrameInvalidateArrange(m_frameId);
            break;
        }
        default: break;
        }
    }

    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{CTL_DIALOG_TAB_WIDTH, CTL_DIALOG_TAB_HEIGHT};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        if (const uint32_t overlay = FrameGetChild(m_frameId, TAB_CHILD_OVERLAY)) {
            const Coord2f size = FrameMeasure(overlay, Coord2f{SIZE_LIMIT, SIZE_LIMIT});
            // Centres the overlay on the tab, then shifts it. In a 40 by 40 tab, a 10 by 10
            // overlay with offset {5, 0} has its centre at x 25 and spans 20 to 30 across and 15
            // to 25 in height.
            const float cx = record->width / 2 + m_overlayOffset.x, cy = record->height / 2 + m_overlayOffset.y;
            FrameSetRect(overlay, Rect2f{cx - size.x / 2, cy - size.y / 2, cx + size.x / 2, cy + size.y / 2});
        }
    }

    uint32_t m_flags = 0;

private:
    // Changes one bit and keeps the others: with selected and badged set (5), clearing
    // TAB_SELECTED leaves 4.
    void SetFlag(uint32_t bit, bool on) {
        m_flags = on ? m_flags | bit : m_flags & ~bit;
        FrameInvalidate(m_frameId);
    }

    void Draw(const Rect2f& r) {
        CtlArtBeginContent(m_frameId);
        // Mouse focus lights a tab only while it is effectively enabled; a selected tab stays lit
        // either way.
        const bool lit =
            (m_flags & TAB_SELECTED) || (FrameHasMouseFocus(m_frameId) && FrameIsEffectivelyEnabled(m_frameId));
        // Lit and dimmed go in separate tint parameters, so a selected tab that is also dimmed
        // gets both 1.5 and 1. The tint is packed as a rectangle because it travels in the icon's
        // inner rect.
        const Rect2f shading =
            CMaterialCache::MakeTintParams(lit ? 1.5f : 0.0f, 0, (m_flags & TAB_DIMMED) ? 1.0f : 0.0f, 1.0f).AsRect();
        const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
        FrameContentParams icon;
        icon.SetLayer(0);
        // A 32 by 32 square around the centre, whatever the tab's size: in a rect from 0 to 40 it
        // spans 4 to 36.
        icon.SetModelRect(Rect2f{cx - 16, cy - 16, cx + 16, cy + 16});
        icon.materialDims = Coord2f{32, 32};
        icon.SetInnerRect(shading);
        const uint32_t file = CtlArtFileId(m_icon.begin());
        CtlArtAddQuad(m_frameId, &icon, 3, &file, 1);
        if (m_flags & TAB_BADGED) {
            // Copying the icon's parameters gives the badge the same tint; layer 1 keeps it apart
            // from the icon on layer 0. Its centre is 6 less on both axes, so with cx at 20 it
            // spans 4 to 24.
            FrameContentParams badge = icon;
            badge.SetLayer(1);
            badge.SetModelRect(Rect2f{cx - 6 - 10, cy - 6 - 10, cx - 6 + 10, cy - 6 + 10});
            badge.materialDims = Coord2f{20, 20};
            CtlArtAddQuad(m_frameId, &badge, 3, &CTL_DIALOG_TAB_BADGE_ART, 1);
        }
    }

    TArray<char16_t> m_icon, m_text;
    uint32_t m_anchor = 0;
    Coord2f m_overlayOffset{0, 0};
};

// ---- the group ----

class CtlDialogTabGroupCtl final : public CCtlController {
public:
    // Tabs are created with their tab id as child code, so the childCode of a notification is the
    // id to select. Clicks pass force so that clicking the selected tab is reported as a
    // reselection.
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        const auto* r = static_cast<const FrameNotifyRecord*>(in);
        if (r->notifyId == NOTIFY_SELECTED)
            Select(r->childCode, true);
        else if (r->notifyId == NOTIFY_TEXT)
            FrameNotify(m_frameId, NOTIFY_TEXT, r->value, r->data);
    }

    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override {
        switch (hdr->msgId) {
        case GROUP_GET:
            ASSERTMSG(out, "tab");
            *static_cast<uint32_t*>(out) = m_selected;
            break;
        case GROUP_GET_RECT:
            // With no live selected tab nothing is written, so the caller should set the rectangle
            // beforehand.
            if (const uint32_t tab = Tab(m_selected))
                *static_cast<Rect2f*>(out) = FrameGetScreenRect(tab);
            break;
        // Not forced: selecting the current tab again from code does nothing, with no sound and no
        // notification.
        case GROUP_SELECT: Select(CtlMsgUnsigned(in), false); break;
        case GROUP_ADD: Add(*static_cast<const CtlDialogTabRecord*>(in)); break;
        case GROUP_STATE:
        case GROUP_BADGE:
        case GROUP_TEXT: {
            // Messages to a missing tab do nothing.
            const bool text = hdr->msgId == GROUP_TEXT;
            // The text message carries a different record type from the two flag messages, so the
            // id has to be read through the matching type.
            const uint32_t id = text ? static_cast<const CtlDialogTabText*>(in)->tabId
                                     : static_cast<const CtlDialogTabFlag*>(in)->tabId;
            if (const uint32_t tab = Tab(id)) {
                const uint32_t msg = hdr->msgId == GROUP_STATE ? TAB_DIM : hdr->msgId == GROUP_BADGE ? TAB_BADGE
                                                                                                       : TAB_TEXT;
                void* value = text ? const_cast<char16_t*>(static_cast<const CtlDialogTabText*>(in)->text)
                                   : CtlMsgValue(static_cast<const CtlDialogTabFlag*>(in)->flag);
                FrameSendMsg(tab, msg, value, nullptr);
            }
            break;
        }
        case GROUP_POSITION: {
            ASSERTMSG(out, "position");
            // Unlike the state, badge and text messages, a position query requires the tab to
            // exist.
            const uint32_t tab = Tab(CtlMsgUnsigned(in));
            ASSERTMSG(tab, "frameId");
            // The answer is the tab's centre in screen coordinates: a tab from x 100 to 140 gives
            // 120.
            const Rect2f r = FrameGetScreenRect(tab);
            *static_cast<Coord2f*>(out) = Coord2f{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
            break;
        }
        case GROUP_SET_OVERLAY: {
            const auto* o = static_cast<const CtlDialogTabOverlay*>(in);
            const uint32_t tab = Tab(o->tabId);
            ASSERTMSG(tab, "frameId");
            // The record is handed on unchanged; the tab reads the proc and offsets from it, and
            // the id has done its work here.
            FrameSendMsg(tab, TAB_SET_OVERLAY, const_cast<CtlDialogTabOverlay*>(o), nullptr);
            break;
        }
        case GROUP_GET_OVERLAY: {
            const uint32_t tab = Tab(CtlMsgUnsigned(in));
            ASSERTMSG(tab, "frameId");
            FrameSendMsg(tab, TAB_GET_OVERLAY, nullptr, out);
            break;
        }
        case GROUP_REMOVE: {
            const uint32_t id = CtlMsgUnsigned(in);
            FrameDestroyIfValid(Tab(id));
            // m_highest is an upper bound, not an exact maximum. With tabs 0, 1 and 2, removing 1
            // leaves it at 2, and removing 2 then gives 1 although that tab is gone. The loops
            // over ids skip such gaps.
            if (static_cast<int32_t>(id) == m_highest)
                --m_highest;
            FrameInvalidateMeasure(m_frameId);
            FrameInvalidateArrange(m_frameId);
            break;
        }
        case GROUP_COUNT: {
            ASSERTMSG(out, "count");
            uint32_t count = 0;
            // Walks the real children instead of using m_highest, since ids may have gaps. Tabs
            // still being destroyed are left out.
            for (uint32_t c = FrameGetRelated(m_frameId, FRAME_REL_FIRST_CHILD, 0); c;
                 c = FrameGetRelated(m_frameId, FRAME_REL_NEXT_CHILD, c))
                count += FrameHasClass(c, CtlDialogTabProc) && !FrameIsDestroying(c);
            *static_cast<uint32_t*>(out) = count;
            break;
        }
        default: break;
        }
    }

    // Adds the tab heights to the fixed top space. Each tab is offered the height still left, held
    // at 0 once the space is used up.
    void OnMeasure(FrameMeasureRecord* record) override {
        float h = CTL_DIALOG_TAB_GROUP_TOP;
        for (int32_t id = 0; id <= m_highest; ++id)
            if (const uint32_t tab = Tab(static_cast<uint32_t>(id)))
                h += FrameMeasure(tab, Coord2f{record->maxWidth, std::max(0.0f, record->maxHeight - h)}).y;
        *record->nativeSize = Coord2f{CTL_DIALOG_TAB_GROUP_WIDTH, h};
    }
    // Stacks the tabs downwards in id order, not in the order they were added; y is the top edge
    // of the next tab. If y starts at 180 and tabs are 40 high, the first spans 140 to 180 and the
    // second 100 to 140.
    void OnArrange(FrameArrangeRecord* record) override {
        float y = record->height - CTL_DIALOG_TAB_GROUP_TOP;
        for (int32_t id = 0; id <= m_highest; ++id)
            if (const uint32_t tab = Tab(static_cast<uint32_t>(id))) {
                const Coord2f size = FrameMeasure(tab, Coord2f{record->width, std::max(0.0f, y)});
                const float x = (record->width - size.x) / 2;
                FrameSetRect(tab, Rect2f{x, y - size.y, x + size.x, y});
                y -= size.y;
            }
    }

    // Stays CTL_DIALOG_TAB_NONE until a tab is selected, by Add or by Select.
    uint32_t m_selected = CTL_DIALOG_TAB_NONE;
    // Upper bound for the loops over tab ids. In a group without tabs it is 0, and the single
    // lookup finds nothing.
    int32_t m_highest = 0;

private:
    // Treats the no-tab id and a frame being destroyed like a missing tab, so callers need to test
    // only for 0.
    uint32_t Tab(uint32_t id) const {
        const uint32_t tab = id == CTL_DIALOG_TAB_NONE ? 0 : FrameGetChild(m_frameId, id);
        return tab && !FrameIsDestroying(tab) ? tab : 0;
    }

    void Add(const CtlDialogTabRecord& record) {
        // Looks at the child directly and not through Tab(), so an id stays taken while its old
        // frame still exists, even one being destroyed.
        ASSERTMSG(!FrameGetChild(m_frameId, record.tabId), "!GetChildFrame(data.tabId)");
        const uint32_t tab = FrameCreate(m_frameId, 0x30, record.tabId, CtlDialogTabProc,
                                         const_cast<CtlDialogTabRecord*>(&record));
        FrameSetMouseInput(tab, 0x11F);
        m_highest = std::max(m_highest, static_cast<int32_t>(record.tabId));
        // The first tab without the opt-out flag becomes the selection. This bypasses Select, so
        // it plays no sound. The tab is told first, which sends its text upwards before the group
        // reports the new selection.
        if (m_selected == CTL_DIALOG_TAB_NONE && !(record.flags & CTL_DIALOG_TAB_FLAG_NO_AUTO_SELECT)) {
            m_selected = record.tabId;
            FrameSendMsg(tab, TAB_SELECT, CtlMsgValue(1), nullptr);
            FrameNotify(m_frameId, NOTIFY_SELECTED, 0, &m_selected);
        }
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidateArrange(m_frameId);
    }

    // Moves the selection. An id without a live tab leaves the current selection in place.
    void Select(uint32_t id, bool force) {
        if (id == m_selected && !force)
            return;
        // With nothing selected yet there is no switch to hear, so the first selection is silent.
        if (m_selected != CTL_DIALOG_TAB_NONE)
            CtlUiPlaySound(CTL_DIALOG_TAB_SOUND);
        // Reached only with force, that is, by a click on the tab already selected.
        if (id == m_selected) {
            FrameNotify(m_frameId, NOTIFY_RESELECTED, 0, &m_selected);
            return;
        }
        const uint32_t tab = Tab(id);
        if (!tab)
            return;
        // The old tab is switched off before the new one is switched on, so two tabs are not lit
        // as selected together. The old one may have been removed already, hence the check.
        if (const uint32_t old = Tab(m_selected))
            FrameSendMsg(old, TAB_SELECT, CtlMsgValue(0), nullptr);
        m_selected = id;
        FrameSendMsg(tab, TAB_SELECT, CtlMsgValue(1), nullptr);
        // The data points at m_selected, so it must hold the new id before this is sent.
        FrameNotify(m_frameId, NOTIFY_SELECTED, 0, &m_selected);
    }
};

// Looked up by child code on each call, so no id has to be stored; 0 means the dialog has no such
// strip.
uint32_t Group(uint32_t dialogId) { return FrameGetChild(dialogId, CTL_DIALOG_CHILD_TAB_GROUP); }
uint32_t Sidebar(uint32_t dialogId) { return FrameGetChild(dialogId, CTL_DIALOG_CHILD_SIDEBAR); }

}  // namespace

void CtlDialogTabProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CtlDialogTabCtl>::Proc(hdr, in, out);
}
void CtlDialogTabGroupProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CtlDialogTabGroupCtl>::Proc(hdr, in, out);
}
void CtlDialogSidebarProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // Names the engine's frame list as the base class, which is why the CtlFrameList functions are
    // used on the sidebar below.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        CtlMsgAnswerBase(in, CtlFrameListProc);
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

// Handles the dialog's tab and sidebar messages and returns false for others. clearPlainTitle is
// only ever set to true here, so the caller must start it at false.
bool CtlDialogTabsMsg(uint32_t dialogId, uint32_t msgId, void* in, void* out, bool* clearPlainTitle) {
    const uint32_t group = Group(dialogId);
    switch (msgId) {
    case CTL_DIALOG_MSG_GET_TAB:
        ASSERTMSG(out, "tab");
        ASSERTMSG(group, "tabGroupId");
        FrameSendMsg(group, GROUP_GET, nullptr, out);
        return true;
    case CTL_DIALOG_MSG_ADD_TAB: {
        // Tabs are refused on interior dialogs and next to a sidebar. The two strips share the
        // same left-hand place in CtlDialogTabsArrange.
        ASSERTMSG(!FrameTestStyles(dialogId, CTL_DIALOG_STYLE_INTERIOR),
                  "!FrameTestStyles(ThisFrame(), CTL_DIALOG_STYLE_INTERIOR)");
        ASSERTMSG(!Sidebar(dialogId), "!GetChildFrame(CHILD_LIST_SIDEBAR)");
        uint32_t g = group;
        // The group is created with the first tab, so a dialog without tabs carries no empty
        // strip.
        if (!g) {
            g = FrameCreate(dialogId, 48, CTL_DIALOG_CHILD_TAB_GROUP, CtlDialogTabGroupProc, nullptr);
            FrameSetDepth(g, 3);
            FrameInvalidate(dialogId);
        }
        FrameSendMsg(g, GROUP_ADD, in, nullptr);
        // The dialog needs a new layout as well as the group, because it is the dialog that
        // measures and places the strip.
        FrameInvalidateMeasure(dialogId);
        FrameInvalidateArrange(dialogId);
        *clearPlainTitle = true;
        return true;
    }
    case CTL_DIALOG_MSG_SELECT_TAB:
        ASSERTMSG(group, "tabGroupId");
        FrameSendMsg(group, GROUP_SELECT, in, nullptr);
        return true;
    case CTL_DIALOG_MSG_SET_TAB_STATE:
    case CTL_DIALOG_MSG_SET_TAB_BADGE:
    case CTL_DIALOG_MSG_SET_TAB_TEXT:
    case CTL_DIALOG_MSG_REMOVE_TAB:
        // Without a group these messages do nothing but still count as handled.
        if (group) {
            const uint32_t groupMsg = msgId == CTL_DIALOG_MSG_SET_TAB_STATE   ? GROUP_STATE
                                      : msgId == CTL_DIALOG_MSG_SET_TAB_BADGE ? GROUP_BADGE
                                      : msgId == CTL_DIALOG_MSG_SET_TAB_TEXT  ? GROUP_TEXT
                                                                              : GROUP_REMOVE;
            FrameSendMsg(group, groupMsg, in, nullptr);
            // Removing a tab changes the strip's height; the other three messages leave the
            // dialog's layout alone.
            if (msgId == CTL_DIALOG_MSG_REMOVE_TAB) {
                FrameInvalidateMeasure(dialogId);
                FrameInvalidateArrange(dialogId);
            }
        }
        return true;
    case CTL_DIALOG_MSG_GET_TAB_COUNT:
        // A dialog that never had tabs answers 0, so callers can ask for the count without
        // checking first.
        if (group)
            FrameSendMsg(group, GROUP_COUNT, nullptr, out);
        else if (out)
            *static_cast<uint32_t*>(out) = 0;
        return true;
    case CTL_DIALOG_MSG_GET_TAB_POSITION:
    case CTL_DIALOG_MSG_SET_TAB_OVERLAY:
    case CTL_DIALOG_MSG_GET_TAB_OVERLAY: {
        ASSERTMSG(group, "tabGroupId");
        const uint32_t groupMsg = msgId == CTL_DIALOG_MSG_GET_TAB_POSITION ? GROUP_POSITION
                                  : msgId == CTL_DIALOG_MSG_SET_TAB_OVERLAY ? GROUP_SET_OVERLAY
                                                                            : GROUP_GET_OVERLAY;
        FrameSendMsg(group, groupMsg, in, out);
        return true;
    }
    case CTL_DIALOG_MSG_ADD_SIDEBAR_ENTRY: {
        // The other half of the rule in the add-tab case: a dialog with a tab group cannot get a
        // sidebar.
        ASSERTMSG(!group, "!GetChildFrame(CHILD_TABS)");
        uint32_t list = Sidebar(dialogId);
        if (!list) {
            list = FrameCreate(dialogId, 0x430, CTL_DIALOG_CHILD_SIDEBAR, CtlDialogSidebarProc, nullptr);
            FrameSetDepth(list, 2);
            FrameInvalidate(dialogId);
        }
        const auto* e = static_cast<const CtlDialogSidebarEntry*>(in);
        // Entry codes must be unique within the sidebar, since later lookups and removals go by
        // code alone.
        ASSERTMSG(!CtlFrameListGetItemFrameId(list, e->entryCode),
                  "!CtlFrameListGetItemFrameId(sidebarFrameId, data.entryCode)");
        CtlFrameListAddItem(list, e->itemStyles, e->entryCode, e->proc, e->createParam);
        FrameInvalidateMeasure(dialogId);
        FrameInvalidateArrange(dialogId);
        *clearPlainTitle = true;
        return true;
    }
    case CTL_DIALOG_MSG_GET_SIDEBAR_ENTRY: {
        const uint32_t list = Sidebar(dialogId);
        ASSERTMSG(list, "sidebarFrameId");
        *static_cast<uint32_t*>(out) = CtlFrameListGetItemFrameId(list, CtlMsgUnsigned(in));
        return true;
    }
    case CTL_DIALOG_MSG_REMOVE_SIDEBAR_ENTRY: {
        const uint32_t list = Sidebar(dialogId);
        ASSERTMSG(list, "sidebarFrameId");
        CtlFrameListRemoveItem(list, CtlMsgUnsigned(in));
        return true;
    }
    default: return false;
    }
}

// Turns notifications from the two strips into messages to the page. The page may be missing, in
// which case those messages are dropped.
void CtlDialogTabsNotify(uint32_t dialogId, const FrameNotifyRecord& record) {
    const uint32_t page = FrameGetChild(dialogId, CTL_DIALOG_CHILD_PAGE);
    if (record.childCode == CTL_DIALOG_CHILD_TAB_GROUP) {
        switch (record.notifyId) {
        case NOTIFY_SELECTED:
            FrameInvalidate(dialogId);
            if (page)
                FrameSendMsg(page, CTL_DIALOG_PAGE_TAB_CHANGED, record.data, nullptr);
            break;
        case NOTIFY_RESELECTED:
            if (page)
                FrameSendMsg(page, CTL_DIALOG_PAGE_TAB_AGAIN, record.data, nullptr);
            break;
        case NOTIFY_TEXT:
            // Only dialogs with the title style take the tab's text as subtitle. A null text
            // clears the old subtitle, so it doesn't linger from the previous tab.
            if (FrameTestStyles(dialogId, CTL_DIALOG_STYLE_TITLE)) {
                const char16_t* text = static_cast<const char16_t*>(record.data);
                CtlDialogSetSubtitle(dialogId, TextCoded(text ? text : u""));
            }
            break;
        default: break;
        }
    } else if (record.childCode == CTL_DIALOG_CHILD_SIDEBAR && record.notifyId == CTL_FRAME_LIST_NOTIFY_ITEM &&
               record.data) {
        // The list wraps the entry's own notification in its record. The inner one is unpacked,
        // and only ids from FRAME_NOTIFY_EX upwards reach the page.
        const auto* item = static_cast<const FrameNotifyRecord*>(record.data);
        if (item->notifyId >= FRAME_NOTIFY_EX && page)
            FrameSendMsg(page, CTL_DIALOG_PAGE_SIDEBAR, const_cast<FrameNotifyRecord*>(item), nullptr);
    }
}

// Hangs the strip from top at the dialog's left edge. With the dialog starting at y 0 and top at
// 300, a strip 120 high spans 180 to 300, and one of 400 is cut to 0 to 300.
void CtlDialogTabsArrange(uint32_t dialogId, const Rect2f& dialog, float top) {
    for (uint32_t code : {CTL_DIALOG_CHILD_TAB_GROUP, CTL_DIALOG_CHILD_SIDEBAR})
        if (const uint32_t strip = FrameGetChild(dialogId, code)) {
            const Coord2f size = FrameMeasure(strip, Coord2f{dialog.x1 - dialog.x0, std::max(0.0f, top - dialog.y0)});
            FrameSetRect(strip, Rect2f{dialog.x0, std::max(dialog.y0, top - size.y), dialog.x0 + size.x, top});
        }
}

void CtlDialogAddTab(uint32_t dialogId, const CtlDialogTabRecord& tab) {
    FrameSendMsg(dialogId, CTL_DIALOG_MSG_ADD_TAB, const_cast<CtlDialogTabRecord*>(&tab), nullptr);
}
void CtlDialogSelectTab(uint32_t dialogId, uint32_t tabId) {
    FrameSendMsg(dialogId, CTL_DIALOG_MSG_SELECT_TAB, CtlMsgValue(tabId), nullptr);
}
uint32_t CtlDialogGetTab(uint32_t dialogId) {
    // Preset so the result is defined before the message is sent; the dialog must already have a
    // tab group.
    uint32_t tab = CTL_DIALOG_TAB_NONE;
    FrameSendMsg(dialogId, CTL_DIALOG_MSG_GET_TAB, nullptr, &tab);
    return tab;
}
void CtlDialogSetTabState(uint32_t dialogId, uint32_t tabId, bool dimmed) {
    // The flag comes before the tab id in this record.
    CtlDialogTabFlag f{dimmed ? 1u : 0u, tabId};
    FrameSendMsg(dialogId, CTL_DIALOG_MSG_SET_TAB_STATE, &f, nullptr);
}
void CtlDialogSetTabBadge(uint32_t dialogId, uint32_t tabId, bool badge) {
    CtlDialogTabFlag f{badge ? 1u : 0u, tabId};
    FrameSendMsg(dialogId, CTL_DIALOG_MSG_SET_TAB_BADGE, &f, nullptr);
}
void CtlDialogSetTabText(uint32_t dialogId, uint32_t tabId, const char16_t* codedText) {
    CtlDialogTabText t{codedText, tabId};
    FrameSendMsg(dialogId, CTL_DIALOG_MSG_SET_TAB_TEXT, &t, nullptr);
}
void CtlDialogRemoveTab(uint32_t dialogId, uint32_t tabId) {
    FrameSendMsg(dialogId, CTL_DIALOG_MSG_REMOVE_TAB, CtlMsgValue(tabId), nullptr);
}
Coord2f CtlDialogGetTabPosition(uint32_t dialogId, uint32_t tabId) {
    Coord2f pos{0, 0};
    FrameSendMsg(dialogId, CTL_DIALOG_MSG_GET_TAB_POSITION, CtlMsgValue(tabId), &pos);
    return pos;
}
// Replaces any overlay on the tab, then asks for the new child's frame id, because setting it
// returns nothing. A null proc is refused since it would mean clearing.
uint32_t CtlDialogAttachTabOverlay(uint32_t dialogId, uint32_t tabId, FrameProc proc, Coord2f offset) {
    ASSERTMSG(proc, "frameProc");
    CtlDialogTabOverlay o{proc, offset.x, offset.y, tabId};
    FrameSendMsg(dialogId, CTL_DIALOG_MSG_SET_TAB_OVERLAY, &o, nullptr);
    uint32_t overlay = 0;
    FrameSendMsg(dialogId, CTL_DIALOG_MSG_GET_TAB_OVERLAY, CtlMsgValue(tabId), &overlay);
    return overlay;
}
void CtlDialogClearTabOverlay(uint32_t dialogId, uint32_t tabId) {
    // The null proc makes the tab destroy its overlay without creating another.
    CtlDialogTabOverlay o{nullptr, 0, 0, tabId};
    FrameSendMsg(dialogId, CTL_DIALOG_MSG_SET_TAB_OVERLAY, &o, nullptr);
}
void CtlDialogAddSidebarEntry(uint32_t dialogId, const CtlDialogSidebarEntry& entry) {
    FrameSendMsg(dialogId, CTL_DIALOG_MSG_ADD_SIDEBAR_ENTRY, const_cast<CtlDialogSidebarEntry*>(&entry), nullptr);
}
uint32_t CtlDialogGetSidebarEntry(uint32_t dialogId, uint32_t entryCode) {
    uint32_t id = 0;
    FrameSendMsg(dialogId, CTL_DIALOG_MSG_GET_SIDEBAR_ENTRY, CtlMsgValue(entryCode), &id);
    return id;
}
void CtlDialogRemoveSidebarEntry(uint32_t dialogId, uint32_t entryCode) {
    FrameSendMsg(dialogId, CTL_DIALOG_MSG_REMOVE_SIDEBAR_ENTRY, CtlMsgValue(entryCode), nullptr);
}
// Returns -1 without a tab group. It reads the group's controller directly, which relies on that
// child having been created with CtlDialogTabGroupProc. After removals the value may be above the
// highest live id.
int32_t CtlDialogTabGroupGetHighest(uint32_t dialogId) {
    const uint32_t group = Group(dialogId);
    return group ? static_cast<CtlDialogTabGroupCtl*>(FrameGetInstance(group))->m_highest : -1;
}

// Adds tabs 0 to count - 1 with the same icon. codedTexts may be null, otherwise it needs at least
// count entries. The zero flags let the first tab select itself if nothing is selected yet.
void CtlDialogTabsBuildSample(uint32_t dialogId, uint32_t count, uint32_t iconFileId,
                              const char16_t* const* codedTexts) {
    const CtlArtName icon = CtlArtFileName(iconFileId);
    for (uint32_t i = 0; i < count; ++i)
        CtlDialogAddTab(dialogId, CtlDialogTabRecord{i, icon.chars, codedTexts ? codedTexts[i] : nullptr, 0, 0});
}
