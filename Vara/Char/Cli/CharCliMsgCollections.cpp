// Handlers of the account unlock messages of the controlled player (dyes,
// minipets and PvP heroes; word arrays replace a set as sent) and of the
// players' account bonuses, instruments, crafting, material storage, biography answers, wallets, ladder seasons and PvP state, the
// adventure of the controlled player and the wardrobes of player characters.

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliCollections.h"
#include "Vara/Char/Cli/CharCliCurrency.h"
#include "Vara/Char/Cli/CharCliMsgInt.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliPvp.h"
#include "Vara/Char/Cli/CharCliWardrobe.h"

using namespace CharClient;

namespace {

// The largest word array of these messages (message 171's 8-bit count).
constexpr unsigned UNLOCK_WORDS_MAX = 0xFFFF;

// Copies the message's unaligned words out, then hands them on.
template <class E, class F>
void WithWords(const E* entries, unsigned count, F use) {
    // The entries are copied as raw 32-bit words, which is right only if each is exactly four
    // bytes with no other field.
    static_assert(sizeof(E) == sizeof(uint32_t));
    TArray<uint32_t> words;
    // The copy is as long as the clamped count, so memcpy below uses words.Count() and not the
    // count passed in.
    words.SetCount(count < UNLOCK_WORDS_MAX ? count : UNLOCK_WORDS_MAX);
    // An empty array skips the copy but not the call below: a replace message without words still
    // reaches its manager with a count of zero.
    if (count)
        std::memcpy(words.Data(), entries, words.Count() * sizeof(uint32_t));
    // The words are freed on return, so the callback must use or copy them during the call and not
    // keep the pointer.
    use(words.Data(), words.Count());
}

// Always logs a missing controlled player. Handlers therefore need no drop of their own for a null
// result.
CPlayer* Controlled(uint32_t msgId) { return CharMsgControlledPlayer(msgId, true); }

// ---- Dyes ----

bool Recv170(void*, const void* r) {
    if (CPlayer* player = Controlled(170))
        player->GetDyeMgr().RemoveDye(CharMsgRecord<CharMsgSrv170>(r).bit);
    return true;
}

bool Recv171(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv171>(r);
    // WithWords first copies the words to aligned memory; the lambda then passes them to the
    // manager as a full replacement, not as additions to the set.
    if (CPlayer* player = Controlled(171))
        WithWords(m.bits, m.bitsCount, [&](const uint32_t* w, unsigned n) { player->GetDyeMgr().ReplaceDyes(w, n); });
    return true;
}

bool Recv172(void*, const void* r) {
    CPlayer* player = Controlled(172);
    // The player test comes first for two reasons: it guards the call, and it keeps a missing
    // player, already counted by Controlled, from being counted again. The other handlers of this
    // form rely on the same order.
    if (player && !player->GetDyeMgr().UnlockDye(CharMsgRecord<CharMsgSrv172>(r).bit))
        return CharMsgDrop(172, "dye id within the content");
    return true;
}

// ---- Minipets ----

bool Recv264(void*, const void* r) {
    if (CPlayer* player = Controlled(264))
        player->GetMinipetCollection().SetOptionFromServer(CharMsgRecord<CharMsgSrv264>(r).flag != 0);
    return true;
}

bool Recv265(void*, const void* r) {
    CPlayer* player = Controlled(265);
    // By the check text, id 0 is accepted and any other id has to be unlocked already, so an
    // unlock must arrive before the message that summons it.
    if (player && !player->GetMinipetCollection().SetSummoned(CharMsgRecord<CharMsgSrv265>(r).minipetId))
        return CharMsgDrop(265, "!minipetDataId || m_minipetUnlocks.BitTest(minipetDataId)");
    return true;
}

bool Recv270(void*, const void* r) {
    CPlayer* player = Controlled(270);
    // Here id 0 is refused, unlike in message 265, where it is allowed.
    if (player && !player->GetMinipetCollection().UnlockMinipet(CharMsgRecord<CharMsgSrv270>(r).minipetId))
        return CharMsgDrop(270, "minipetDataId != 0 and within the content");
    return true;
}

bool Recv271(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv271>(r);
    if (CPlayer* player = Controlled(271))
        WithWords(m.unlockBits, m.unlockBitsCount,
                  [&](const uint32_t* w, unsigned n) { player->GetMinipetCollection().ReplaceMinipets(w, n); });
    return true;
}

// ---- PvP heroes ----

bool Recv382(void*, const void* r) {
    CPlayer* player = Controlled(382);
    // SetSelected judges the hero id; a refusal is logged under the text below.
    if (player && !player->GetPvpHeroCollection().SetSelected(CharMsgRecord<CharMsgSrv382>(r).heroId))
        return CharMsgDrop(382, "heroDef");
    return true;
}

bool Recv383(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv383>(r);
    if (CPlayer* player = Controlled(383))
        WithWords(m.heroes, m.heroesCount,
                  [&](const uint32_t* w, unsigned n) { player->GetPvpHeroCollection().ReplaceHeroes(w, n); });
    return true;
}

bool Recv384(void*, const void* r) {
    CPlayer* player = Controlled(384);
    // Adds one hero, whereas message 383 replaces the whole set.
    if (player && !player->GetPvpHeroCollection().UnlockHero(CharMsgRecord<CharMsgSrv384>(r).heroId))
        return CharMsgDrop(384, "heroDef within the content");
    return true;
}

// ---- Crafting ----

CCraftingMgr* Crafting(uint32_t msgId, uint32_t playerId) {
    // For messages that name their player. An unknown one is already logged and counted, so
    // callers treat null as handled.
    CPlayer* player = CharMsgPlayer(msgId, playerId);
    return player ? &player->GetCraftingMgr() : nullptr;
}

bool Recv158(void*, const void* r) {
    if (CCraftingMgr* crafting = Crafting(158, CharMsgRecord<CharMsgSrv158>(r).playerId))
        crafting->StartKnownRecipes();
    return true;
}

bool Recv159(void*, const void* r) {
    // The result is unused: the lookup runs only so that an unknown player is logged and counted.
    // No crafting state changes.
    Crafting(159, CharMsgRecord<CharMsgSrv159>(r).playerId);
    return true;
}

bool Recv160(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv160>(r);
    CCraftingMgr* crafting = Crafting(160, m.playerId);
    if (!crafting)
        return true;
    // WithWords returns nothing, so the lambda reports through this variable. It starts false and
    // takes the manager's answer, because the callback runs even for an empty list.
    bool appended = false;
    WithWords(m.recipes, m.recipesCount,
              [&](const uint32_t* w, unsigned n) { appended = crafting->AppendKnownRecipes(w, n); });
    if (!appended)
        return CharMsgDrop(160, "known recipes within the content");
    return true;
}

bool Recv161(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv161>(r);
    CCraftingMgr* crafting = Crafting(161, m.playerId);
    // Learns a single recipe; a refused id is logged, a missing player was logged by the lookup.
    if (crafting && !crafting->LearnRecipe(m.recipeId))
        return CharMsgDrop(161, "craftingRecipeDef");
    return true;
}

bool Recv162(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv162>(r);
    CCraftingMgr* crafting = Crafting(162, m.playerId);
    if (!crafting)
        return true;
    bool set = false;
    // The calls are nested so that both copies, recipe ids and flag words, are alive together when
    // SetRecipeFlags runs. One after the other, the first array would be freed before the second
    // was ready.
    WithWords(m.recipes, m.recipesCount, [&](const uint32_t* ids, unsigned idCount) {
        WithWords(m.bits, m.bitsCount, [&](const uint32_t* words, unsigned wordCount) {
            set = crafting->SetRecipeFlags(ids, idCount, words, wordCount);
        });
    });
    if (!set)
        return CharMsgDrop(162, "craftingRecipeDef");
    return true;
}

bool Recv163(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv163>(r);
    if (CCraftingMgr* crafting = Crafting(163, m.playerId))
        crafting->SetActiveDisciplines(m.value);
    return true;
}

bool Recv164(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv164>(r);
    CCraftingMgr* crafting = Crafting(164, m.playerId);
    // The discipline comes from the message, and the manager refuses one out of range.
    if (crafting && !crafting->SetExperience(m.discipline, m.a, m.b))
        return CharMsgDrop(164, "discipline < Content::CRAFTING_DISCIPLINES");
    return true;
}

bool Recv165(void*, const void* r) {
    if (CCraftingMgr* crafting = Crafting(165, CharMsgRecord<CharMsgSrv165>(r).playerId))
        crafting->EndCraft();
    return true;
}

// ---- Material storage ----

bool Recv138(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv138>(r);
    if (CPlayer* player = Controlled(138))
        player->GetCollectionMgr().SetStoredCount(m.collectionId, m.a, m.b);
    return true;
}

bool Recv139(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv139>(r);
    CPlayer* player = Controlled(139);
    if (!player)
        return true;
    // Copied one by one because WithWords takes only four-byte entries and these become 16-bit
    // values. The collectibleId field of each entry is what is passed as the count.
    TArray<uint16_t> counts;
    counts.SetCount(m.collectiblesCount);
    for (unsigned i = 0; i < m.collectiblesCount; ++i)
        counts[i] = m.collectibles[i].collectibleId;
    bool added = false;
    WithWords(m.bits, m.bitsCount, [&](const uint32_t* w, unsigned n) {
        // Both arrays go over in one call, since by the check text the counts have to match the
        // slots that the bits describe.
        added = player->GetCollectionMgr().AddCollection(m.collectionId, w, n, counts.Data(), counts.Count());
    });
    if (!added)
        return CharMsgDrop(139, "a new collection whose counts match its slots");
    return true;
}

// ---- Account bonuses ----

bool Recv81(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv81>(r);
    CPlayer* player = CharMsgPlayer(81, m.playerId);
    if (!player)
        return true;
    // The message interleaves ids and values, while the manager wants two parallel arrays:
    // values[i] belongs to ids[i]. memcpy reads the fields without relying on their alignment, for
    // the float as well.
    uint32_t ids[256];
    float values[256];
    for (unsigned i = 0; i < m.scoresCount; ++i) {
        std::memcpy(&ids[i], &m.scores[i].id, sizeof ids[i]);
        std::memcpy(&values[i], &m.scores[i].value, sizeof values[i]);
    }
    player->GetAccountBonusMgr().SetBonuses(ids, values, m.scoresCount);
    return true;
}

// ---- Instruments ----

bool Recv108(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv108>(r);
    if (CPlayer* player = CharMsgPlayer(108, m.playerId))
        player->GetInstrumentMgr().RelayNote(m.a, m.b, m.c, true);
    return true;
}

bool Recv109(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv109>(r);
    if (CPlayer* player = CharMsgPlayer(109, m.playerId))
        player->GetInstrumentMgr().RelayNote(m.a, m.b, 0, false);
    return true;
}

// ---- Biography answers ----

bool Recv255(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv255>(r);
    CPlayer* player = Controlled(255);
    if (!player)
        return true;
    // The answers are single bytes, so they are copied to a byte array and not through WithWords.
    uint8_t ids[256];
    for (unsigned i = 0; i < m.answersCount; ++i)
        ids[i] = m.answers[i].answer;
    // Replaces all answers at once; a refusal is logged with the manager's check.
    if (!player->GetMadLibMgr().ReplaceAnswers(ids, m.answersCount))
        return CharMsgDrop(255, "madLib");
    return true;
}

// ---- Currencies and ladder seasons ----

bool Recv166(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv166>(r);
    CPlayer* player = Controlled(166);
    // The portal reports the portal wallet's amount.
    if (player && !CCurrencyMgr::IsConfiguredCurrency(CURRENCY_CONFIG_PORTAL_WALLET, m.a))
        player->GetCurrencyMgr().SetCurrencyAmount(m.a, m.b);
    return true;
}

bool Recv250(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv250>(r);
    CPlayer* player = CharMsgPlayer(250, m.playerId);
    if (!player)
        return true;
    // The season is checked against the content first, since SetSeasonProgress gives no result
    // that could be tested afterwards.
    if (!CharCollectionContentHas(CONTENT_TYPE_LADDER_SEASON, m.seasonId))
        return CharMsgDrop(250, "progress.seasonDef");
    player->GetLadderMgr().SetSeasonProgress(m.seasonId, m.a, m.b);
    return true;
}

// ---- PvP state ----

// The PvP manager of the message's player; null (dropped) without one.
CPvpMgr* PvpTarget(uint32_t msgId, uint32_t playerId) {
    CPlayer* player = CharMsgPlayer(msgId, playerId);
    if (!player)
        return nullptr;
    // A known player may have no PvP state yet. That is a separate drop, and the null manager is
    // then returned, so callers need one test for both cases.
    if (!player->GetPvpMgr())
        CharMsgDrop(msgId, "m_pvpMgr");
    return player->GetPvpMgr();
}

bool Recv373(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv373>(r);
    if (CPvpMgr* pvp = PvpTarget(373, m.playerId))
        pvp->SetChoiceA(m.recordId);
    return true;
}

bool Recv374(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv374>(r);
    if (CPvpMgr* pvp = PvpTarget(374, m.playerId))
        pvp->SetChoiceB(m.recordId);
    return true;
}

// The full state: a second one replaces the manager (its listeners hear it go).
bool Recv375(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv375>(r);
    CPlayer* player = CharMsgPlayer(375, m.playerId);
    if (!player)
        return true;
    if (player->GetPvpMgr()) {
        // Logged directly and not through CharMsgDrop, because the message is still applied and
        // must not raise the drop count.
        DataCheckFailed(__FILE__, __LINE__, "character message 375: player %u has a PvP state; replaced",
                        uint32_t{m.playerId});
        // The old manager has to go before CreatePvpMgr makes the new one, so that nothing of the
        // earlier state is carried over. Pointers to the old manager are invalid from here on.
        player->DestroyPvpMgr();
    }
    CPvpMgr* pvp = player->CreatePvpMgr();
    pvp->SetPair(m.a, m.b, m.c != 0);
    pvp->SetChoiceB(m.recordB);
    pvp->SetChoiceA(m.recordA);
    for (uint32_t i = 0; i < PVP_WEAPON_UPGRADE_SLOTS; ++i) {
        uint32_t id = 0;
        // Read with memcpy because the field may be unaligned in the record. The index stays below
        // the slot count, so SetWeaponUpgrade's result is not tested here as it is for message
        // 381.
        std::memcpy(&id, &m.upgrades[i].recordId, sizeof id);
        pvp->SetWeaponUpgrade(i, id);
    }
    return true;
}

bool Recv376(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv376>(r);
    CPlayer* player = CharMsgPlayer(376, m.playerId);
    // Destroying a state that does not exist is a drop, though an unknown player was already
    // reported by the lookup.
    if (player && !player->DestroyPvpMgr())
        return CharMsgDrop(376, "m_pvpMgr");
    return true;
}

bool Recv377(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv377>(r);
    if (CPvpMgr* pvp = PvpTarget(377, m.playerId))
        pvp->SetRecordC(m.value);
    return true;
}

bool Recv378(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv378>(r);
    if (CPvpMgr* pvp = PvpTarget(378, m.playerId))
        pvp->SetPair(m.a, m.b, m.c != 0);
    return true;
}

bool Recv379(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv379>(r);
    CPvpMgr* pvp = PvpTarget(379, m.playerId);
    if (!pvp)
        return true;
    uint32_t ratings[PVP_RATING_TYPES];
    // Copies PVP_RATING_TYPES words in one block, so the message's array must hold at least that
    // many. The local copy gives SetRatings aligned memory.
    std::memcpy(ratings, m.ratings, sizeof ratings);
    pvp->SetRatings(ratings);
    return true;
}

// Carries no player: the controlled player's.
bool Recv380(void*, const void*) {
    CPlayer* player = Controlled(380);
    if (!player)
        return true;
    // PvpTarget cannot serve here, as it needs a player id from the message; its second check is
    // repeated by hand.
    if (!player->GetPvpMgr())
        return CharMsgDrop(380, "m_pvpMgr");
    player->GetPvpMgr()->RaiseEvent();
    return true;
}

bool Recv381(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv381>(r);
    CPvpMgr* pvp = PvpTarget(381, m.playerId);
    // The slot index comes from the message, so a refusal by the manager is logged. The pvp test
    // keeps a target that was already dropped from being counted twice.
    if (pvp && !pvp->SetWeaponUpgrade(m.index, m.recordId))
        return CharMsgDrop(381, "upgrade < arrsize(m_weaponUpgrades)");
    return true;
}

// ---- Adventures ----

bool Recv17(void*, const void*) {
    if (CPlayer* player = Controlled(17))
        player->GetAdventureMgr().Start();
    return true;
}

bool Recv18(void*, const void* r) {
    if (CPlayer* player = Controlled(18))
        player->GetAdventureMgr().End(CharMsgRecord<CharMsgSrv18>(r).value);
    return true;
}

bool Recv19(void*, const void* r) {
    CPlayer* player = Controlled(19);
    if (player && !player->GetAdventureMgr().SetLeaderboard(CharMsgRecord<CharMsgSrv19>(r).leaderboardId))
        return CharMsgDrop(19, "leaderboard");
    return true;
}

bool Recv20(void*, const void*) {
    // Changes nothing: the lookup is made only so that a missing controlled player is logged and
    // counted.
    Controlled(20);
    return true;
}

bool Recv21(void*, const void* r) {
    CPlayer* player = Controlled(21);
    // Adds to the objectives one at a time; a refused id is dropped without touching the handler's
    // return value.
    if (player && !player->GetAdventureMgr().AddObjective(CharMsgRecord<CharMsgSrv21>(r).objectiveId))
        return CharMsgDrop(21, "objective");
    return true;
}

bool Recv22(void*, const void* r) {
    if (CPlayer* player = Controlled(22))
        player->GetAdventureMgr().Value(CharMsgRecord<CharMsgSrv22>(r).value);
    return true;
}

bool Recv23(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv23>(r);
    CPlayer* player = Controlled(23);
    // Storage for results is limited: when the manager has no room, the new result is dropped and
    // logged.
    if (player && !player->GetAdventureMgr().StoreResult(m.a, m.b))
        return CharMsgDrop(23, "results full");
    return true;
}

// ---- Wardrobe ----

// The wardrobe of the message's character: none (handled) without the
// character; only player characters have one.
CWardrobeMgr* WardrobeOf(uint32_t msgId, uint32_t agentId) {
    CCharacter* character = CharMsgCharacter(msgId, agentId);
    if (!character)
        return nullptr;
    // GetWardrobeMgr is called only after this test, since other characters have no wardrobe to
    // return.
    if (!character->IsPlayer()) {
        CharMsgDrop(msgId, "wardrobeMgr");
        return nullptr;
    }
    return &character->GetWardrobeMgr();
}

// Unlocks name no character: they go to the wardrobe the controlled
// player's character already has, which they do not make.
CWardrobeMgr* ControlledWardrobe(uint32_t msgId) {
    CPlayer* player = Controlled(msgId);
    if (!player)
        return nullptr;
    // Uses the character the player owns, not the one under control, which may be a different one.
    CCharacter* character = player->GetCharOwned();
    // FindWardrobeMgr may return null, unlike GetWardrobeMgr, which returns a reference. No
    // character and no wardrobe thus share the drop below.
    CWardrobeMgr* wardrobe = character ? character->FindWardrobeMgr() : nullptr;
    if (!wardrobe)
        CharMsgDrop(msgId, "wardrobeMgr");
    return wardrobe;
}

bool Recv179(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv179>(r);
    if (CWardrobeMgr* wardrobe = WardrobeOf(179, m.agentId))
        wardrobe->SetEquippedGliderSkin(m.id);
    return true;
}

bool Recv180(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv180>(r);
    if (CWardrobeMgr* wardrobe = WardrobeOf(180, m.agentId))
        wardrobe->SetGliderDyesFromServer({m.a, m.b, m.c, m.d});
    return true;
}

bool Recv181(void*, const void* r) {
    CWardrobeMgr* wardrobe = ControlledWardrobe(181);
    // Unlock messages 181, 299 and 463 share this form: the wardrobe comes from
    // ControlledWardrobe, and an id the manager refuses is logged.
    if (wardrobe && !wardrobe->UnlockGliderSkin(CharMsgRecord<CharMsgSrv181>(r).gliderId))
        return CharMsgDrop(181, "gliderSkinDef");
    return true;
}

// Serves the three replace messages 182, 298 and 464, whose records all name their array
// unlockBits and its length unlockBitsCount. The member pointer picks the set to replace, and the
// wardrobe must not be null.
template <class R>
void ReplaceWith(const R& m, CWardrobeMgr* wardrobe, void (CWardrobeMgr::*replace)(const uint32_t*, unsigned)) {
    WithWords(m.unlockBits, m.unlockBitsCount, [&](const uint32_t* w, unsigned n) { (wardrobe->*replace)(w, n); });
}

bool Recv182(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv182>(r);
    if (CWardrobeMgr* wardrobe = WardrobeOf(182, m.agentId))
        ReplaceWith(m, wardrobe, &CWardrobeMgr::ReplaceGliderSkins);
    return true;
}

bool Recv256(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv256>(r);
    CWardrobeMgr* wardrobe = WardrobeOf(256, m.agentId);
    if (wardrobe && !wardrobe->SetEquippedMailCarrier(m.carrierId))
        return CharMsgDrop(256, "m_equippedMailCarrier");
    return true;
}

bool Recv294(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv294>(r);
    if (CWardrobeMgr* wardrobe = WardrobeOf(294, m.agentId))
        wardrobe->SetOutfitDyesFromServer({m.a, m.b, m.c, m.d});
    return true;
}

bool Recv295(void*, const void* r) {
    if (CWardrobeMgr* wardrobe = WardrobeOf(295, CharMsgRecord<CharMsgSrv295>(r).agentId))
        wardrobe->SetOutfitDyesFromServer({0, 0, 0, 0});
    return true;
}

bool Recv296(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv296>(r);
    CWardrobeMgr* wardrobe = WardrobeOf(296, m.agentId);
    // The manager can refuse an outfit id. Taking the outfit off is a separate message, 297, which
    // cannot fail this way.
    if (wardrobe && !wardrobe->SetEquippedOutfit(m.outfitId))
        return CharMsgDrop(296, "outfitDef with skins");
    return true;
}

bool Recv297(void*, const void* r) {
    if (CWardrobeMgr* wardrobe = WardrobeOf(297, CharMsgRecord<CharMsgSrv297>(r).agentId))
        wardrobe->ClearEquippedOutfit();
    return true;
}

bool Recv298(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv298>(r);
    if (CWardrobeMgr* wardrobe = WardrobeOf(298, m.agentId))
        ReplaceWith(m, wardrobe, &CWardrobeMgr::ReplaceOutfits);
    return true;
}

bool Recv299(void*, const void* r) {
    CWardrobeMgr* wardrobe = ControlledWardrobe(299);
    if (wardrobe && !wardrobe->UnlockOutfit(CharMsgRecord<CharMsgSrv299>(r).outfitId))
        return CharMsgDrop(299, "outfitDef");
    return true;
}

bool Recv300(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv300>(r);
    if (CWardrobeMgr* wardrobe = WardrobeOf(300, m.agentId))
        wardrobe->SetOutfitHiddenFromServer(m.value);
    return true;
}

bool Recv463(void*, const void* r) {
    CWardrobeMgr* wardrobe = ControlledWardrobe(463);
    // Adds one skin to the wardrobe of the owned character; message 464 replaces all skins of the
    // character it names.
    if (wardrobe && !wardrobe->UnlockSkin(CharMsgRecord<CharMsgSrv463>(r).id))
        return CharMsgDrop(463, "skin id within the content");
    return true;
}

bool Recv464(void*, const void* r) {
    const auto& m = CharMsgRecord<CharMsgSrv464>(r);
    if (CWardrobeMgr* wardrobe = WardrobeOf(464, m.agentId))
        ReplaceWith(m, wardrobe, &CWardrobeMgr::ReplaceSkins);
    return true;
}

}  // namespace

