// The input method's candidate list and reading window.

#include "Engine/Controls/CtlImeWindows.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/include/CoreMem.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Input/Input.h"

namespace {

// Shows an input method's candidates and reading text in two frame classes, each keeping its state
// object in the frame's class slot from create to destroy. The candidate window builds its hidden
// children once from a queried style; each set message then fills, shows and highlights them, and
// one layout routine both measures and places them. Clicks and scrolling go back to the input
// method as page keys or requests, and the stored page changes only with the next record. The
// reading window has no children: it copies its strings and draws them by sending text messages to
// its own frame.
constexpr uint32_t SLOTS = CHILD_CANDIDATE_TERM - CHILD_CANDIDATE_FIRST;
// The last scroll position a candidate list gives its bar: the bar rounds
// its eased position with the core's rounding, which holds 2^21 - 1.
constexpr uint32_t CTL_IME_CAND_SCROLL_LAST = 0x1FFFFF;

// Splits the zero-terminated strings that follow a record's head, never
// reading past its bytes; a string cut off by the end is taken up to there.
void ReadStrings(const void* rest, uint32_t restBytes, uint32_t want, TArray<char16_t>* out, uint32_t* count) {
    out->Clear();
    *count = 0;
    // An odd last byte is dropped: 7 bytes give 3 units. A null pointer counts as no bytes.
    const uint32_t units = rest ? restBytes / 2 : 0;
    TArray<char16_t> all;
    all.SetCount(units);
    if (units)
        MemCopy(all.Data(), rest, units * 2);
    uint32_t i = 0;
    // For the units a, b, 0, c and a want of 3, the output is a, b, 0, c, 0 and the count 2.
    // Callers must use the count, as it can fall short of what they asked for.
    while (*count < want && i < units) {
        while (i < units && all[i])
            out->Add(all[i++]);
        // The terminator is added even to a string that was cut off, so that StrLen on the output
        // stops inside it.
        out->Add(0);
        ++i;
        ++*count;
    }
}

// A candidate item: a selectable text whose numbers stand centred in their
// column.
void CandItemProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        auto* query = static_cast<FrameClassQuery*>(in);
        *query->baseProc = CtlTextSelectableProc;
        *query->baseFlags = 0;
        *query->baseParam = nullptr;
        return;
    }
    // The flag goes into the record in place, and must be there before the message is passed on
    // for drawing.
    if (hdr->msgId == CTL_TEXT_SELECTABLE_MSG_DRAW_NUMBER && in)
        static_cast<FrameTextMsgRecord*>(in)->values[0] |= FRAME_TEXT_CENTER_H;
    FrameDefaultProc(hdr, in, out);
}

// The page buttons: a plain button that labels itself with a literal text.
template <char16_t LABEL>
void PageButtonProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        auto* query = static_cast<FrameClassQuery*>(in);
        *query->baseProc = CtlBtnPlainProc;
        *query->baseFlags = 0;
        *query->baseParam = nullptr;
        return;
    }
    // The base class handles creation first, so the button is set up before it gets its label. The
    // validity check covers a frame that did not survive that step.
    FrameDefaultProc(hdr, in, out);
    if (hdr->msgId == FRAME_MSG_CREATE && FrameIsValid(hdr->frameId)) {
        const char16_t label[2] = {LABEL, 0};
        CtlBtnSetDecodedText(hdr->frameId, label);
    }
}

// State of one candidate window, held in the frame's class slot. Apart from the style and frame
// id, it mirrors the last record received.
struct CandList {
    uint32_t frameId;
    // Index of the page's first candidate within the whole list, not within the page.
    uint32_t pageStart = 0;
    // Slot within the page that is shown as selected, or -1 for none.
    int32_t highlightSlot = -1;
    uint32_t vertical = 0;
    // Kept at 1 or more, since page counts are divided by it.
    uint32_t pageSize = 1;
    CtlImeCandStyle style;
    char16_t label[32] = {};
};

