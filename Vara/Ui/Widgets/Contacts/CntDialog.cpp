// The contacts dialog: its tabs, the shared header and list body, and the
// group-finding host.

#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Contacts/CntDialog.h"

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlDialogTabs.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/Contacts/CntHeader.h"
#include "Vara/Ui/Widgets/Contacts/CntList.h"

namespace Ui {

namespace {

// Runs the contacts page inside a game dialog: it adds the tabs, swaps the page's content when a
// tab is chosen and passes typed text and outside operations on to the current child. Tab changes
// arrive as messages from the parent dialog and end in SelectTab, which destroys the old body and
// builds a contact list or the group-finding host in the same child slot. The hooks stored here
// are shared by every page and read at each use, so restriction and availability are asked for
// anew each time. CntDialogPageOp, CntDialogGetTab and CntDialogRefresh first check that the frame
// really is a contacts page and otherwise do nothing or report no tab.
constinit CntDialogHooks s_cntHooks{};

// Marks a row whose tab is added regardless of the character's level. Any other value hides the
// tab while levelRestricted reports true; the number itself is never compared with a level.
constexpr uint32_t CNT_NO_RESTRICTION = 54;
constexpr uint32_t CNT_BODY_STYLES = 0x30;
constexpr uint32_t CNT_HOST_PANEL_STYLES = FRAME_STYLE_FILL_PARENT;

struct CntTabRow {
    uint32_t tab;
    uint32_t filter;  // CNT_LIST_FILTERS: the group-finding host
    uint32_t icon;
    const char16_t* text;
    uint32_t restriction;
};
// Indexed by tab id as well as walked in order, so each row must stand at the position of its
// CntDialogTab value.
constexpr CntTabRow CNT_TAB_ROWS[CONTACTS_DIALOG_TABS] = {
    {CNT_TAB_FRIENDS, CNT_LIST_FRIENDS, 0x01030952, u"Friends", CNT_NO_RESTRICTION},
    {CNT_TAB_GROUP_FINDING, CNT_LIST_FILTERS, 0x01030954, u"Group finding", CNT_LEVEL_RESTRICTION_LFG},
    {CNT_TAB_FOLLOWERS, CNT_LIST_FOLLOWERS, 0x01030950, u"Followers", CNT_NO_RESTRICTION},
    {CNT_TAB_BLOCKED, CNT_LIST_BLOCKED, 0x0103094E, u"Blocked", CNT_NO_RESTRICTION},
};

// The dialog look.
constexpr uint32_t CNT_BACKGROUND_BASE = 11, CNT_BACKGROUND_MASK = 1, CNT_BACKGROUND_MASK2 = 2, CNT_CORNER_ICON = 3, CNT_LAYOUT_SLOT = 1;
constexpr Rect2f CNT_CONTENT_MARGINS = {25.0f, 17.0f, 0.0f, 20.0f};

bool CntRestricted() { return s_cntHooks.levelRestricted && s_cntHooks.levelRestricted(); }
// The restriction wins over the second hook. With no hooks set the character counts as
// unrestricted, yet group finding is still not allowed.
bool CntGroupFindingAllowed() { return !CntRestricted() && s_cntHooks.groupFindingAllowed && s_cntHooks.groupFindingAllowed(); }

// The host of the group-finding panel: the panel fills it.
class CCntGroupFindingHost final : public CCtlController {
public:
    // The panel takes child id 0, the id under which measuring, arranging and
    // CCntDialog::GroupFindingValue look it up. Without a panel hook the host stays empty.
    void OnCreate(void*) override {
        if (s_cntHooks.groupFindingPanel)
            FrameCreate(m_frameId, CNT_HOST_PANEL_STYLES, 0, s_cntHooks.groupFindingPanel, nullptr);
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = FrameMeasureOrZero(FrameGetChild(m_frameId, 0), Coord2f{record->maxWidth, record->maxHeight});
    }
    void OnArrange(FrameArrangeRecord* record) override {
        FrameSetPosSize(FrameGetChild(m_frameId, 0), Coord2f{0, 0}, Coord2f{record->width, record->height});
    }
};
void CntGroupFindingHostProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CCntGroupFindingHost>::Proc(hdr, in, out);
}

class CCntDialog final : public CCtlController, private ICntAddByNameOwner {
public:
    void OnCreate(void*) override {
        // The hold is taken before the parent is checked, so a page outside a game dialog holds
        // the dialog too; m_held makes OnDestroy give it back once.
        Ui::DialogManagerGet()->HoldDialog(CNT_DIALOG_ID);
        m_held = true;
        const uint32_t dialog = Dialog();
        if (!dialog)
            return;
        AddTabs();
        SetGroupFindingState();
        CtlDialogSetBackgroundBase(dialog, CNT_BACKGROUND_BASE);
        CtlDialogSetBackgroundMask(dialog, CNT_BACKGROUND_MASK);
        CtlDialogSetBackgroundMask2(dialog, CNT_BACKGROUND_MASK2);
        CtlDialogSetCornerIcon(dialog, CNT_CORNER_ICON);
        CtlDialogSetContentMargins(dialog, CNT_CONTENT_MARGINS);
        CtlDialogSetLayoutSlot(dialog, CNT_LAYOUT_SLOT);
        SetTitle();
        CtlDialogSelectTab(dialog, CNT_TAB_FRIENDS);
        // Selecting the tab in the dialog may already have reached SelectTab through
        // CTL_DIALOG_PAGE_TAB_CHANGED. If m_tab still has its initial value, the page builds its
        // content itself; the check avoids building it twice.
        if (m_tab == CONTACTS_DIALOG_TABS)
            SelectTab(CNT_TAB_FRIENDS);
    }
    void OnDestroy() override {
        if (m_held)
            Ui::DialogManagerGet()->ReleaseDialog(CNT_DIALOG_ID);
        m_held = false;
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{CNT_DIALOG_WIDTH, CNT_DIALOG_HEIGHT};
    }
    // The header along the top, the body below it (y grows upward); the
    // group-finding host fills the page.
    void OnArrange(FrameArrangeRecord* record) override {
        const uint32_t header = FrameGetChild(m_frameId, CNT_DIALOG_CHILD_HEADER);
        const uint32_t body = FrameGetChild(m_frameId, CNT_DIALOG_CHILD_BODY);
        float top = record->height;
        if (header && m_tab != CNT_TAB_GROUP_FINDING) {
            const Coord2f size = FrameMeasure(header, Coord2f{record->width, record->height});
            // A header taller than the page is cut to the page's height, leaving the body none. In
            // a page 500 high, a header of 40 sits at y 460 and the body gets 0 to 460.
            const float height = size.y < top ? size.y : top;
            FrameSetPosSize(header, Coord2f{0, top - height}, Coord2f{record->width, height});
            top -= height;
        }
        if (body)
            FrameSetPosSize(body, Coord2f{0, 0}, Coord2f{record->width, top > 0 ? top : 0});
    }
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override {
        switch (hdr->msgId) {
        case CTL_DIALOG_PAGE_TAB_CHANGED:
            if (in)
                SelectTab(*static_cast<const uint32_t*>(in));
            return;
        case CTL_DIALOG_PAGE_MEASURE:
            // Shrinking stops at the minimum content size.
            if (auto* size = static_cast<float*>(out)) {
                // Width and height are raised separately: 580 by 700 becomes 600 by 700.
                size[0] = size[0] < CNT_DIALOG_MIN_WIDTH ? CNT_DIALOG_MIN_WIDTH : size[0];
                size[1] = size[1] < CNT_DIALOG_MIN_HEIGHT ? CNT_DIALOG_MIN_HEIGHT : size[1];
            }
            return;
        case CTL_DIALOG_PAGE_SIDEBAR:
            if (out)
                *static_cast<uint32_t*>(out) = 0;
            return;
        default: return;
        }
    }

