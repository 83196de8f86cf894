// The special-event context's records of the events the server runs.

#include "Vara/World/SpecialEvent/SeCliContext.h"

#include <cstdarg>
#include <cstdio>

#include "Vara/Content/Content.h"
#include "Vara/World/Frame/WldMsg.h"

namespace {

// Applies the server's event messages to a map from event id to an owned SeCliEvent. AddEvent
// creates the entry, the setters change it, and RemoveEvent or Reset deletes it. Text set before
// SetEventReady is stored without notice; objective and directive changes do not reach the
// context's listeners at all. Each message operation first offers a trace line to this sink, one
// pointer shared by the contexts of all threads.
SeCliReceivedSink s_receivedSink = nullptr;

// One line per message as it arrives, before the context judges it.
[[gnu::format(printf, 2, 3)]] void Received(uint32_t msgId, const char* format, ...) {
    if (!s_receivedSink)
        return;
    char line[160];
    const int head = std::snprintf(line, sizeof line, "special event %u: ", msgId);
    va_list args;
    va_start(args, format);
    // Writes on from the prefix into what is left of the buffer and cuts longer text. The prefix
    // "special event 961: " takes 19 characters, leaving 141 bytes with the terminator.
    std::vsnprintf(line + head, sizeof line - static_cast<size_t>(head), format, args);
    va_end(args);
    s_receivedSink(line);
}

// Null for id 0, without a content context, or for an unknown set; the event then gets no
// directive list.
const void* FindDirectiveSet(uint32_t setId) {
    const Content::CContext* content = setId ? ContentContext() : nullptr;
    return content ? content->FindByDataId(SeDirectiveSchema::CONTENT_TYPE_DIRECTIVE_SET, setId) : nullptr;
}

}  // namespace

void SeCliSetReceivedSink(SeCliReceivedSink sink) { s_receivedSink = sink; }

SeCliEvent::SeCliEvent(uint32_t id, uint8_t flags, uint32_t value, const void* directiveSet)
    : m_id(id), m_flags(flags), m_value(value) {
    if (directiveSet)
        m_directives = MemNew<SpecialEventClient::CDirectiveList>(WldMemCategory(), directiveSet);
}

// The event owns its directive list, whose destructor also takes it off the player's listener
// lists.
SeCliEvent::~SeCliEvent() {
    if (m_directives)
        MemDelete(m_directives);
}

uint32_t SeCliEvent::GetObjectiveId(uint32_t index) const {
    ASSERTMSG(index < m_objectiveCount, "index < m_count");
    // The range is tested again so that a bad index yields 0 even where execution goes on after
    // the assert.
    return index < m_objectiveCount ? m_objectives[index] : 0;
}

SeCliContext::~SeCliContext() { Reset(); }

void SeCliContext::Reset() {
    for (auto& entry : m_events)
        MemDelete(entry.value);
    m_events.Clear();
}

SeCliEvent* SeCliContext::Known(uint32_t eventId, uint32_t msgId) {
    // The map hands out a pointer to its stored pointer, hence the second dereference.
    SeCliEvent** event = m_events.Get(eventId);
    return WLD_MSG_CHECK(event, msgId, "evtPtr") ? *event : nullptr;
}

void SeCliContext::SetObjectives(uint32_t eventId, uint32_t count, const uint32_t* ids) {
    Received(956, "event %u, %u objective%s", eventId, count, count == 1 ? "" : "s");
    SeCliEvent* event = Known(eventId, 956);
    // Checked before anything is written, so a rejected message keeps the old objectives. A count
    // of 0 needs no ids and empties the list.
    if (!event || !WLD_MSG_CHECK(count <= SE_CLI_LIST_MAX && (ids || !count), 956, "objectiveCount"))
        return;
    event->m_objectiveCount = count;
    for (uint32_t i = 0; i < count; ++i)
        event->m_objectives[i] = ids[i];
}

void SeCliContext::SetDirectiveMask(uint32_t eventId, uint32_t bits) {
    Received(957, "event %u, directive mask 0x%x", eventId, bits);
    SeCliEvent* event = Known(eventId, 957);
    // An event without a directive list ignores the mask silently, while an unknown id is logged
    // by Known.
    if (event && event->m_directives)
        event->m_directives->SetEnabledMask(bits);
}

void SeCliContext::SetDirectiveEnabled(uint32_t eventId, uint32_t index, uint32_t disabled) {
    Received(958, "event %u, directive %u %s", eventId, index, disabled ? "disabled" : "enabled");
    SeCliEvent* event = Known(eventId, 958);
    if (event && event->m_directives)
        event->m_directives->SetEnabled(index, !disabled);
}

void SeCliContext::AddEvent(uint32_t eventId, uint32_t flags, uint32_t value, uint32_t directiveSetId) {
    Received(959, "event %u added, flags 0x%02x, value %u, directive set %u", eventId, flags, value,
             directiveSetId);
    // Comes before the allocation, so a repeated id neither leaks an event nor replaces the one in
    // the map.
    if (!WLD_MSG_CHECK(!m_events.Get(eventId), 959, "!m_events.Contains(eventId)"))
        return;
    // Only the low eight bits of the flags are kept, though the trace line shows them all.
    SeCliEvent* event = MemNew<SeCliEvent>(WldMemCategory(), eventId, static_cast<uint8_t>(flags), value,
                                           FindDirectiveSet(directiveSetId));
    m_events.Add(eventId, event);
}

void SeCliContext::SetEventReady(uint32_t eventId) {
    Received(960, "event %u ready", eventId);
    SeCliEvent** event = m_events.Get(eventId);
    if (!WLD_MSG_CHECK(event && !(*event)->m_isReady, 960, "evtPtr && !(*evtPtr)->isReady"))
        return;
    (*event)->m_isReady = true;
    // Sent after the flag is set, so a listener that looks the event up finds it ready.
    m_notifyList.Notify(&SpecialEventClient::IContextNotify::OnEventReady, eventId);
}

void SeCliContext::SetEventText(uint32_t eventId, const char16_t* text) {
    // The narrow copy serves the trace line alone and is skipped without a sink. Characters
    // outside printable ASCII become '?', and the zeroed extra element ends the string.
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
        event->m_text[length] = text[length];
    // Ends the text at the copied length: "Assault!" is kept as "Assault", and a null text leaves
    // length 0, which clears it.
    event->m_text[length] = 0;
    if (event->m_isReady)
        m_notifyList.Notify(&SpecialEventClient::IContextNotify::OnEventTextChanged, eventId);
}

void SeCliContext::RemoveEvent(uint32_t eventId) {
    Received(962, "event %u removed", eventId);
    SeCliEvent* event = Known(eventId, 962);
    if (!event)
        return;
    // Listeners are told while FindEvent still returns the event, so they can read it one last
    // time.
    m_notifyList.Notify(&SpecialEventClient::IContextNotify::OnEventRemoved, eventId);
    // A listener may have reset the context meanwhile.
    if (SeCliEvent** still = m_events.Get(eventId); still && *still == event) {
        m_events.Remove(eventId);
        MemDelete(event);
    }
}

// The result is borrowed: it is good until the event is removed or the context is reset.
const SeCliEvent* SeCliContext::FindEvent(uint32_t eventId) const {
    SeCliEvent* const* event = m_events.Get(eventId);
    return event ? *event : nullptr;
}

void SeCliRegisterContext() { CSeCliContextSlot::Register(); }
