// The contact list, its rows' gestures and its filters.

#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Contacts/CntList.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Portal/PlObject.h"
#include "Vara/Ui/Controls/CtlGridView.h"
#include "Vara/Ui/Widgets/Contacts/CntCells.h"
#include "Vara/Ui/Widgets/ContextMenu/CmInt.h"
#include "Vara/Ui/Widgets/ContextMenu/CmUser.h"

namespace Ui {

namespace {

using PortalClient::CContact;
using PortalClient::CUser;

// Keeps a grid in step with the portal's contacts: a contact has a row while its state passes the
// list's filter, and the text filter only shows or hides rows that exist. Each list ties target
// ids to numeric row codes in a table. Lookups go from id to code to grid, and gestures go back
// from the row's frame through its code to the id. A new filter rebuilds the grid, while portal
// notifications add, remove or recheck single rows. Contact pointers are not stored, so each
// operation asks the portal again by id.
constexpr uint32_t CNT_GRID_STYLES = FRAME_STYLE_FILL_PARENT;
constexpr uint32_t CNT_TOKEN_CHARS = 128;

// One entry serves both the header made in Rebuild and the cell made for each row in AddRow, so
// the two cannot disagree about a column. The table's size is CNT_COLUMNS, which must change
// together with its entries.
struct CntColumnDef {
    CntColumn column;
    FrameProc cell;
    const char16_t* header;
    uint32_t flags;
    CtlGridViewSortHandler compare;
};
// Column 4's header is the portal's number's title.
constexpr CntColumnDef CNT_COLUMN_DEFS[CNT_COLUMNS] = {
    {CNT_COLUMN_STATUS, CntStatusGridCellProc, u"Status", CTL_GRID_VIEW_COLUMN_CENTER, CntCompareStatus},
    {CNT_COLUMN_NAME, CntNameGridCellProc, u"Name", CTL_GRID_VIEW_COLUMN_FILL | CTL_GRID_VIEW_COLUMN_STRETCH,
     CntCompareName},
    {CNT_COLUMN_LFG, CntLfgGridCellProc, u"Group", CTL_GRID_VIEW_COLUMN_CENTER, CntCompareLfg},
    {CNT_COLUMN_LOCATION, CntLocationGridCellProc, u"Location", CTL_GRID_VIEW_COLUMN_STRETCH, CntCompareLocation},
    {CNT_COLUMN_NUMBER, CntNumberGridCellProc, u"Rank", CTL_GRID_VIEW_COLUMN_CENTER, CntCompareNumber},
};

// An entry outlives its grid row. RemoveRow leaves it in place, so its presence alone does not
// show that the contact is listed.
struct CntRowKey {
    Guid target;
    uint32_t row;
};

class CCntList final : public CCtlController, private PortalClient::IContextNotify, private IUserMenuOwner {
public:
    void OnCreate(void*) override {
        // The context must be stored before Rebuild runs, because Rebuild adds rows only when
        // m_portal is set.
        if ((m_portal = PortalClientContextGet()))
            m_portal->RegisterContextNotify(this);
        Rebuild();
    }
    void OnDestroy() override {
        if (m_portal)
            m_portal->UnregisterContextNotify(this);
        m_portal = nullptr;
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = FrameMeasureOrZero(Grid(), Coord2f{record->maxWidth, record->maxHeight});
    }
    void OnArrange(FrameArrangeRecord* record) override {
        FrameSetPosSize(Grid(), Coord2f{0, 0}, Coord2f{record->width, record->height});
    }

    void SetFilter(uint32_t filter) {
        ASSERTMSG(filter < CNT_LIST_FILTERS, "No valid case for switch variable 'IList::EFilter'");
        // The range is tested again after the assertion, so a bad value changes nothing even where
        // the assertion does not stop the program.
        if (filter >= CNT_LIST_FILTERS || filter == m_filter)
            return;
        // Rebuild reads m_filter to choose the contacts, so the new value has to be stored first.
        m_filter = filter;
        Rebuild();
    }
    uint32_t GetFilter() const { return m_filter; }

    // The text is kept even when there is no grid or portal to apply it to, since AddRow and
    // OnContactChanged use it for later rows. Null counts as empty. After the first call the array
    // always holds at least the terminator, while before it the array has no elements, hence the
    // Count() tests elsewhere.
    void SetTextFilter(const char16_t* text) {
        m_text.Clear();
        for (const char16_t* c = text; c && *c; ++c)
            m_text.Add(*c);
        m_text.Add(u'\0');
        // Only the rows the grid holds change their visibility.
        CtlGridView* grid = CtlGridViewGet(Grid());
        if (!grid || !m_portal)
            return;
        // The table may name contacts the portal no longer has, or rows already taken out of the
        // grid, so both are checked before a row is touched.
        for (const CntRowKey& key : m_rows)
            if (const CContact* contact = m_portal->FindContact(key.target); contact && grid->HasRow(key.row))
                grid->ShowRow(key.row, CntListMatchesText(*contact, m_text.Data()));
    }

