// The list container and its selectable variant.

#include "Engine/Controls/CtlFrameList.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Controls/CtlMsg.h"

namespace {

// Or-ed into the caller's styles for each item made by the add message, so placing and measuring
// the item stays with the list whatever styles the caller passes.
constexpr uint32_t ITEM_PLACED_BY_LIST = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;

// State of one list, made on the create message and kept in the frame's param slot. The real list
// is the frame's children and their order; nothing here owns an item.
struct CtlFrameListObj {
    uint32_t frameId = 0;
    // While null, DefaultArrange stacks the items.
    CtlFrameListArrangeHandler arrangeHandler = nullptr;
    CtlFrameListMeasureHandler measureHandler = nullptr;
    // Called as handler(a, b) and returns true when a belongs after b. It should return false for
    // equal items, or equal items would trade places and each sort would report a change. Null
    // means the child order is left as it is.
    CtlFrameListSortHandler m_sortHandler = nullptr;
    // Scratch list of frame ids, refilled by RebuildItems before each arrange and measure. Between
    // those messages it may name items that have since been removed or hidden, so take items from
    // the child links elsewhere.
    TArray<uint32_t> items{64};
};

// State of the selectable variant, separate from the container's own object. The selection is held
// as a child code and looked up again at each use, so no frame id is kept that could go stale.
struct CtlFrameListSel {
    uint32_t listId = 0;
    // Tells whether code means anything. code is also 0 when nothing is selected, so testing code
    // alone can't tell that from an item whose code is 0.
    uint32_t hasSelection = 0;
    uint32_t code = 0;
};

uint32_t FirstItem(uint32_t list) { return FrameGetRelated(list, FRAME_REL_FIRST_CHILD, 0); }
uint32_t LastItem(uint32_t list) { return FrameGetRelated(list, FRAME_REL_LAST_CHILD, 0); }
uint32_t NextItem(uint32_t list, uint32_t item) { return FrameGetRelated(list, FRAME_REL_NEXT_CHILD, item); }
uint32_t PrevItem(uint32_t list, uint32_t item) { return FrameGetRelated(list, FRAME_REL_PREV_CHILD, item); }

void Rearrange(uint32_t list) { FrameInvalidateArrange(list); }

// Collects the items that take part in layout, in child order. Hidden items are left out unless
// the list has the all-items style, in which case they keep their space.
void RebuildItems(CtlFrameListObj* obj) {
    obj->items.SetCount(0);
    const bool all = FrameTestStyles(obj->frameId, CTL_FRAME_LIST_STYLE_ALL_ITEMS);
    for (uint32_t item = FirstItem(obj->frameId); item; item = NextItem(obj->frameId, item))
        if (all || FrameIsShown(item))
            obj->items.Add(item);
}

// Stacks the items from the high end of y downwards, so the first child gets the highest position.
// With height 100 and items 20 and 30 high, they land at y 80 and y 50, and 0 to 50 stays empty.
// If the items need more than the height, the later ones get a negative y.
void DefaultArrange(const TArray<uint32_t>& items, const FrameArrangeRecord& record) {
    float y = record.height;
    for (unsigned i = 0; i < items.Count(); ++i) {
        const Coord2f size = FrameMeasure(items[i], Coord2f{record.width, 0});
        y -= size.y;
        // The measured width is ignored: each item is stretched to the width of the list.
        FrameSetPosSize(items[i], Coord2f{0, y}, Coord2f{record.width, size.y});
    }
}

// Heights add up and the widest item sets the width. Items of 80x20 and 120x30 with maxWidth 200
// give 120x50 under the fit-width style and 200x50 without it. Item heights are measured at
// maxWidth, so they match DefaultArrange when the list is then given that width.
void DefaultMeasure(uint32_t list, const TArray<uint32_t>& items, FrameMeasureRecord* record) {
    float width = 0, height = 0;
    for (unsigned i = 0; i < items.Count(); ++i) {
        const Coord2f size = FrameMeasure(items[i], Coord2f{record->maxWidth, 0});
        width = std::fmax(width, size.x);
        height += size.y;
    }
    if (!FrameTestStyles(list, CTL_FRAME_LIST_STYLE_FIT_WIDTH))
        width = record->maxWidth;
    *record->nativeSize = Coord2f{width, height};
}

// Bottom-up merge of runs 1, 2, 4 ... over the child order. Merging in a
// scratch array makes the same comparisons as merging the linked children
// in place; the children are then relinked once in the sorted order.
bool SortItems(CtlFrameListObj* obj) {
    ASSERTMSG(obj->m_sortHandler, "m_sortHandler");
    TArray<uint32_t> order{64}, scratch{64};
    for (uint32_t item = FirstItem(obj->frameId); item; item = NextItem(obj->frameId, item))
        order.Add(item);
    const unsigned n = order.Count();
    // The code below takes the address of element 0 and uses src[1], so it needs at least two
    // items.
    if (n < 2)
        return false;
    scratch.SetCount(n);
    bool moved = false;
    uint32_t* src = &order[0];
    uint32_t* dst = &scratch[0];
    const CtlFrameListSortHandler after = obj->m_sortHandler;
    // Each pass merges neighbouring sorted runs from src into dst and then doubles the run length.
    // Five items take three passes, with runs of 1, 2 and 4.
    for (unsigned run = 1; run < n; run *= 2) {
        for (unsigned start = 0; start < n; start += 2 * run) {
            const uint32_t* p = src + start;
            // Both run ends are clamped to n for the short tail. With n 5, run 2 and start 4, the
            // left run is just element 4 and the right run is empty, so the element is simply
            // copied.
            const uint32_t* const pEnd = src + (start + run < n ? start + run : n);
            const uint32_t* q = pEnd;
            const uint32_t* const qEnd = src + (start + 2 * run < n ? start + 2 * run : n);
            uint32_t* out = dst + start;
            while (p != pEnd && q != qEnd) {
                // The right element goes first only if the left one strictly belongs after it.
                // Ties take the left one, which keeps equal items in their former order.
                if (after(*p, *q)) {
                    *out++ = *q++;
                    // Set only when an element overtakes one still waiting in the left run. If
                    // that never happens the children were already in order, and both the
                    // relinking and the caller's rearrange can be skipped.
                    moved = true;
                } else {
                    *out++ = *p++;
                }
            }
            while (p != pEnd)
                *out++ = *p++;
            while (q != qEnd)
                *out++ = *q++;
        }
        // The merged pass becomes the source of the next, so after the loop src points at the
        // finished order, whichever array that is.
        uint32_t* t = src;
        src = dst;
        dst = t;
    }
    if (!moved)
        return false;
    // Chains each item behind its predecessor. Children A B C with sorted order C A B go to B C A
    // when A is put after C, then to C A B when B is put after A.
    for (unsigned i = 1; i < n; ++i)
        FrameMoveChild(src[i], CTL_FRAME_LIST_AFTER, src[i - 1]);
    FrameMoveChild(src[0], CTL_FRAME_LIST_BEFORE, src[1]);
    return true;
}

// Moves one item to its place, provided the others are already in order among themselves. It walks
// over the neighbours that are out of order with the item and then makes a single move. In 1 5 2 3
// 9, resorting 5 passes 2 and 3, stops at 9 and puts 5 after 3. Returns whether the item moved, so
// that the caller knows whether to rearrange.
bool ResortItem(CtlFrameListObj* obj, uint32_t item) {
    ASSERTMSG(obj->m_sortHandler, "m_sortHandler");
    const uint32_t list = obj->frameId;
    uint32_t next = NextItem(list, item);
    if (next && obj->m_sortHandler(item, next)) {
        uint32_t last = next;
        for (next = NextItem(list, next); next && obj->m_sortHandler(item, next); next = NextItem(list, next))
            last = next;
        FrameMoveChild(item, CTL_FRAME_LIST_AFTER, last);
        return true;
    }
    // Reached only when the item need not go forward, so the mirror search towards the front is
    // tried. An equal neighbour ends either walk.
    uint32_t prev = PrevItem(list, item);
    if (prev && obj->m_sortHandler(prev, item)) {
        uint32_t last = prev;
        for (prev = PrevItem(list, prev); prev && obj->m_sortHandler(prev, item); prev = PrevItem(list, prev))
            last = prev;
        FrameMoveChild(item, CTL_FRAME_LIST_BEFORE, last);
        return true;
    }
    return false;
}

// Puts a newly created item into an already sorted list. The ends are tested first, so an item
// that belongs at one of them needs no walk; otherwise ResortItem searches from where the item is
// linked now. With 10 20 30 and a new 25 linked last, 25 belongs after 10 and is itself the last,
// so ResortItem steps back over 30 and puts it before 30. Needs a sort handler.
void InsertSorted(CtlFrameListObj* obj, uint32_t item) {
    const uint32_t first = FirstItem(obj->frameId), last = LastItem(obj->frameId);
    // Being the first child already counts as passing this test, so an item is not compared with
    // itself. An item equal to the first fails it and goes in front.
    if (item == first || obj->m_sortHandler(item, first)) {
        if (item == last || obj->m_sortHandler(last, item))
            ResortItem(obj, item);
        else
            FrameMoveChild(item, CTL_FRAME_LIST_AFTER, last);
    } else {
        FrameMoveChild(item, CTL_FRAME_LIST_BEFORE, first);
    }
    // Done even if the item stayed where it was, since the list has gained an item.
    Rearrange(obj->frameId);
}

// Finds an item by its relation to a sibling or to the ends of the list. siblingCode is read only
// for after and before, and that sibling must exist. Returns 0 when there is no such item.
uint32_t Related(uint32_t list, const CtlFrameListRelatedRecord& r, bool shownOnly) {
    uint32_t item = 0;
    unsigned step = FRAME_REL_NEXT_CHILD;
    switch (r.relation) {
    case CTL_FRAME_LIST_AFTER:
    case CTL_FRAME_LIST_BEFORE: {
        const uint32_t sibling = FrameGetChild(list, r.siblingCode);
        ASSERTMSG(sibling, "siblingFrameId");
        step = r.relation == CTL_FRAME_LIST_AFTER ? FRAME_REL_NEXT_CHILD : FRAME_REL_PREV_CHILD;
        item = FrameGetRelated(list, step, sibling);
        break;
    }
    case CTL_FRAME_LIST_FIRST: item = FirstItem(list); break;
    case CTL_FRAME_LIST_LAST:
        item = LastItem(list);
        step = FRAME_REL_PREV_CHILD;
        break;
    default: ASSERTMSG(false, "No valid case for switch variable 'msg.relation'"); return 0;
    }
    // Hidden items are skipped in the direction of the search, so a search for the last item steps
    // backwards. With A, B and a hidden C, the last shown item is B.
    while (shownOnly && item && !FrameIsShown(item))
        item = FrameGetRelated(list, step, item);
    return item;
}

// Either result pointer may be null. When nothing was found the code is written as 0, which could
// also be a real child code, so the frame id is the reliable sign of a miss.
void WriteRelated(const CtlFrameListRelatedRecord& r, uint32_t item) {
    if (r.frameId)
        *r.frameId = item;
    if (r.childCode)
        *r.childCode = item ? FrameGetChildCode(item) : 0;
}

// Looks up an item that the caller says exists; an unknown code is an assertion failure here,
// unlike in the get-item message, which reports 0.
uint32_t ItemOf(uint32_t list, uint32_t code) {
    const uint32_t item = FrameGetChild(list, code);
    ASSERTMSG(item, "itemFrameId");
    return item;
}

// Passes an item's notification on as one from the list, with the original record as its data. Ids
// below FRAME_NOTIFY_EX are dropped, and so are the list's own notifications, which would
// otherwise be wrapped again.
void RelayItemNotification(uint32_t list, const FrameNotifyRecord* record) {
    if (record->notifyId < FRAME_NOTIFY_EX || record->frameId == list)
        return;
    FrameNotifyRecord copy = *record;
    // The copy starts out unhandled, and what the receiver writes to it does not reach the
    // original record. It lives on the stack, so a receiver must not keep the pointer.
    copy.handled = 0;
    FrameNotify(list, CTL_FRAME_LIST_NOTIFY_ITEM, copy.childCode, &copy);
}

// ---- selection ----

void Deselect(CtlFrameListSel* sel) {
    if (!sel->hasSelection)
        return;
    // Saved because the state is cleared before anyone is told. A handler that asks for the
    // selection during these calls already sees none.
    const uint32_t code = sel->code;
    sel->hasSelection = 0;
    sel->code = 0;
    // The selected item may no longer exist; the list's notification is still sent with its code.
    if (const uint32_t item = FrameGetChild(sel->listId, code))
        FrameSendMsg(item, CTL_FRAME_LIST_ITEM_MSG_DESELECTED, nullptr, nullptr);
    if (FrameIsValid(sel->listId))
        FrameNotify(sel->listId, CTL_FRAME_LIST_NOTIFY_DESELECTED, code, nullptr);
}

// Makes the item with this code the only selected one. The order is fixed: the old item's
// deselected message, the list's deselected notification, then the new item's selected message and
// the list's selected notification. Selecting the current item again sends nothing.
void Select(CtlFrameListSel* sel, uint32_t code) {
    if (sel->hasSelection && sel->code == code)
        return;
    Deselect(sel);
    // Looked up after Deselect, because the handlers that call runs may change the children. The
    // item must exist and be shown.
    const uint32_t item = FrameGetChild(sel->listId, code);
    ASSERTMSG(item, "itemFrameId");
    ASSERTMSG(FrameIsShown(item), "FrameIsShown(itemFrameId)");
    // Stored before the messages go out, so handlers that query the list see the new selection.
    sel->hasSelection = 1;
    sel->code = code;
    FrameSendMsg(item, CTL_FRAME_LIST_ITEM_MSG_SELECTED, nullptr, nullptr);
    if (FrameIsValid(sel->listId))
        FrameNotify(sel->listId, CTL_FRAME_LIST_NOTIFY_SELECTED, code, nullptr);
}

// The selected item goes away (removed, hidden or giving the selection up).
void PassSelectionOn(CtlFrameListSel* sel, uint32_t code) {
    // Only the loss of the selected item matters; for other codes the selection stays.
    if (!sel->hasSelection || sel->code != code)
        return;
    const uint32_t list = sel->listId;
    const uint32_t item = FrameGetChild(list, code);
    uint32_t other = 0;
    // With the select-next style the selection goes to the nearest shown item after this one, or
    // failing that to the nearest before it. Of A B C with C selected, B is next. Without the
    // style, or with no other item shown, the list ends up with no selection.
    if (item && FrameTestStyles(list, CTL_FRAME_LIST_STYLE_SELECT_NEXT)) {
        for (other = NextItem(list, item); other && !FrameIsShown(other); other = NextItem(list, other)) {
        }
        if (!other)
            for (other = PrevItem(list, item); other && !FrameIsShown(other); other = PrevItem(list, other)) {
            }
    }
    // Select first deselects the old item, which can get its message only while it exists. That is
    // why callers come here before they remove or hide it.
    if (other)
        Select(sel, FrameGetChildCode(other));
    else
        Deselect(sel);
}

}  // namespace

