// The auto-complete edit box and its candidate list.

#include "Engine/Controls/CtlEditAutoComplete.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"

namespace {

// Adds a pop-up list of suggestions to an edit box and completes the text while the user types.
// The frame's parameter slot holds one AutoComplete object from the create message to the destroy
// message. A change of the text runs Typed, which creates or filters the list and fills in the
// first shown item; the arrow keys run Walk, and the list's own notifications run ListNotified.
// The candidates live in the object and not in the list, so the list can be destroyed on focus
// loss and rebuilt later.
constexpr uint32_t AC_KEY_DOWN = 28;
constexpr uint32_t AC_KEY_UP = 31;
// A pop-up as well: the list hangs below its box, and the box clips its
// children (its scroll position is set when it is made).
constexpr uint32_t LIST_STYLES =
    FRAME_STYLE_EPHEMERAL | FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_POPUP | CTL_VIEW_STYLE_SCROLL_ON_RIGHT;
constexpr uint32_t ITEM_STYLES = 0xE00;

// The result points into scratch and is good only until scratch is refilled or goes away. Count
// includes the closing zero, hence the minus one.
std::u16string_view ItemText(uint32_t item, TArray<char16_t>* scratch) {
    CtlTextSelectableGetText(item, scratch);
    return std::u16string_view(scratch->Data(), scratch->Count() - 1);
}

// The list is a view whose page is a selectable frame list: the frame-list
// messages sent to the view reach the page.
uint32_t ShownItem(uint32_t list, uint32_t relation, uint32_t sibling, uint32_t* code) {
    uint32_t frameId = 0;
    CtlFrameListGetRelatedShownItem(list, relation, sibling, &frameId, code);
    return frameId;
}

// ---- the auto-complete object ----

struct Candidate {
    TArray<char16_t> text{128};
    // Also the item's code in the list. It comes from a counter that only goes up, so a removed
    // candidate's code is not handed to the next one.
    uint32_t id;
    uint32_t generation;
};

struct AutoComplete {
    uint32_t frameId = 0;
    // What the user typed at the last change, closing zero included, without the completion that
    // Typed appended. Count is 0 until the first change.
    TArray<char16_t> typedText{128};
    uint32_t nextId = 0;
    TArray<Candidate*> candidates{16};
    uint32_t generation = 0;