    // The table gives the code and the grid decides whether it still counts. A row hidden by the
    // text filter is still found, because hiding does not remove it.
    uint32_t FindRow(const Guid& target) const {
        const CtlGridView* grid = CtlGridViewGet(Grid());
        for (const CntRowKey& key : m_rows)
            if (GuidEqual(key.target, target))
                return grid && grid->HasRow(key.row) ? key.row : CTL_GRID_VIEW_NO_ROW;
        return CTL_GRID_VIEW_NO_ROW;
    }

    void BeginEditNote(const Guid& target) {
        const uint32_t row = FindRow(target);
        if (row == CTL_GRID_VIEW_NO_ROW)
            return;
        // The grid needs no null check here, since FindRow returns a code only when the grid
        // exists and has that row.
        CntNameGridCellBeginEditNote(CtlGridViewGet(Grid())->GetColumnFrame(row, CNT_COLUMN_NAME));
    }

    // The user menu of a row: its owner entry edits the note.
    void OpenUserMenu(uint32_t background, const Guid& target, Coord2f point) {
        // The owner entry's callback carries no id, so the target is remembered here for
        // OnUserMenuOwnerEntry. The row is looked up only when the entry is chosen, and if it has
        // gone by then nothing is edited.
        m_menuTarget = target;
        CmUserOpen(background, CNT_ROW_CHILD_USER_MENU, target, point, CM_USER_STYLE_OWNER_ENTRY, this);
    }

private:
    uint32_t Grid() const { return FrameGetChild(m_frameId, CNT_LIST_CHILD_GRID); }

    void Rebuild() {
        // The old grid goes first, because the new one takes the same child code and Grid() finds
        // it by that code.
        FrameDestroyIfValid(Grid());
        // The old codes belonged to the destroyed grid. m_nextRow is not reset, so the new grid's
        // codes continue upward: after codes 1 and 2, the first row of the rebuilt grid is 3.
        m_rows.Clear();
        const uint32_t frame = CtlGridViewCreate(m_frameId, CNT_GRID_STYLES, CNT_LIST_CHILD_GRID, nullptr);
        CtlGridView* grid = CtlGridViewGet(frame);
        if (!grid)
            return;
        for (const CntColumnDef& def : CNT_COLUMN_DEFS) {
            const uint32_t header = grid->AddColumn(def.column, def.compare, CtlGridViewTextCellProc, def.flags);
            if (auto* cell = header ? static_cast<CtlGridViewTextCell*>(FrameGetInstance(header)) : nullptr) {
                TArray<char16_t> coded;
                UiLiteral(&coded, def.header);
                cell->SetText(coded.Data());
            }
        }
        // A rebuild starts again from the status order, whatever column the previous grid was
        // sorted by.
        grid->SortByColumn(CNT_COLUMN_STATUS, false);
        // The columns are already in place at this point, so a list without a portal shows its
        // headers and no rows.
        if (!m_portal)
            return;
        TArray<CContact*> contacts;
        m_portal->GetContacts(&contacts);
        for (CContact* contact : contacts)
            if (CntListPassesFilter(m_filter, contact->GetState()))
                AddRow(*contact);
    }

    // A contact that leaves and returns gets its old code back as long as the grid was not
    // rebuilt. If A has 1 and B has 2, A returns as 1 and a new contact C gets 3.
    uint32_t RowCode(const Guid& target) {
        for (const CntRowKey& key : m_rows)
            if (GuidEqual(key.target, target))
                return key.row;
        m_rows.Add(CntRowKey{target, m_nextRow});
        return m_nextRow++;
    }

    void AddRow(const CContact& contact) {
        CtlGridView* grid = CtlGridViewGet(Grid());
        if (!grid)
            return;
        const uint32_t row = RowCode(contact.GetTargetId());
        if (const uint32_t background = grid->SetRowBackground(row, CntListRowProc)) {
            // The background stores the frame id of its list, which CntRowTarget reads back to get
            // from a gesture to the controller.
            FrameSetUserData(background, reinterpret_cast<void*>(uintptr_t{m_frameId}));
            FrameSetMouseInput(background, CNT_ROW_MOUSE_INPUT);
        }
        for (const CntColumnDef& def : CNT_COLUMN_DEFS)
            if (ICntCell* cell = CntCellGet(grid->CreateCell(row, def.column, def.cell)))
                cell->SetContact(contact.GetTargetId());
        // A contact that fails the text filter still gets its row, only hidden, so that
        // SetTextFilter can reveal it later without a rebuild.
        grid->ShowRow(row, CntListMatchesText(contact, m_text.Count() ? m_text.Data() : u""));
    }