// Fills in defaults, then sends them to the frame itself so that a handler may overwrite them.
// This class's own handler leaves the record alone, so without another one the defaults stand.
CtlImeCandStyle QueryStyle(uint32_t frameId) {
    CtlImeCandStyle style{PageButtonProc<u'>'>, PageButtonProc<u'<'>, CandItemProc, CtlScrollLookProc, CtlTextProc, 2, 0, 6,
                          16, 60, 24};
    FrameSendMsg(frameId, CTL_IME_CAND_MSG_QUERY_STYLE, nullptr, &style);
    return style;
}

// Creates every child hidden; CandSet later decides which to show. The scroll bar and label are
// optional, which is why later code looks each child up and accepts that it is missing.
void CandCreateChildren(CandList* list) {
    const CtlImeCandStyle& s = list->style;
    const uint32_t id = list->frameId;
    FrameShow(FrameCreate(id, 0, CTL_IME_CAND_CHILD_NEXT, s.nextProc, nullptr), false);
    FrameShow(FrameCreate(id, 0, CTL_IME_CAND_CHILD_PREV, s.prevProc, nullptr), false);
    for (uint32_t code = CHILD_CANDIDATE_FIRST; code < CHILD_CANDIDATE_TERM; ++code)
        FrameShow(FrameCreate(id, 0x430, code, s.itemProc, nullptr), false);
    if (s.scrollProc)
        FrameShow(FrameCreate(id, 0, CTL_IME_CAND_CHILD_SCROLL, s.scrollProc, nullptr), false);
    if (s.labelProc)
        FrameShow(FrameCreate(id, CTL_TEXT_STYLE_SINGLE_LINE, CTL_IME_CAND_CHILD_LABEL, s.labelProc, nullptr), false);
}

