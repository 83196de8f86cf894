// The frame tree: children in creation order and in depth order, the table
// that finds a child by its code, and the stacking of top-level pop-ups.

#include <algorithm>
#include <cstddef>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Frame/FrameInt.h"

namespace {

constexpr uint32_t DRAG_FRAME_CODE = static_cast<uint32_t>(-2);

// (parent id, child code) -> frame; the root's key has parent 0. Looked up
// on every child search of the interface: hashed by one multiply.
TDictionary<uint64_t, Frame*, THashKeyFast<uint64_t>> s_codeTable;
TList<Frame> s_popups(offsetof(Frame, popupLink));  // lowest first
Frame* s_activePopup;
uint32_t s_drawOrderSerial;

uint64_t CodeKey(const Frame* parent, uint32_t code) {
    return (static_cast<uint64_t>(parent ? parent->frameId : 0) << 32) | code;
}

// The last answers of the code table, found without touching it: a scene
// asks for the same few children of itself every update, and the table's
// slots are spread over more memory than stays in the first-level cache.
// A slot holds a key and the id the table gave for it (0: no such child).
// A key's slot is emptied whenever a frame enters or leaves that key, and
// a frame that leaves its parent takes every answer about its own children
// with it, so that a stale parent id is never answered from here.
struct CodeCacheSlot {
    uint64_t key = EMPTY_KEY;
    uint32_t frameId = 0;
    static constexpr uint64_t EMPTY_KEY = ~uint64_t{0};
};
constexpr unsigned CODE_CACHE_BITS = 6;
CodeCacheSlot s_codeCache[1u << CODE_CACHE_BITS];

CodeCacheSlot& CodeCacheSlotOf(uint64_t key) {
    return s_codeCache[(key * 0x9E3779B97F4A7C15ull) >> (64 - CODE_CACHE_BITS)];
}

void CodeCacheForget(uint64_t key) {
    CodeCacheSlot& slot = CodeCacheSlotOf(key);
    if (slot.key == key)
        slot = CodeCacheSlot{};
}

void CodeCacheForgetParent(uint32_t parentId) {
    for (CodeCacheSlot& slot : s_codeCache)
        if (slot.key != CodeCacheSlot::EMPTY_KEY && static_cast<uint32_t>(slot.key >> 32) == parentId)
            slot = CodeCacheSlot{};
}

bool IsTooltip(const Frame* frame) { return frame->styles & FRAME_STYLE_TOOLTIP; }
bool IsDragFrame(const Frame* frame) { return frame->childCode == DRAG_FRAME_CODE; }

// The pop-up that X is stacked directly below, or null for the top.
Frame* StackBefore(const Frame* x) {
    for (Frame* p = s_popups.Head(); p; p = s_popups.Next(p)) {
        if (p == x)
            continue;
        if (IsTooltip(p) && !IsTooltip(x))
            return p;
        if (IsDragFrame(p) && !IsTooltip(x) && !IsDragFrame(x))
            return p;
    }
    return nullptr;
}

void SendPopup(Frame* frame, bool active) {
    FrameMsgSend(frame, FRAME_MSG_POPUP, reinterpret_cast<void*>(static_cast<uintptr_t>(active ? 1 : 0)), nullptr);
}

void Activate(Frame* x) {
    if (x == s_activePopup)
        return;
    Frame* before = x ? StackBefore(x) : nullptr;
    if (Frame* previous = s_activePopup) {
        s_activePopup = nullptr;
        SendPopup(previous, false);
    }
    if (!x)
        return;
    const bool inPlace = before ? s_popups.Next(x) == before : s_popups.Tail() == x;
    if (!inPlace) {
        s_popups.Link(x, LIST_LINK_BEFORE, before);
        FrameResetDrawOrder();
    }
    s_activePopup = x;
    SendPopup(x, true);
}

bool IsMarker(const Frame* frame) { return frame->frameId == 0; }
bool IsChildRelation(unsigned relation) { return relation == 1 || relation == 3 || relation == 5 || relation == 6; }
bool IsForward(unsigned relation) { return relation == 0 || relation == 1 || relation == 2 || relation == 5; }
TList<Frame>& ListOf(Frame* parent, unsigned relation) {
    return IsChildRelation(relation) ? parent->childList : parent->depthList;
}

// The first frame (markers skipped) from node on, in the walk's direction.
Frame* SkipMarkers(const TList<Frame>& list, Frame* node, bool forward) {
    while (node && IsMarker(node))
        node = forward ? list.Next(node) : list.Prev(node);
    return node;
}

Frame* Related(Frame* parent, unsigned relation, const Frame* sibling) {
    TList<Frame>& list = ListOf(parent, relation);
    const bool forward = IsForward(relation);
    switch (relation) {
    case FRAME_REL_FIRST_DEPTH:
    case FRAME_REL_FIRST_CHILD:
        return SkipMarkers(list, list.Head(), true);
    case FRAME_REL_LAST_CHILD:
    case FRAME_REL_LAST_DEPTH:
        return SkipMarkers(list, list.Tail(), false);
    case FRAME_REL_NEXT_DEPTH:
    case FRAME_REL_PREV_DEPTH:
    case FRAME_REL_NEXT_CHILD:
    case FRAME_REL_PREV_CHILD:
        return SkipMarkers(list, forward ? list.Next(sibling) : list.Prev(sibling), forward);
    default:
        ASSERT_NO_VALID_CASE(relation);
        return nullptr;
    }
}

Frame* ChildOf(uint32_t frameId, uint32_t siblingId) {
    Frame* parent = FrameFromId(frameId);
    Frame* sibling = FrameFromId(siblingId);
    ASSERTMSG(sibling->parent == parent, "sibling");
    return sibling;
}

}  // namespace