    void RemoveRow(const Guid& target) {
        CtlGridView* grid = CtlGridViewGet(Grid());
        const uint32_t row = FindRow(target);
        if (grid && row != CTL_GRID_VIEW_NO_ROW)
            grid->RemoveRow(row);
    }

    // The portal's contact notifications.
    void OnContactAdded(CContact* contact) override {
        // A contact already in the grid is skipped, so a repeated notification does not build its
        // row twice.
        if (contact && CntListPassesFilter(m_filter, contact->GetState()) &&
            FindRow(contact->GetTargetId()) == CTL_GRID_VIEW_NO_ROW)
            AddRow(*contact);
    }
    void OnContactRemoved(CContact* contact) override {
        if (contact)
            RemoveRow(contact->GetTargetId());
    }
    void OnContactChanged(CContact* contact) override {
        if (!contact)
            return;
        // Comparing what the grid holds with what the filter wants covers all cases. If a state
        // drops from 5 to 4, a friends list removes the row and a followers list adds one. A row
        // that stays is matched against the text again, since its note or names may have changed.
        const bool held = FindRow(contact->GetTargetId()) != CTL_GRID_VIEW_NO_ROW;
        const bool passes = CntListPassesFilter(m_filter, contact->GetState());
        if (held && !passes)
            RemoveRow(contact->GetTargetId());
        else if (!held && passes)
            AddRow(*contact);
        else if (held)
            CtlGridViewGet(Grid())->ShowRow(FindRow(contact->GetTargetId()),
                                            CntListMatchesText(*contact, m_text.Count() ? m_text.Data() : u""));
    }
    void OnContextDestroying() override { m_portal = nullptr; }

    void OnUserMenuOwnerEntry() override { BeginEditNote(m_menuTarget); }

    PortalClient::CContext* m_portal = nullptr;
    uint32_t m_filter = CNT_LIST_FRIENDS;
    TArray<char16_t> m_text;
    TArray<CntRowKey> m_rows;
    uint32_t m_nextRow = 1;
    Guid m_menuTarget{};
};

CCntList* CntListOf(uint32_t frame) {
    return frame && FrameHasClass(frame, CntListProc) ? static_cast<CCntList*>(FrameGetInstance(frame)) : nullptr;
}

// The row background: its row's code names the contact through the list.
class CCntListRow final : public CCtlController {
public:
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        // The cast is made before the message is known, so the record may be read only after msgId
        // has confirmed a mouse message.
        const auto* mouse = static_cast<const FrameMouseRecord*>(in);
        // The double click acts on the press, the right button on its release, and then only if
        // the pointer is still over the row.
        if (msgId == FRAME_MSG_MOUSE_DOWN && mouse && mouse->button == 0 && mouse->doubleClick)
            CntListRowDoubleClick(m_frameId);
        else if (msgId == FRAME_MSG_MOUSE_UP && mouse && mouse->button == 2 && mouse->over)
            CntListRowRightClick(m_frameId, Coord2f{mouse->x, mouse->y});
    }
    void OnArrange(FrameArrangeRecord*) override {
        (void)ContextMenuFitChild(m_frameId, CNT_ROW_CHILD_USER_MENU);
    }
};

// The target id of a row background's contact (false: none).
bool CntRowTarget(uint32_t background, CCntList** list, Guid* target) {
    *list = CntListOf(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(FrameGetUserData(background))));
    // The background's parent is the grid's row frame, whose instance carries the row code. The
    // class check guards the cast.
    const uint32_t row = FrameGetParent(background);
    auto* gridRow = row && FrameHasClass(row, CtlGridViewRowProc) ? static_cast<CtlGridViewRow*>(FrameGetInstance(row))
                                                                    : nullptr;
    // The list can be null when the result is false, so callers may use both outputs only after a
    // true result.
    if (!*list || !gridRow)
        return false;
    const uint32_t code = gridRow->GetRowCode();
    PortalClient::CContext* portal = PortalClientContextGet();
    if (!portal)
        return false;
    TArray<CContact*> contacts;
    portal->GetContacts(&contacts);
    // The code is turned back into an id by asking the list for each portal contact's row. A
    // contact the portal has dropped is never compared, so its row yields false.
    for (const CContact* contact : contacts)
        if ((*list)->FindRow(contact->GetTargetId()) == code) {
            *target = contact->GetTargetId();
            return true;
        }
    return false;
}

}  // namespace

void CntListProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CCntList>::Proc(hdr, in, out); }
void CntListRowProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CCntListRow>::Proc(hdr, in, out);
}

