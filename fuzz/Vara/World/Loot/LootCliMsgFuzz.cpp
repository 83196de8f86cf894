// Arbitrary runs of loot messages (735-745) through the world dispatcher:
// whatever the server sends, every lootable is found by its id and by its
// agent, the lootable being looted is one of them, and taking everything
// and shutting down leave nothing behind.

#include <cstdlib>

#include "Vara/World/Loot/LootCliContext.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

WldFuzz::CFamily s_family;

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    seeds.Add(WldFuzz::Concat({Step(f.Selector(735), {5, 40, 0}), Step(f.Selector(738), {5, 100, 0}),
                               Step(f.Selector(739), {5, 1, 30}), Step(f.Selector(742), {5, 2, 1}),
                               Step(f.Selector(740), {5, 9}), Step(f.Selector(743), {5, 3}),
                               Step(f.Selector(744), {5, 100}), Step(f.Selector(745), {5, 1, 2}),
                               Step(f.Selector(741), {5}), Step(f.Selector(737), {}), Step(f.Selector(736), {5})}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WldFuzz::StartFamily(&s_family, 735, 745);
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LootClient::CContext* loot = LootClient::LootClientContext();
    WldFuzz::RunFamily(s_family, data, size);
    if (LootClient::CLootable* looting = loot->GetLootingLootable()) {
        if (loot->GetLootable(looting->GetId()) != looting || !looting->IsLooting())
            std::abort();
        looting->TakeAll();
    }
    loot->ShutDown();
    if (loot->GetLootableCount() || loot->GetLootingLootable())
        std::abort();
    return 0;
}
