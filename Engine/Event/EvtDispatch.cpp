/*
 * Keeps one handler list per event id, sorted as handlers are registered, and walks it for each
 * dispatch. Call holds its place with a marker node on its own stack, linked among the handlers,
 * so lists may change or be dispatched again while a handler runs. Code that walks a list must
 * therefore expect markers and test the node kind before using the other fields.
 */
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Event/EvtInt.h"

EvtDispatch::EvtDispatch() : m_pool("EvtHandlerNode", 0, 1, MemCategoryGetEvent()) {
    for (TList<EvtHandlerNode>& list : m_lists)
        list.SetLinkOffset(0);
}

EvtDispatch::~EvtDispatch() {
    for (TList<EvtHandlerNode>& list : m_lists) {
        while (EvtHandlerNode* node = list.Head()) {
            // A marker belongs to a dispatch still on the stack; it only leaves.
            if (node->kind == EVT_NODE_MARKER)
                list.Unlink(node);
            else
                m_pool.Delete(node);
        }
    }
}

// Changes made during a dispatch of the same id count at once: a handler placed behind the marker
// still runs in that dispatch, one placed ahead of it waits for the next.
void EvtDispatch::Register(unsigned id, EvtHandler handler, int priority) {
    ASSERT(id < EVENTS);
    ASSERT(id != EVENT_TIMER);
    ASSERT(handler);
    if (id >= EVENTS || id == EVENT_TIMER || !handler)
        return;
    TList<EvtHandlerNode>& list = m_lists[id];
    EvtHandlerNode* node = m_pool.New();
    node->kind = EVT_NODE_HANDLER;
    node->handler = handler;
    node->priority = priority;
    memset(node->declined, 0, sizeof node->declined);
    EvtHandlerNode* before = list.Head();
    // Passing equal priorities keeps registration order: with 10, 5, 5 and 0 in the list, a new 5
    // goes in front of the 0.
    while (before && (before->kind == EVT_NODE_MARKER || before->priority >= priority))
        before = list.Next(before);
    list.Link(node, LIST_LINK_BEFORE, before);
}

void EvtDispatch::Unregister(unsigned id, EvtHandler handler) {
    ASSERT(id < EVENTS);
    ASSERT(id != EVENT_TIMER);
    ASSERT(handler);
    if (id >= EVENTS)
        return;
    TList<EvtHandlerNode>& list = m_lists[id];
    for (EvtHandlerNode* node = list.Head(); node; node = list.Next(node)) {
        if (node->kind == EVT_NODE_HANDLER && node->handler == handler) {
            // Fine even for the running handler, since Call keeps its place by the marker and not
            // by this node.
            m_pool.Delete(node);
            return;
        }
    }
}

void EvtDispatch::Call(unsigned id, uint32_t flags, uint32_t bytes, const void* data) {
    ASSERT(id < EVENTS);
    TList<EvtHandlerNode>& list = m_lists[id];
    if (list.IsEmpty())
        return;
    int32_t stop = 0;
    int32_t decline = 0;
    EvtArgs args = {flags, id, bytes, &stop, &decline};

    // Starts at the limit, so that other events and payloads too short for a sub-type count as not
    // declinable.
    uint32_t subType = EVT_NET_DECLINE_SUBTYPES;
    if (id == EVENT_NET && bytes >= sizeof(uint32_t))
        memcpy(&subType, data, sizeof subType);
    const bool declinable = id == EVENT_NET && subType < EVT_NET_DECLINE_SUBTYPES;

    // The marker walks the list ahead of each call, so that the handler may
    // register or unregister handlers of this id, itself included.
    EvtHandlerNode marker;
    marker.kind = EVT_NODE_MARKER;
    list.InsertHead(&marker);
    while (EvtHandlerNode* node = list.Next(&marker)) {
        list.Link(&marker, LIST_LINK_AFTER, node);
        // Another marker belongs to an outer dispatch of the same id that is still running.
        if (node->kind == EVT_NODE_MARKER)
            continue;
        // Sub-type 70 is bit 6 of word 2.
        const uint32_t bit = 1u << (subType & 31);
        if (declinable && (node->declined[subType / 32] & bit))
            continue;
        // Cleared for each handler, or one handler's refusal would be recorded against those after
        // it.
        decline = 0;
        // Copied because the node may be gone when the handler returns.
        const EvtHandler handler = node->handler;
        handler(args, data);
        // The handler may have unregistered itself; its registration, if it
        // still exists, is the node right behind the marker.
        if (declinable && decline) {
            EvtHandlerNode* called = list.Prev(&marker);
            if (called && called->kind == EVT_NODE_HANDLER && called->handler == handler)
                called->declined[subType / 32] |= bit;
        }
        if (stop)
            break;
    }
    // The marker lives on this stack frame and must leave the list before the function returns.
    list.Unlink(&marker);
}
