// Arbitrary runs of the item messages (706-729) with random item ids and
// definitions through the world dispatcher, against a live item table over
// generated content of every item type, with item agents in the world.
// Afterwards every item in the table is found by its id, has a definition,
// holds a stack of at most 250 and at most four infusions, and a tool's or
// gathering tool's uses part reads its definition.

#include <cstdlib>

#include "Services/File3/FileId.h"
#include "Engine/Agent/AgAgent.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "Vara/World/Item/ItCliContext.h"
#include "fuzz/Vara/World/Item/ItCliFuzzItems.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"
#include "tests/Vara/World/Item/ItCliTestItems.h"

namespace {

constexpr uint32_t PACK_FILE_ID = 0x3A100;
WldFuzz::CFamily s_family;

FuzzBytes Packed(uint32_t value) {
    FuzzBytes out;
    do {
        out.push_back(static_cast<uint8_t>((value & 0x7F) | (value > 0x7F ? 0x80 : 0)));
        value >>= 7;
    } while (value);
    return out;
}

FuzzBytes Join(std::initializer_list<FuzzBytes> parts) { return WldFuzz::Concat(parts); }

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    const FuzzBytes none = {0};  // no Guid
    // A stack made, changed to 250 and 251, flagged, timed and its status set.
    seeds.Add(Join({Step(f.Selector(721), Join({{1}, Packed(103), {0}, Packed(5), none})),
                    Step(f.Selector(710), Join({{1}, Packed(250)})), Step(f.Selector(710), Join({{1}, Packed(251)})),
                    Step(f.Selector(708), {1, 0x06}), Step(f.Selector(711), {1, 100}), Step(f.Selector(728), {1, 0})}));
    // A weapon with upgrades and infusions, changed, transmuted and reported twice.
    const FuzzBytes weapon = Join({{2}, Packed(118), {0}, {0}, {1}, Packed(117), {0}, {1}, {3}, {2}, Packed(117),
                                   Packed(217), none});
    seeds.Add(Join({Step(f.Selector(724), weapon), Step(f.Selector(727), Join({{2, 2}, Packed(217), {0, 1}, Packed(117)})),
                    Step(f.Selector(726), {2, 3}), Step(f.Selector(706), {2, 4}), Step(f.Selector(725), {2, 9}),
                    Step(f.Selector(724), weapon), Step(f.Selector(728), {2, 1})}));
    // Armour, a tool, a gathering tool and the item agent of item 40.
    seeds.Add(Join({Step(f.Selector(713), Join({{3}, Packed(100), {0, 1, 1, 0, 2, 0, 3, 0, 4, 0, 1, 0, 0, 0}, none})),
                    Step(f.Selector(707), {3, 9, 0, 9, 0, 9, 0, 9, 0}),
                    Step(f.Selector(723), Join({{4}, Packed(113), {0, 20}, none})), Step(f.Selector(729), {4, 19}),
                    Step(f.Selector(716), Join({{5}, Packed(106), {0, 1, 9}, none})), Step(f.Selector(729), {5, 2}),
                    Step(f.Selector(712), Join({{40}, Packed(114), {0}, none})),
                    Step(f.Selector(709), Join({{41}, FuzzBytes(16, 7)}))}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    chartest::AgentsStartup();  // before the family makes the process's property context
    WldFuzz::StartFamily(&s_family, 706, 729);
    chartest::AgentsStart();
    ItCliFuzz::LoadTestItems(PACK_FILE_ID);
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ItemClient::CContext* items = ItemClient::ItemClientContext();
    // Item 40 lies in the world as agent 41 whenever the input makes it.
    WldFuzz::RunFamily(s_family, data, size);
    if (items->GetItem(40) && !AgentGet(41)) {
        if (chartest::CreateKeyframed(41, ItemClient::AGENT_TYPE_ITEM, 40))
            (void)chartest::PostEvent(41, 0, {static_cast<uint8_t>(ItemClient::ITEM_AGENT_EVENT_BOUND)});
        WldFuzz::RunFamily(s_family, data, size);
    }
    unsigned count = 0;
    items->ForEachItem([&](ItemClient::CItem* item) {
        ++count;
        if (items->GetItem(item->GetId()) != item || !item->HasDef() ||
            item->GetStackQuantity() > ConstItem::MAX_STACK_QUANTITY)
            std::abort();
        if (const ItemClient::CUpgradeable* part = item->GetUpgradeable())
            if (part->GetInfusions().Count() > ITEM_CLI_INFUSIONS_MAX)
                std::abort();
        if (const ItemClient::CUses* uses = item->GetUses())
            if (uses->GetMaxUses() != item->GetDef().maxUses)
                std::abort();
    });
    if (count != items->GetItemCount())
        std::abort();
    chartest::RemoveAll();
    chartest::Collect();
    items->DestroyAll();
    return 0;
}