void CandSet(CandList* list, const FrameImeBlockRecord* record) {
    CtlImeCandidateHead head;
    // Copied out as bytes, so the record's head need not be aligned for the structure.
    MemCopy(&head, record->head, sizeof(head));
    // The record is the input method's: a page size of 0 would divide the
    // page label by zero and one above the ten slots would run past them.
    const uint32_t pageSize = std::clamp<uint32_t>(head.pageSize, 1, SLOTS);
    // The filled part of a page can never exceed the page, whatever the record says.
    const uint32_t curPageSize = std::min(head.curPageSize, pageSize);
    // A negative selection means that there is none. That hides the page buttons and the scroll
    // bar, and makes the label count pages instead of candidates.
    const bool hasSelection = head.selection >= 0;
    TArray<char16_t> strings;
    uint32_t stringCount = 0;
    ReadStrings(record->rest, record->restBytes, curPageSize, &strings, &stringCount);
    const uint32_t id = list->frameId;
    const char16_t* next = strings.Data();
    const float numberWidth = head.vertical ? list->style.numberWidthVertical : list->style.numberWidthHorizontal;
    for (uint32_t s = 0; s < SLOTS; ++s) {
        const uint32_t item = FrameGetChild(id, CHILD_CANDIDATE_FIRST + s);
        if (!item)
            continue;
        // Slots up to the page size stay visible even when a short last page leaves them empty.
        // With a page size of 5 and 3 candidates, slots 0 to 2 are enabled, 3 and 4 are shown
        // disabled, and the rest are hidden.
        FrameShow(item, s < pageSize);
        if (s >= pageSize)
            continue;
        const bool enabled = s < curPageSize;
        FrameEnable(item, enabled);
        if (!FrameIsValid(item))
            continue;
        CtlTextSelectableSetSelectable(item, hasSelection);
        // Only the last digit is shown: with a first number of 1, slot 9 gives 10 % 10 = 0, so the
        // tenth candidate is numbered 0.
        CtlTextSelectableSetNumber(item, static_cast<int32_t>((head.firstNumber + s) % 10), numberWidth);
        const char16_t* text = nullptr;
        // The pointer advances only while strings remain, because the record may hold fewer than
        // the page promises. Slots past them get null.
        if (enabled && s < stringCount) {
            text = next;
            next += StrLen(next) + 1;
        }
        CtlTextSetDrawFlags(item, reinterpret_cast<uintptr_t>(text));
    }
    const bool horizontal = !head.vertical;
    auto show = [&](uint32_t code, bool shown, bool enabled) {
        if (const uint32_t child = FrameGetChild(id, code)) {
            FrameShow(child, shown);
            FrameEnable(child, enabled);
        }
    };
    show(CTL_IME_CAND_CHILD_LABEL, horizontal, true);
    // There is a next page while candidates remain after this one. Of 12, a page of 5 starting at
    // 5 ends at 10 and enables the button; the page of 2 starting at 10 ends at 12 and disables
    // it.
    show(CTL_IME_CAND_CHILD_NEXT, horizontal && hasSelection, head.pageStart + curPageSize < head.count);
    show(CTL_IME_CAND_CHILD_PREV, horizontal && hasSelection, head.pageStart > 0);
    show(CTL_IME_CAND_CHILD_SCROLL, !horizontal && hasSelection, true);
    // The style may put a different class in the scroll bar's place, so the scroll calls are made
    // only on a real one.
    if (!horizontal && hasSelection)
        if (const uint32_t bar = FrameGetChild(id, CTL_IME_CAND_CHILD_SCROLL); bar && FrameHasClass(bar, CtlScrollProc)) {
            // The counts are the input method's: held to what the bar's eased
            // position can be rounded from.
            constexpr uint32_t LAST = CTL_IME_CAND_SCROLL_LAST;
            // Positions are candidate indexes, so 12 candidates give the range 0 to 11. An empty
            // list gives 0 to 0 rather than wrapping below zero.
            CtlScrollSetRange(bar, CtlScrollRange{0, static_cast<int32_t>(std::min(head.count ? head.count - 1 : 0, LAST))});
            CtlScrollSetPage(bar, pageSize);
            CtlScrollSetPosition(bar, static_cast<int32_t>(std::min(head.pageStart, LAST)), false);
        }
    if (horizontal) {
        // With a selection the label is its one-based index: selection 6 of 12 reads 7/12. Without
        // one it is the page: start 10, page size 5 and 12 candidates read 3/3, the page count
        // being rounded up.
        if (hasSelection)
            StrPrintf(list->label, 32, u"%u/%u", static_cast<uint32_t>(head.selection) + 1, head.count);
        else
            StrPrintf(list->label, 32, u"%u/%u", head.pageStart / pageSize + 1, (head.count + pageSize - 1) / pageSize);
        // The text is kept in the list even if no label child can show it, and CtlImeCandGetLabel
        // reads it from there.
        if (const uint32_t label = FrameGetChild(id, CTL_IME_CAND_CHILD_LABEL))
            if (FrameHasClass(label, CtlTextProc))
                CtlTextSetRawText(label, list->label);
    }
    int32_t slot = -1;
    // Turns the absolute selection into a slot: selection 7 on a page starting at 5 is slot 2. The
    // start is compared first so that the unsigned subtraction cannot wrap. A selection outside
    // the page leaves no slot highlighted.
    if (hasSelection && static_cast<uint32_t>(head.selection) >= head.pageStart &&
        static_cast<uint32_t>(head.selection) - head.pageStart < curPageSize)
        slot = static_cast<int32_t>(static_cast<uint32_t>(head.selection) - head.pageStart);
    if (slot != list->highlightSlot) {
        // The old item is deselected before the new one is selected. The state checks avoid
        // sending a message that would change nothing.
        if (list->highlightSlot >= 0) {
            const uint32_t old = FrameGetChild(id, CHILD_CANDIDATE_FIRST + list->highlightSlot);
            if (old && CtlTextSelectableIsSelected(old))
                FrameSendMsg(old, CTL_TEXT_SELECTABLE_MSG_DESELECT, nullptr, nullptr);
        }
        if (slot >= 0) {
            // Relies on the slot loop above, which has already made the items selectable for this
            // record.
            const uint32_t now = FrameGetChild(id, CHILD_CANDIDATE_FIRST + slot);
            if (now && CtlTextSelectableIsSelectable(now) && !CtlTextSelectableIsSelected(now))
                FrameSendMsg(now, CTL_TEXT_SELECTABLE_MSG_SELECT, nullptr, nullptr);
        }
        list->highlightSlot = slot;
    }
    // Must come before the new direction is stored, or the change would go unseen. Both sides are
    // reduced to zero or non-zero because the record's value is kept as it came.
    if ((head.vertical != 0) != (list->vertical != 0))
        FrameInvalidateArrange(id);
    list->pageStart = head.pageStart;
    list->vertical = head.vertical;
    list->pageSize = pageSize;
    FrameInvalidateMeasure(id);
    FrameInvalidate(id);
}