void FrameResetDrawOrder() {
    ++s_drawOrderSerial;
    FrCachePickChanged();
}
uint32_t FrameGetDrawOrderSerial() { return s_drawOrderSerial; }

namespace {

// The depth list runs from the lowest depth up, children of one depth in
// the order they took it: the frame goes after the last child not deeper
// than it. Found from the tail, where a new child and a raised one belong,
// so that making n children of one depth walks no list.
void LinkByDepth(Frame* parent, Frame* frame) {
    Frame* deeper = nullptr;
    for (Frame* at = parent->depthList.Tail(); at && at->depth > frame->depth; at = parent->depthList.Prev(at))
        deeper = at;
    parent->depthList.Link(frame, LIST_LINK_BEFORE, deeper);
}

}  // namespace

void FrameRelationLink(Frame* frame, Frame* parent, uint32_t childCode) {
    frame->parent = parent;
    frame->childCode = childCode;
    frame->depth = 0;
    ASSERTMSG(parent || !s_codeTable.Count(), "m_keyCode.m_parent || !s_codeTable.Head()");
    if (parent) {
        parent->childList.InsertTail(frame);
        LinkByDepth(parent, frame);
    }
    // The frame's id is not taken yet: the code table is filled when it is.
}

// The newest frame entered with a code is the one the table finds; the
// others of the same parent and code wait behind it in their chain.
void FrameRelationEnterCode(Frame* frame) {
    const uint64_t key = CodeKey(frame->parent, frame->childCode);
    CodeCacheForget(key);
    Frame*& entry = s_codeTable[key];
    frame->sameCodePrev = nullptr;
    frame->sameCodeNext = entry;
    if (Frame* parent = frame->parent)
        frame->codeSlot = parent->codeIndex.Add(FrameCodeEntry{frame, frame->childCode});
    if (entry)
        entry->sameCodePrev = frame;
    entry = frame;
}