// Message procedure of the plain container. Create and destroy are handled first because they make
// and free the object which the other messages need. Messages it doesn't know go to the default
// procedure.
void CtlFrameListProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (!hdr->param)
        return;  // the class messages 4, 5 and 6
    const uint32_t list = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        auto* obj = CtlMsgCreateObject<CtlFrameListObj>(hdr);
        obj->frameId = list;
        return;
    }
    case FRAME_MSG_DESTROY:
        CtlMsgDestroyObject<CtlFrameListObj>(hdr);
        return;
    default: break;
    }
    auto* obj = static_cast<CtlFrameListObj*>(*hdr->param);
    ASSERTMSG(obj, "ptr");
    switch (hdr->msgId) {
    case FRAME_MSG_NOTIFY: RelayItemNotification(list, static_cast<const FrameNotifyRecord*>(in)); return;
    case FRAME_MSG_ARRANGE: {
        // Rebuilt on each layout pass, because items may have been added, removed, moved or hidden
        // since the last one. The handlers therefore get the current items in child order.
        RebuildItems(obj);
        const auto* record = static_cast<const FrameArrangeRecord*>(in);
        if (obj->arrangeHandler)
            obj->arrangeHandler(obj->items, *record);
        else
            DefaultArrange(obj->items, *record);
        return;
    }
    case FRAME_MSG_MEASURE: {
        RebuildItems(obj);
        auto* record = static_cast<FrameMeasureRecord*>(in);
        if (obj->measureHandler)
            obj->measureHandler(obj->items, record);
        else
            DefaultMeasure(list, obj->items, record);
        return;
    }
    case CTL_FRAME_LIST_MSG_CLEAR: FrameDestroyChildren(list); return;
    case CTL_FRAME_LIST_MSG_ADD_ITEM: {
        const auto* r = static_cast<const CtlFrameListAddRecord*>(in);
        const uint32_t item = FrameCreate(list, r->styles | ITEM_PLACED_BY_LIST, r->childCode, r->proc, r->createParam);
        // An item can be destroyed while it is being created, so its id is checked before it is
        // sorted in and again before it is reported. The caller then gets 0 and no dead id.
        if (item && obj->m_sortHandler && FrameIsValid(item))
            InsertSorted(obj, item);
        if (out)
            *static_cast<uint32_t*>(out) = item && FrameIsValid(item) ? item : 0;
        return;
    }
    case CTL_FRAME_LIST_MSG_REMOVE_ITEM: FrameDestroy(ItemOf(list, CtlMsgUnsigned(in))); return;
    case CTL_FRAME_LIST_MSG_GET_RELATED:
    case CTL_FRAME_LIST_MSG_GET_RELATED_SHOWN: {
        const auto* r = static_cast<const CtlFrameListRelatedRecord*>(in);
        WriteRelated(*r, Related(list, *r, hdr->msgId == CTL_FRAME_LIST_MSG_GET_RELATED_SHOWN));
        return;
    }
    case CTL_FRAME_LIST_MSG_GET_ITEM:
        ASSERTMSG(out, "itemFrameId");
        *static_cast<uint32_t*>(out) = FrameGetChild(list, CtlMsgUnsigned(in));
        return;
    case CTL_FRAME_LIST_MSG_GET_ITEM_RECT: {
        ASSERTMSG(out, "itemRect");
        const uint32_t item = ItemOf(list, CtlMsgUnsigned(in));
        // The item's position is relative to the list, so it is converted to screen coordinates;
        // the far corner is that point plus the item's size. A hidden item is accepted too.
        const Coord2f pos = FrameLocalToScreen(list, FrameGetPos(item));
        const Coord2f size = FrameGetSize(item);
        *static_cast<Rect2f*>(out) = Rect2f{pos.x, pos.y, pos.x + size.x, pos.y + size.y};
        return;
    }
    case CTL_FRAME_LIST_MSG_IS_EMPTY:
        ASSERTMSG(out, "isEmpty");
        *static_cast<uint32_t*>(out) = FirstItem(list) == 0;
        return;
    case CTL_FRAME_LIST_MSG_IS_SHOWN:
        ASSERTMSG(out, "isShown");
        *static_cast<uint32_t*>(out) = FrameIsShown(ItemOf(list, CtlMsgUnsigned(in)));
        return;
    // An explicit move is not checked against the sort handler, so it can leave a sorted list out
    // of order until the next sort. siblingCode counts only for after and before.
    case CTL_FRAME_LIST_MSG_MOVE_ITEM: {
        const auto* r = static_cast<const CtlFrameListMoveRecord*>(in);
        const uint32_t item = ItemOf(list, r->itemCode);
        switch (r->relation) {
        case CTL_FRAME_LIST_AFTER:
        case CTL_FRAME_LIST_BEFORE: {
            const uint32_t sibling = FrameGetChild(list, r->siblingCode);
            ASSERTMSG(sibling, "siblingFrameId");
            FrameMoveChild(item, r->relation, sibling);
            break;
        }
        case CTL_FRAME_LIST_FIRST: FrameMoveChild(item, CTL_FRAME_LIST_BEFORE, FirstItem(list)); break;
        case CTL_FRAME_LIST_LAST: FrameMoveChild(item, CTL_FRAME_LIST_AFTER, LastItem(list)); break;
        default: ASSERTMSG(false, "No valid case for switch variable 'msg.relation'"); return;
        }
        Rearrange(list);
        return;
    }
    case CTL_FRAME_LIST_MSG_SORT:
        // Needs a sort handler. Layout is redone only if the order changed.
        if (SortItems(obj))
            Rearrange(list);
        return;
    case CTL_FRAME_LIST_MSG_RESORT_ITEM:
        if (ResortItem(obj, ItemOf(list, CtlMsgUnsigned(in))))
            Rearrange(list);
        return;
    case CTL_FRAME_LIST_MSG_SET_ARRANGE_HANDLER: {
        // The message's in pointer is the handler itself, not the address of a record. Null brings
        // back the default layout.
        const auto handler = reinterpret_cast<CtlFrameListArrangeHandler>(in);
        if (handler != obj->arrangeHandler) {
            obj->arrangeHandler = handler;
            Rearrange(list);
        }
        return;
    }
    case CTL_FRAME_LIST_MSG_SET_MEASURE_HANDLER: {
        const auto handler = reinterpret_cast<CtlFrameListMeasureHandler>(in);
        if (handler != obj->measureHandler) {
            obj->measureHandler = handler;
            // Unlike the arrange handler, this one affects the size the list reports, so the
            // measurement is invalidated.
            FrameInvalidateMeasure(list);
        }
        return;
    }
    case CTL_FRAME_LIST_MSG_SET_SORT_HANDLER: {
        const auto handler = reinterpret_cast<CtlFrameListSortHandler>(in);
        if (handler != obj->m_sortHandler) {
            obj->m_sortHandler = handler;
            // A new handler sorts the existing items at once, because InsertSorted and ResortItem
            // count on a list that is already in order. Clearing the handler keeps the present
            // order.
            if (handler && SortItems(obj))
                Rearrange(list);
        }
        return;
    }
    case CTL_FRAME_LIST_MSG_SHOW_ITEM: {
        const auto* r = static_cast<const CtlFrameListShowRecord*>(in);
        const uint32_t item = ItemOf(list, r->childCode);
        if (FrameIsShown(item) == (r->show != 0))
            return;
        FrameShow(item, r->show != 0);
        // With the all-items style a hidden item keeps its place in the layout, so nothing has to
        // be measured or arranged again.
        if (!FrameTestStyles(list, CTL_FRAME_LIST_STYLE_ALL_ITEMS)) {
            FrameInvalidateMeasure(list);
            Rearrange(list);
        }
        return;
    }
    default: FrameDefaultProc(hdr, in, out); return;
    }
}

