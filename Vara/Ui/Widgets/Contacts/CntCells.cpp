// The contact-list cells, their compare functions and the note editing of
// the name cell.

#include "Vara/Ui/Widgets/Contacts/CntCells.h"

#include <cstdio>

#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Services/CharClass/CharClass.h"
#include "Vara/Portal/PortalConst.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Controls/CtlGridView.h"
#include "Vara/Ui/Services/Portal/PortalLocation.h"
#include "Vara/Ui/UiConst.h"

namespace Ui {

namespace {

using PortalClient::CContact;
using PortalClient::CUser;

// Shows a contact's status, name with note, group search, location and a number as grid cells, and
// compares such cells to sort the rows. A cell keeps the contact's target id and looks the contact
// up in the portal context whenever it needs it. SetContact and the portal's notices about that id
// lead to Refresh, which has the cell's Show rebuild the text and then asks the grid row to sort
// again. The compare functions go from frame to cell and read SortValue or the SortText that Show
// left behind. The name cell also hosts the edit box for the note, whose text goes to the portal
// on Enter.
constexpr uint32_t CNT_NOTE_EDIT_STYLES = 0x2031;
constexpr int32_t CNT_NOTE_FONT = 6;
constexpr uint32_t CNT_CELL_TEXT_STYLES = 0;

// What every cell shares: the bound contact (by target id), the portal
// listener and the re-sort after a change.
class CCntCell : public CCtlController, public ICntCell, protected PortalClient::IContextNotify {
public:
    // Without a portal context the cell still works: Contact() then gives null and Show takes its
    // form for no contact.
    void OnCreate(void*) override {
        if ((m_portal = PortalClientContextGet()))
            m_portal->RegisterContextNotify(this);
    }
    void OnDestroy() override {
        // The portal holds a pointer to this cell, so it has to be taken back before the cell
        // goes.
        if (m_portal)
            m_portal->UnregisterContextNotify(this);
        m_portal = nullptr;
    }
    void SetContact(const Guid& targetId) override {
        m_target = targetId;
        Refresh();
    }
    int64_t SortValue() const override { return 0; }
    const char16_t* SortText() const override { return u""; }

protected:
    // Looked up afresh on each call, so a contact that has left the portal's list gives null
    // instead of an old pointer.
    const CContact* Contact() const { return m_portal ? m_portal->FindContact(m_target) : nullptr; }
    const CUser* User() const {
        const CContact* contact = Contact();
        return contact ? contact->GetTarget() : nullptr;
    }
    // Redraws what the cell shows.
    virtual void Show() = 0;
    // Show has to come first: measuring and sorting both read the text it sets.
    void Refresh() {
        Show();
        FrameInvalidateMeasure(m_frameId);
        const uint32_t row = FrameGetParent(m_frameId);
        // The parent need not be a grid row; the class check is what makes the cast below valid.
        if (row && FrameHasClass(row, CtlGridViewRowProc))
            if (auto* gridRow = static_cast<CtlGridViewRow*>(FrameGetInstance(row)); gridRow && gridRow->IsSortable())
                gridRow->Resort();
    }
    // Compares ids, not pointers, and is false for a null user.
    bool Mine(const CUser* user) const { return user && GuidEqual(user->GetUserId(), m_target); }

    // The portal's news of the watched user and of the contact.
    void OnUserUpdateEnd(uint32_t, CUser* user) override { News(user); }
    void OnUserStatusChanged(CUser* user) override { News(user); }
    void OnUserPresence(CUser* user) override { News(user); }
    void OnUserNameChanged(CUser* user) override { News(user); }
    void OnUserGameDataChanged(CUser* user, uint32_t) override { News(user); }
    void OnUserMembershipsPruned(CUser* user) override { News(user); }
    void OnUserDestroying(CUser* user) override { News(user); }
    void OnContactChanged(CContact* contact) override {
        if (contact && GuidEqual(contact->GetTargetId(), m_target))
            Refresh();
    }
    // The portal reports on other users too; without this test each notice would redraw and
    // re-sort every cell.
    void News(const CUser* user) {
        if (Mine(user))
            Refresh();
    }

