// Arbitrary runs of server-marker messages (770-776) through the world
// dispatcher, with the markers advanced between runs: every agent's top
// marker is one of its own, and every marker stays finite.

#include <cmath>

#include "Vara/World/Marker/MkrCliContext.h"
#include "Vara/World/Marker/MkrCliMsg.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

WldFuzz::CFamily s_family;
// Definition ids start at one and index this table less one, so id 2 is s_defs[1]. A new row needs
// the next id and a wider test in FindDef.
const MarkerClient::MarkerDef s_defs[2] = {{1, nullptr, u"a.tex", 0, 0, false}, {2, u"b.tex", u"b.tex", 0, 0, true}};
// An id outside the table, such as 0 or 3, gives null, so a run can also name markers that have no
// definition.
const MarkerClient::MarkerDef* FindDef(uint32_t id) { return id == 1 || id == 2 ? &s_defs[id - 1] : nullptr; }

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    FuzzBytes agent = {4, 1, 2, 4, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
    agent.insert(agent.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0, 0});
    FuzzBytes position = {8, 2, 1, 8, 0, 1, 0x81, 0x80, 0x80, 0x80, 0x08};
    position.insert(position.end(), {0, 0, 0, 0, 0x20, 0x41, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0});
    seeds.Add(WldFuzz::Concat({Step(f.Selector(770), agent), Step(f.Selector(771), position),
                               Step(f.Selector(773), {2, 3}), Step(f.Selector(774), {2, 5}),
                               Step(f.Selector(776), {2, 0, 9, 0, 0, 0x20, 0x41, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
                               Step(f.Selector(772), {40, 1})}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The family starts first because MakeSeeds asks s_family for its selectors.
    WldFuzz::StartFamily(&s_family, 770, 776);
    MkrCliSetDefFinder(&FindDef);
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MarkerClient::CContext* context = MarkerClientContext();
    WldFuzz::RunFamily(s_family, data, size);
    // Eight steps of 0.1 move the markers on by 0.8 in all before they are checked.
    for (int i = 0; i < 8; ++i)
        context->Advance(0.1f);
    uint32_t cursor = 0;
    while (const MarkerClient::CMarker* marker = context->NextMarker(&cursor)) {
        const MarkerClient::MarkerPoint at = marker->GetPosition();
        if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z))
            std::abort();
        // Two listed markers that claim the same agent cannot both pass, since the lookup gives
        // back one pointer.
        if (marker->IsAgentMarker() && context->GetAgentMarker(marker->GetAgentId()) != marker)
            std::abort();
    }
    // The context outlives the call, so it is emptied here to keep one input's markers out of the
    // next.
    context->Reset();
    return 0;
}