// Entries are filed by id when AddFamily reads them, so the grouping is free. Each id listed here
// must be absent from the other family tables, or the assertion at start-up fails.
const CharMsgHandlerEntry g_charMsgCollectionHandlers[] = {
    {81, &Recv81}, {108, &Recv108}, {109, &Recv109},
    {138, &Recv138}, {139, &Recv139}, {158, &Recv158}, {159, &Recv159}, {160, &Recv160}, {161, &Recv161},
    {162, &Recv162}, {163, &Recv163}, {164, &Recv164}, {165, &Recv165}, {166, &Recv166}, {170, &Recv170},
    {171, &Recv171}, {172, &Recv172}, {250, &Recv250}, {255, &Recv255}, {264, &Recv264}, {265, &Recv265},
    {270, &Recv270}, {271, &Recv271}, {373, &Recv373}, {374, &Recv374}, {375, &Recv375}, {376, &Recv376},
    {377, &Recv377}, {378, &Recv378}, {379, &Recv379}, {380, &Recv380}, {381, &Recv381}, {382, &Recv382},
    {383, &Recv383}, {384, &Recv384},
    {179, &Recv179}, {180, &Recv180}, {181, &Recv181}, {182, &Recv182}, {256, &Recv256}, {294, &Recv294},
    {295, &Recv295}, {296, &Recv296}, {297, &Recv297}, {298, &Recv298}, {299, &Recv299}, {300, &Recv300},
    {463, &Recv463}, {464, &Recv464},
    {17, &Recv17}, {18, &Recv18}, {19, &Recv19}, {20, &Recv20}, {21, &Recv21}, {22, &Recv22}, {23, &Recv23},
};
// Computed where the array's size is known; AddFamily receives just a pointer and needs the count
// beside it.
const unsigned g_charMsgCollectionHandlerCount = sizeof g_charMsgCollectionHandlers / sizeof g_charMsgCollectionHandlers[0];