    PortalClient::CContext* m_portal = nullptr;
    Guid m_target{};
};

// CtlTextSetCodedText takes coded text, so plain text such as a name is wrapped as a literal
// first.
void CntSetLiteral(uint32_t text, const char16_t* literal) {
    TArray<char16_t> coded;
    UiLiteral(&coded, literal);
    CtlTextSetCodedText(text, coded.Data());
}

// A cell of one text child (child 0).
class CCntTextCell : public CCntCell {
public:
    // The text child is made before the base registers for notices, so a Show that follows from
    // one finds child 0.
    void OnCreate(void* param) override {
        FrameCreate(m_frameId, CNT_CELL_TEXT_STYLES, 0, CtlTextProc, nullptr);
        CCntCell::OnCreate(param);
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        // A hidden text leaves the record's size as it came.
        if (FrameIsShown(Text()))
            *record->nativeSize = FrameMeasure(Text(), Coord2f{record->maxWidth, record->maxHeight});
    }
    void OnArrange(FrameArrangeRecord* record) override {
        FrameSetPosSize(Text(), Coord2f{0, 0}, Coord2f{record->width, record->height});
    }
    // m_shown includes its terminator, so its count is 0 only before the first ShowText or
    // HideText.
    const char16_t* SortText() const override { return m_shown.Count() ? m_shown.Data() : u""; }

protected:
    uint32_t Text() const { return FrameGetChild(m_frameId, 0); }
    // Keeps a copy for sorting; null counts as empty. The argument must not point into m_shown,
    // which is cleared before it is read.
    void ShowText(const char16_t* literal) {
        m_shown.Clear();
        if (literal)
            m_shown.Append(literal, StrLen(literal));
        m_shown.Add(u'\0');
        CntSetLiteral(Text(), m_shown.Data());
        FrameShow(Text(), true);
    }
    // Leaves just the terminator, so a hidden text sorts as an empty one and not by what it last
    // showed.
    void HideText() {
        m_shown.Clear();
        m_shown.Add(u'\0');
        FrameShow(Text(), false);
    }
    TArray<char16_t> m_shown;
};

const char16_t* CntStatusWord(uint32_t status) {
    switch (status) {
    case PORTAL_STATUS_AWAY: return u"Away";
    case PORTAL_STATUS_ONLINE: return u"Online";
    case PORTAL_STATUS_LFG: return u"Looking for group";
    default: return u"Offline";
    }
}
uint32_t CntStatusColor(uint32_t status) {
    switch (status) {
    case PORTAL_STATUS_AWAY: return 0xFFE0C040;
    case PORTAL_STATUS_ONLINE:
    case PORTAL_STATUS_LFG: return 0xFF60D060;
    default: return CNT_NAME_COLOR_DIM;
    }
}

class CCntStatusCell final : public CCntTextCell {
public:
    // Without a contact or its user this is the offline status, so such a cell sorts with the
    // offline ones.
    int64_t SortValue() const override { return CntContactStatus(Contact()); }
    // Wide enough for the longest status on one line.
    void OnMeasure(FrameMeasureRecord* record) override {
        CCntTextCell::OnMeasure(record);
        if (record->nativeSize->x < CNT_STATUS_WIDTH)
            record->nativeSize->x = CNT_STATUS_WIDTH;
    }

private:
    void Show() override {
        const uint32_t status = CntContactStatus(Contact());
        ShowText(CntStatusWord(status));
        CtlTextSetColor(Text(), CntStatusColor(status));
    }
};

class CCntNameCell final : public CCntTextCell {
public:
    void OnArrange(FrameArrangeRecord* record) override {
        FrameSetPosSize(Text(), Coord2f{0, 0}, Coord2f{record->width, record->height});
        if (const uint32_t edit = FrameGetChild(m_frameId, CNT_NAME_CHILD_EDIT))
            FrameSetPosSize(edit, Coord2f{0, 0}, Coord2f{record->width, record->height});
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        const Coord2f max{record->maxWidth, record->maxHeight};
        // Measured even while the edit box hides the text, so that editing does not shrink the
        // cell. Text of 80 by 14 and a box of 60 by 20 give 80 by 20, before the minimum height.
        Coord2f size = FrameMeasure(Text(), max);
        if (const uint32_t edit = FrameGetChild(m_frameId, CNT_NAME_CHILD_EDIT)) {
            const Coord2f box = FrameMeasure(edit, max);
            size.x = box.x > size.x ? box.x : size.x;
            size.y = box.y > size.y ? box.y : size.y;
        }
        size.y = size.y > CNT_NAME_MIN_HEIGHT ? size.y : CNT_NAME_MIN_HEIGHT;
        *record->nativeSize = size;
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        const auto* notice = static_cast<const FrameNotifyRecord*>(in);
        // Notices from the text child end here; the rest concerns the note's edit box.
        if (notice->childCode != CNT_NAME_CHILD_EDIT)
            return;
        if (notice->notifyId == CTL_EDIT_NOTIFY_ENTER) {
            // One more than the character limit set in BeginEditNote, for the terminator.
            char16_t note[CNT_NOTE_CHARS + 1] = {};
            CtlEditGetText(notice->frameId, CNT_NOTE_CHARS + 1, note);
            // The box closes whatever the portal answers. The shown note is not touched here; it
            // changes with the next Refresh, as from OnContactChanged.
            if (m_portal)
                (void)m_portal->SetContactNote(m_target, note);
            FrameDestroy(notice->frameId);
        } else if (notice->notifyId == CTL_EDIT_NOTIFY_ESCAPE) {
            FrameDestroy(notice->frameId);
        } else if (notice->notifyId == FRAME_NOTIFY_DESTROYING) {
            // Enter and Escape only destroy the box and rely on this notice to bring the name
            // back, so a box that goes in another way restores it too.
            FrameShow(Text(), true);
        }
    }
    void BeginEditNote() {
        // A box still open is dropped first. Its closing notice shows the text, which is why the
        // text is hidden only near the end, after the new box exists.
        FrameDestroyIfValid(FrameGetChild(m_frameId, CNT_NAME_CHILD_EDIT));
        const uint32_t edit = FrameCreate(m_frameId, CNT_NOTE_EDIT_STYLES, CNT_NAME_CHILD_EDIT, CtlEditBoxProc, nullptr);
        if (!edit)
            return;
        CtlEditSetFont(edit, CNT_NOTE_FONT);
        CtlEditSendValue(edit, CTL_EDIT_MSG_SET_MAX_CHARS, CNT_NOTE_CHARS);
        CtlEditSendValue(edit, CTL_EDIT_MSG_SET_FILTER, reinterpret_cast<uintptr_t>(&CntNoteFilter));
        if (const CContact* contact = Contact())
            CtlEditSetText(edit, contact->GetNote());
        // The edit box wraps the real edit control, which is the one to get the keyboard; the box
        // itself is the fallback.
        const uint32_t inner = FrameGetChild(edit, CTL_EDIT_BOX_CHILD_EDIT);
        FrameSetFocus(inner ? inner : edit);
        FrameShow(Text(), false);
        // The new box gets its position and size in OnArrange.
        FrameInvalidateArrange(m_frameId);
    }

private:
    void Show() override {
        const CContact* contact = Contact();
        const CUser* user = contact ? contact->GetTarget() : nullptr;
        TArray<char16_t> name;
        const char16_t* display = user ? user->GetDisplayName() : u"";
        for (const char16_t* c = display; *c; ++c)
            name.Add(*c);
        // The client's note follows the name.
        if (contact && contact->GetNote() && *contact->GetNote()) {
            for (const char16_t* c = u" ("; *c; ++c)
                name.Add(*c);
            for (const char16_t* c = contact->GetNote(); *c; ++c)
                name.Add(*c);
            name.Add(u')');
        }
        name.Add(u'\0');
        ShowText(name.Data());
        // ShowText has just made the text visible, so a refresh during editing must hide it again
        // behind the box.
        if (FrameGetChild(m_frameId, CNT_NAME_CHILD_EDIT))
            FrameShow(Text(), false);
        // Sorting leaves the note out: a cell reading "Ann (guild)" sorts as "Ann". The + 1 copies
        // the terminator as well.
        m_sortName.Clear();
        m_sortName.Append(display, StrLen(display) + 1);
        const uint32_t color = contact && m_portal ? CntNameColor(*m_portal, *contact) : CNT_NAME_COLOR_DIM;
        // CNT_NAME_COLOR_NONE is not a colour to draw but stands for no special one, so the normal
        // text colour replaces it.
        CtlTextSetColor(Text(), color == CNT_NAME_COLOR_NONE ? CTL_EDIT_BOX_TEXT_COLOR : color);
    }
    // Replaces the base's answer, which would include the note.
    const char16_t* SortText() const override { return m_sortName.Count() ? m_sortName.Data() : u""; }
    TArray<char16_t> m_sortName;
};

class CCntLfgCell final : public CCntTextCell {
public:
    int64_t SortValue() const override { return CntContactStatus(Contact()) == PORTAL_STATUS_LFG ? 1 : 0; }
    void OnMeasure(FrameMeasureRecord* record) override {
        CCntTextCell::OnMeasure(record);
        // While the text is hidden the base sets no size, so these minimums also keep room for a
        // contact who is not looking for a group.
        if (record->nativeSize->x < CNT_LFG_SIZE)
            record->nativeSize->x = CNT_LFG_SIZE;
        if (record->nativeSize->y < CNT_LFG_SIZE)
            record->nativeSize->y = CNT_LFG_SIZE;
    }

private:
    void Show() override {
        // Two levels of hiding: without a user the whole cell goes, while a user not looking for a
        // group loses just the text.
        FrameShow(m_frameId, User() != nullptr);
        if (SortValue()) {
            ShowText(u"LFG");
            CtlTextSetColor(Text(), CNT_LFG_COLOR);
        } else {
            HideText();
        }
    }
};

class CCntLocationCell final : public CCntTextCell {
private:
    void Show() override {
        const CUser* user = User();
        if (!user || user->GetStatus() == PORTAL_STATUS_OFFLINE) {
            // The emptied sort text puts these rows behind those with a location; see
            // CntLocationAfter.
            HideText();
            FrameShow(m_frameId, false);
            return;
        }
        FrameShow(m_frameId, true);
        PortalUserLocation location;
        location.map = user->GetGameData().xM;
        TArray<char16_t> coded;
        PortalUserLocationText(&location, PORTAL_LOCATION_MAP, &coded);
        // Already coded text, so it bypasses ShowText, which would wrap it as a literal.
        CtlTextSetCodedText(Text(), coded.Data());
        FrameShow(Text(), true);
        // The text as it reads sorts the column.
        CtlTextGetPlainText(Text(), &m_shown);
        // SortText hands out the bare pointer, so the text must end in a terminator whether or not
        // the control supplied one.
        if (!m_shown.Count() || m_shown[m_shown.Count() - 1] != u'\0')
            m_shown.Add(u'\0');
    }
};

class CCntNumberCell final : public CCntTextCell {
public:
    // -1 stands for no user. An offline user still sorts by the stored number, although Show hides
    // the cell.
    int64_t SortValue() const override {
        const CUser* user = User();
        return user ? user->GetGameData().cs[4] : -1;
    }

private:
    void Show() override {
        const CUser* user = User();
        if (!user || user->GetStatus() == PORTAL_STATUS_OFFLINE) {
            HideText();
            FrameShow(m_frameId, false);
            return;
        }
        FrameShow(m_frameId, true);
        const int64_t value = SortValue();
        // Ample room: a non-negative int has at most ten digits.
        char16_t text[24];
        if (value < 0)
            StrPrintf(text, 24, u"-");
        else
            StrPrintf(text, 24, u"%d", static_cast<int>(value));
        ShowText(text);
    }
};

CCntCell* CntCellOf(uint32_t frame) {
    if (!frame)
        return nullptr;
    // A further cell class has to be added here, or the compare functions take its cells for
    // missing. The instance is read as CCtlController before the downcast, so that the address is
    // adjusted correctly for CCntCell's several bases.
    if (FrameHasClass(frame, CntStatusGridCellProc) || FrameHasClass(frame, CntNameGridCellProc) ||
        FrameHasClass(frame, CntLfgGridCellProc) || FrameHasClass(frame, CntLocationGridCellProc) ||
        FrameHasClass(frame, CntNumberGridCellProc))
        return static_cast<CCntCell*>(static_cast<CCtlController*>(FrameGetInstance(frame)));
    return nullptr;
}

// The two cells of a comparison. With either missing, the answer: both
// missing or only the second, false; only the first, true.
bool CntMissing(uint32_t first, uint32_t second, const CCntCell** a, const CCntCell** b, bool* result) {
    *a = CntCellOf(first), *b = CntCellOf(second);
    // A return of false means both cells are there and the caller has to compare them; on true the
    // caller returns *result and must not touch the pointers, as one or both are null.
    if (*a && *b)
        return false;
    *result = !*a && *b;
    return true;
}

}  // namespace

ICntCell* CntCellGet(uint32_t cellFrame) { return CntCellOf(cellFrame); }

// These procs also serve as the class identity that CntCellOf and FrameHasClass test for.
void CntStatusGridCellProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CCntStatusCell>::Proc(hdr, in, out);
}
void CntNameGridCellProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CCntNameCell>::Proc(hdr, in, out);
}
void CntLfgGridCellProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CCntLfgCell>::Proc(hdr, in, out);
}
void CntLocationGridCellProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CCntLocationCell>::Proc(hdr, in, out);
}
void CntNumberGridCellProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CCntNumberCell>::Proc(hdr, in, out);
}

