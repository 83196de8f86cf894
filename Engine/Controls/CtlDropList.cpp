// The drop list control.

#include "Engine/Controls/CtlDropList.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"

namespace {

// Keeps the entries of a drop list and shows the selected one as a label child, while the popup
// with its list is built on opening and destroyed on closing. The entry array is the master copy:
// the popup's list and a hidden list for measuring are filled from it, and a new entry goes to
// whichever of them exists. Mouse messages on the box open, close, highlight and choose by
// position, and notifications from the popup's items reach the same functions. Many calls run
// foreign handlers that may destroy the box, so its validity is tested before work goes on. The
// wrappers at the end only send messages.
constexpr uint32_t POPUP_STYLES = FRAME_STYLE_EPHEMERAL | FRAME_STYLE_POPUP | FRAME_STYLE_PARENT_ARRANGES;
constexpr uint32_t POPUP_PAGE_STYLES = 0x400;
constexpr uint32_t MEASURE_LIST_STYLES = 0x420;
// Added to the entry's own styles when its frame is created as the label in the box.
constexpr uint32_t LABEL_STYLES = 0x230;
constexpr uint32_t DROP_MOUSE_INPUT = FRAME_MOUSE_BUTTON0 | FRAME_MOUSE_HOVER;

// Allocated singly and held by pointer, so the selected and highlighted pointers stay good when
// the array grows.
struct DropEntry {
    CtlDropListEntry entry;
    // The copy of the create data, or null when the entry gave no size. After a copy,
    // entry.createParamData still holds the caller's pointer, so readers must go through
    // EntryParam.
    void* ownedData;
};

// The selected and highlighted pointers refer to elements of m_entries and own nothing;
// FreeEntries resets them together with the array.
struct CtlDropListObj {
    uint32_t m_frameId = 0;
    TArray<DropEntry*> m_entries{64};
    DropEntry* m_selectedEntry = nullptr;
    DropEntry* m_highlight = nullptr;
    // Kept here because each opening makes a new list, which has to be given the handler again.
    CtlFrameListSortHandler m_sortHandler = nullptr;
};

// The box asks itself, so a class above picks the frame procedures. An answer is required.
FrameProc QueryProc(uint32_t box, uint32_t msgId, const char* what) {
    FrameProc proc = nullptr;
    FrameSendMsg(box, msgId, nullptr, &proc);
    ASSERTMSG(proc, what);
    return proc;
}

// A linear search; it can return the first match because AddEntry asserts that codes are unique.
DropEntry* Find(CtlDropListObj* obj, int32_t code) {
    for (unsigned i = 0; i < obj->m_entries.Count(); ++i)
        if (obj->m_entries[i]->entry.entryCode == code)
            return obj->m_entries[i];
    return nullptr;
}

void* EntryParam(const DropEntry* e) {
    return e->ownedData ? e->ownedData : const_cast<void*>(e->entry.createParamData);
}

uint32_t Popup(uint32_t box) { return FrameGetChild(box, CTL_DROP_LIST_CHILD_POPUP); }
// Gives 0 for a popup that is already being destroyed, so nothing is added to or looked up in a
// dying list.
uint32_t PopupList(uint32_t box) {
    const uint32_t popup = Popup(box);
    return popup && !FrameIsDestroying(popup) ? CtlViewGetPageFrame(popup) : 0;
}
bool IsOpen(uint32_t box) {
    const uint32_t popup = Popup(box);
    return popup && !FrameIsDestroying(popup);
}

// The entry code doubles as the item's child code. A negative code survives the trip: -1 becomes
// 0xFFFFFFFF here and is cast back to -1 in PopupNotify.
void AddItem(uint32_t list, const DropEntry* e) {
    CtlFrameListAddItem(list, e->entry.styles, static_cast<uint32_t>(e->entry.entryCode), e->entry.proc, EntryParam(e));
}

// Switches the old item off before the new one on, so at most one is lit. With the popup closed
// only the pointer changes.
void Highlight(CtlDropListObj* obj, DropEntry* entry) {
    if (entry == obj->m_highlight)
        return;
    const uint32_t list = PopupList(obj->m_frameId);
    if (list && obj->m_highlight) {
        const uint32_t item = CtlFrameListGetItemFrameId(list, static_cast<uint32_t>(obj->m_highlight->entry.entryCode));
        ASSERTMSG(item, "entryFrameId");
        if (item)
            FrameSendMsg(item, CTL_DROP_LIST_ENTRY_MSG_HIGHLIGHT, CtlMsgValue(0), nullptr);
    }
    obj->m_highlight = entry;
    if (list && entry) {
        const uint32_t item = CtlFrameListGetItemFrameId(list, static_cast<uint32_t>(entry->entry.entryCode));
        ASSERTMSG(item, "entryFrameId");
        if (item)
            FrameSendMsg(item, CTL_DROP_LIST_ENTRY_MSG_HIGHLIGHT, CtlMsgValue(1), nullptr);
    }
}

// The highlight is cleared while the items still exist. The closed state is not sent from here but
// from PopupNotify, when the popup reports its destruction.
void Close(CtlDropListObj* obj) {
    const uint32_t box = obj->m_frameId;
    if (!IsOpen(box))
        return;
    Highlight(obj, nullptr);
    FrameDestroy(Popup(box));
    if (FrameIsValid(box))
        FrameInvalidate(box);
}

// Builds the popup from the entry array; no popup child may exist yet. The box is marked for
// arranging at the end, since Arrange is what gives the popup its rectangle.
void Open(CtlDropListObj* obj) {
    const uint32_t box = obj->m_frameId;
    ASSERTMSG(!Popup(box), "!GetChildFrame(CHILD_LIST_POPUP)");
    const FrameProc popupProc = QueryProc(box, CTL_DROP_LIST_MSG_QUERY_POPUP_PROC, "popupFrameProc");
    const FrameProc listProc = QueryProc(box, CTL_DROP_LIST_MSG_QUERY_LIST_PROC, "listFrameProc");
    const uint32_t popup = FrameCreate(box, POPUP_STYLES, CTL_DROP_LIST_CHILD_POPUP, popupProc, nullptr);
    if (!popup || !FrameIsValid(popup))
        return;
    CtlViewSetPageContent(popup, POPUP_PAGE_STYLES, listProc, nullptr);
    const uint32_t list = CtlViewGetPageFrame(popup);
    if (list) {
        // Set before the items are added, so that the list has its order from the first one on.
        CtlFrameListSetSortHandler(list, obj->m_sortHandler);
        for (unsigned i = 0; i < obj->m_entries.Count(); ++i)
            AddItem(list, obj->m_entries[i]);
    }
    // Has to follow the filling, because Highlight looks for the item's frame and asserts that it
    // is there.
    Highlight(obj, obj->m_selectedEntry);
    if (FrameTestStyles(box, CTL_DROP_LIST_STYLE_SCROLL_TO_SELECTION) && obj->m_selectedEntry &&
        obj->m_entries.Count()) {
        // A percentage for the scroll position: code 5 among 20 entries gives 25. The entry code
        // is used as the position, so the share fits lists whose codes count up from 0.
        const float share = static_cast<float>(obj->m_selectedEntry->entry.entryCode) /
                            static_cast<float>(obj->m_entries.Count()) * 100.0f;
        CtlViewSetVScrollPosEx(popup, MathRoundToInt(share), false, true);
    }
    FrameInvalidate(box);
    FrameInvalidateArrange(box);
    FrameSendMsg(box, CTL_DROP_LIST_MSG_POPUP_STATE, CtlMsgValue(1), nullptr);
}

void DestroyLabel(uint32_t box) { FrameDestroyIfValid(FrameGetChild(box, CTL_DROP_LIST_CHILD_LABEL)); }

void Relayout(uint32_t box) {
    FrameInvalidate(box);
    FrameInvalidateMeasure(box);
    FrameInvalidateArrange(box);
}

// Does nothing without a selection, so the parent is notified only of a real change.
void ClearSelection(CtlDropListObj* obj) {
    if (!obj->m_selectedEntry)
        return;
    DestroyLabel(obj->m_frameId);
    obj->m_selectedEntry = nullptr;
    Relayout(obj->m_frameId);
    FrameNotify(obj->m_frameId, CTL_DROP_LIST_NOTIFY_SELECTION, 0, nullptr);
}

// The value goes to the parent unchanged: 1 from Choose, when the user picked, and 0 from the set
// message. Selecting the current entry again gives no notification.
void Select(CtlDropListObj* obj, int32_t code, uint32_t value) {
    DropEntry* entry = Find(obj, code);
    ASSERTMSG(entry, "entry");
    if (!entry || entry == obj->m_selectedEntry)
        return;
    const uint32_t box = obj->m_frameId;
    DestroyLabel(box);
    // Stored before the label is created, so that a notification from the new label is reported
    // with the new entry's code.
    obj->m_selectedEntry = entry;
    // The label is made by the same procedure and data as the popup's item, so the selection looks
    // like its entry.
    FrameCreate(box, entry->entry.styles | LABEL_STYLES, CTL_DROP_LIST_CHILD_LABEL, entry->entry.proc,
                EntryParam(entry));
    if (!FrameIsValid(box))
        return;
    Relayout(box);
    FrameNotify(box, CTL_DROP_LIST_NOTIFY_SELECTION, value, nullptr);
}

// The item frames were created with the entries' data, so the clear message closes the popup,
// drops the label and empties the measuring list before it calls this.
void FreeEntries(CtlDropListObj* obj) {
    for (unsigned i = 0; i < obj->m_entries.Count(); ++i) {
        MEM_FREE(obj->m_entries[i]->ownedData);
        MemDelete(obj->m_entries[i]);
    }
    obj->m_entries.SetCount(0);
    obj->m_selectedEntry = nullptr;
    obj->m_highlight = nullptr;
}

// The entry code must not be in use yet, and a size above 0 needs data.
void AddEntry(CtlDropListObj* obj, const CtlDropListEntry& entry) {
    ASSERTMSG(!Find(obj, entry.entryCode), "!FindEntryWithEntryCode(entry.entryCode)");
    ASSERTMSG(!entry.createParamSize || entry.createParamData, "entry.createParamData");
    auto* e = MemNew<DropEntry>(MemCategoryGetUI());
    e->entry = entry;
    e->ownedData = nullptr;
    // With a size the data is copied and the caller may release its own. With size 0 the bare
    // pointer is kept and handed to every frame made later, so it must stay valid as long as the
    // entry.
    if (entry.createParamSize) {
        e->ownedData = MEM_ALLOC(entry.createParamSize, MemCategoryGetUI());
        std::memcpy(e->ownedData, entry.createParamData, entry.createParamSize);
    }
    obj->m_entries.Add(e);
    if (const uint32_t list = PopupList(obj->m_frameId))
        AddItem(list, e);
    // The measuring list exists only after a first measure; NativeSize fills it from the array, so
    // an entry added earlier is not lost.
    if (const uint32_t measure = FrameGetChild(obj->m_frameId, CTL_DROP_LIST_CHILD_MEASURE))
        AddItem(measure, e);
    Relayout(obj->m_frameId);
}

// The entry whose popup item lies under a point of the box.
DropEntry* EntryAt(CtlDropListObj* obj, Coord2f local) {
    const uint32_t box = obj->m_frameId;
    const uint32_t list = PopupList(box);
    if (!list)
        return nullptr;
    // The point is moved to screen coordinates, in which the popup's rectangle is given.
    const Coord2f p = FrameLocalToScreen(box, local);
    const Rect2f visible = FrameGetScreenRect(Popup(box));
    // Items scrolled out of view still have rectangles, so the point must lie in the popup first.
    if (p.x < visible.x0 || p.x >= visible.x1 || p.y < visible.y0 || p.y >= visible.y1)
        return nullptr;
    for (unsigned i = 0; i < obj->m_entries.Count(); ++i) {
        const uint32_t code = static_cast<uint32_t>(obj->m_entries[i]->entry.entryCode);
        const uint32_t item = CtlFrameListGetItemFrameId(list, code);
        if (!item || !FrameIsShown(item))
            continue;
        const Rect2f r = CtlFrameListGetItemRect(list, code);
        // The upper edges are exclusive: of items at 0 to 20 and 20 to 40, a point at 20 hits only
        // the second.
        if (p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1)
            return obj->m_entries[i];
    }
    return nullptr;
}

// The selection notifies the parent, which may destroy the box, so the popup is closed only if the
// box is still there.
void Choose(CtlDropListObj* obj, int32_t code) {
    Select(obj, code, 1);
    if (FrameIsValid(obj->m_frameId))
        Close(obj);
}

void PopupNotify(CtlDropListObj* obj, const FrameNotifyRecord* r) {
    // Reached however the popup came to be destroyed, so this one place reports the closed state.
    if (r->notifyId == FRAME_NOTIFY_DESTROYING) {
        // Reset directly and not through Highlight, since the items are going away and need no
        // message.
        obj->m_highlight = nullptr;
        FrameSendMsg(obj->m_frameId, CTL_DROP_LIST_MSG_POPUP_STATE, CtlMsgValue(0), nullptr);
        return;
    }
    if (r->notifyId != CTL_FRAME_LIST_NOTIFY_ITEM || !r->data)
        return;
    // The list wraps the item's own notification in its data; the child code in there is the entry
    // code.
    const auto* item = static_cast<const FrameNotifyRecord*>(r->data);
    const int32_t code = static_cast<int32_t>(item->childCode);
    switch (item->notifyId) {
    case 3:
        ASSERTMSG(Find(obj, code), "entry");
        Choose(obj, code);
        break;
    case 4:
        // A zero value is ignored, so the last entry stays lit until another takes over.
        if (item->value)
            Highlight(obj, Find(obj, code));
        break;
    case 5:
        // An entry whose sort key changed moves, in a sorted list only.
        if (const uint32_t list = obj->m_sortHandler ? PopupList(obj->m_frameId) : 0)
            CtlFrameListResortItem(list, item->childCode);
        break;
    case 6: {
        // Passed on to the box's parent with the entry code. The notice lives on the stack, so a
        // receiver must copy what it wants to keep.
        CtlDropListEntryNotice notice{code, item->frameId, item->value};
        FrameNotify(obj->m_frameId, CTL_DROP_LIST_NOTIFY_ENTRY, 0, &notice);
        break;
    }
    default: break;
    }
}

// Margins are 0 unless a class above answers the query.
CtlDropListMargins Margins(uint32_t box) {
    CtlDropListMargins m{0, 0, 0, 0};
    FrameSendMsg(box, CTL_DROP_LIST_MSG_QUERY_MARGINS, nullptr, &m);
    return m;
}

// Places the label inside the margins and an open popup wherever the class above asks for it.
void Arrange(CtlDropListObj* obj, const FrameArrangeRecord* record) {
    const uint32_t box = obj->m_frameId;
    const CtlDropListMargins m = Margins(box);
    if (const uint32_t label = FrameGetChild(box, CTL_DROP_LIST_CHILD_LABEL)) {
        Rect2f r{m.left, m.bottom, record->width - m.right, record->height - m.top};
        // Margins wider than the box would turn the rectangle inside out, so it shrinks to 1 by 1
        // around its middle. At width 10 with left 8 and right 6, the edges 8 and 4 become 5.5 and
        // 6.5.
        if (r.x1 < r.x0 || r.y1 < r.y0) {
            const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
            r = Rect2f{cx - 0.5f, cy - 0.5f, cx + 0.5f, cy + 0.5f};
        }
        FrameSetRect(label, r);
    }
    if (IsOpen(box)) {
        const uint32_t popup = Popup(box);
        // Offers the box's rectangle and the popup's size at the box's width. The result stays an
        // empty rectangle if no class answers.
        CtlDropListPopupRect q{Rect2f{0, 0, record->width, record->height},
                               FrameMeasure(popup, Coord2f{record->width, 0}), Rect2f{0, 0, 0, 0}};
        FrameSendMsg(box, CTL_DROP_LIST_MSG_QUERY_POPUP_RECT, &q, nullptr);
        if (FrameIsValid(popup))
            FrameSetRect(popup, q.result);
    }
}

// Either the label's size alone, or the width of the whole list with the height of its first item,
// so the box need not change width with the selection. A list 120 wide with an 18 high first item
// and margins of 4 gives 128 by 26.
Coord2f NativeSize(CtlDropListObj* obj) {
    const uint32_t box = obj->m_frameId;
    const CtlDropListMargins m = Margins(box);
    Coord2f content{1, 1};
    if (FrameTestStyles(box, CTL_DROP_LIST_STYLE_SIZE_TO_SELECTION)) {
        if (const uint32_t label = FrameGetChild(box, CTL_DROP_LIST_CHILD_LABEL))
            content = FrameMeasure(label, Coord2f{0, 0});
    } else {
        uint32_t measure = FrameGetChild(box, CTL_DROP_LIST_CHILD_MEASURE);
        // Made on the first measure and then kept; AddEntry and the clear message keep it in step
        // with the array.
        if (!measure) {
            const FrameProc listProc = QueryProc(box, CTL_DROP_LIST_MSG_QUERY_LIST_PROC, "listFrameProc");
            measure = FrameCreate(box, MEASURE_LIST_STYLES, CTL_DROP_LIST_CHILD_MEASURE, listProc, nullptr);
            // The list serves for measuring only and must not appear in the box.
            FrameShow(measure, false);
            for (unsigned i = 0; i < obj->m_entries.Count(); ++i)
                AddItem(measure, obj->m_entries[i]);
        }
        const Coord2f listSize = FrameMeasure(measure, Coord2f{0, 0});
        // Stays 0 for an empty list, which then counts as 1 high.
        uint32_t first = 0;
        CtlFrameListGetRelatedItem(measure, CTL_FRAME_LIST_FIRST, 0, &first, nullptr);
        content = Coord2f{listSize.x, first ? FrameMeasure(first, Coord2f{listSize.x, 0}).y : 1};
    }
    return Coord2f{content.x + m.left + m.right, content.y + m.bottom + m.top};
}

// Here the input is either a record pointer or a number packed into the pointer, depending on the
// message. An unknown number asserts.
bool HandleOwn(CtlDropListObj* obj, const FrameMsgHeader* hdr, void* in, void* out) {
    const uint32_t box = obj->m_frameId;
    switch (hdr->msgId) {
    case CTL_DROP_LIST_MSG_ADD_TEXT: {
        const auto* t = static_cast<const CtlDropListText*>(in);
        // The text becomes an ordinary entry whose words are its create data, so AddEntry copies
        // them.
        const FrameProc proc = QueryProc(box, CTL_DROP_LIST_MSG_QUERY_ENTRY_PROC, "basicEntryFrameProc");
        AddEntry(obj, CtlDropListEntry{0, t->value, proc, t->text.words,
                                       static_cast<uint32_t>(StrBytes(t->text.words))});
        return true;
    }
    case CTL_DROP_LIST_MSG_ADD_ENTRY: AddEntry(obj, *static_cast<const CtlDropListEntry*>(in)); return true;
    case CTL_DROP_LIST_MSG_CLEAR:
        // The frames go first and the entries last, because the frames were built from the
        // entries' data. Closing and clearing the selection both run handlers, hence a test after
        // each.
        Close(obj);
        if (!FrameIsValid(box))
            return true;
        ClearSelection(obj);
        if (!FrameIsValid(box))
            return true;
        if (const uint32_t measure = FrameGetChild(box, CTL_DROP_LIST_CHILD_MEASURE))
            CtlFrameListClear(measure);
        FreeEntries(obj);
        Relayout(box);
        return true;
    case CTL_DROP_LIST_MSG_CLEAR_SELECTION: ClearSelection(obj); return true;
    case CTL_DROP_LIST_MSG_IS_OPEN:
        ASSERTMSG(out, "popupListIsOpen");
        *static_cast<uint32_t*>(out) = IsOpen(box);
        return true;
    case CTL_DROP_LIST_MSG_HAS_ENTRY:
        ASSERTMSG(out, "entryExists");
        *static_cast<uint32_t*>(out) = Find(obj, CtlMsgInt(in)) != nullptr;
        return true;
    case CTL_DROP_LIST_MSG_GET_SELECTION: {
        ASSERTMSG(out, "selection");
        auto* s = static_cast<CtlDropListSelection*>(out);
        s->haveSelection = obj->m_selectedEntry != nullptr;
        // Without a selection the code means nothing; it is -1 rather than
        // whatever number happens to be there.
        s->entryCode = obj->m_selectedEntry ? obj->m_selectedEntry->entry.entryCode : -1;
        return true;
    }
    case CTL_DROP_LIST_MSG_SET_SELECTION: Select(obj, CtlMsgInt(in), 0); return true;
    case CTL_DROP_LIST_MSG_SET_SORT_HANDLER:
        // Stored for later openings and, if the popup is open, given to the current list as well.
        obj->m_sortHandler = reinterpret_cast<CtlFrameListSortHandler>(in);
        if (const uint32_t list = PopupList(box))
            CtlFrameListSetSortHandler(list, obj->m_sortHandler);
        return true;
    default: ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'"); return true;
    }
}

}  // namespace