// The shown extras from the right edge leftwards: label, ">", "<", scroll bar.
struct Extra {
    uint32_t code;
    // Space left free on the left of this extra, before the next one.
    float gap;
};

// Serves two purposes. With native null it places the children in the given size; otherwise it
// moves nothing and writes the size the window would like. Sharing the code keeps the two in
// agreement about which children count and how much room they need.
void CandLayout(CandList* list, float width, float height, Coord2f* native) {
    const uint32_t id = list->frameId;
    const Extra extras[] = {{CTL_IME_CAND_CHILD_LABEL, list->style.gapLabel},
                            {CTL_IME_CAND_CHILD_NEXT, 0},
                            {CTL_IME_CAND_CHILD_PREV, list->style.gapPrev},
                            {CTL_IME_CAND_CHILD_SCROLL, list->style.gapScroll}};
    float right = width;
    float extrasWidth = 0;
    for (const Extra& extra : extras) {
        const uint32_t child = FrameGetChild(id, extra.code);
        if (!child || !FrameIsShown(child))
            continue;
        const Coord2f size = FrameMeasure(child, Coord2f{SIZE_LIMIT, SIZE_LIMIT});
        if (!native)
            FrameSetPosSize(child, Coord2f{std::max(0.0f, right - size.x), 0}, Coord2f{size.x, height});
        // Moves the free edge leftwards: in a width of 200, a label 30 wide with a gap of 2 is
        // placed at 170 and leaves 168. It stops at 0 when the window is too narrow.
        right = std::max(0.0f, right - size.x - extra.gap);
        extrasWidth += size.x + extra.gap;
    }
    float x = 0, y = height, sumW = 0, sumH = 0, maxW = 0, maxH = 0;
    for (uint32_t code = CHILD_CANDIDATE_FIRST; code < CHILD_CANDIDATE_TERM; ++code) {
        const uint32_t item = FrameGetChild(id, code);
        if (!item || !FrameIsShown(item))
            continue;
        const Coord2f size = FrameMeasure(item, Coord2f{SIZE_LIMIT, SIZE_LIMIT});
        sumW += size.x;
        sumH += size.y;
        maxW = std::max(maxW, size.x);
        maxH = std::max(maxH, size.y);
        if (native)
            continue;
        if (list->vertical) {
            // Starts from the full height and works down, so the first candidate gets the highest
            // y. In a height of 60, items 20 high land at 40, 20 and 0.
            y -= size.y;
            // A vertical item is stretched to the edge the extras left free; a horizontal one
            // keeps its own width and takes the full height.
            FrameSetPosSize(item, Coord2f{0, y}, Coord2f{right, size.y});
        } else {
            FrameSetPosSize(item, Coord2f{x, 0}, Coord2f{size.x, height});
            x += size.x;
        }
    }
    // The minimum width applies to the candidate column alone; the extras are added on top of it.
    if (native)
        *native = list->vertical ? Coord2f{std::max(maxW, list->style.minWidthVertical) + extrasWidth, sumH}
                                 : Coord2f{sumW + extrasWidth, maxH};
}