void CntNameGridCellBeginEditNote(uint32_t nameCell) {
    // A frame of another class is ignored, since the cast would be wrong for it.
    if (nameCell && FrameHasClass(nameCell, CntNameGridCellProc))
        static_cast<CCntNameCell*>(static_cast<CCtlController*>(FrameGetInstance(nameCell)))->BeginEditNote();
}

// True when first belongs after second. Status 4 leads and the rest follow from high to low: 1, 4,
// 2 sort as 4, 2, 1. Equal values give false both ways, as a strict order needs.
bool CntStatusAfter(int64_t first, int64_t second) {
    if (first == second || first == 4)
        return false;
    return second == 4 || first < second;
}

// Compares digit runs by value and the rest by code unit, so "map2" comes before "map10" and "Z"
// before "a". Null counts as empty.
int CntNaturalCompare(const char16_t* first, const char16_t* second) {
    const char16_t* a = first ? first : u"";
    const char16_t* b = second ? second : u"";
    while (*a || *b) {
        if (*a >= u'0' && *a <= u'9' && *b >= u'0' && *b <= u'9') {
            const char16_t *endA = a, *endB = b;
            const uint64_t x = StrToUnsigned64(a, &endA, 0), y = StrToUnsigned64(b, &endB, 0);
            if (x != y)
                return x < y ? -1 : 1;
            // A number always moves on (a lone "0x" reads its zero).
            a = endA > a ? endA : a + 1;
            // Each side moves by the length of its own number, so "a07b" and "a7b" go on at the
            // "b" and compare equal.
            b = endB > b ? endB : b + 1;
            continue;
        }
        // At the end of the shorter text its terminator is the smaller unit, so "Ann" comes before
        // "Anna". The step below is reached only on equal units that are not the terminator, so
        // neither pointer runs past its end.
        if (*a != *b)
            return *a < *b ? -1 : 1;
        ++a, ++b;
    }
    return 0;
}