// The first switch covers creation and destruction, when the object may not exist; the second
// relies on it. There, break passes a message on to the default procedure and return ends it.
void CtlDropListProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (!hdr->param)
        return;  // the class messages 4, 5 and 6
    const uint32_t box = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        auto* obj = CtlMsgCreateObject<CtlDropListObj>(hdr);
        obj->m_frameId = box;
        FrameSetMouseInput(box, DROP_MOUSE_INPUT);
        return;
    }
    case FRAME_MSG_DESTROY: {
        auto* obj = static_cast<CtlDropListObj*>(*hdr->param);
        // The entries are freed separately, since the array holds only pointers to them.
        if (obj)
            FreeEntries(obj);
        CtlMsgDestroyObject<CtlDropListObj>(hdr);
        return;
    }
    case FRAME_MSG_GET_CLASS_NAME: *static_cast<const char16_t**>(out) = u"TCtlInstance"; return;
    default: break;
    }
    auto* obj = static_cast<CtlDropListObj*>(*hdr->param);
    ASSERTMSG(obj, "ptr");
    switch (hdr->msgId) {
    case FRAME_MSG_ENABLE:
    case FRAME_MSG_SHOW:
        // Either message may mean that the box became unusable, and then its popup must not stay
        // open.
        if (!FrameIsEnabled(box) || !FrameIsShown(box))
            Close(obj);
        break;
    case FRAME_MSG_MOUSE_DOWN: {
        const auto* m = static_cast<const FrameMouseRecord*>(in);
        if (m->button != 0)
            break;
        // The popup opens on the press, so a user can press, drag to an item and release there. A
        // release over no item leaves it open for a separate click.
        if (IsOpen(box))
            Close(obj);
        else
            Open(obj);
        return;
    }
    case FRAME_MSG_MOUSE_OVER: FrameInvalidate(box); break;
    case FRAME_MSG_MOUSE_MOVE: {
        const auto* m = static_cast<const FrameMouseRecord*>(in);
        // Follows the drag only while the left button is down. Between items the last highlight
        // stays.
        if ((m->buttonState & 1) && IsOpen(box))
            if (DropEntry* entry = EntryAt(obj, Coord2f{m->x, m->y}))
                Highlight(obj, entry);
        break;
    }
    case FRAME_MSG_MOUSE_UP: {
        const auto* m = static_cast<const FrameMouseRecord*>(in);
        if (m->button == 0 && IsOpen(box))
            if (DropEntry* entry = EntryAt(obj, Coord2f{m->x, m->y}))
                Choose(obj, entry->entry.entryCode);
        return;
    }
    case FRAME_MSG_NOTIFY: {
        const auto* r = static_cast<const FrameNotifyRecord*>(in);
        // Only direct children are handled here; the box's own notifications and those of deeper
        // frames take the default path.
        if (r->frameId == box || FrameGetParent(r->frameId) != box)
            break;
        if (r->childCode == CTL_DROP_LIST_CHILD_POPUP) {
            PopupNotify(obj, r);
            return;
        }
        // The label stands for the selected entry, so its notification 6 goes out with that
        // entry's code, just as from an item in the popup. Other label notifications end here.
        if (r->childCode == CTL_DROP_LIST_CHILD_LABEL && obj->m_selectedEntry) {
            if (r->notifyId == 4)
                FrameInvalidate(box);
            else if (r->notifyId == 6) {
                CtlDropListEntryNotice notice{obj->m_selectedEntry->entry.entryCode, r->frameId, r->value};
                FrameNotify(box, CTL_DROP_LIST_NOTIFY_ENTRY, 0, &notice);
            }
            return;
        }
        break;
    }
    case FRAME_MSG_ARRANGE: Arrange(obj, static_cast<const FrameArrangeRecord*>(in)); return;
    case FRAME_MSG_MEASURE:
        FrameDefaultProc(hdr, in, out);
        // The default handling may have run handlers, so the box is tested before its native size
        // is replaced.
        if (FrameIsValid(box))
            *static_cast<FrameMeasureRecord*>(in)->nativeSize = NativeSize(obj);
        return;
    default:
        if (hdr->msgId >= FRAME_MSG_EX) {
            HandleOwn(obj, hdr, in, out);
            return;
        }
        break;
    }
    // Closing the popup or other handling above can end the box, and a destroyed frame must not
    // reach the default procedure.
    if (FrameIsValid(box))
        FrameDefaultProc(hdr, in, out);
}

