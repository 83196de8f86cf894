// The special-event context's records of the events the server runs.

#include "Vara/World/SpecialEvent/SeCliContext.h"

#include <cstdarg>
#include <cstdio>

#include "Vara/World/Frame/WldMsg.h"

namespace {

SeCliReceivedSink s_receivedSink = nullptr;

// One line per message as it arrives, before the context judges it.
[[gnu::format(printf, 2, 3)]] void Received(uint32_t msgId, const char* format, ...) {
    if (!s_receivedSink)
        return;
    char line[160];
    const int head = std::snprintf(line, sizeof line, "special event %u: ", msgId);
    va_list args;
    va_start(args, format);
    std::vsnprintf(line + head, sizeof line - static_cast<size_t>(head), format, args);
    va_end(args);
    s_receivedSink(line);
}

}  // namespace

void SeCliSetReceivedSink(SeCliReceivedSink sink) { s_receivedSink = sink; }

SeCliContext::~SeCliContext() {
    for (auto& entry : m_events)
        MemDelete(entry.value);
}

SeCliEvent* SeCliContext::Known(uint32_t eventId, uint32_t msgId) {
    SeCliEvent** event = m_events.Get(eventId);
    return WLD_MSG_CHECK(event, msgId, "evtPtr") ? *event : nullptr;
}

void SeCliContext::SetEventList(uint32_t eventId, uint32_t count, const uint32_t* entries) {
    Received(956, "event %u, a list of %u", eventId, count);
    SeCliEvent* event = Known(eventId, 956);
    if (!event || !WLD_MSG_CHECK(count <= SE_CLI_LIST_MAX && (entries || !count), 956, "entryCount"))
        return;
    event->listCount = count;
    for (uint32_t i = 0; i < count; ++i)
        event->list[i] = entries[i];
}

void SeCliContext::SetDirectiveValue(uint32_t eventId, uint32_t value) {
    Received(957, "event %u, directive value %u", eventId, value);
    if (SeCliEvent* event = Known(eventId, 957))
        event->directiveValue = value;
}

void SeCliContext::SetDirectiveEntry(uint32_t eventId, uint32_t index, uint32_t value) {
    Received(958, "event %u, directive entry %u = %u", eventId, index, value);
    SeCliEvent* event = Known(eventId, 958);
    if (event && WLD_MSG_CHECK(index < SE_CLI_DIRECTIVE_ENTRIES, 958, "entryIndex"))
        event->directiveEntries[index] = static_cast<uint8_t>(value);
}

void SeCliContext::AddEvent(uint32_t eventId, uint32_t kind, uint32_t value, uint32_t directiveContentId) {
    Received(959, "event %u added, kind %u, value %u, directive %u", eventId, kind, value, directiveContentId);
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
    Received(960, "event %u ready", eventId);
    SeCliEvent** event = m_events.Get(eventId);
    if (WLD_MSG_CHECK(event && !(*event)->isReady, 960, "evtPtr && !(*evtPtr)->isReady"))
        (*event)->isReady = true;
}

void SeCliContext::SetEventText(uint32_t eventId, const char16_t* text) {
    if (s_receivedSink) {
        char narrow[SE_CLI_TEXT_CHARS + 1] = {};
        for (unsigned i = 0; text && text[i] && i < SE_CLI_TEXT_CHARS; ++i)
            narrow[i] = text[i] >= 0x20 && text[i] < 0x7F ? static_cast<char>(text[i]) : '?';
        Received(961, "event %u, text \"%s\"", eventId, narrow);
    }
    SeCliEvent* event = Known(eventId, 961);
    if (!event)
        return;
    unsigned length = 0;
    for (; text && text[length] && length < SE_CLI_TEXT_CHARS; ++length)
        event->text[length] = text[length];
    event->text[length] = 0;
}

void SeCliContext::RemoveEvent(uint32_t eventId) {
    Received(962, "event %u removed", eventId);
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