bool CntLocationAfter(const char16_t* first, const char16_t* second) {
    const bool emptyA = !first || !*first, emptyB = !second || !*second;
    // Empty locations go last, which the plain compare would put first; two empty ones give false.
    if (emptyA || emptyB)
        return emptyA && !emptyB;
    return CntNaturalCompare(first, second) > 0;
}

bool CntCompareStatus(uint32_t first, uint32_t second) {
    bool result;
    const CCntCell *a, *b;
    if (CntMissing(first, second, &a, &b, &result))
        return result;
    return CntStatusAfter(a->SortValue(), b->SortValue());
}

bool CntCompareName(uint32_t first, uint32_t second) {
    bool result;
    const CCntCell *a, *b;
    if (CntMissing(first, second, &a, &b, &result))
        return result;
    // The name cell's SortText is the display name, so editing a note does not move the row.
    return CntNaturalCompare(a->SortText(), b->SortText()) > 0;
}

bool CntCompareLfg(uint32_t first, uint32_t second) {
    bool result;
    const CCntCell *a, *b;
    if (CntMissing(first, second, &a, &b, &result))
        return result;
    return b->SortValue() < a->SortValue();
}

bool CntCompareLocation(uint32_t first, uint32_t second) {
    bool result;
    const CCntCell *a, *b;
    if (CntMissing(first, second, &a, &b, &result))
        return result;
    return CntLocationAfter(a->SortText(), b->SortText());
}

