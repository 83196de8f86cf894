// Arbitrary runs of world-event messages (584-604) through the world
// dispatcher: the events stay in key order, and the sub-event index never
// hands out an event the context no longer holds.

#include "Vara/World/Event/EvtCliContext.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

WldFuzz::CFamily s_family;

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    // 591: key, empty name, second text "x", server byte, creation flags 0x40, icon 0.
    const FuzzBytes add = Step(f.Selector(591), {5, 0, 0, 'x', 0, 0, 0, 3, 0x40, 0, 0});
    // Key 6 is one above the first event's key, so the lookup of key + 1 in the test also gets
    // tried on a key that was sent.
    const FuzzBytes addSub = Step(f.Selector(591), {6, 0, 0, 0, 0, 1, 0, 0, 0});
    // The later steps all name key 5, so the add has to come first for them to find an event.
    seeds.Add(WldFuzz::Concat({add, addSub, Step(f.Selector(599), {5, 9}), Step(f.Selector(592), {5}),
                               Step(f.Selector(586), {5, 1}), Step(f.Selector(589), {5}),
                               Step(f.Selector(588), {5, 2, 1})}));
    seeds.Add(WldFuzz::Concat({add, Step(f.Selector(584), {5, 3}), Step(f.Selector(598), {5, 2, 0, 0}),
                               Step(f.Selector(597), {5, '1', 0, 0, 0}), Step(f.Selector(601), {5, 1}),
                               Step(f.Selector(602), {'M', 0, 0, 0}), Step(f.Selector(594), {5, 1})}));
    seeds.Add(WldFuzz::Concat({add, Step(f.Selector(587), {5, 100, 2, 3, 10, 4, 20, 1, 77, 2, 1, 2}),
                               Step(f.Selector(600), {5}), Step(f.Selector(604), {5, 9}),
                               Step(f.Selector(603), {2})}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The family must be started before the seeds are made, because MakeSeeds asks it for
    // selectors.
    WldFuzz::StartFamily(&s_family, 584, 604);
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WldFuzz::RunFamily(s_family, data, size);
    EventClient::CContext* context = EventClientContext();
    // The walk starts from cursor 0, and GetNextEvent moves the cursor on until it returns null.
    uint32_t cursor = 0, previous = 0;
    bool first = true;
    while (EventClient::CEvent* event = context->GetNextEvent(&cursor)) {
        // Only a falling key aborts; equal neighbours pass this check.
        if (!first && event->GetEventKey() < previous)
            std::abort();
        first = false;
        previous = event->GetEventKey();
        // Looks up the event's own key and the one above it: event 5 asks for 5 and 6. The sum is
        // unsigned, so the highest key wraps to 0. A null owner list means there is nothing to
        // check.
        for (uint32_t key : {event->GetEventKey(), event->GetEventKey() + 1})
            if (const TArray<EventClient::CEvent*>* owners = context->FindSubEventOwners(key))
                for (unsigned i = 0; i < owners->Count(); ++i) {
                    // A cursor of its own, restarted for each owner, leaves the outer walk where
                    // it was.
                    uint32_t walk = 0;
                    bool held = false;
                    while (EventClient::CEvent* other = context->GetNextEvent(&walk))
                        held |= other == (*owners)[i];
                    // Owners are only compared by address, never read through, so a stale pointer
                    // ends in this abort and not in a read of freed memory.
                    if (!held)
                        std::abort();
                }
    }
    // Clears the events so that each input starts without those of the last one.
    context->Reset();
    return 0;
}