    ~AutoComplete() {
        for (Candidate* c : candidates)
            MemDelete(c);
    }
    // Exact match on the whole string; the stored Count is one above the length because of the
    // closing zero.
    Candidate* Find(const char16_t* text, uint32_t length) {
        for (Candidate* c : candidates)
            if (c->text.Count() == length + 1 && std::equal(text, text + length, c->text.begin()))
                return c;
        return nullptr;
    }
};

// The defaults go in before the message is sent. This class's own handler leaves them alone, so
// they stand unless another handler in the chain overwrites them.
CtlEditAutoCompleteList QueryList(uint32_t frameId) {
    CtlEditAutoCompleteList query{CtlTextSelectableProc, CtlViewBaseProc, 0, 0, 0, 0, 100};
    FrameSendMsg(frameId, CTL_EDIT_AUTO_COMPLETE_MSG_QUERY_LIST, nullptr, &query);
    return query;
}

// Looked up on each use instead of stored, because the list comes and goes with focus and text.
uint32_t ListOf(const AutoComplete* ac) { return FrameGetChild(ac->frameId, CTL_EDIT_AUTO_COMPLETE_CHILD_LIST); }

bool BeginsWith(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    return StrCmpI(text.data(), prefix.data(), static_cast<unsigned>(prefix.size())) == 0;
}

void AddItem(uint32_t listId, const Candidate* c, FrameProc itemProc) {
    const uint32_t item = CtlFrameListAddItem(listId, ITEM_STYLES, c->id, itemProc, nullptr);
    if (!item || !FrameIsValid(listId))
        return;
    // Must come before the text is set: the text's notification makes ListNotified decide whether
    // the item shows, and hiding afterwards would undo that.
    CtlFrameListShowItem(listId, c->id, false);
    // Its text arrives as a raw text, which tells the box at once (notification 8).
    CtlTextSetDrawFlags(item, reinterpret_cast<uintptr_t>(c->text.Data()));
}

void CreateList(AutoComplete* ac) {
    ASSERTMSG(!FrameGetChild(ac->frameId, CTL_EDIT_AUTO_COMPLETE_CHILD_LIST),
              "!FrameGetChild(m_frameId, CHILD_CANDIDATE_LIST)");
    const CtlEditAutoCompleteList query = QueryList(ac->frameId);
    CtlViewFrameRecord page{0, CtlFrameListSelectProc, nullptr};
    const uint32_t list =
        FrameCreate(ac->frameId, LIST_STYLES, CTL_EDIT_AUTO_COMPLETE_CHILD_LIST, query.listProc, &page);
    FrameSetDepth(list, -1);
    // Needed before the first AddItem, since each arriving text makes ListNotified re-sort its
    // item at once.
    CtlFrameListSetSortHandler(list, CtlTextSelectableSortGreater);
    for (const Candidate* c : ac->candidates) {
        if (!FrameIsValid(list))
            return;
        AddItem(list, c, query.itemProc);
    }
    FrameInvalidateArrange(ac->frameId);
}

// Mark and sweep: candidates named in the new strings get the new generation, and those left with
// the old one are removed. Surviving candidates keep their id and their list item. Without a list
// only the candidates change, and CreateList adds their items later.
void SetCandidates(AutoComplete* ac, const TArray<char16_t>& strings) {
    const CtlEditAutoCompleteList query = QueryList(ac->frameId);
    // Two values are enough, because after each sweep all remaining candidates carry the same one.
    const uint32_t generation = ac->generation ^ 1;
    const uint32_t list = ListOf(ac);
    // The strings lie end to end, each closed by a zero; the last may lack it. For a b 0 0 c d,
    // the reads start at 0, 3 and 4: "ab", an empty string that is skipped, then "cd".
    for (unsigned at = 0; at < strings.Count();) {
        const char16_t* s = strings.Data() + at;
        unsigned n = 0;
        while (at + n < strings.Count() && s[n])
            ++n;
        at += n + 1;
        if (!n)
            continue;
        // A string repeated in the same input finds the candidate just added and only marks it
        // again.
        if (Candidate* c = ac->Find(s, n)) {
            c->generation = generation;
            continue;
        }
        Candidate* c = MemNew<Candidate>(MemCategoryGetUI());
        c->text.Assign(s, n);
        c->text.Add(0);
        c->id = ac->nextId++;
        c->generation = generation;
        ac->candidates.Add(c);
        if (list)
            AddItem(list, c, query.itemProc);
    }
    // Runs from the end so that a removal cannot make the loop skip an entry it has not looked at.
    for (unsigned i = ac->candidates.Count(); i-- > 0;) {
        Candidate* c = ac->candidates[i];
        if (c->generation == generation)
            continue;
        if (list && FrameIsValid(list))
            CtlFrameListRemoveItem(list, c->id);
        ac->candidates.RemoveAt(i);
        MemDelete(c);
    }
    ac->generation = generation;
}

// Runs on each change notification: first bring the list in line with the text, then complete the
// text if it grew, and last remember what was typed.
void Typed(AutoComplete* ac) {
    TArray<char16_t> text;
    CtlEditGetTextArray(ac->frameId, &text);
    const std::u16string_view typed(text.Data(), text.Count() - 1);
    const bool showAll = FrameTestStyles(ac->frameId, CTL_EDIT_AUTO_COMPLETE_STYLE_SHOW_ALL) != 0;
    if ((!typed.empty() || showAll) && FrameHasKeyFocus(ac->frameId)) {
        if (const uint32_t listId = ListOf(ac)) {
            TArray<char16_t> scratch;
            for (const Candidate* c : ac->candidates) {
                const uint32_t item = CtlFrameListGetItemFrameId(listId, c->id);
                if (!item)
                    continue;
                const std::u16string_view itemText = ItemText(item, &scratch);
                // An item without text yet stays as it is; ListNotified decides on it when the
                // text arrives.
                if (!itemText.empty())
                    CtlFrameListShowItem(listId, c->id, BeginsWith(itemText, typed));
            }
        } else {
            CreateList(ac);
        }
    }
    const uint32_t listId = ListOf(ac);
    // Completes only when the text got longer; otherwise Backspace would bring the removed tail
    // straight back. With "ab" stored, Count is 3 and the old length 2, so "abc" completes while
    // "a" only clears the selection.
    if (typed.size() > ac->typedText.Count() - (ac->typedText.Count() ? 1 : 0)) {
        if (listId) {
            uint32_t code = 0;
            const uint32_t first = ShownItem(listId, CTL_FRAME_LIST_FIRST, 0, &code);
            TArray<char16_t> scratch;
            if (first) {
                const std::u16string_view full = ItemText(first, &scratch);
                if (full.size() >= typed.size()) {
                    const std::u16string completion(full);
                    CtlEditSetText(ac->frameId, completion.c_str());
                    // Selects the part the user did not type: for "ab" completed to "abacus" the
                    // cursor is at 2 and the selection runs to 6, covering "acus".
                    CtlEditSetSelection(ac->frameId, static_cast<uint32_t>(typed.size()),
                                        static_cast<uint32_t>(completion.size()));
                }
            }
        }
    } else if (listId) {
        CtlFrameListDeselect(listId);
    }
    if (typed.empty() && !showAll)
        FrameDestroyIfValid(ListOf(ac));
    // Saves the text read at the start, not the completion. After "ab" became "abacus", typing
    // "aba" must count as growth from 2 to 3, not as a cut from 6.
    ac->typedText.Assign(text.Data(), text.Count());
}

// Moves the selection through the shown items and copies the selected text into the box. Stepping
// past either end deselects and puts the typed text back; the next step enters again from the
// first item going down, or the last going up.
void Walk(AutoComplete* ac, bool down) {
    const uint32_t listId = ListOf(ac);
    if (!listId)
        return;
    uint32_t selected = 0, code = 0;
    uint32_t target;
    if (CtlFrameListGetSelection(listId, &selected)) {
        target = ShownItem(listId, down ? CTL_FRAME_LIST_AFTER : CTL_FRAME_LIST_BEFORE, selected, &code);
        if (!target) {
            CtlFrameListDeselect(listId);
            CtlEditSetText(ac->frameId, ac->typedText.Count() ? ac->typedText.Data() : u"");
            return;
        }
    } else {
        target = ShownItem(listId, down ? CTL_FRAME_LIST_FIRST : CTL_FRAME_LIST_LAST, 0, &code);
        if (!target)
            return;
    }
    CtlFrameListSelectItem(listId, code);
    TArray<char16_t> scratch;
    const std::u16string text(ItemText(target, &scratch));
    CtlEditSetText(ac->frameId, text.c_str());
    // The view brings the selected item into sight: its screen rectangle in
    // page coordinates.
    const uint32_t page = CtlViewGetPageFrame(listId);
    // Setting the text sends control through other handlers, so the list is checked again before
    // its rectangles are read.
    if (!page || !FrameIsValid(listId))
        return;
    const Rect2f item = CtlFrameListGetItemRect(listId, code);
    const Rect2f origin = FrameGetScreenRect(page);
    const Rect2f rect{item.x0 - origin.x0, item.y0 - origin.y0, item.x1 - origin.x0, item.y1 - origin.y0};
    if (rect.x1 >= rect.x0 && rect.y1 >= rect.y0)
        CtlViewScrollToRect(listId, rect);
}

// The list wraps its item's notification: the outer record names the list, and its data points to
// the item's own record, whose childCode is the candidate's id.
void ListNotified(AutoComplete* ac, const FrameNotifyRecord* record) {
    if (record->childCode != CTL_EDIT_AUTO_COMPLETE_CHILD_LIST || record->notifyId != CTL_FRAME_LIST_NOTIFY_ITEM)
        return;
    const auto* item = static_cast<const FrameNotifyRecord*>(record->data);
    const uint32_t listId = ListOf(ac);
    if (!item || !listId)
        return;
    TArray<char16_t> scratch;
    if (item->notifyId == CTL_TEXT_SELECTABLE_NOTIFY_ACTIVATE) {
        const std::u16string text(ItemText(item->frameId, &scratch));
        CtlEditSetText(ac->frameId, text.c_str());
        // Cursor at the end and selection at 0, so the whole accepted text is selected.
        CtlEditSetSelection(ac->frameId, static_cast<uint32_t>(text.size()), 0);
        FrameDestroyIfValid(ListOf(ac));
    } else if (item->notifyId == CTL_TEXT_SELECTABLE_NOTIFY_DECODED && item->value == 0) {
        // The sort order depends on the text, so the item can take its place only now.
        CtlFrameListResortItem(listId, item->childCode);
        if (!FrameIsValid(listId) || !FrameIsValid(item->frameId))
            return;
        TArray<char16_t> box;
        // Reads the box and not typedText, which still holds the previous text while Typed is
        // creating the list.
        CtlEditGetTextArray(ac->frameId, &box);
        CtlFrameListShowItem(listId, item->childCode,
                             BeginsWith(ItemText(item->frameId, &scratch), std::u16string_view(box.Data(), box.Count() - 1)));
    }
}

void ArrangeList(AutoComplete* ac) {
    const uint32_t listId = ListOf(ac);
    if (!listId)
        return;
    const CtlEditAutoCompleteList query = QueryList(ac->frameId);
    const Coord2f box = FrameGetSize(ac->frameId);
    const float width = std::max(0.0f, box.x - query.xOffset + query.widthAdjust);
    const float height = std::min(FrameMeasure(listId, Coord2f{width, SIZE_LIMIT}).y, query.maxHeight);
    // Local y grows upwards from the box's lower edge, so a negative y hangs the list below. With
    // height 100 and offsetBelow 2, y is -102; if that point falls under screen y 0, the list goes
    // above the box instead.
    float y = -query.offsetBelow - height;
    if (FrameLocalToScreen(ac->frameId, Coord2f{0, y}).y < 0)
        y = box.y + query.offsetAbove;
    FrameSetPosSize(listId, Coord2f{query.xOffset, y}, Coord2f{width, height});
}

}  // namespace

