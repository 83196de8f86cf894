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
#include "Engine/Controls/CtlText.h"

namespace {

constexpr uint32_t AC_KEY_DOWN = 28;
constexpr uint32_t AC_KEY_UP = 31;
// A pop-up as well: the list hangs below its box, which clips its children.
constexpr uint32_t LIST_STYLES = FRAME_STYLE_EPHEMERAL | FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_POPUP | 0x2000;
constexpr uint32_t ITEM_STYLES = 0xE00;

// ---- the list ----

struct ListItem {
    uint32_t code;
    uint32_t frameId;
    bool shown;
};

struct CandidateListObj {
    uint32_t frameId = 0;
    int32_t selected = -1;
    TArray<ListItem> items{16};  // natural order of their texts

    ListItem* Find(uint32_t code) {
        for (ListItem& item : items)
            if (item.code == code)
                return &item;
        return nullptr;
    }
};

CandidateListObj* List(uint32_t listId) { return static_cast<CandidateListObj*>(FrameGetInstance(listId)); }

std::u16string_view ItemText(uint32_t item, TArray<char16_t>* scratch) {
    CtlTextSelectableGetText(item, scratch);
    return std::u16string_view(scratch->Data(), scratch->Count() - 1);
}

void ListSelect(CandidateListObj* list, int32_t code) {
    if (list->selected == code)
        return;
    if (list->selected >= 0)
        if (ListItem* old = list->Find(static_cast<uint32_t>(list->selected)))
            if (CtlTextSelectableIsSelected(old->frameId))
                FrameSendMsg(old->frameId, CTL_TEXT_SELECTABLE_MSG_DESELECT, nullptr, nullptr);
    list->selected = code;
    if (code >= 0)
        if (ListItem* now = list->Find(static_cast<uint32_t>(code)))
            if (CtlTextSelectableIsSelectable(now->frameId) && !CtlTextSelectableIsSelected(now->frameId))
                FrameSendMsg(now->frameId, CTL_TEXT_SELECTABLE_MSG_SELECT, nullptr, nullptr);
}

// The item is placed among the others by the natural order of the texts.
void ListResort(CandidateListObj* list, uint32_t code) {
    unsigned at = 0;
    for (; at < list->items.Count() && list->items[at].code != code; ++at) {
    }
    if (at == list->items.Count())
        return;
    const ListItem moved = list->items[at];
    list->items.RemoveAt(at);
    unsigned to = 0;
    while (to < list->items.Count() && !CtlTextSelectableSortGreater(list->items[to].frameId, moved.frameId))
        ++to;
    list->items.InsertAt(to) = moved;
    FrameInvalidateArrange(list->frameId);
}

void ListShow(CandidateListObj* list, uint32_t code, bool shown) {
    ListItem* item = list->Find(code);
    if (!item || item->shown == shown)
        return;
    item->shown = shown;
    FrameShow(item->frameId, shown);
    if (!shown && list->selected == static_cast<int32_t>(code))
        ListSelect(list, -1);
    FrameInvalidateArrange(list->frameId);
    FrameInvalidateMeasure(list->frameId);
}

int32_t ListRelatedShown(CandidateListObj* list, int32_t code, bool next) {
    const int n = static_cast<int>(list->items.Count());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (static_cast<int32_t>(list->items[i].code) == code)
            at = i;
    if (code < 0)
        at = next ? -1 : n;
    for (int i = at + (next ? 1 : -1); i >= 0 && i < n; i += next ? 1 : -1)
        if (list->items[i].shown)
            return static_cast<int32_t>(list->items[i].code);
    return -1;
}

// ---- the auto-complete object ----

struct Candidate {
    TArray<char16_t> text{128};
    uint32_t id;
    uint32_t generation;
};

struct AutoComplete {
    uint32_t frameId = 0;
    TArray<char16_t> typedText{128};
    uint32_t nextId = 0;
    TArray<Candidate*> candidates{16};
    uint32_t generation = 0;

