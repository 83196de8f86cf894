// Random account unlock, PvP state, crafting, material storage, wallet,
// ladder season, transformation, survey, biography and instrument messages into a model of a local player
// (agent 40) and a second player: dye, minipet and PvP hero unlocks with
// random ids and word arrays, the PvP state's creation, updates and removal
// for either player, known recipes, stored counts, transformation slots,
// survey offers, biography answers and relayed instrument play. Input: a sequence of steps, each a byte that
// picks a message, a length byte and that many body bytes, unpacked by the
// message's field list and handed to its handler as the game connection
// does. After each step the sets are walked and the requests asked; the
// model is emptied after each input, which leak checks then see.

#include <cstdint>
#include <cstdlib>

#include "Vara/Char/Cli/CharCliCollections.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliPvp.h"
#include "fuzz/Vara/Char/Cli/CharCliFuzzSupport.h"

namespace {

using namespace CharClient;
using namespace CharCliFuzz;

constexpr uint16_t IDS[] = {170, 171, 172, 264, 265, 270, 271, 382, 383, 384, 373, 374, 375, 376, 377, 378,
                            379, 380, 381, 313, 138, 139, 158, 159, 160, 161, 162, 163, 164, 165, 166, 250,
                            504, 505, 472, 255, 108, 109};
constexpr unsigned ID_COUNT = sizeof IDS / sizeof IDS[0];
// The largest data id of every unlock kind in this model.
constexpr uint32_t FUZZ_MAX_ID = 5000;

template <class R>
FuzzBytes Step(const R& record) {
    return CharCliFuzz::Step(record, static_cast<uint16_t>(FamilyIndex(IDS, ID_COUNT, record.msgId)), 1);
}

void MakeSeeds(CFuzzSeeds& seeds) {
    const CharMsgSrv171_bits dyes[2] = {{0x6}, {0x80000000}};
    const CharMsgSrv271_unlockBits minipets[1] = {{1u << 12}};
    const CharMsgSrv383_heroes heroes[1] = {{0x10}};
    seeds.Add(Join({Step(CharMsgSrv171{171, 2, dyes}), Step(CharMsgSrv172{172, 999}), Step(CharMsgSrv170{170, 2}),
                    Step(CharMsgSrv271{271, 1, minipets}), Step(CharMsgSrv265{265, 12}), Step(CharMsgSrv270{270, 9}),
                    Step(CharMsgSrv264{264, 1}), Step(CharMsgSrv383{383, 1, heroes}), Step(CharMsgSrv384{384, 7}),
                    Step(CharMsgSrv382{382, 4})}));
    const CharMsgSrv375_upgrades upgrades[4] = {{1}, {0}, {3}, {77}};
    const CharMsgSrv379_v1 block[5] = {{1}, {2}, {3}, {4}, {5}};
    const CharMsgSrv139_bits present[1] = {{3}};
    const CharMsgSrv139_collectibles counts[2] = {{11}, {1}};
    const CharMsgSrv160_recipes recipes[2] = {{70}, {71}};
    seeds.Add(Join({Step(CharMsgSrv139{139, 7, 1, present, 2, counts}), Step(CharMsgSrv138{138, 7, 0, 0}),
                    Step(CharMsgSrv158{158, 1, 3}), Step(CharMsgSrv160{160, 1, 2, recipes}),
                    Step(CharMsgSrv163{163, 1, 3}), Step(CharMsgSrv164{164, 1, 1, 300, 0}),
                    Step(CharMsgSrv166{166, 4, 500}), Step(CharMsgSrv250{250, 1, 30, 5, 6}),
                    Step(CharMsgSrv504{504, HERO, 10, 0}), Step(CharMsgSrv505{505, HERO, 20}),
                    Step(CharMsgSrv504{504, HERO, 0, 2})}));
    seeds.Add(Join({Step(CharMsgSrv375{375, 1, 5, 6, 1, 1, 9, upgrades}), Step(CharMsgSrv375{375, 1, 5, 6, 1, 1, 9, upgrades}),
                    Step(CharMsgSrv373{373, 1, 2}), Step(CharMsgSrv377{377, 1, 4}), Step(CharMsgSrv378{378, 1, 2, 3, 0}),
                    Step(CharMsgSrv379{379, 1, block}), Step(CharMsgSrv380{380}), Step(CharMsgSrv381{381, 1, 4, 2}),
                    Step(CharMsgSrv376{376, 1}), Step(CharMsgSrv376{376, 1}), Step(CharMsgSrv375{375, 2, 0, 0, 0, 0, 0, upgrades})}));
}

// The managers' questions after every step.
void Ask(CContext* context) {
    CPlayer* player = context->GetControlledPlayer();
    if (!player)
        return;
    const CDyeMgr& dyes = player->GetDyeMgr();
    unsigned walked = 0;
    for (uint32_t dye = dyes.FirstUnlockedDye(); dye && walked < 0x10000; dye = dyes.NextUnlockedDye(dye), ++walked)
        if (!dyes.IsDyeUnlocked(dye))
            std::abort();
    const CMinipetCollection& minipets = player->GetMinipetCollection();
    // A replaced set may leave the summoned minipet locked: the server decides.
    (void)minipets.CanSummonMinipet(minipets.GetSummonedMinipet());
    const CPvpHeroCollection& heroes = player->GetPvpHeroCollection();
    (void)heroes.CanSelectHero(heroes.GetSelectedHero());
    for (const CUnlockBits* bits : {&dyes.GetUnlocks(), &minipets.GetUnlocks(), &heroes.GetUnlocks()})
        if (bits->GetWordCount() > 0x10000)
            std::abort();
    const CCraftingMgr& crafting = player->GetCraftingMgr();
    uint32_t cursor = 0;
    (void)crafting.NextKnownRecipe(&cursor);
    (void)crafting.GetCraftProgress();
    uint32_t slot = 0;
    if (player->GetTransformationMgr().GetActive(&slot) && slot >= TRANSFORMATION_SLOTS)
        std::abort();
    (void)player->GetCollectionMgr().GetStoredSlotCount(7);
    if (CPvpMgr* pvp = player->GetPvpMgr()) {
        (void)pvp->GetRating(pvp->GetChoiceA() % 8);
        (void)pvp->GetWeaponUpgrade(pvp->GetChoiceB() % 8);
        (void)pvp->CanChange();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked(MakeSeeds);
    Startup({});
    CharUnlockSetLimitSource([](uint32_t) { return FUZZ_MAX_ID; });
    CharCollectionSetContentCheck([](uint32_t, uint32_t id) { return id % 7 != 0; });
    PropContextForProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CContext* context = CharClientContext();
    CreateHero(context);
    CDelivery delivery;
    ForEachStep(data, size, 1, [&](uint16_t word, const uint8_t* body, uint8_t length) {
        delivery.Deliver(IDS[word % ID_COUNT], body, length);
        Ask(context);
    });
    Empty(context);
    return 0;
}