// Adds a single selection on top of CtlFrameListProc, which it names as its base in the class
// query. Messages that end in a break go on through FrameDefaultProc to the container, often after
// the selection has been adjusted; those that return are finished here. The order matters: the
// selection must be moved or dropped while the item still exists and is still linked among its
// neighbours.
void CtlFrameListSelectProc(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY: {
        CtlMsgAnswerBase(in, CtlFrameListProc);
        return;
    }
    case FRAME_MSG_CLASS_REGISTER:
    case FRAME_MSG_CLASS_RELEASE: return;
    case FRAME_MSG_CREATE: {
        auto* sel = CtlMsgCreateObject<CtlFrameListSel>(hdr);
        sel->listId = hdr->frameId;
        return;
    }
    case FRAME_MSG_DESTROY:
        CtlMsgDestroyObject<CtlFrameListSel>(hdr);
        return;
    default: break;
    }
    auto* sel = static_cast<CtlFrameListSel*>(*hdr->param);
    if (!sel) {
        FrameDefaultProc(hdr, in, out);
        return;
    }
    const uint32_t list = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_NOTIFY: {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        // Only direct children of the list can steer the selection. The four requests below are
        // consumed here, so the base does not relay them as item notifications; others fall
        // through to it.
        if (record->frameId != list && FrameGetParent(record->frameId) == list) {
            switch (record->notifyId) {
            case CTL_FRAME_LIST_ITEM_NOTIFY_GIVE_UP: PassSelectionOn(sel, record->childCode); return;
            // Goes through the show-item message instead of hiding the frame directly, so that the
            // case below can hand the selection on first.
            case CTL_FRAME_LIST_ITEM_NOTIFY_HIDE: CtlFrameListShowItem(list, record->childCode, false); return;
            case CTL_FRAME_LIST_ITEM_NOTIFY_SELECT: Select(sel, record->childCode); return;
            case CTL_FRAME_LIST_ITEM_NOTIFY_SHOW: CtlFrameListShowItem(list, record->childCode, true); return;
            default: break;
            }
        }
        break;
    }
    // Done before the base destroys the children, so the selected item still gets its deselected
    // message.
    case CTL_FRAME_LIST_MSG_CLEAR: Deselect(sel); break;
    case CTL_FRAME_LIST_MSG_ADD_ITEM: {
        // The base writes to a local, since the id is needed below even when the caller passed no
        // out pointer.
        uint32_t item = 0;
        FrameDefaultProc(hdr, in, &item);
        if (out)
            *static_cast<uint32_t*>(out) = item;
        // Being both first and last child means the item is the only one. The automatic selection
        // therefore happens only when a shown item is added to an empty list, and later additions
        // leave the selection alone.
        if (item && FrameTestStyles(list, CTL_FRAME_LIST_STYLE_SELECT_FIRST) && FirstItem(list) == item &&
            LastItem(list) == item && FrameIsShown(item))
            Select(sel, FrameGetChildCode(item));
        return;
    }
    // Runs before the base destroys the item, because finding a neighbour needs the item still
    // linked in the list.
    case CTL_FRAME_LIST_MSG_REMOVE_ITEM: PassSelectionOn(sel, CtlMsgUnsigned(in)); break;
    case CTL_FRAME_LIST_MSG_SHOW_ITEM: {
        const auto* r = static_cast<const CtlFrameListShowRecord*>(in);
        // The selection leaves before the item is hidden; showing an item doesn't change the
        // selection.
        if (!r->show)
            PassSelectionOn(sel, r->childCode);
        break;
    }
    case CTL_FRAME_LIST_MSG_DESELECT: Deselect(sel); return;
    case CTL_FRAME_LIST_MSG_GET_SELECTION:
        ASSERTMSG(out, "selection");
        *static_cast<CtlFrameListSelection*>(out) = CtlFrameListSelection{sel->hasSelection, sel->code};
        return;
    case CTL_FRAME_LIST_MSG_SELECT: Select(sel, CtlMsgUnsigned(in)); return;
    case CTL_FRAME_LIST_MSG_ACTIVATE: {
        // Activation does nothing without a selection, and it leaves the selection as it is.
        if (!sel->hasSelection)
            return;
        FrameSendMsg(ItemOf(list, sel->code), CTL_FRAME_LIST_ITEM_MSG_ACTIVATED, nullptr, nullptr);
        return;
    }
    default: break;
    }
    FrameDefaultProc(hdr, in, out);
}