    void SelectTab(uint32_t tab) {
        ASSERTMSG(tab < CONTACTS_DIALOG_TABS, "tab < CONTACTS_DIALOG_TABS");
        if (tab >= CONTACTS_DIALOG_TABS)
            return;
        // List and host share one child id, so the old body must go before the next is created.
        // Selecting the current tab again therefore rebuilds its body as well.
        FrameDestroyIfValid(FrameGetChild(m_frameId, CNT_DIALOG_CHILD_BODY));
        m_tab = tab;
        if (tab == CNT_TAB_GROUP_FINDING) {
            FrameDestroyIfValid(FrameGetChild(m_frameId, CNT_DIALOG_CHILD_HEADER));
            FrameCreate(m_frameId, CNT_BODY_STYLES, CNT_DIALOG_CHILD_BODY, CntGroupFindingHostProc, nullptr);
            FrameInvalidateArrange(m_frameId);
            return;
        }
        // The header stays across the contact tabs; the list is new.
        uint32_t header = FrameGetChild(m_frameId, CNT_DIALOG_CHILD_HEADER);
        // The owner is passed as its ICntAddByNameOwner base, whose address can differ from that
        // of the dialog object, so the cast must stay.
        if (!header)
            header = FrameCreate(m_frameId, CNT_BODY_STYLES, CNT_DIALOG_CHILD_HEADER, CntHeaderProc,
                                 static_cast<ICntAddByNameOwner*>(this));
        const uint32_t list = FrameCreate(m_frameId, CNT_BODY_STYLES, CNT_DIALOG_CHILD_BODY, CntListProc, nullptr);
        CntListSetFilter(list, CNT_TAB_ROWS[tab].filter);
        CntHeaderSetAddMode(header, tab == CNT_TAB_BLOCKED);
        FrameInvalidateArrange(m_frameId);
    }
    uint32_t Tab() const { return m_tab; }