void CntListSetTextFilter(uint32_t list, const char16_t* text) {
    if (CCntList* controller = CntListOf(list))
        controller->SetTextFilter(text);
}
void CntListSetFilter(uint32_t list, uint32_t filter) {
    if (CCntList* controller = CntListOf(list))
        controller->SetFilter(filter);
}
// A frame that is not a list gives CNT_LIST_FILTERS, which is no valid filter, so it cannot be
// mistaken for friends at 0.
uint32_t CntListGetFilter(uint32_t list) {
    const CCntList* controller = CntListOf(list);
    return controller ? controller->GetFilter() : CNT_LIST_FILTERS;
}
uint32_t CntListFindRow(uint32_t list, const Guid& targetId) {
    const CCntList* controller = CntListOf(list);
    return controller ? controller->FindRow(targetId) : CTL_GRID_VIEW_NO_ROW;
}
void CntListBeginEditNote(uint32_t list, const Guid& targetId) {
    if (CCntList* controller = CntListOf(list))
        controller->BeginEditNote(targetId);
}

uint32_t CntListFindRowBackground(uint32_t list, const char16_t* name) {
    const CCntList* controller = CntListOf(list);
    PortalClient::CContext* portal = PortalClientContextGet();
    const CtlGridView* grid = controller ? CtlGridViewGet(FrameGetChild(list, CNT_LIST_CHILD_GRID)) : nullptr;
    // A null grid also stands for a frame that is not a list, so the controller needs no test of
    // its own.
    if (!grid || !portal || !name || !*name)
        return 0;
    TArray<CContact*> contacts;
    portal->GetContacts(&contacts);
    // The search follows the order in which the portal returns the contacts, not the grid's sort
    // order. With several matches the result need not be the topmost row.
    for (const CContact* contact : contacts) {
        const CUser* user = contact->GetTarget();
        if (!user || !user->GetName() || !StrStrI(user->GetName(), name))
            continue;
        // A row the list's text filter hid is passed over for a later one.
        const uint32_t row = controller->FindRow(contact->GetTargetId());
        const uint32_t background = row != CTL_GRID_VIEW_NO_ROW ? grid->GetRowBackground(row) : 0;
        if (background && FrameIsVisible(background))
            return background;
    }
    return 0;
}

void CntListRowDoubleClick(uint32_t rowBackground) {
    CCntList* list;
    Guid target;
    // A row whose contact is gone does nothing.
    if (!CntRowTarget(rowBackground, &list, &target))
        return;
    ChatClient::CContext* chat = ChatClientContext();
    PortalClient::CContext* portal = PortalClientContextGet();
    // The contact is fetched again only for its name. The whisper is addressed by the target id,
    // so a contact without a user still opens one, with an empty name.
    const CContact* contact = portal ? portal->FindContact(target) : nullptr;
    const CUser* user = contact ? contact->GetTarget() : nullptr;
    if (chat)
        chat->FindOrCreateWhisper(target, user ? user->GetName() : u"",
                                  ChatClient::CContext::WHISPER_FLAG_TARGET | ChatClient::CContext::WHISPER_FLAG_FOCUS);
}

void CntListRowRightClick(uint32_t rowBackground, Coord2f point) {
    CCntList* list;
    Guid target;
    if (CntRowTarget(rowBackground, &list, &target))
        list->OpenUserMenu(rowBackground, target, point);
}

// States 1 to 3 pass none of the filters, so such a contact appears in no list. An unknown filter
// asserts and then admits nothing.
bool CntListPassesFilter(uint32_t filter, uint32_t contactState) {
    switch (filter) {
    case CNT_LIST_FRIENDS: return contactState > 4;
    case CNT_LIST_FOLLOWERS: return contactState == 4;
    case CNT_LIST_BLOCKED: return contactState == 0;
    default: break;
    }
    ASSERTMSG(false, "No valid case for switch variable 'IList::EFilter'");
    return false;
}

// Each token may match in a different place. The text "ann guild" passes for a user named Anna
// whose note says "Guild officer". A text of spaces only has no tokens and passes like an empty
// one.
bool CntListMatchesText(const PortalClient::CContact& contact, const char16_t* text) {
    if (!text || !*text)
        return true;
    const CUser* user = contact.GetTarget();
    const char16_t* note = contact.GetNote();
    for (const char16_t* c = text; *c;) {
        if (*c == u' ') {
            ++c;
            continue;  // doubled, leading and trailing spaces make no token
        }
        char16_t token[CNT_TOKEN_CHARS];
        unsigned n = 0;
        // Characters beyond the first 127 of a token are read but not stored, so a longer token is
        // compared by its first 127 and its tail does not become a second token.
        for (; *c && *c != u' '; ++c)
            if (n + 1 < CNT_TOKEN_CHARS)
                token[n++] = *c;
        token[n] = u'\0';
        const bool inNote = note && *note && StrStrI(note, token);
        const bool inUser = user && (StrStrI(user->GetName(), token) || StrStrI(user->GetDisplayName(), token));
        if (!inNote && !inUser)
            return false;
    }
    return true;
}

}  // namespace Ui
