// Arbitrary runs of point-of-interest messages (880-885) through the world
// dispatcher, with the shrine queries asked between runs: whatever the
// server sends, every registered point has a finite position and the
// nearest shrine is one of the registered points.

#include <cmath>

#include "Vara/World/Poi/PoiCliContext.h"
#include "Vara/World/Poi/PoiCliMsg.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

WldFuzz::CFamily s_family;

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    seeds.Add(WldFuzz::Concat({Step(f.Selector(880), {7, 0, 0, 0x20, 0x41, 0, 0, 0x20, 0x41, 0, 0, 0, 0, 0, 1, 3}),
                               Step(f.Selector(881), {1, 0x81}), Step(f.Selector(883), {1, 7}),
                               Step(f.Selector(882), {7, 0}), Step(f.Selector(884), {7, 2, 1, 0}),
                               Step(f.Selector(885), {})}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WldFuzz::StartFamily(&s_family, 880, 885);
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PointOfInterestClient::CContext* context = PoiClientContext();
    WldFuzz::RunFamily(s_family, data, size);
    uint32_t cursor = 0;
    while (const PointOfInterestClient::CPointOfInterest* poi = context->NextPointOfInterest(&cursor)) {
        PointOfInterestClient::SectionPoint at;
        poi->GetPosition(&at);
        if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z))
            std::abort();
        (void)context->IsUnlocked(poi->GetDataId());
    }
    if (const PointOfInterestClient::CPointOfInterest* nearest = context->FindNearestResShrine({0, 0, 0}, 1))
        if (context->FindPointOfInterest(nearest->GetDataId()) != nearest)
            std::abort();
    (void)context->HasAvailableResShrine();
    context->Reset();
    return 0;
}