// Messages that leave the switch by break go on to the edit box after the work here; those that
// return stop here.
void CtlEditAutoCompleteProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        auto* query = static_cast<FrameClassQuery*>(in);
        *query->baseProc = CtlEditProc;
        *query->baseFlags = 0;
        *query->baseParam = nullptr;
        return;
    }
    if (!hdr->param)
        return;  // the other class messages
    // A reference to the frame's slot, so that create and destroy can write the pointer itself.
    auto*& ac = *reinterpret_cast<AutoComplete**>(hdr->param);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERTMSG(!(in && *static_cast<void**>(in)), "!*hdr.param");
        ac = MemNew<AutoComplete>(MemCategoryGetUI());
        ac->frameId = hdr->frameId;
        break;
    case FRAME_MSG_DESTROY:
        MemDelete(ac);
        ac = nullptr;
        break;
    case FRAME_MSG_KEYCODE_DOWN: {
        const uint32_t code = static_cast<const FrameKeyRecord*>(in)->code;
        if (code == AC_KEY_DOWN || code == AC_KEY_UP) {
            Walk(ac, code == AC_KEY_DOWN);
            return;  // consumed even without a list
        }
        break;
    }
    case FRAME_MSG_FOCUS:
        // A non-null in means focus was gained. Only the show-all style opens the list at that
        // point; otherwise it waits for typing.
        if (in && FrameTestStyles(hdr->frameId, CTL_EDIT_AUTO_COMPLETE_STYLE_SHOW_ALL) && !ListOf(ac))
            CreateList(ac);
        else if (!in)
            FrameDestroyIfValid(ListOf(ac));
        break;
    case FRAME_MSG_NOTIFY:
        ListNotified(ac, static_cast<const FrameNotifyRecord*>(in));
        break;
    case FRAME_MSG_NOTIFY_SELF:
        if (static_cast<const FrameNotifyRecord*>(in)->notifyId == CTL_EDIT_NOTIFY_CHANGED)
            Typed(ac);
        break;
    case FRAME_MSG_ARRANGE:
        ArrangeList(ac);
        break;
    case CTL_EDIT_AUTO_COMPLETE_MSG_SET_CANDIDATES:
        SetCandidates(ac, *static_cast<const TArray<char16_t>*>(in));
        return;
    case CTL_EDIT_AUTO_COMPLETE_MSG_QUERY_LIST:
        return;
    default:
        break;
    }
    FrameDefaultProc(hdr, in, out);
}

// The const_cast only fits the untyped message argument: the handler reads the array as const, and
// SetCandidates copies the strings it keeps.
void CtlEditAutoCompleteSetCandidates(uint32_t frameId, const TArray<char16_t>& candidates) {
    FrameSendMsg(frameId, CTL_EDIT_AUTO_COMPLETE_MSG_SET_CANDIDATES, const_cast<TArray<char16_t>*>(&candidates),
                 nullptr);
}
