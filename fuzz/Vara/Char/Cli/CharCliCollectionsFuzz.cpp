// Random account unlock, PvP state, crafting, material storage, wallet,
// ladder season, transformation, survey, biography and instrument messages into a model of a local player
// (agent 40) and a second player: dye, minipet and PvP hero unlocks with
// random ids and word arrays, the PvP state's creation, updates and removal
// for either player, known recipes, stored counts, transformation slots,
// survey offers, biography answers and relayed instrument play, the
// wardrobe of a player character (unlock word arrays and single unlocks,
// equipped outfit, glider and mail carrier, dyes, the hidden flag) and the
// adventure with its leaderboard, objectives and results. Input: a sequence of steps, each a byte that
// picks a message, a length byte and that many body bytes, unpacked by the
// message's field list and handed to its handler as the game connection
// does. After each step the sets are walked and the requests asked; the
// model is emptied after each input, which leak checks then see.

#include <cstdint>
#include <cstdlib>

#include "Vara/Char/Cli/CharCliAdventure.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliCollections.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliPvp.h"
#include "Vara/Char/Cli/CharCliWardrobe.h"
#include "fuzz/Vara/Char/Cli/CharCliFuzzSupport.h"

namespace {

using namespace CharClient;
using namespace CharCliFuzz;

constexpr uint16_t IDS[] = {170, 171, 172, 264, 265, 270, 271, 382, 383, 384, 373, 374, 375, 376, 377, 378,
                            379, 380, 381, 313, 138, 139, 158, 159, 160, 161, 162, 163, 164, 165, 166, 250,
                            504, 505, 472, 255, 108, 109,
                            // Appended so that older seeds keep their steps.
                            179, 180, 181, 182, 256, 294, 295, 296, 297, 298, 299, 300, 463, 464,
                            17, 18, 19, 20, 21, 22, 23};
constexpr unsigned ID_COUNT = sizeof IDS / sizeof IDS[0];
// The largest data id of every unlock kind in this model.
constexpr uint32_t FUZZ_MAX_ID = 5000;

// Records of every kind exist unless the id is a multiple of 7; skins of
// ids not divisible by 3 are armor, with composite token id % 5 (0: none)
// and channel modes that reach the refused mode 3; outfit n holds n % 4
// skins from n on; dye n has the materials n, n + 1, n + 2; objectives and
// leaderboards follow the same rule.
class CFuzzWardrobe final : public IWardrobeContent, public IAdventureWorld {
public:
    bool FindSkin(uint32_t id, WardrobeSkinDef* out) override {
        *out = {id, id % 3 != 0, id % 6, id & 0x8, id % 5, {id % 11, 0, id % 13, 7}};
        return Has(id);
    }
    const WardrobeOutfitDef* FindOutfit(uint32_t id) override {
        for (uint32_t i = 0; i < 4; ++i)
            m_skins[i] = id + i;
        m_outfit = {id, id & 0x4, m_skins, id % 4};
        return Has(id) ? &m_outfit : nullptr;
    }
    bool HasGliderSkin(uint32_t id) override { return Has(id); }
    bool HasMailCarrier(uint32_t id) override { return Has(id); }
    uint32_t NextMailCarrier(uint32_t id) override { return id < 40 ? id + 1 : 0; }
    const WardrobeDyeDef* FindDye(uint32_t id) override {
        m_dye.id = id;
        for (unsigned mode = 0; mode < 3; ++mode)
            m_dye.variants[mode] = {{float(id + mode), 1, 0, 1, 1}};
        return Has(id) ? &m_dye : nullptr;
    }
    uint32_t GetDefaultDye() override { return 1; }
    uint32_t GetDefaultGliderSkin() override { return 2; }
    uint32_t GetDefaultMailCarrier() override { return 3; }
    bool IsMailCarrierUnlocked(uint32_t id) override { return id % 5 == 0; }
    uint32_t GetChannelMode(uint32_t slot, uint32_t a, uint32_t b, uint32_t token) override {
        return (slot + a + b + token) % 4;
    }
    uint32_t GetTeamColorDye(const CCharacter*, uint32_t slot) override { return slot * 5; }
    uint32_t GetTeamColorOption() override { return m_turn % 3; }
    EWardrobeMapKind GetMapKind() override { return static_cast<EWardrobeMapKind>(m_turn++ % 3); }
    bool HasControlledCharacter() override { return true; }
    bool IsWvwTeamMatch(const CCharacter*) override { return m_turn & 1; }
    uint32_t GetAttitudeToward(const CCharacter*) override { return m_turn % 2; }