void CandNotify(CandList* list, const FrameNotifyRecord* record) {
    if (record->childCode == CTL_IME_CAND_CHILD_NEXT && record->notifyId == CTL_BTN_NOTIFY_CLICKED) {
        // The page buttons only send the paging input. The window itself does not change until the
        // input method answers with a new record.
        InputSendPageDown();
    } else if (record->childCode == CTL_IME_CAND_CHILD_PREV && record->notifyId == CTL_BTN_NOTIFY_CLICKED) {
        InputSendPageUp();
    } else if (record->childCode == CTL_IME_CAND_CHILD_SCROLL && record->notifyId >= CTL_SCROLL_NOTIFY_LINE_NEXT &&
               record->notifyId <= CTL_SCROLL_NOTIFY_POSITION) {
        // The bar moves by lines and pages of candidates; the input method
        // then starts its page where the bar stands.
        const int64_t start = list->pageStart;
        // Signed 64-bit arithmetic lets a step before the first candidate go negative, so that the
        // clamp below can bring it to 0 instead of it wrapping to a huge index.
        const int64_t page = list->pageSize;
        int64_t position = static_cast<int32_t>(record->value);
        switch (record->notifyId) {
        case CTL_SCROLL_NOTIFY_LINE_NEXT: position = start + 1; break;
        case CTL_SCROLL_NOTIFY_LINE_PREV: position = start - 1; break;
        // A page step keeps one candidate in view: from start 10 with a page of 5 it goes to 14,
        // the last one of the old page. Stepping back goes to 6.
        case CTL_SCROLL_NOTIFY_PAGE_NEXT: position = start + page - 1; break;
        case CTL_SCROLL_NOTIFY_PAGE_PREV: position = start - page + 1; break;
        // A plain position report keeps the value the bar sent.
        default: break;
        }
        CtlScrollSetPosition(record->frameId,
                             static_cast<int32_t>(std::clamp<int64_t>(position, 0, CTL_IME_CAND_SCROLL_LAST)), false);
        // Moving the bar may have ended this window, and the list with it, so nothing may be read
        // from it until this check has passed.
        if (!FrameIsValid(list->frameId))
            return;
        // The bar also reports the position a record gave it while it eases
        // there: the page already starts at it, so there is nothing to ask.
        const int32_t at = CtlScrollGetPosition(record->frameId);
        if (at != start)
            CtlImeRequest(CTL_IME_REQ_PAGE_START, static_cast<uint32_t>(at), 0);
    } else if (record->childCode >= CHILD_CANDIDATE_FIRST && record->childCode < CHILD_CANDIDATE_TERM &&
               record->notifyId == CTL_TEXT_SELECTABLE_NOTIFY_ACTIVATE) {
        // The request takes an absolute index: slot 2 on a page starting at 10 asks for candidate
        // 12. The choice is made before the list is closed.
        CtlImeRequest(CTL_IME_REQ_SELECT_CANDIDATE, list->pageStart + (record->childCode - CHILD_CANDIDATE_FIRST), 0);
        CtlImeRequest(CTL_IME_REQ_CLOSE_CANDIDATES, 0, 0);
    }
}

struct Reading {
    uint32_t frameId;
    uint32_t horizontal = 0;
    // Number of strings actually read, which may be fewer than the record announced.
    uint32_t count = 0;
    // Line drawn with a highlight, in the vertical form only. An index past the count highlights
    // nothing.
    uint32_t selected = 0;
    TArray<char16_t> strings[CTL_IME_READING_MAX];
    int32_t font = -1;
};

void ReadingSet(Reading* r, const FrameImeReadingRecord* record) {
    r->horizontal = record->words[0];
    // Held to the size of the string array before anything is read.
    r->count = std::min(record->words[1], CTL_IME_READING_MAX);
    r->selected = record->words[2];
    TArray<char16_t> all;
    uint32_t got = 0;
    ReadStrings(record->rest, record->restBytes, r->count, &all, &got);
    const char16_t* p = all.Data();
    for (uint32_t i = 0; i < CTL_IME_READING_MAX; ++i) {
        r->strings[i].Clear();
        if (i < got) {
            r->strings[i].Assign(p, StrLen(p));
            p += StrLen(p) + 1;
        }
        // Every entry gets a terminator, the unused ones included, so each can be drawn or
        // measured as an empty string. Strings from an earlier, longer record are cleared on the
        // way.
        r->strings[i].Add(0);
    }
    r->count = got;
    FrameInvalidate(r->frameId);
    FrameInvalidateMeasure(r->frameId);
}

// Measured on a single line with practically no limit, in the same font the text is later drawn
// with.
Coord2f ReadingTextSize(const Reading* r, uint32_t i) {
    return FrameMeasureText(r->frameId, r->strings[i].Data(), 0xFFFFFFFFu, Rect2f{0, 0, SIZE_LIMIT, SIZE_LIMIT},
                            FRAME_TEXT_SINGLE_LINE, r->font, 0, nullptr);
}