    ~AutoComplete() {
        for (Candidate* c : candidates)
            MemDelete(c);
    }
    Candidate* Find(const char16_t* text, uint32_t length) {
        for (Candidate* c : candidates)
            if (c->text.Count() == length + 1 && std::equal(text, text + length, c->text.begin()))
                return c;
        return nullptr;
    }
};

CtlEditAutoCompleteList QueryList(uint32_t frameId) {
    CtlEditAutoCompleteList query{CtlTextSelectableProc, CtlAutoCompleteListProc, 0, 0, 0, 0, 100};
    FrameSendMsg(frameId, CTL_EDIT_AUTO_COMPLETE_MSG_QUERY_LIST, nullptr, &query);
    return query;
}

uint32_t ListOf(const AutoComplete* ac) { return FrameGetChild(ac->frameId, CTL_EDIT_AUTO_COMPLETE_CHILD_LIST); }

bool BeginsWith(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    return StrCmpI(text.data(), prefix.data(), static_cast<unsigned>(prefix.size())) == 0;
}

void AddItem(uint32_t listId, const Candidate* c, FrameProc itemProc) {
    CandidateListObj* list = List(listId);
    const uint32_t item = FrameCreate(listId, ITEM_STYLES, c->id, itemProc, nullptr);
    FrameShow(item, false);
    list->items.Add(ListItem{c->id, item, false});
    // Its text arrives as a raw text, which tells the box at once (notification 8).
    CtlTextSetDrawFlags(item, reinterpret_cast<uintptr_t>(c->text.Data()));
}

void RemoveItem(uint32_t listId, uint32_t code) {
    CandidateListObj* list = List(listId);
    for (unsigned i = 0; i < list->items.Count(); ++i) {
        if (list->items[i].code != code)
            continue;
        if (list->selected == static_cast<int32_t>(code))
            list->selected = -1;
        const uint32_t frame = list->items[i].frameId;
        list->items.RemoveAt(i);
        FrameDestroy(frame);
        FrameInvalidateArrange(listId);
        FrameInvalidateMeasure(listId);
        return;
    }
}

void CreateList(AutoComplete* ac) {
    ASSERTMSG(!FrameGetChild(ac->frameId, CTL_EDIT_AUTO_COMPLETE_CHILD_LIST),
              "!FrameGetChild(m_frameId, CHILD_CANDIDATE_LIST)");
    const CtlEditAutoCompleteList query = QueryList(ac->frameId);
    const uint32_t list = FrameCreate(ac->frameId, LIST_STYLES, CTL_EDIT_AUTO_COMPLETE_CHILD_LIST, query.listProc,
                                      nullptr);
    FrameSetDepth(list, -1);
    for (const Candidate* c : ac->candidates) {
        if (!FrameIsValid(list))
            return;
        AddItem(list, c, query.itemProc);
    }
    FrameInvalidateArrange(ac->frameId);
}

void SetCandidates(AutoComplete* ac, const TArray<char16_t>& strings) {
    const CtlEditAutoCompleteList query = QueryList(ac->frameId);
    const uint32_t generation = ac->generation ^ 1;
    const uint32_t list = ListOf(ac);
    for (unsigned at = 0; at < strings.Count();) {
        const char16_t* s = strings.Data() + at;
        unsigned n = 0;
        while (at + n < strings.Count() && s[n])
            ++n;
        at += n + 1;
        if (!n)
            continue;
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
    for (unsigned i = ac->candidates.Count(); i-- > 0;) {
        Candidate* c = ac->candidates[i];
        if (c->generation == generation)
            continue;
        if (list)
            RemoveItem(list, c->id);
        ac->candidates.RemoveAt(i);
        MemDelete(c);
    }
    ac->generation = generation;
}

void Typed(AutoComplete* ac) {
    TArray<char16_t> text;
    CtlEditGetTextArray(ac->frameId, &text);
    const std::u16string_view typed(text.Data(), text.Count() - 1);
    const bool showAll = FrameTestStyles(ac->frameId, CTL_EDIT_AUTO_COMPLETE_STYLE_SHOW_ALL) != 0;
    if ((!typed.empty() || showAll) && FrameHasKeyFocus(ac->frameId)) {
        if (const uint32_t listId = ListOf(ac)) {
            CandidateListObj* list = List(listId);
            TArray<char16_t> scratch;
            for (unsigned i = 0; i < list->items.Count(); ++i) {
                const std::u16string_view itemText = ItemText(list->items[i].frameId, &scratch);
                if (!itemText.empty())
                    ListShow(list, list->items[i].code, BeginsWith(itemText, typed));
            }
        } else {
            CreateList(ac);
        }
    }
    const uint32_t listId = ListOf(ac);
    if (typed.size() > ac->typedText.Count() - (ac->typedText.Count() ? 1 : 0)) {
        if (listId) {
            CandidateListObj* list = List(listId);
            const int32_t first = ListRelatedShown(list, -1, true);
            TArray<char16_t> scratch;
            if (first >= 0) {
                const std::u16string_view full = ItemText(list->Find(static_cast<uint32_t>(first))->frameId, &scratch);
                if (full.size() >= typed.size()) {
                    const std::u16string completion(full);
                    CtlEditSetText(ac->frameId, completion.c_str());
                    CtlEditSetSelection(ac->frameId, static_cast<uint32_t>(typed.size()),
                                        static_cast<uint32_t>(completion.size()));
                }
            }
        }
    } else if (listId) {
        ListSelect(List(listId), -1);
    }
    if (typed.empty() && !showAll)
        FrameDestroyIfValid(ListOf(ac));
    ac->typedText.Assign(text.Data(), text.Count());
}

void Walk(AutoComplete* ac, bool down) {
    const uint32_t listId = ListOf(ac);
    if (!listId)
        return;
    CandidateListObj* list = List(listId);
    int32_t target;
    if (list->selected >= 0) {
        target = ListRelatedShown(list, list->selected, down);
        if (target < 0) {
            ListSelect(list, -1);
            CtlEditSetText(ac->frameId, ac->typedText.Count() ? ac->typedText.Data() : u"");
            return;
        }
    } else {
        target = ListRelatedShown(list, -1, down);
        if (target < 0)
            return;
    }
    ListSelect(list, target);
    TArray<char16_t> scratch;
    const std::u16string text(ItemText(list->Find(static_cast<uint32_t>(target))->frameId, &scratch));
    CtlEditSetText(ac->frameId, text.c_str());
}

void ListNotified(AutoComplete* ac, const FrameNotifyRecord* record) {
    if (record->childCode != CTL_EDIT_AUTO_COMPLETE_CHILD_LIST || record->notifyId != CTL_AUTO_COMPLETE_LIST_NOTIFY_ITEM)
        return;
    const auto* item = static_cast<const FrameNotifyRecord*>(record->data);
    const uint32_t listId = ListOf(ac);
    if (!item || !listId)
        return;
    TArray<char16_t> scratch;
    if (item->notifyId == CTL_TEXT_SELECTABLE_NOTIFY_ACTIVATE) {
        const std::u16string text(ItemText(item->frameId, &scratch));
        CtlEditSetText(ac->frameId, text.c_str());
        CtlEditSetSelection(ac->frameId, static_cast<uint32_t>(text.size()), 0);
        FrameDestroyIfValid(ListOf(ac));
    } else if (item->notifyId == CTL_TEXT_SELECTABLE_NOTIFY_DECODED && item->value == 0) {
        CandidateListObj* list = List(listId);
        ListResort(list, item->childCode);
        TArray<char16_t> box;
        CtlEditGetTextArray(ac->frameId, &box);
        ListShow(list, item->childCode,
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
    float y = -query.offsetBelow - height;
    if (FrameLocalToScreen(ac->frameId, Coord2f{0, y}).y < 0)
        y = box.y + query.offsetAbove;
    FrameSetPosSize(listId, Coord2f{query.xOffset, y}, Coord2f{width, height});
}

}  // namespace

void CtlAutoCompleteListProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (!hdr->param)
        return;  // the class messages: nothing to answer
    auto*& list = *reinterpret_cast<CandidateListObj**>(hdr->param);
    switch (hdr->msgId) {
    case FRAME_MSG_GET_INSTANCE:
        *static_cast<void**>(out) = list;
        return;
    case FRAME_MSG_CREATE:
        list = MemNew<CandidateListObj>(MemCategoryGetUI());
        list->frameId = hdr->frameId;
        break;
    case FRAME_MSG_DESTROY:
        MemDelete(list);
        list = nullptr;
        break;
    case FRAME_MSG_NOTIFY: {
        auto* record = static_cast<FrameNotifyRecord*>(in);
        if (record->notifyId == CTL_TEXT_SELECTABLE_NOTIFY_SELECT)
            ListSelect(list, static_cast<int32_t>(record->childCode));
        FrameNotify(hdr->frameId, CTL_AUTO_COMPLETE_LIST_NOTIFY_ITEM, record->childCode, record);
        return;
    }
    case FRAME_MSG_ARRANGE: {
        const auto* record = static_cast<const FrameArrangeRecord*>(in);
        float y = record->height;
        for (const ListItem& item : list->items) {
            if (!item.shown)
                continue;
            const float h = FrameMeasure(item.frameId, Coord2f{record->width, SIZE_LIMIT}).y;
            y -= h;
            FrameSetPosSize(item.frameId, Coord2f{0, y}, Coord2f{record->width, h});
        }
        return;
    }
    case FRAME_MSG_MEASURE: {
        auto* record = static_cast<FrameMeasureRecord*>(in);
        Coord2f size{0, 0};
        for (const ListItem& item : list->items) {
            if (!item.shown)
                continue;
            const Coord2f s = FrameMeasure(item.frameId, Coord2f{record->maxWidth, SIZE_LIMIT});
            size = Coord2f{std::max(size.x, s.x), size.y + s.y};
        }
        *record->nativeSize = size;
        return;
    }
    default:
        break;
    }
    FrameDefaultProc(hdr, in, out);
}

uint32_t CtlAutoCompleteListGetItem(uint32_t listId, uint32_t code) {
    const ListItem* item = List(listId)->Find(code);
    return item ? item->frameId : 0;
}

void CtlAutoCompleteListGetShown(uint32_t listId, TArray<uint32_t>* codes) {
    codes->Clear();
    for (const ListItem& item : List(listId)->items)
        if (item.shown)
            codes->Add(item.code);
}

int32_t CtlAutoCompleteListGetSelection(uint32_t listId) { return List(listId)->selected; }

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

void CtlEditAutoCompleteSetCandidates(uint32_t frameId, const TArray<char16_t>& candidates) {
    FrameSendMsg(frameId, CTL_EDIT_AUTO_COMPLETE_MSG_SET_CANDIDATES, const_cast<TArray<char16_t>*>(&candidates),
                 nullptr);
}