bool CntCompareNumber(uint32_t first, uint32_t second) {
    bool result;
    const CCntCell *a, *b;
    if (CntMissing(first, second, &a, &b, &result))
        return result;
    const int64_t x = a->SortValue(), y = b->SortValue();
    // Negative values count as 0, so a cell without a user ties with one showing 0. Larger numbers
    // come first: 3 against 5 gives true.
    return (x < 0 ? 0 : x) < (y < 0 ? 0 : y);
}

uint32_t CntContactStatus(const PortalClient::CContact* contact) {
    const CUser* user = contact ? contact->GetTarget() : nullptr;
    // A contact whose target user is not known counts as offline.
    return user ? static_cast<uint32_t>(user->GetStatus()) : PORTAL_STATUS_OFFLINE;
}

uint32_t CntNameColor(const PortalClient::CContext& portal, const PortalClient::CContact& contact) {
    const CUser* user = contact.GetTarget();
    const PortalClient::CChannel* party = portal.GetClientParty();
    // Tested first, so the party colour wins over the cases below. The check of party matters:
    // without it, a user in no party would match a player in none, null against null.
    if (user && party && user->GetExclusive(PortalClient::PLACE_PARTY) == party)
        return CNT_NAME_COLOR_PARTY;
    // Both are needed for the normal colour: a nonzero contact state and a user who is not
    // offline. The others are dimmed.
    if (contact.GetState() != 0 && CntContactStatus(&contact) != PORTAL_STATUS_OFFLINE)
        return CNT_NAME_COLOR_NONE;
    return CNT_NAME_COLOR_DIM;
}

// Gives back the character to accept it, or 0 to refuse it. Letters and digits pass anywhere.
char16_t CntNoteFilter(char16_t ch, char16_t prev, char16_t) {
    const auto wordChar = [](char16_t c) { return (c >= u'0' && c <= u'9') || CharIsLetter(c); };
    if (wordChar(ch))
        return ch;
    // A space, or one of the control characters from tab to carriage return, passes only right
    // after a letter or digit. A note thus cannot be typed with a leading space, and in "a  b" the
    // second space is refused.
    if ((ch == u' ' || (ch >= 9 && ch <= 13)) && wordChar(prev))
        return ch;
    return 0;
}

}  // namespace Ui
