// Arbitrary runs of the squad marker messages (963-965), the world clock
// (966), the vote messages (1002-1005) and the account's flags (11, which
// let the markers through) through the world dispatcher. After each run
// every marker slot is within the eight, the frame frees every ended vote
// and no running vote has more than 255 voters; a reset leaves none.

#include <cstdint>
#include <cstdlib>

#include "Vara/World/Squad/SquadCli.h"
#include "Vara/World/TimeOfDay/TimeOfDayCli.h"
#include "Vara/World/Vote/VoteCli.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

WldFuzz::CFamily s_family;

void AddIds(uint16_t first, uint16_t last) {
    for (uint32_t id = first; id <= last; ++id)
        if (WldMsgGetDef(id))
            s_family.ids[s_family.count++] = static_cast<uint16_t>(id);
}

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    // Flags 32 and 33 on, then a location, an agent and every marker.
    seeds.Add(WldFuzz::Concat({Step(f.Selector(11), {5, 0, 1, 12, 1, 1, 1}),
                               Step(f.Selector(963), {9, 2, 0, 0, 0, 128, 63, 0, 0, 0, 64, 0, 0, 64, 64, 7, 0, 0, 0}),
                               Step(f.Selector(964), {1, 3, 0, 44}), Step(f.Selector(964), {1, 5, 0, 44}),
                               Step(f.Selector(965), {4, 1, 2, 3, 4, 5, 6, 7, 8})}));
    // A vote started, chosen, left and ended twice; a clock set and stopped.
    seeds.Add(WldFuzz::Concat({Step(f.Selector(1002), {5, 3, 1, 3, 1, 2, 3}), Step(f.Selector(1003), {5, 2, 1}),
                               Step(f.Selector(1005), {5, 3}), Step(f.Selector(1004), {5, 1}),
                               Step(f.Selector(1004), {5, 1}), Step(f.Selector(966), {1, 0, 0, 128, 63, 1})}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WldFuzz::StartFamily(&s_family, 963, 966);
    AddIds(1002, 1005);
    AddIds(11, 11);
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WldFuzz::RunFamily(s_family, data, size);
    VoteClient::CContext* votes = VoteClientContext();
    votes->Advance();
    for (uint32_t id = 0; id < 256; ++id)
        if (const VoteClient::CVote* vote = votes->FindVote(id); vote && (vote->IsEnded() || vote->GetVoterCount() > 255))
            std::abort();
    votes->Reset();
    if (votes->GetVoteCount())
        std::abort();
    SquadClientContext()->SetAllMarkers(0, SquadMarkerState{});
    return 0;
}