    bool FindLeaderboard(uint32_t id, const char16_t** name) override {
        *name = id & 1 ? u"Leaderboard" : nullptr;
        return Has(id);
    }
    bool HasObjective(uint32_t id) override { return Has(id); }
    void OnAdventureStarted(uint32_t) override {}
    void ListenToObjective(uint32_t, CAdventureMgr*, bool) override {}

private:
    static bool Has(uint32_t id) { return id && id % 7 != 0; }
    uint32_t m_skins[4] = {};
    WardrobeOutfitDef m_outfit = {};
    WardrobeDyeDef m_dye = {};
    uint32_t m_turn = 0;
};
CFuzzWardrobe s_wardrobe;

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
    const CharMsgSrv379_ratings ratings[5] = {{1}, {2}, {3}, {4}, {5}};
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
                    Step(CharMsgSrv379{379, 1, ratings}), Step(CharMsgSrv380{380}), Step(CharMsgSrv381{381, 1, 4, 2}),
                    Step(CharMsgSrv376{376, 1}), Step(CharMsgSrv376{376, 1}), Step(CharMsgSrv375{375, 2, 0, 0, 0, 0, 0, upgrades})}));
    const CharMsgSrv464_unlockBits skins[2] = {{0x6}, {0x80000000}};
    const CharMsgSrv298_unlockBits outfits[1] = {{0x3F0}};
    const CharMsgSrv182_unlockBits gliders[1] = {{0xF}};
    seeds.Add(Join({Step(CharMsgSrv464{464, HERO, 2, skins}), Step(CharMsgSrv463{463, 301}),
                    Step(CharMsgSrv298{298, HERO, 1, outfits}), Step(CharMsgSrv299{299, 9}),
                    Step(CharMsgSrv296{296, HERO, 5}), Step(CharMsgSrv296{296, HERO, 6}),
                    Step(CharMsgSrv294{294, HERO, 11, 0, 12, 1}), Step(CharMsgSrv300{300, HERO, 1}),
                    Step(CharMsgSrv182{182, HERO, 1, gliders}), Step(CharMsgSrv181{181, 40}),
                    Step(CharMsgSrv179{179, HERO, 3}), Step(CharMsgSrv180{180, HERO, 5, 6, 0, 0}),
                    Step(CharMsgSrv256{256, HERO, 10}), Step(CharMsgSrv297{297, HERO}), Step(CharMsgSrv295{295, HERO}),
                    Step(CharMsgSrv19{19, 5}), Step(CharMsgSrv21{21, 3}), Step(CharMsgSrv21{21, 4}),
                    Step(CharMsgSrv17{17}), Step(CharMsgSrv22{22, 9}), Step(CharMsgSrv23{23, 100, 5}),
                    Step(CharMsgSrv18{18, 2}), Step(CharMsgSrv19{19, 6})}));
}

// The wardrobe's questions: every walk ends, materials of every outfit skin.
void AskWardrobe(CPlayer* player) {
    CCharacter* character = player->GetCharOwned();
    CWardrobeMgr* wardrobe = character ? character->FindWardrobeMgr() : nullptr;
    if (!wardrobe)
        return;
    unsigned walked = 0;
    for (uint32_t skin = wardrobe->GetFirstUnlockedSkin(); skin && walked < 0x10000;
         skin = wardrobe->GetNextUnlockedSkin(skin), ++walked) {
        if (!wardrobe->IsSkinUnlocked(skin))
            std::abort();
        WardrobeMaterial materials[WARDROBE_COLOR_SLOTS];
        (void)wardrobe->GetSkinMaterials(walked, skin, skin, materials, WARDROBE_COLOR_SLOTS, walked % 4);
    }
    for (uint32_t outfit = wardrobe->GetFirstUnlockedOutfit(); outfit && walked < 0x20000;
         outfit = wardrobe->GetNextUnlockedOutfit(outfit), ++walked)
        (void)wardrobe->IsOutfitAvailable(outfit);
    for (uint32_t slot = 0; slot < 6; ++slot)
        (void)wardrobe->GetOutfitSkin(slot);
    uint32_t dyes[WARDROBE_COLOR_SLOTS];
    wardrobe->GetOutfitDyes(dyes);
    wardrobe->GetGliderDyes(dyes);
    (void)wardrobe->HasAnyOutfit();
    (void)wardrobe->HasOtherMailCarrier();
    (void)wardrobe->IsGliderSkinUnlocked(wardrobe->GetEquippedGliderSkin());
    for (const CUnlockBits* bits : {&wardrobe->GetSkins(), &wardrobe->GetOutfits(), &wardrobe->GetGliderSkins()})
        if (bits->GetWordCount() > 0x10000)
            std::abort();
    const CAdventureMgr& adventure = player->GetAdventureMgr();
    for (unsigned i = 0; i < adventure.GetObjectiveCount(); ++i)
        (void)adventure.GetAdventureResult(adventure.GetObjectives()[i]);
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
    AskWardrobe(player);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked(MakeSeeds);
    Startup({});
    CharUnlockSetLimitSource([](uint32_t) { return FUZZ_MAX_ID; });
    CharCollectionSetContentCheck([](uint32_t, uint32_t id) { return id % 7 != 0; });
    CharSetWardrobeContent(&s_wardrobe);
    CharSetAdventureWorld(&s_wardrobe);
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