void ReadingContent(Reading* r, const FrameContentRecord* record) {
    FrameFillContent(r->frameId, 0, 0, record->rect, 0);
    // These margins, 3 at each side and 2 above and below, match the 6 and 4 that ReadingNative
    // adds to its size.
    const Rect2f area{record->rect.x0 + 3, record->rect.y0 + 2, record->rect.x1 - 3, record->rect.y1 - 2};
    float x = area.x0, y = area.y1;
    for (uint32_t i = 0; i < r->count; ++i) {
        const Coord2f size = ReadingTextSize(r, i);
        if (r->horizontal) {
            // The text goes out as a message to the window's own frame instead of being drawn
            // here. A class built on this one can therefore draw it differently; CtlImeReadingProc
            // has the default drawing.
            FrameSendTextMsg(r->frameId, CTL_IME_READING_MSG_DRAW_TEXT, r->strings[i].Data(), 0xFFFFFFFFu,
                             Rect2f{x, area.y0, x + size.x, area.y1}, FRAME_TEXT_SINGLE_LINE | FRAME_TEXT_CENTER_V, 0,
                             0, 0);
            x += size.x + 3;
        } else {
            // An empty or low string still takes a full line of the font.
            const float lineHeight = std::max(size.y, FrameGetFontHeight(r->font));
            const Rect2f line{area.x0, y - lineHeight, area.x1, y};
            // The highlight is added before the line's text and spans the whole inner width, not
            // just the text.
            if (i == r->selected)
                FrameFillContent(r->frameId, 1, 0, line, 4);
            FrameSendTextMsg(r->frameId, CTL_IME_READING_MSG_DRAW_TEXT, r->strings[i].Data(), 0xFFFFFFFFu, line,
                             FRAME_TEXT_SINGLE_LINE, 0, 0, 0);
            y -= lineHeight + 2;
        }
        // Handling the text message may have destroyed the frame, and its object too, so the loop
        // must not touch it again.
        if (!FrameIsValid(r->frameId))
            return;
    }
}

// Computes the wanted size from the same gaps as the drawing: 3 between strings side by side, 2
// between stacked lines. An empty window still gets a usable size.
Coord2f ReadingNative(const Reading* r) {
    const float lineHeight = FrameGetFontHeight(r->font);
    const uint32_t n = r->count;
    float w = 0, h = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const Coord2f size = ReadingTextSize(r, i);
        if (r->horizontal) {
            w += size.x;
            h = std::max(h, size.y);
        } else {
            w = std::max(w, size.x);
            h += size.y;
        }
    }
    if (r->horizontal) {
        // Three strings have two gaps, which adds 6. The test for zero keeps the unsigned n - 1
        // from wrapping when there are no strings.
        w += n ? 3.0f * static_cast<float>(n - 1) : 0;
        h = std::max(lineHeight, h);
    } else {
        w = std::max(lineHeight, w);
        h += n ? 2.0f * static_cast<float>(n - 1) : 0;
        // A short vertical list is padded so the window does not shrink to a line or two. With one
        // string 12 high and a font height of 12, this gives 12 + 3 * 12 + 6 = 54 before the
        // margins.
        if (n < 4)
            h += static_cast<float>(4 - n) * lineHeight + 6;
    }
    return Coord2f{w + 6, h + 4};
}

enum LifeStep { LIFE_DONE, LIFE_DEFAULT, LIFE_OTHER };

// The window object's life in its class's slot. LIFE_DONE: nothing more to
// do; LIFE_DEFAULT: the default procedure still gets the message.
template <class T>
LifeStep WindowLife(const FrameMsgHeader* hdr, void* out) {
    if (!hdr->param)
        return LIFE_DONE;  // the class messages: nothing to answer
    // The message parameter is the address of the slot, so a reference is taken to let the create
    // and destroy cases change the slot itself.
    auto*& object = *reinterpret_cast<T**>(hdr->param);
    switch (hdr->msgId) {
    case FRAME_MSG_GET_INSTANCE:
        *static_cast<void**>(out) = object;
        return LIFE_DONE;
    case FRAME_MSG_CREATE:
        // The object is in the slot before the default procedure sees the create message.
        object = MemNew<T>(MemCategoryGetUI());
        object->frameId = hdr->frameId;
        return LIFE_DEFAULT;
    case FRAME_MSG_DESTROY:
        MemDelete(object);
        // Clearing the slot leaves no dangling pointer for the default procedure, which still gets
        // the destroy message.
        object = nullptr;
        return LIFE_DEFAULT;
    default:
        return LIFE_OTHER;
    }
}

}  // namespace

void CtlImeCandProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // Life messages are dealt with first, because the slot holds no object before creation or
    // after destruction.
    if (const LifeStep step = WindowLife<CandList>(hdr, out); step != LIFE_OTHER) {
        if (step == LIFE_DEFAULT)
            FrameDefaultProc(hdr, in, out);
        return;
    }
    CandList* list = *reinterpret_cast<CandList**>(hdr->param);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATED:
        // The style must be known before the children are made, as it names their procedures.
        list->style = QueryStyle(hdr->frameId);
        CandCreateChildren(list);
        break;
    case FRAME_MSG_CONTENT:
        FrameAddContentSolid(hdr->frameId, static_cast<const FrameContentRecord*>(in)->rect, 0x80000000u, 0);
        return;
    case FRAME_MSG_NOTIFY:
        CandNotify(list, static_cast<const FrameNotifyRecord*>(in));
        return;
    case FRAME_MSG_ARRANGE: {
        const auto* record = static_cast<const FrameArrangeRecord*>(in);
        CandLayout(list, record->width, record->height, nullptr);
        return;
    }
    case FRAME_MSG_MEASURE:
        // Width and height are unused when measuring, so zeros do.
        CandLayout(list, 0, 0, static_cast<FrameMeasureRecord*>(in)->nativeSize);
        return;
    case CTL_IME_CAND_MSG_SET:
        CandSet(list, static_cast<const FrameImeBlockRecord*>(in));
        return;
    // Ends here without touching the record, which keeps the defaults QueryStyle put in it.
    case CTL_IME_CAND_MSG_QUERY_STYLE:
        return;
    default:
        break;
    }
    FrameDefaultProc(hdr, in, out);
}

void CtlImeReadingProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (const LifeStep step = WindowLife<Reading>(hdr, out); step != LIFE_OTHER) {
        if (step == LIFE_DEFAULT)
            FrameDefaultProc(hdr, in, out);
        return;
    }
    Reading* reading = *reinterpret_cast<Reading**>(hdr->param);
    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT_FILL: {
        const auto* fill = static_cast<const FrameContentFillRecord*>(in);
        // Kinds 0 and 1 differ only in colour. Higher kinds are consumed without drawing anything.
        if (fill->kind <= 1)
            FrameAddContentSolid(hdr->frameId, fill->rect, fill->kind ? 0xC8C83232u : 0x80000000u, fill->layer);
        return;
    }
    case FRAME_MSG_CONTENT:
        ReadingContent(reading, static_cast<const FrameContentRecord*>(in));
        return;
    case FRAME_MSG_MEASURE:
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = ReadingNative(reading);
        return;
    case CTL_IME_READING_MSG_SET:
        ReadingSet(reading, static_cast<const FrameImeReadingRecord*>(in));
        return;
    case CTL_IME_READING_MSG_DRAW_TEXT: {
        const auto* run = static_cast<const FrameTextMsgRecord*>(in);
        // Uses the font the strings were measured in, so the text fits the rectangle worked out
        // for it.
        FrameAddContentText(hdr->frameId, run->text, run->length, run->rect, run->values[0], reading->font, 0, 0,
                            nullptr, 6);
        return;
    }
    default:
        break;
    }
    FrameDefaultProc(hdr, in, out);
}

// The frame must be a live candidate window: its instance is cast and read without a check. The
// same holds for the getters that follow, the last of which needs a reading window.
uint32_t CtlImeCandGetPageStart(uint32_t frameId) {
    return static_cast<CandList*>(FrameGetInstance(frameId))->pageStart;
}
int32_t CtlImeCandGetHighlight(uint32_t frameId) {
    return static_cast<CandList*>(FrameGetInstance(frameId))->highlightSlot;
}
void CtlImeCandGetLabel(uint32_t frameId, char16_t* text, uint32_t max) {
    StrCopy(text, static_cast<CandList*>(FrameGetInstance(frameId))->label, max);
}
uint32_t CtlImeReadingGetCount(uint32_t frameId) {
    return static_cast<Reading*>(FrameGetInstance(frameId))->count;
}