// ---- wrappers ----

void CtlDropListAddText(uint32_t frameId, int32_t value, TextCoded text) {
    CtlDropListText record{value, text};
    FrameSendMsg(frameId, CTL_DROP_LIST_MSG_ADD_TEXT, &record, nullptr);
}
// With size 0 the data pointer itself is kept, so it must outlive the entry.
void CtlDropListAddEntry(uint32_t frameId, uint32_t styles, int32_t entryCode, FrameProc proc, const void* data,
                         uint32_t size) {
    CtlDropListEntry entry{styles, entryCode, proc, data, size};
    FrameSendMsg(frameId, CTL_DROP_LIST_MSG_ADD_ENTRY, &entry, nullptr);
}
void CtlDropListClear(uint32_t frameId) { FrameSendMsg(frameId, CTL_DROP_LIST_MSG_CLEAR, nullptr, nullptr); }
void CtlDropListClearSelection(uint32_t frameId) {
    FrameSendMsg(frameId, CTL_DROP_LIST_MSG_CLEAR_SELECTION, nullptr, nullptr);
}
bool CtlDropListHasEntry(uint32_t frameId, int32_t entryCode) {
    uint32_t exists = 0;
    FrameSendMsg(frameId, CTL_DROP_LIST_MSG_HAS_ENTRY, CtlMsgValue(entryCode), &exists);
    return exists != 0;
}
bool CtlDropListIsOpen(uint32_t frameId) {
    uint32_t open = 0;
    FrameSendMsg(frameId, CTL_DROP_LIST_MSG_IS_OPEN, nullptr, &open);
    return open != 0;
}
void CtlDropListSetSelection(uint32_t frameId, int32_t entryCode) {
    FrameSendMsg(frameId, CTL_DROP_LIST_MSG_SET_SELECTION, CtlMsgValue(entryCode), nullptr);
}
// The result tells whether there is a selection. The code is -1 without one, but -1 may also be an
// entry's code, so test the result. A null pointer skips the code.
bool CtlDropListGetSelection(uint32_t frameId, int32_t* entryCode) {
    CtlDropListSelection selection{0, -1};
    FrameSendMsg(frameId, CTL_DROP_LIST_MSG_GET_SELECTION, nullptr, &selection);
    if (entryCode)
        *entryCode = selection.haveSelection ? selection.entryCode : -1;
    return selection.haveSelection != 0;
}
// For callers that know an entry is selected; it asserts this and otherwise gives -1.
int32_t CtlDropListGetSelectedValue(uint32_t frameId) {
    int32_t code = -1;
    const bool have = CtlDropListGetSelection(frameId, &code);
    ASSERTMSG(have, "selection.haveSelection");
    return code;
}
// The function pointer travels as the message's input and is cast back in HandleOwn.
void CtlDropListSetSortHandler(uint32_t frameId, CtlFrameListSortHandler handler) {
    FrameSendMsg(frameId, CTL_DROP_LIST_MSG_SET_SORT_HANDLER, reinterpret_cast<void*>(handler), nullptr);
}
