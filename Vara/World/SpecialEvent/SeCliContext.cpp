// The special-event context's records of the events the server runs.

#include "Vara/World/SpecialEvent/SeCliContext.h"

#include "Vara/World/Frame/WldMsg.h"

SeCliContext::~SeCliContext() {
    for (auto& entry : m_events)
        MemDelete(entry.value);
}

SeCliEvent* SeCliContext::Known(uint32_t eventId, uint32_t msgId) {
    SeCliEvent** event = m_events.Get(eventId);
    return WLD_MSG_CHECK(event, msgId, "evtPtr") ? *event : nullptr;
}

void SeCliContext::SetEventList(uint32_t eventId, uint32_t count, const uint32_t* entries) {
    SeCliEvent* event = Known(eventId, 956);
    if (!event || !WLD_MSG_CHECK(count <= SE_CLI_LIST_MAX && (entries || !count), 956, "entryCount"))
        return;
    event->listCount = count;
    for (uint32_t i = 0; i < count; ++i)
        event->list[i] = entries[i];
}

void SeCliContext::SetDirectiveValue(uint32_t eventId, uint32_t value) {
    if (SeCliEvent* event = Known(eventId, 957))
        event->directiveValue = value;
}

void SeCliContext::SetDirectiveEntry(uint32_t eventId, uint32_t index, uint32_t value) {
    SeCliEvent* event = Known(eventId, 958);
    if (event && WLD_MSG_CHECK(index < SE_CLI_DIRECTIVE_ENTRIES, 958, "entryIndex"))
        event->directiveEntries[index] = static_cast<uint8_t>(value);
}

void SeCliContext::AddEvent(uint32_t eventId, uint32_t kind, uint32_t value, uint32_t directiveContentId) {
    if (!WLD_MSG_CHECK(!m_events.Get(eventId), 959, "!m_events.Contains(eventId)"))
        return;
    SeCliEvent* event = MemNew<SeCliEvent>(WldMemCategory());
    event->eventId = eventId;
    event->kind = kind;
    event->value = value;
    event->directiveContentId = directiveContentId;
    m_events.Add(eventId, event);
}

void SeCliContext::SetEventReady(uint32_t eventId) {
    SeCliEvent** event = m_events.Get(eventId);
    if (WLD_MSG_CHECK(event && !(*event)->isReady, 960, "evtPtr && !(*evtPtr)->isReady"))
        (*event)->isReady = true;
}

void SeCliContext::SetEventText(uint32_t eventId, const char16_t* text) {
    SeCliEvent* event = Known(eventId, 961);
    if (!event)
        return;
    unsigned length = 0;
    for (; text && text[length] && length < SE_CLI_TEXT_CHARS; ++length)
        event->text[length] = text[length];
    event->text[length] = 0;
}

void SeCliContext::RemoveEvent(uint32_t eventId) {
    if (SeCliEvent* event = Known(eventId, 962)) {
        m_events.Remove(eventId);
        MemDelete(event);
    }
}

const SeCliEvent* SeCliContext::FindEvent(uint32_t eventId) const {
    SeCliEvent* const* event = m_events.Get(eventId);
    return event ? *event : nullptr;
}

void SeCliRegisterContext() { CSeCliContextSlot::Register(); }
