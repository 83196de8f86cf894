// Arbitrary runs of special-event messages (956-962) through the world
// dispatcher into a context that checks what each operation receives and
// then keeps the events as the real context does: a list holds at most 16
// objectives, a text ends within 8 units, and every message is taken
// whatever event it names. A listener checks what the context tells: an
// event is ready once, its text changes are told only once it is ready, and
// it is still held while its removal is told.

#include <cstdlib>

#include "Core/Common/Prop.h"
#include "Vara/World/SpecialEvent/SeCliContext.h"
#include "Vara/World/SpecialEvent/SeCliMsg.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

WldFuzz::CFamily s_family;

class CSeFuzzContext : public SeCliContext {
public:
    unsigned calls = 0;

    void SetObjectives(uint32_t eventId, uint32_t count, const uint32_t* ids) override {
        if (count > SE_CLI_LIST_MAX || (count && !ids))
            std::abort();
        uint32_t sum = 0;
        for (uint32_t i = 0; i < count; ++i)
            sum += ids[i];
        (void)sum;
        Called();
        SeCliContext::SetObjectives(eventId, count, ids);
    }
    void SetDirectiveMask(uint32_t eventId, uint32_t bits) override {
        Called();
        SeCliContext::SetDirectiveMask(eventId, bits);
    }
    void SetDirectiveEnabled(uint32_t eventId, uint32_t index, uint32_t disabled) override {
        if (index > 0xFF || disabled > 0xFF)
            std::abort();
        Called();
        SeCliContext::SetDirectiveEnabled(eventId, index, disabled);
    }
    void AddEvent(uint32_t eventId, uint32_t flags, uint32_t value, uint32_t setId) override {
        if (flags > 0xFF)
            std::abort();
        Called();
        SeCliContext::AddEvent(eventId, flags, value, setId);
    }
    void SetEventReady(uint32_t eventId) override {
        Called();
        SeCliContext::SetEventReady(eventId);
    }
    void SetEventText(uint32_t eventId, const char16_t* text) override {
        unsigned length = 0;
        while (text && text[length])
            if (++length > SE_CLI_TEXT_CHARS)
                std::abort();
        Called();
        SeCliContext::SetEventText(eventId, text);
    }
    void RemoveEvent(uint32_t eventId) override {
        Called();
        SeCliContext::RemoveEvent(eventId);
    }

private:
    void Called() { ++calls; }
};

class CSeFuzzListener final : public SpecialEventClient::IContextNotify {
public:
    explicit CSeFuzzListener(const SeCliContext* events) : m_events(events) {}
    void OnEventReady(uint32_t eventId) override {
        const SeCliEvent* event = m_events->FindEvent(eventId);
        if (!event || !event->IsReady())
            std::abort();
    }
    void OnEventTextChanged(uint32_t eventId) override { OnEventReady(eventId); }
    void OnEventRemoved(uint32_t eventId) override {
        if (!m_events->FindEvent(eventId))
            std::abort();
    }

private:
    const SeCliContext* m_events;
};

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    seeds.Add(WldFuzz::Concat({Step(f.Selector(959), {3, 1, 0x80, 0x04, 9}), Step(f.Selector(956), {3, 2, 5, 6}),
                               Step(f.Selector(957), {3, 40}), Step(f.Selector(958), {3, 2, 9}),
                               Step(f.Selector(961), {3, 'N', 0, 'i', 0, 0, 0}), Step(f.Selector(960), {3}),
                               Step(f.Selector(960), {3}), Step(f.Selector(962), {3}), Step(f.Selector(962), {3})}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WldFuzz::StartFamily(&s_family, SE_MSG_FIRST, SE_MSG_LAST);
    if (s_family.count != 7)
        std::abort();
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SeCliContext* saved = SeCliContextGet();
    CSeFuzzContext context;
    CSeFuzzListener listener(&context);
    context.AddNotify(&listener);
    PropSet(PROP_SLOT_SPECIAL_EVENT_CLIENT, &context);
    const uint32_t handled = WldMsgGetHandled();
    WldFuzz::RunFamily(s_family, data, size);
    PropSet(PROP_SLOT_SPECIAL_EVENT_CLIENT, saved);
    context.RemoveNotify(&listener);
    // Every message the dispatcher took reached its operation.
    if (WldMsgGetHandled() - handled != context.calls)
        std::abort();
    if (context.GetEventCount() > context.calls)
        std::abort();
    return 0;
}