    void OpenGroupFinding() {
        if (!CntGroupFindingAllowed())
            return;
        CtlDialogSelectTab(Dialog(), CNT_TAB_GROUP_FINDING);
        if (m_tab != CNT_TAB_GROUP_FINDING)
            SelectTab(CNT_TAB_GROUP_FINDING);
    }
    // The value is not kept: it is dropped unless the group-finding tab is already open, so
    // operation 1 has to come before operation 2.
    void GroupFindingValue(uint64_t value) {
        if (m_tab != CNT_TAB_GROUP_FINDING || !CntGroupFindingAllowed() || !s_cntHooks.groupFindingValue)
            return;
        if (const uint32_t host = FrameGetChild(m_frameId, CNT_DIALOG_CHILD_BODY))
            if (const uint32_t panel = FrameGetChild(host, 0))
                s_cntHooks.groupFindingValue(panel, value);
    }

    // The character's level changed: the title and the group-finding tab
    // follow, and an open group-finding page goes back to the friends.
    void Refresh() {
        const uint32_t dialog = Dialog();
        if (!dialog)
            return;
        SetTitle();
        // The tab is removed first in either case, so adding it again cannot leave two. Its state
        // is set at the end, once the new tab exists.
        CtlDialogRemoveTab(dialog, CNT_TAB_GROUP_FINDING);
        if (!CntRestricted())
            AddTab(CNT_TAB_ROWS[CNT_TAB_GROUP_FINDING]);
        // This happens even when group finding remains allowed.
        if (m_tab == CNT_TAB_GROUP_FINDING) {
            CtlDialogSelectTab(dialog, CNT_TAB_FRIENDS);
            if (m_tab != CNT_TAB_FRIENDS)
                SelectTab(CNT_TAB_FRIENDS);
        }
        SetGroupFindingState();
    }

private:
    // Looked up on each call; 0 when the parent is not a game dialog.
    uint32_t Dialog() const {
        const uint32_t parent = FrameGetParent(m_frameId);
        return parent && FrameHasClass(parent, CtlDialogProc) ? parent : 0;
    }
    void AddTab(const CntTabRow& row) {
        TArray<char16_t> coded;
        UiLiteral(&coded, row.text);
        const CtlArtName icon = CtlArtFileName(row.icon);
        // The coded text and the icon name are locals that live only until this call returns.
        CtlDialogAddTab(Dialog(), CtlDialogTabRecord{row.tab, icon.chars, coded.Data(), 0, 0});
    }
    void AddTabs() {
        for (const CntTabRow& row : CNT_TAB_ROWS)
            if (row.restriction == CNT_NO_RESTRICTION || !CntRestricted())
                AddTab(row);
    }
    void SetGroupFindingState() {
        if (const uint32_t dialog = Dialog())
            CtlDialogSetTabState(dialog, CNT_TAB_GROUP_FINDING, !CntGroupFindingAllowed());
    }
    void SetTitle() {
        TArray<char16_t> title;
        // The level is written into the text, so it does not follow CNT_LEVEL_RESTRICTION_LFG.
        UiLiteral(&title, CntRestricted() ? u"Contacts (group finding from level 20)" : u"Contacts");
        CtlDialogSetTitle(Dialog(), TextCoded(title.Data()));
    }
    // What is typed in the add-by-name box filters the list.
    void OnAddByNameText(const char16_t* text) override {
        // On the group-finding tab the body is the host, not a contact list, so the text must not
        // be sent to it.
        if (m_tab != CNT_TAB_GROUP_FINDING)
            CntListSetTextFilter(FrameGetChild(m_frameId, CNT_DIALOG_CHILD_BODY), text);
    }

    uint32_t m_tab = CONTACTS_DIALOG_TABS;
    bool m_held = false;
};

CCntDialog* CntDialogOf(uint32_t page) {
    // The class check has to come before the cast, since the page id comes from outside.
    return page && FrameHasClass(page, CntDialogProc) ? static_cast<CCntDialog*>(FrameGetInstance(page)) : nullptr;
}

}  // namespace

// Open pages keep their tabs and title until CntDialogRefresh is called.
void CntDialogSetHooks(const CntDialogHooks& hooks) { s_cntHooks = hooks; }

void CntDialogProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CCntDialog>::Proc(hdr, in, out); }

// The result is 0 for every operation, so it does not tell whether anything was done; unknown
// operations are ignored.
uint64_t CntDialogPageOp(uint32_t page, uint32_t op, uint64_t a, uint64_t) {
    CCntDialog* dialog = CntDialogOf(page);
    if (!dialog)
        return 0;
    if (op == 1)
        dialog->OpenGroupFinding();
    else if (op == 2)
        dialog->GroupFindingValue(a);
    return 0;
}

uint32_t CntDialogGetTab(uint32_t page) {
    const CCntDialog* dialog = CntDialogOf(page);
    return dialog ? dialog->Tab() : CONTACTS_DIALOG_TABS;
}

void CntDialogRefresh(uint32_t page) {
    if (CCntDialog* dialog = CntDialogOf(page))
        dialog->Refresh();
}

}  // namespace Ui