namespace {

// The last entry of the parent's index takes the leaving frame's place.
void CodeIndexRemove(Frame* frame) {
    const uint32_t slot = frame->codeSlot;
    if (slot == FRAME_NO_CODE_SLOT)
        return;
    TArray<FrameCodeEntry>& index = frame->parent->codeIndex;
    ASSERT(slot < index.Count() && index[slot].child == frame);
    const FrameCodeEntry last = index.Pop();
    if (slot < index.Count()) {
        index[slot] = last;
        last.child->codeSlot = slot;
    }
    frame->codeSlot = FRAME_NO_CODE_SLOT;
}

}  // namespace

void FrameRelationUnlink(Frame* frame) {
    ASSERT(!s_popups.GetLink(frame)->IsLinked());
    CodeCacheForget(CodeKey(frame->parent, frame->childCode));
    // Only a frame whose children were looked up can have answers cached.
    if (frame->codeAsked)
        CodeCacheForgetParent(frame->frameId);
    // Another child with the same code is found from now on.
    if (frame->sameCodePrev) {
        frame->sameCodePrev->sameCodeNext = frame->sameCodeNext;
    } else {
        const uint64_t key = CodeKey(frame->parent, frame->childCode);
        Frame** entry = s_codeTable.Get(key);
        if (entry && *entry == frame) {
            if (frame->sameCodeNext)
                *entry = frame->sameCodeNext;
            else
                s_codeTable.Remove(key);
        }
    }
    if (frame->sameCodeNext)
        frame->sameCodeNext->sameCodePrev = frame->sameCodePrev;
    frame->sameCodeNext = frame->sameCodePrev = nullptr;
    CodeIndexRemove(frame);
    frame->depthLink.Unlink();
    frame->childLink.Unlink();
}

void FrameRelationReset() {
    for (CodeCacheSlot& slot : s_codeCache)
        slot = CodeCacheSlot{};
    s_codeTable.Free();
    s_popups.UnlinkAll();
    s_activePopup = nullptr;
}

uint32_t FrameGetParent(uint32_t frameId) {
    const Frame* parent = FrameFromId(frameId)->parent;
    return parent ? parent->frameId : 0;
}

uint32_t FrameGetChild(uint32_t frameId, uint32_t childCode) {
    const uint64_t parentId = frameId ? frameId : FrameGetRoot()->frameId;
    const uint64_t key = parentId << 32 | childCode;
    CodeCacheSlot& slot = CodeCacheSlotOf(key);
    if (slot.key == key)
        return slot.frameId;
    Frame* parent = frameId ? FrameFromId(frameId) : FrameGetRoot();
    Frame* const* entry = s_codeTable.Get(CodeKey(parent, childCode));
    parent->codeAsked = true;
    slot.key = key;
    slot.frameId = entry ? (*entry)->frameId : 0;
    return slot.frameId;
}

unsigned FrameGetChildrenByCode(uint32_t frameId, uint32_t firstCode, uint32_t endCode, bool shownOnly,
                                uint32_t* out) {
    if (endCode <= firstCode)
        return 0;
    ASSERT(out);
    const uint32_t span = endCode - firstCode;
    std::fill(out, out + span, 0u);
    const Frame* parent = frameId ? FrameFromId(frameId) : FrameGetRoot();
    unsigned found = 0;
    // Of children sharing a code the code table's entry (first of its chain)
    // is the one FrameGetChild answers.
    for (const FrameCodeEntry& entry : parent->codeIndex) {
        const uint32_t at = entry.code - firstCode;
        if (at >= span)
            continue;
        const Frame* child = entry.child;
        if (child->sameCodePrev || (shownOnly && (child->state & FRAME_STATE_HIDDEN)))
            continue;
        out[at] = child->frameId;
        ++found;
    }
    return found;
}

uint32_t FrameGetRelated(uint32_t frameId, unsigned relation, uint32_t siblingId) {
    Frame* parent = FrameFromId(frameId);
    const bool takesSibling = relation == 2 || relation == 4 || relation == 5 || relation == 6;
    const Frame* sibling = takesSibling ? ChildOf(frameId, siblingId) : nullptr;
    const Frame* found = Related(parent, relation, sibling);
    return found ? found->frameId : 0;
}