// ---- wrappers ----

uint32_t CtlFrameListAddItem(uint32_t list, uint32_t styles, uint32_t childCode, FrameProc proc, void* createParam) {
    // The record lives on the stack and the result is read straight after the send, so this
    // wrapper and the ones below rely on the message being handled before FrameSendMsg returns.
    CtlFrameListAddRecord record{styles, childCode, proc, createParam};
    // Starts at 0, so a frame that doesn't answer the message reads as no item added.
    uint32_t item = 0;
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_ADD_ITEM, &record, &item);
    return item;
}
void CtlFrameListRemoveItem(uint32_t list, uint32_t childCode) {
    // The code itself travels in the pointer argument, and CtlMsgUnsigned turns it back on the
    // receiving side.
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_REMOVE_ITEM, CtlMsgValue(childCode), nullptr);
}
// frameId and childCode may each be null if the caller doesn't want that result. For the first and
// last relations siblingCode is ignored.
void CtlFrameListGetRelatedItem(uint32_t list, uint32_t relation, uint32_t siblingCode, uint32_t* frameId,
                                uint32_t* childCode) {
    CtlFrameListRelatedRecord record{relation, siblingCode, frameId, childCode};
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_GET_RELATED, &record, nullptr);
}
void CtlFrameListGetRelatedShownItem(uint32_t list, uint32_t relation, uint32_t siblingCode, uint32_t* frameId,
                                     uint32_t* childCode) {
    CtlFrameListRelatedRecord record{relation, siblingCode, frameId, childCode};
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_GET_RELATED_SHOWN, &record, nullptr);
}
uint32_t CtlFrameListGetItemFrameId(uint32_t list, uint32_t childCode) {
    uint32_t item = 0;
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_GET_ITEM, CtlMsgValue(childCode), &item);
    return item;
}
Rect2f CtlFrameListGetItemRect(uint32_t list, uint32_t childCode) {
    Rect2f rect{0, 0, 0, 0};
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_GET_ITEM_RECT, CtlMsgValue(childCode), &rect);
    return rect;
}
bool CtlFrameListIsEmpty(uint32_t list) {
    // Starts at 1, so a frame that doesn't answer the message counts as empty.
    uint32_t empty = 1;
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_IS_EMPTY, nullptr, &empty);
    return empty != 0;
}
bool CtlFrameListIsItemShown(uint32_t list, uint32_t childCode) {
    uint32_t shown = 0;
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_IS_SHOWN, CtlMsgValue(childCode), &shown);
    return shown != 0;
}
void CtlFrameListMoveItem(uint32_t list, uint32_t itemCode, uint32_t relation, uint32_t siblingCode) {
    CtlFrameListMoveRecord record{itemCode, relation, siblingCode};
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_MOVE_ITEM, &record, nullptr);
}
void CtlFrameListClear(uint32_t list) { FrameSendMsg(list, CTL_FRAME_LIST_MSG_CLEAR, nullptr, nullptr); }
void CtlFrameListSort(uint32_t list) { FrameSendMsg(list, CTL_FRAME_LIST_MSG_SORT, nullptr, nullptr); }
void CtlFrameListResortItem(uint32_t list, uint32_t childCode) {
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_RESORT_ITEM, CtlMsgValue(childCode), nullptr);
}
void CtlFrameListSetArrangeHandler(uint32_t list, CtlFrameListArrangeHandler handler) {
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_SET_ARRANGE_HANDLER, reinterpret_cast<void*>(handler), nullptr);
}
void CtlFrameListSetMeasureHandler(uint32_t list, CtlFrameListMeasureHandler handler) {
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_SET_MEASURE_HANDLER, reinterpret_cast<void*>(handler), nullptr);
}
void CtlFrameListSetSortHandler(uint32_t list, CtlFrameListSortHandler handler) {
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_SET_SORT_HANDLER, reinterpret_cast<void*>(handler), nullptr);
}
void CtlFrameListShowItem(uint32_t list, uint32_t childCode, bool show) {
    CtlFrameListShowRecord record{childCode, show ? 1u : 0u};
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_SHOW_ITEM, &record, nullptr);
}
void CtlFrameListDeselect(uint32_t list) { FrameSendMsg(list, CTL_FRAME_LIST_MSG_DESELECT, nullptr, nullptr); }
// The return value says whether anything is selected. selectedCode is required and is set to 0
// when nothing is, so check the result before using it.
bool CtlFrameListGetSelection(uint32_t list, uint32_t* selectedCode) {
    ASSERTMSG(selectedCode, "selectedCode");
    CtlFrameListSelection selection{0, 0};
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_GET_SELECTION, nullptr, &selection);
    *selectedCode = selection.code;
    return selection.hasSelection != 0;
}
// The item must exist and be shown, unless it is the selected one already, in which case nothing
// happens.
void CtlFrameListSelectItem(uint32_t list, uint32_t childCode) {
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_SELECT, CtlMsgValue(childCode), nullptr);
}
void CtlFrameListActivateSelection(uint32_t list) {
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_ACTIVATE, nullptr, nullptr);
}