Frame* FrameRelatedStep(Frame* parent, unsigned relation, Frame* sibling, bool* layerChanged) {
    ASSERT(sibling);
    ASSERT(layerChanged);
    Frame* found = Related(parent, relation, sibling);
    *layerChanged = found && found->depth != sibling->depth;
    return found;
}

void FrameMarkerLink(Frame* marker, Frame* parent, unsigned relation) {
    ASSERT(marker);
    ASSERT(IsMarker(marker));
    TList<Frame>& list = ListOf(parent, relation);
    if (IsForward(relation))
        list.InsertHead(marker);
    else
        list.InsertTail(marker);
}

Frame* FrameMarkerStep(Frame* marker, Frame* parent, unsigned relation) {
    ASSERT(marker);
    TList<Frame>& list = ListOf(parent, relation);
    const bool forward = IsForward(relation);
    Frame* found = SkipMarkers(list, forward ? list.Next(marker) : list.Prev(marker), forward);
    if (found)
        list.Link(marker, forward ? LIST_LINK_AFTER : LIST_LINK_BEFORE, found);
    return found;
}

bool FrameIsAncestor(uint32_t frameId, uint32_t otherId) {
    const Frame* ancestor = FrameFromId(frameId);
    if (!otherId)
        return false;
    for (const Frame* frame = FrameFromId(otherId); frame; frame = frame->parent)
        if (frame == ancestor)
            return true;
    return false;
}

int FrameGetDepth(uint32_t frameId) { return FrameFromId(frameId)->depth; }

void FrameSetDepth(uint32_t frameId, int depth) {
    Frame* frame = FrameFromId(frameId);
    if (frame->depth == depth)
        return;
    frame->depth = depth;
    if (Frame* parent = frame->parent) {
        frame->depthLink.Unlink();
        LinkByDepth(parent, frame);
    }
    FrameResetDrawOrder();
}

void FrameMoveChild(uint32_t frameId, unsigned where, uint32_t siblingId) {
    Frame* frame = FrameFromId(frameId);
    Frame* parent = frame->parent;
    ASSERT(parent);
    Frame* sibling = siblingId ? FrameFromId(siblingId) : nullptr;
    ASSERTMSG(!sibling || sibling->parent == parent, "!sibling || sibling->relation.GetParent() == parent");
    if (sibling == frame)
        return;
    if (where == 0)
        parent->childList.Link(frame, LIST_LINK_AFTER, sibling);
    else if (where == 1)
        parent->childList.Link(frame, LIST_LINK_BEFORE, sibling);
}

void FramePopupAdd(Frame* frame) {
    s_popups.InsertTail(frame);
    Activate(frame);
}

void FramePopupRemove(Frame* frame) {
    // A pop-up that died while its classes were created was never stacked.
    if (!s_popups.GetLink(frame)->IsLinked())
        return;
    if (frame == s_activePopup) {
        Frame* below = s_popups.Prev(frame);
        frame->popupLink.Unlink();
        s_activePopup = nullptr;
        if (below)
            Activate(below);
    } else {
        frame->popupLink.Unlink();
    }
    FrameResetDrawOrder();
}

void FrameActivatePopup(uint32_t frameId) {
    Frame* frame = FrameFromId(frameId);
    while (frame && !(frame->styles & FRAME_STYLE_POPUP))
        frame = frame->parent;
    if (!frame || !s_popups.GetLink(frame)->IsLinked())
        return;
    Activate(frame);
}

uint32_t FrameGetActivePopup() { return s_activePopup ? s_activePopup->frameId : 0; }

unsigned FramePopupCopy(Frame** out, unsigned capacity) {
    unsigned count = 0;
    for (Frame* p = s_popups.Head(); p; p = s_popups.Next(p))
        if (count < capacity)
            out[count++] = p;
    return count;
}
